// A private X server for a test program that opens real windows.
#pragma once
#include <signal.h>

#include <string>

#include "support/process.h"

// Xvfb on a display it picks itself: it writes the number once it accepts
// clients (-displayfd), so nothing races other servers for a free number. It
// never resets (-noreset): a reset when its last client leaves would refuse the
// next one that connects meanwhile. While it runs, DISPLAY names it for this
// process and the programs it starts.
class XSession {
public:
    explicit XSession(const std::string &screen = "240x320x24");
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;
    bool Started() const { return !display_.empty(); }
    // Kills the server outright, as a session's end takes it away.
    void Kill() { server_.Signal(SIGKILL); }

private:
    Child server_;
    std::string display_;
    std::string previous_;
    bool hadDisplay_ = false;
};
