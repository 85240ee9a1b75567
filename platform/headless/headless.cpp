// The headless backend: the screen is memory, events come from a script, and
// time is virtual.
#include "platform/headless/headless.h"

#include <png.h>
#include <string.h>

#include <atomic>
#include <deque>
#include <string>

#include "platform/SDLinterface.h"

namespace {

// A time in virtual milliseconds before which the event is held back; the queue itself is never
// sorted by it.
struct ScriptedEvent {
    DeviceEvent event;
    uint32_t atTick;
};

uint16_t screenPixels[DEVICE_WIDTH * DEVICE_HEIGHT];
std::deque<ScriptedEvent> script;
// The virtual clock; the sound manager's starter thread sleeps on it too.
std::atomic<uint64_t> nowMicros;
uint64_t refreshedPixels;
enum { KEPT_REFRESHES = 64 };
HeadlessRect refreshes[KEPT_REFRESHES];
int refreshCount;
void (*idleHook)(void);
int32_t noted = -1;       // the game's activity
uint32_t lastWait;        // the timeout of its last wait for an event
// A wait for ever with nothing scripted lets this much virtual time pass, so a
// driver's idle hook runs again, as often as when the menus polled.
enum { IDLE_WAIT_MS = 3 };

enum { CLOCK_READ_MICROS = 50 };

// Reads the clock without the cost that DeviceTicks adds, so the backend's own checks don't move
// time.
uint32_t Now() { return uint32_t(nowMicros / 1000); }
// Moves the clock forward only. Another thread may advance it meanwhile: a failed exchange reloads
// now, and the loop ends once the clock has reached the target by either route. With the clock at
// 5300 microseconds, tick 5 (5000) changes nothing.
void AdvanceTo(uint32_t tick) {
    uint64_t target = uint64_t(tick) * 1000;
    uint64_t now = nowMicros;
    while (now < target && !nowMicros.compare_exchange_weak(now, target)) {
    }
}

}  // namespace

// ---- the backend ------------------------------------------------------------------

int DeviceWaitEvent(DeviceEvent *event, uint32_t timeout) {
    lastWait = timeout;
    if (script.empty() && idleHook) idleHook();
    uint32_t deadline = timeout != DEVICE_WAIT_FOREVER ? Now() + timeout
                        : script.empty()               ? Now() + IDLE_WAIT_MS
                                                       : script.front().atTick;
    if (script.empty() || script.front().atTick > deadline) {
        AdvanceTo(deadline);
        return 0;
    }
    AdvanceTo(script.front().atTick);
    *event = script.front().event;
    script.pop_front();
    return 1;
}

// Reading the clock takes a twentieth of a tick, so a loop spinning on it
// moves on within a few reads.
uint32_t DeviceTicks(void) {
    // The sum yields the value after the addition, so each caller sees its own step even when two
    // threads read at once.
    return uint32_t((nowMicros += CLOCK_READ_MICROS) / 1000);
}

void DeviceSleep(uint32_t ms) { nowMicros += uint64_t(ms) * 1000; }

void DeviceNoteActivity(int32_t activity) { noted = activity; }

void DeviceUpdateRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    refreshedPixels += uint64_t(width) * uint64_t(height);
    if (refreshCount < KEPT_REFRESHES) refreshes[refreshCount] = {x, y, width, height};
    refreshCount++;
}

// ---- the driver's side ----------------------------------------------------------------

void HeadlessStart(const char *directory, const char *dataDirectory) {
    std::string executable = std::string(directory) + "/vantorel";
    SetProgramDirectories(executable.c_str());
    if (dataDirectory[0]) ChooseSaveDirectory(dataDirectory);
    memset(screenPixels, 0, sizeof screenPixels);
    rVIDEO_BASE = screenPixels;
    VIDEO_BASE = screenPixels + TOP_STRIP_ROWS * DEVICE_WIDTH;
    if (!WinDisplay) {
        uint16_t error;
        WinDisplay = WinCreateOffscreenWindow(DEVICE_WIDTH, DEVICE_HEIGHT, 0, &error);
    }
    WinCurrent = WinDisplay;
    script.clear();
    nowMicros = 0;
    refreshedPixels = 0;
    refreshCount = 0;
    idleHook = 0;
    noted = -1;
    lastWait = 0;
    PaintStrips();
}

void HeadlessQueueEvent(const DeviceEvent &event, uint32_t atTick) {
    script.push_back({event, atTick});
}

