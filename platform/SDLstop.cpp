// Every way a desktop ends the program is a stop. The stop signals (a closed
// terminal, a logout, Ctrl-C, Ctrl-\, a kill) reach the event wait through a
// pipe the handler writes to, so a signal that comes just before the wait
// still wakes it. A lost X connection cannot be stopped politely: the game's
// last whole frame is saved and the program ends at once.
#include "platform/SDLstop.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/SDLinterface.h"

static int stopPipe[2] = {-1, -1};
static volatile sig_atomic_t stopAsked;

static void AskStop(int) {
    int error = errno;
    stopAsked = 1;
    ssize_t written = write(stopPipe[1], "s", 1);   // a full pipe already wakes the wait
    (void)written;
    errno = error;
}

// Ends the program where Xlib would have ended it, without returning into
// Xlib and without the exit handlers, which would talk to the dead display.
static int LoseDisplay(Display *) {
    SayLine("the display was lost: the game is saved as it stood and ends; start it again to go on");
    RunLastSave();
    _exit(STATUS_DISPLAY_LOST);
}

void StopSignalsInstall(void) {
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) FatalError("cannot make a pipe for the stop signals (%s): close other programs and start the game again",
                   strerror(errno));
    struct sigaction action = {};
    action.sa_handler = AskStop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaction(signal, &action, 0);
    // A write to a dead X connection is then an error Xlib sees, not a death.
    ::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(LoseDisplay);
}

int StopSignalDescriptor(void) { return stopPipe[0]; }

int StopSignalTaken(void) {
    if (!stopAsked) return 0;
    stopAsked = 0;
    char drained[16];
    while (read(stopPipe[0], drained, sizeof drained) > 0) {
    }
    return 1;
}
