// The SDL backend under the handheld-style calls: raw events in device pixels,
// the platform's own keys, ticks, sleep and the refresh of the display.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include "platform/SDLdisplay.h"
#include "platform/SDLstop.h"
#include "platform/device.h"

// The platform's own keys: F11 and Alt+Enter switch full screen. Alt alone is
// the shortcut's first half, so it does not pause either.
static int takenKey;   // a key whose press the platform took: its release is taken too

static int PlatformKey(const SDL_Event &raw) {
    SDLKey sym = raw.key.keysym.sym;
    if (raw.type == SDL_KEYUP) {
        if (sym != takenKey && sym != SDLK_LALT && sym != SDLK_RALT) return 0;
        takenKey = 0;
        return 1;
    }
    if (sym == SDLK_LALT || sym == SDLK_RALT) return 1;
    if (sym != SDLK_F11 && !(sym == SDLK_RETURN && (raw.key.keysym.mod & KMOD_ALT))) return 0;
    takenKey = sym;
    DisplayToggleFullScreen();
    return 1;
}

// A press on the border around the scaled screen does nothing, nor does its
// release; a release elsewhere goes to the nearest device pixel.
static int pressOnBorder;

static int PenToDevice(const SDL_Event &raw, DeviceEvent *to) {
    to->x = raw.button.x;
    to->y = raw.button.y;
    if (raw.type == SDL_MOUSEBUTTONDOWN) {
        pressOnBorder = !DisplayToDevice(DisplayCurrentView(), &to->x, &to->y);
        return !pressOnBorder;
    }
    if (pressOnBorder) {
        pressOnBorder = 0;
        return 0;
    }
    DisplayToNearestDevice(DisplayCurrentView(), &to->x, &to->y);
    return 1;
}

// The raw event in device terms; 0 when it is the platform's alone.
static int Convert(const SDL_Event &from, DeviceEvent *to) {
    *to = DeviceEvent{};
    to->type = from.type;
    switch (from.type) {
    case SDL_ACTIVEEVENT:
        to->gain = from.active.gain;
        to->state = from.active.state;
        return 1;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        to->sym = from.key.keysym.sym;
        return !PlatformKey(from);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        to->button = from.button.button;
        return PenToDevice(from, to);
    case SDL_VIDEORESIZE:
        DisplayResize(from.resize.w, from.resize.h);
        return 0;
    default: return 1;
    }
}

// The X connection, to sleep on until an event or the timeout comes; -1 on
// drivers without one, which poll every tick instead.
static int EventDescriptor(void) {
    static int fd = -2;
    if (fd == -2) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        fd = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
        if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11)
            fd = ConnectionNumber(info.info.x11.display);
#endif
    }
    return fd;
}

// Set when a wait ended with SDL's and Xlib's queues drained and the connection
// silent. Until the program talks to the X server again nothing can reach those
// queues unseen by poll, so the next wait skips the pump (three system calls) and
// only takes what SDL queued itself. A full pump still runs once a second for
// SDL's own housekeeping.
static int connectionQuiet;
static uint32_t lastPump;
enum { PUMP_INTERVAL_MS = 1000 };
// A wait for ever still ends at the next pump, for SDL's own housekeeping; a
// stop signal wakes any wait at once through its pipe.
static uint32_t Bounded(uint32_t timeout) { return timeout < PUMP_INTERVAL_MS ? timeout : uint32_t(PUMP_INTERVAL_MS); }

static int TakeEvent(SDL_Event *raw) {
    uint32_t now = SDL_GetTicks();
    if (connectionQuiet && now - lastPump < PUMP_INTERVAL_MS)
        return SDL_PeepEvents(raw, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0;
    connectionQuiet = 0;
    lastPump = now;
    return SDL_PollEvent(raw);
}

// A stop signal is a quit, whatever SDL queued before it.
static int TakeStopSignal(DeviceEvent *event) {
    if (!StopSignalTaken()) return 0;
    *event = DeviceEvent{};
    event->type = DEV_QUIT;
    return 1;
}

int DeviceWaitEvent(DeviceEvent *event, uint32_t timeout) {
    timeout = Bounded(timeout);
    uint32_t start = SDL_GetTicks();
    SDL_Event raw;
    for (;;) {
        if (TakeStopSignal(event)) return 1;
        if (TakeEvent(&raw)) {
            if (Convert(raw, event)) return 1;
            continue;
        }
        uint32_t waited = SDL_GetTicks() - start;
        if (waited >= timeout) return 0;
        if (EventDescriptor() < 0) {
            SDL_Delay(1);
            continue;
        }
        pollfd wakers[2] = {{EventDescriptor(), POLLIN, 0}, {StopSignalDescriptor(), POLLIN, 0}};
        if (poll(wakers, 2, int(timeout - waited)) == 0) {   // nothing came
            connectionQuiet = 1;
            return 0;
        }
        connectionQuiet = 0;
    }
}

uint32_t DeviceTicks(void) { return SDL_GetTicks(); }
// Nothing to keep awake: SDL holds the desktop's screen saver off itself.
void DeviceNoteActivity(int32_t) {}
void DeviceSleep(uint32_t ms) { SDL_Delay(ms); }

void DeviceUpdateRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    connectionQuiet = 0;   // the update's reply may bring events into Xlib's queue
    DisplayShow(x, y, width, height);
}
