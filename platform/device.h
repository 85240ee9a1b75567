// What a platform backend provides under the handheld-style calls: the screen
// surface, raw device events, the tick counter and the refresh of a screen area.
// Linked in once: the SDL backend for the program, the headless one for tests.
#pragma once
#include <stddef.h>
#include <stdint.h>

// A raw event with SDL 1.2's type numbers and fields.
enum {
    DEV_ACTIVEEVENT = 1,
    DEV_KEYDOWN = 2,
    DEV_KEYUP = 3,
    DEV_MOUSEMOTION = 4,
    DEV_MOUSEBUTTONDOWN = 5,
    DEV_MOUSEBUTTONUP = 6,
    DEV_QUIT = 12,
    DEV_APPMOUSEFOCUS = 0x01,
    DEV_APPINPUTFOCUS = 0x02,
    DEV_APPACTIVE = 0x04,
};

struct DeviceEvent {
    int32_t type;
    int32_t gain;      // active events
    int32_t state;
    int32_t sym;       // key events: the key symbol
    int32_t x, y;      // button events: device pixels
    int32_t button;    // button events: 1 left, 2 middle, 3 right, 4 to 7 the wheels
};

// Takes one pending event; when none is pending, waits up to timeout ms for one,
// or with DEVICE_WAIT_FOREVER until one comes (a backend may return 0 earlier).
// Returns 1 with *event filled, 0 when none came.
enum : uint32_t { DEVICE_WAIT_FOREVER = 0xFFFFFFFFu };
int DeviceWaitEvent(DeviceEvent *event, uint32_t timeout);
uint32_t DeviceTicks(void);
void DeviceSleep(uint32_t ms);
// The screen area (device pixels) now holds new pixels: show it.
void DeviceUpdateRect(int32_t x, int32_t y, int32_t width, int32_t height);
// The game's activity changed (the Activity codes of SDLinterface.h).
void DeviceNoteActivity(int32_t activity);

// Runs work on a thread of its own, so that its waits keep off the caller
// (the sound's stream start); DeviceWaitAside returns once it has ended. The
// page has no threads: there the work runs here and now.
void DeviceStartAside(void (*work)(void));
void DeviceWaitAside(void);
// The file at path has just been written whole, in place (FileWriteAtomic):
// a platform whose files end with the program (the page) keeps it elsewhere.
// 1 when it is kept, else 0 with errno saying why.
int DeviceKeepFile(const char *path, const void *data, size_t size);

// Start-up steps both backends share.
// LocalDirectory from the executable's full path, the track-pack folder beside
// it, created when missing, the folder the archive is read from, and the folder
// of saves as if no data folder were known (ChooseSaveDirectory again with one).
void SetProgramDirectories(const char *executablePath);
// The two strips of the screen from 'back' #3 (top) and #2 (bottom), when the
// archive has them, then the whole screen shown.
void PaintStrips(void);
