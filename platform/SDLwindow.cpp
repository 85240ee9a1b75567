// The game's window on an X desktop, through Xlib beside SDL.
#include "platform/SDLwindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/view.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// SDL's display connection and its outer window, the one window managers
// manage; 0 when SDL does not run on X.
static int SdlWindow(SDL_SysWMinfo *info) {
    // SDL 1.2 requires the version field to be set before SDL_GetWMInfo, which checks it and
    // otherwise refuses to fill in the rest.
    SDL_VERSION(&info->version);
    return SDL_GetWMInfo(info) > 0 && info->subsystem == SDL_SYSWM_X11 && info->info.x11.wmwindow;
}

// A window's property of 32-bit items; null when it has none. XFree it.
static unsigned long *Cardinals(Display *display, Window window, const char *name, Atom type,
                                unsigned long *count) {
    Atom actual;
    int format;
    unsigned long after;
    unsigned char *data = 0;
    // The length of 1024 counts 32-bit items, so a longer property comes back cut to its first
    // 1024. A property of another type can give a non-null pointer with a count of 0, which is why
    // callers check the count as well.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual,
                           &format, count, &after, &data) != Success || !data)
        return 0;
    if (format != 32) {
        XFree(data);
        return 0;
    }
    // Xlib hands each 32-bit item over as a C long, even where a long has 64 bits, so the array is
    // indexed by long.
    return reinterpret_cast<unsigned long *>(data);
}

void WindowSetNetIcon(const uint16_t *pixels, int32_t width, int32_t height) {
    SDL_SysWMinfo info;
    if (!SdlWindow(&info)) return;
    const size_t count = size_t(width) * size_t(height);
    // One ARGB pixel to a long: Xlib passes 32-bit properties so.
    unsigned long *property = static_cast<unsigned long *>(malloc((2 + count) * sizeof *property));
    if (!property) return;
    // Width and height come first, then the pixels row by row: a 16 x 16 icon takes 2 + 256 = 258
    // items.
    property[0] = unsigned(width);
    property[1] = unsigned(height);
    const ChannelShifts argb = {16, 8, 0};
    // The first pixel serves as the colour key, so its colour turns transparent wherever it
    // occurs, inside the picture too. Other pixels get a full alpha byte.
    for (size_t i = 0; i < count; i++)
        property[2 + i] = pixels[i] == pixels[0] ? 0 : 0xFF000000u | WideColour(pixels[i], argb);
    Display *display = info.info.x11.display;
    // SDL shares this connection, so Xlib calls on it stay between lock_func and unlock_func, and
    // the flush comes before the unlock.
    info.info.x11.lock_func();
    XChangeProperty(display, info.info.x11.wmwindow, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(property), int(2 + count));
    XFlush(display);
    info.info.x11.unlock_func();
    free(property);
}

void WindowMarkProcess(void) {
    SDL_SysWMinfo info;
    if (!SdlWindow(&info)) return;
    // A long, because Xlib reads a whole long for a format 32 item; a plain int would be too
    // short.
    const unsigned long pid = unsigned(getpid());
    info.info.x11.lock_func();
    XChangeProperty(info.info.x11.display, info.info.x11.wmwindow,
                    XInternAtom(info.info.x11.display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    XFlush(info.info.x11.display);
    info.info.x11.unlock_func();
}

int WindowPlace(int32_t *x, int32_t *y) {
    SDL_SysWMinfo info;
    if (!SdlWindow(&info)) return 0;
    Display *display = info.info.x11.display;
    info.info.x11.lock_func();
    Window child;
    int rootX = 0, rootY = 0;
    const Window window = info.info.x11.wmwindow;
    // Gives the root position of the window's own top left corner, without the frame.
    int known = XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    // A window manager's frame around the window: its left and top edges.
    unsigned long count = 0;
    unsigned long *extents = Cardinals(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, &count);
    // The four items are left, right, top and bottom. A window at (105, 130) with a left edge of 5
    // and a top edge of 30 gives (100, 100).
    if (extents && count == 4) {
        rootX -= int(extents[0]);
        rootY -= int(extents[2]);
    }
    if (extents) XFree(extents);
    info.info.x11.unlock_func();
    *x = rootX;
    *y = rootY;
    return known;
}

void WindowMoveTo(int32_t x, int32_t y) {
    SDL_SysWMinfo info;
    if (!SdlWindow(&info)) return;
    info.info.x11.lock_func();
    // A window manager may intercept this move and adjust it, so the window need not land exactly
    // there.
    XMoveWindow(info.info.x11.display, info.info.x11.wmwindow, x, y);
    XFlush(info.info.x11.display);
    info.info.x11.unlock_func();
}

// The client windows the window manager lists, or, without one, the root's
// children.
static Window *Clients(Display *display, unsigned long *count) {
    Window root = DefaultRootWindow(display);
    // Window is an unsigned long in Xlib, so the list needs no conversion. Either way the caller
    // frees the result with XFree.
    if (unsigned long *listed = Cardinals(display, root, "_NET_CLIENT_LIST", XA_WINDOW, count))
        return reinterpret_cast<Window *>(listed);
    Window parent, *children = 0;
    unsigned int found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &found)) return 0;
    *count = found;
    return children;
}

static int OfProcess(Display *display, Window window, int32_t pid) {
    unsigned long count = 0;
    unsigned long *owner = Cardinals(display, window, "_NET_WM_PID", XA_CARDINAL, &count);
    // A window without the property, or with an empty one, never matches.
    const int match = owner && count == 1 && long(owner[0]) == pid;
    if (owner) XFree(owner);
    return match;
}

static void AskToFront(Display *display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // The message goes to the root window with the substructure masks, which is how a window
    // manager receives requests about other clients' windows.
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;   // asked by the user, through another program
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XMapRaised(display, window);   // without a window manager, raise it ourselves
}

int WindowRaiseProcess(int32_t pid) {
    if (pid <= 0) return 0;
    // A connection of its own lets this work before SDL has a window, and needs none of SDL's
    // locking.
    Display *display = XOpenDisplay(0);
    if (!display) return 0;
    unsigned long count = 0;
    Window *clients = Clients(display, &count);
    int raised = 0;
    // The pointer is tested before the count, since a failed listing returns null; the search ends
    // at the first match.
    for (unsigned long i = 0; clients && i < count && !raised; i++) {
        if (!OfProcess(display, clients[i], pid)) continue;
        AskToFront(display, clients[i]);
        raised = 1;
    }
    if (clients) XFree(clients);
    // Waits until the server has handled the requests before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return raised;
}

#else
void WindowSetNetIcon(const uint16_t *, int32_t, int32_t) {}
void WindowMarkProcess(void) {}
// The 0 tells the caller that x and y were left untouched.
int WindowPlace(int32_t *, int32_t *) { return 0; }
void WindowMoveTo(int32_t, int32_t) {}
int WindowRaiseProcess(int32_t) { return 0; }
#endif