static void QueueButton(int32_t type, int32_t x, int32_t y, uint32_t atTick) {
    DeviceEvent event = {};
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = 1;
    HeadlessQueueEvent(event, atTick);
}

static void QueueKey(int32_t type, int32_t sym, uint32_t atTick) {
    DeviceEvent event = {};
    event.type = type;
    event.sym = sym;
    HeadlessQueueEvent(event, atTick);
}

void HeadlessPenDown(int32_t x, int32_t y, uint32_t atTick) { QueueButton(DEV_MOUSEBUTTONDOWN, x, y, atTick); }
void HeadlessPenUp(int32_t x, int32_t y, uint32_t atTick) { QueueButton(DEV_MOUSEBUTTONUP, x, y, atTick); }
void HeadlessKeyDown(int32_t sym, uint32_t atTick) { QueueKey(DEV_KEYDOWN, sym, atTick); }
void HeadlessKeyUp(int32_t sym, uint32_t atTick) { QueueKey(DEV_KEYUP, sym, atTick); }
// Rounded up, so that (2 * X) / 3 and (2 * Y - 48) / 3 give the point back.
int32_t HeadlessDeviceX(int32_t x) { return (3 * x + 1) / 2; }
// The 48 within 49 is twice the 24 rows of the top strip, and the extra 1 rounds up. Logical 5
// gives (15 + 49) / 2 = 32, and (64 - 48) / 3 is 5 again; without the 1 it would be 31, which maps
// back to 4.
int32_t HeadlessDeviceY(int32_t y) { return (3 * y + 49) / 2; }

// Both events are due at tick 0, so they add no waiting of their own and arrive in two successive
// waits.
void HeadlessTap(int32_t x, int32_t y) {
    HeadlessPenDown(HeadlessDeviceX(x), HeadlessDeviceY(y));
    HeadlessPenUp(HeadlessDeviceX(x), HeadlessDeviceY(y));
}

void HeadlessQuit(void) {
    DeviceEvent quit = {};
    quit.type = DEV_QUIT;
    HeadlessQueueEvent(quit);
}

void HeadlessClearEvents(void) { script.clear(); }
int HeadlessPendingEvents(void) { return int(script.size()); }
int32_t HeadlessActivity(void) { return noted; }
uint32_t HeadlessLastWait(void) { return lastWait; }
void HeadlessSetIdleHook(void (*hook)(void)) { idleHook = hook; }
uint16_t *HeadlessScreen(void) { return screenPixels; }
uint64_t HeadlessRefreshedPixels(void) { return refreshedPixels; }
int HeadlessRefreshCount(void) { return refreshCount; }
HeadlessRect HeadlessRefreshAt(int index) {
    return index >= 0 && index < KEPT_REFRESHES ? refreshes[index] : HeadlessRect{0, 0, 0, 0};
}
void HeadlessClearRefreshes(void) { refreshCount = 0; }

// libpng's output, gathered so that the file is written whole or not at all.
static void AppendPng(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), length);
}

int HeadlessWritePng(const char *path) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
    png_infop info = png ? png_create_info_struct(png) : 0;
    // libpng reports later errors by jumping back to this setjmp, so failed creation and failed
    // encoding share one cleanup, and the file at path is not touched.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : 0);
        return 0;
    }
    png_set_write_fn(png, &bytes, AppendPng, 0);
    png_set_IHDR(png, info, DEVICE_WIDTH, DEVICE_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[DEVICE_WIDTH * 3];
    for (int y = 0; y < DEVICE_HEIGHT; y++) {
        for (int x = 0; x < DEVICE_WIDTH; x++) {
            uint16_t p = screenPixels[y * DEVICE_WIDTH + x];
            // Widen each component, repeating its top bits so white stays white.
            row[3 * x] = png_byte(((p >> 11) << 3) | (p >> 13));
            // Green has six bits, so two are repeated: 63 becomes 252 + 3 = 255, and 32 becomes
            // 128 + 2 = 130.
            row[3 * x + 1] = png_byte((((p >> 5) & 63) << 2) | ((p >> 9) & 3));
            row[3 * x + 2] = png_byte(((p & 31) << 3) | ((p >> 2) & 7));
        }
        png_write_row(png, row);
    }
    png_write_end(png, 0);
    png_destroy_write_struct(&png, &info);
    return FileWriteAtomic(path, bytes.data(), bytes.size());
}
