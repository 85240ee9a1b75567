// What the tests ask the X server directly: where the game's window stands, and
// another program's window. Apart from window.cpp, whose names Xlib's macros
// would take.
#include "window.h"

#include <X11/Xlib.h>

OtherWindow::OtherWindow() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 800, 100, 200, 200, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
}

OtherWindow::~OtherWindow() {
    if (display_) XCloseDisplay(display_);
}

// Where the window's top-left pixel is on the screen, frame or no frame.
std::string WindowPosition() {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return "";
    const std::string id = GameWindowId();
    int x = 0, y = 0;
    Window child;
    const bool known = !id.empty() && XTranslateCoordinates(display, std::stoul(id), DefaultRootWindow(display), 0,
                                                            0, &x, &y, &child);
    XCloseDisplay(display);
    return known ? std::to_string(x) + "," + std::to_string(y) : "";
}
