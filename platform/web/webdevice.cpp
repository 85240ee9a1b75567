// The web backend under the handheld-style calls: raw events from the page,
// ticks, waits that give the browser its turn, and the screen shown in the
// page's canvas.
#include "platform/SDLinterface.h"
#include "platform/device.h"
#include "platform/view.h"
#include "platform/web/web.h"

// A caller that reads the same tick this many times in a row, with no wait in
// between, is waiting for the clock to move.
enum { SPINNING_READS = 3 };

static uint32_t lastTick;
static int sameReads;


static int TakeEvent(DeviceEvent *event) {
    int32_t fields[7];
    if (!web_take_event(fields)) return 0;
    *event = DeviceEvent{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
    return 1;
}

// Waits for an event, the deadline, or the moment the sound must be mixed
// again, whichever comes first; a wait with no deadline may end only for the
// sound, so it wakes the page no more often than the mix needs.
int DeviceWaitEvent(DeviceEvent *event, uint32_t timeout) {
    uint32_t start = web_ticks();
    for (;;) {
        WebPumpSound();
        if (TakeEvent(event)) return 1;
        uint32_t waited = web_ticks() - start;
        if (timeout != DEVICE_WAIT_FOREVER && waited >= timeout) return 0;
        uint32_t left = timeout == DEVICE_WAIT_FOREVER ? DEVICE_WAIT_FOREVER : timeout - waited;
        uint32_t due = WebSoundDue();
        web_wait(due < left ? due : left, 1);
        sameReads = 0;
    }
}

// A caller spinning on the clock sleeps to the next tick, so a loop that waits
// on the clock alone never freezes the page, and wakes it once a tick rather
// than at every turn of the browser.
uint32_t DeviceTicks(void) {
    uint32_t now = web_ticks();
    if (now != lastTick) {
        lastTick = now;
        sameReads = 0;
    } else if (++sameReads >= SPINNING_READS) {
        WebPumpSound();
        web_wait_tick();
        sameReads = 0;
    }
    return now;
}

void DeviceSleep(uint32_t ms) {
    WebPumpSound();
    web_wait(ms, 0);
    sameReads = 0;
}

void DeviceNoteActivity(int32_t activity) { web_activity(activity); }

// The canvas takes bytes R, G, B, A.
static const ChannelShifts CANVAS_SHIFTS = {0, 8, 16};
static uint32_t Rgba(uint16_t pixel) { return WideColour(pixel, CANVAS_SHIFTS) | 0xFF000000u; }

static uint32_t canvasPixels[DEVICE_WIDTH * DEVICE_HEIGHT];

void DeviceUpdateRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    if (x + width > DEVICE_WIDTH) width = DEVICE_WIDTH - x;
    if (y + height > DEVICE_HEIGHT) height = DEVICE_HEIGHT - y;
    if (!rVIDEO_BASE || width <= 0 || height <= 0) return;
    for (int32_t row = y; row < y + height; row++) {
        const uint16_t *from = rVIDEO_BASE + row * DEVICE_WIDTH + x;
        uint32_t *to = canvasPixels + row * DEVICE_WIDTH + x;
        for (int32_t column = 0; column < width; column++) to[column] = Rgba(from[column]);
    }
    web_show(reinterpret_cast<const uint8_t *>(canvasPixels), x, y, width, height);
}
