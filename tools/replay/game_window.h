// The real program's window on the X display, read as a player sees it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "screen_match.h"

struct _XDisplay;
struct _XImage;
struct SharedTake;

class GameWindow {
public:
    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow &) = delete;
    GameWindow &operator=(const GameWindow &) = delete;

    // Waits up to seconds for a top-level window whose title starts with
    // title and whose size is a whole multiple of the device screen.
    bool Find(const std::string &title, double seconds, std::string *error);

    // The device pixels of an area as the window shows them now.
    Look Grab(Area area);

    // Watching one area: each Take reads it again, through memory shared with
    // the X server where it offers that, so it can be done every few
    // milliseconds; true when any pixel differs from the take before.
    bool Watch(Area area, std::string *error);
    bool Take();
    // A part of the watched area as the latest take saw it.
    Look Part(Area part) const;

    // Where the middle of a device pixel stands on the X screen.
    int ScreenX(int deviceX) const { return originX_ + zoom_ * deviceX + zoom_ / 2; }
    int ScreenY(int deviceY) const { return originY_ + zoom_ * deviceY + zoom_ / 2; }

private:
    bool Search(const std::string &title);
    _XImage *Latest() const;
    void StopWatching();

    _XDisplay *display_ = nullptr;
    unsigned long window_ = 0;
    int zoom_ = 1, originX_ = 0, originY_ = 0;

    Area watched_{};
    std::unique_ptr<SharedTake> shared_;   // null where the server shares no memory
    _XImage *plain_ = nullptr;             // else the latest take, read over the connection
    std::vector<char> before_;             // the take before, to see a change
};
