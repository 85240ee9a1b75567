/*
 * Starts Xvfb with the write end of a pipe, reads back the display number it picks and points
 * DISPLAY at it. The destructor stops the server and puts the old value back. display_ is set only
 * on success, so Started() and that restore both depend on it.
 */
#include "xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The display number the server writes; empty when it dies or stays silent.
std::string ReadNumber(int fd, int limitMs) {
    std::string number;
    char c;
    // The limit applies to the wait for each character, not for the whole number.
    pollfd ready = {fd, POLLIN, 0};
    while (poll(&ready, 1, limitMs) == 1 && read(fd, &c, 1) == 1 && c != '\n') number += c;
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return "";
    return number;
}

}  // namespace

XSession::XSession(const std::string &screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Only the read end closes on exec, because the server must inherit the write end.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    bool started = server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                  "-noreset", "-nolisten", "tcp"},
                                 {{}, "/dev/null", ""});
    // Once this copy is closed, a server that dies ends the pipe, and read returns 0 instead of
    // the wait running out.
    close(fds[1]);
    std::string number = started ? ReadNumber(fds[0], 30000) : "";
    close(fds[0]);
    if (number.empty()) {
        server_.Stop();
        return;
    }
    display_ = ":" + number;
    const char *previous = getenv("DISPLAY");
    hadDisplay_ = previous != nullptr;
    if (previous) previous_ = previous;
    setenv("DISPLAY", display_.c_str(), 1);
}

XSession::~XSession() {
    server_.Stop();
    if (!Started()) return;
    if (hadDisplay_)
        setenv("DISPLAY", previous_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}
