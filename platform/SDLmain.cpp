// The program entry over SDL 1.2: the command line, directories, the 240 x 320
// display with its strips, the event filter, then the game.
#include <SDL.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "game/main.h"
#include "platform/SDLdisplay.h"
#include "platform/SDLinterface.h"
#include "platform/SDLstop.h"
#include "platform/SDLwindow.h"
#include "platform/device.h"
#include "platform/wince/wince.h"

int32_t GAPI_GrabHardwareKeys(int32_t grab) {
    static const WCHAR library[] = {'g', 'x', '.', 'd', 'l', 'l', 0};
    static const WCHAR open[] = {'?', 'G', 'X', 'O', 'p', 'e', 'n', 'I', 'n', 'p', 'u', 't',
                                 '@', '@', 'Y', 'A', 'H', 'X', 'Z', 0};
    static const WCHAR close[] = {'?', 'G', 'X', 'C', 'l', 'o', 's', 'e', 'I', 'n', 'p', 'u',
                                  't', '@', '@', 'Y', 'A', 'H', 'X', 'Z', 0};
    HANDLE gx = LoadLibraryW(library);
    if (!gx) return 0;
    if (auto entry = reinterpret_cast<int (*)(void)>(GetProcAddressW(gx, grab ? open : close)))
        entry();
    return FreeLibrary(gx);
}

static void ShowMessage(const char *text) {
    WCHAR wide[256];
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256);
    MessageBoxW(0, wide, 0, MB_OK);
}

static ProgramOptions Options;

// A second copy brings the first one's window to the front before it ends.
static void RaiseRunningCopy(int32_t holder) { WindowRaiseProcess(holder); }

int32_t SDLCreaWin(void) {
    GAPI_GrabHardwareKeys(1);
    if (!WinDisplay) {
        uint16_t error;
        WinDisplay = WinCreateOffscreenWindow(VIDEO_WIDTH, VIDEO_HEIGHT, 0, &error);
        WinCurrent = WinDisplay;
    }
    if (!DisplayOpen(Options)) {
        ShowMessage("Unable to initialise 16 bpp video mode: start the game on a display of 16-bit or "
                    "true colour");
        return -1;
    }
    PaintStrips();
    SDL_WM_SetCaption(SavesWritable ? "Vantorel" : "Vantorel: progress will not be saved",
                      "Vantorel");
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    SDL_EventState(SDL_ACTIVEEVENT, SDL_ENABLE);
    SDL_EventState(SDL_KEYDOWN, SDL_ENABLE);
    SDL_EventState(SDL_KEYUP, SDL_ENABLE);
    SDL_EventState(SDL_MOUSEBUTTONUP, SDL_ENABLE);
    SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_ENABLE);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    return 1;
}

int32_t InitSDL(int32_t width, int32_t height) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return -1;
    atexit(SDL_Quit);
    VIDEO_WIDTH = width;
    VIDEO_HEIGHT = height;
    return SDLCreaWin();
}

int SDL_main(int argc, char **argv) {
    int status = ReadOptions(argc, argv, getenv("VANTOREL_ZOOM"), &Options, stdout, stderr);
    if (status != OPTIONS_RUN) exit(status);
    // Left to itself SDL falls back to drawing in the terminal when there is no
    // X display; a player is better served by being told there is none.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    // The program runs in the C locale and reads keys, never composed text. SDL
    // opens its X input method in the user's character locale, and parsing that
    // locale's compose table (UTF-8: thousands of lines) is a third of start-up's
    // processor time; in the C locale the input method's table is small.
    setenv("LC_CTYPE", "C", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        SayLine("cannot open a display (%s%s): start the game from a desktop session", SDL_GetError(),
                getenv("DISPLAY") ? "" : "; DISPLAY is not set");
        exit(1);
    }
    SetProgramDirectories(argv[0]);
    ShowRunningCopy = RaiseRunningCopy;
    OpenSaveDirectory(UserDataDirectory());
    // Nothing may be drawn to a missing screen: without one the program ends here.
    if (InitSDL(DEVICE_WIDTH, DEVICE_HEIGHT) < 0) exit(1);
    StopSignalsInstall();
    PilotMain(1);
    // A stop that could not save is no success.
    exit(SavesLost ? 1 : 0);
}

// The game finds its files beside the executable, wherever it was started from.
int main(int argc, char **argv) {
    static char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0) {
        executable[length] = 0;
        argv[0] = executable;
    }
    return SDL_main(argc, argv);
}
