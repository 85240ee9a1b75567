// A GIF resource as the game meets one: decoded into a bitmap, then drawn with
// its corner colour transparent into a small window, at a position that may
// lie partly or wholly outside it.
#include <stdio.h>
#include <string.h>

#include "fuzz/harness.h"
#include "gif/gifint.h"
#include "gif/giflib.h"
#include "platform/SDLinterface.h"
#include "platform/video.h"
#include "resources/resources.h"

// Draw windows are a full row wide (every primitive writes with that pitch) but
// short, so that many positions clip.
enum { WINDOW_ROWS = 48 };

static const uint32_t GIF_TYPE = RscType("imag");

static std::string Hex(uint16_t value) {
    char text[8];
    snprintf(text, sizeof text, "%04x", value);
    return text;
}

// The decoder keeps its state in globals: a second decode of the same bytes
// must give the same pixels, or state leaked from the first.
static void CheckRepeatable(const BitmapRecord *first) {
    BitmapRecord *second = BmpCreateFromGifRsc(GIF_TYPE, 0);
    FUZZ_CHECK(second != nullptr);
    FUZZ_CHECK(second->width == first->width && second->height == first->height);
    size_t bytes = size_t(first->width) * first->height * sizeof(uint16_t);
    FUZZ_CHECK(memcmp(BitmapPixels(second), BitmapPixels(const_cast<BitmapRecord *>(first)), bytes) == 0);
    _BmpDelete(second);
}

static void DrawInto(WindowRecord *window, int32_t x, int32_t y) {
    WindowRecord *previous = _WinSetDrawWindow(window);
    DrawTGif(GIF_TYPE, 0, x, y);
    _WinSetDrawWindow(previous);
}

std::string FuzzGif(const uint8_t *data, size_t size) {
    FuzzWriteArchive({{"imag", 0, data, size}});
    BitmapRecord *bitmap = BmpCreateFromGifRsc(GIF_TYPE, 0);
    std::string summary = "no bitmap";
    if (bitmap) {
        FUZZ_CHECK(bitmap->transparent == 0);
        FUZZ_CHECK(uint64_t(bitmap->width) * bitmap->height * sizeof(uint16_t) <= GIF_MAX_PIXEL_BYTES);
        CheckRepeatable(bitmap);
        summary = "bitmap " + std::to_string(bitmap->width) + "x" + std::to_string(bitmap->height);
        // The last pixel shows whether the data reached the end of the image.
        size_t pixels = size_t(bitmap->width) * bitmap->height;
        if (pixels) summary += ", last " + Hex(BitmapPixels(bitmap)[pixels - 1]);
        _BmpDelete(bitmap);
    }
    uint16_t error = 0;
    WindowRecord *window = WinCreateOffscreenWindow(DEVICE_WIDTH, WINDOW_ROWS, 0, &error);
    FUZZ_CHECK(window != nullptr);
    // The position follows from the size alone, so the GIF bytes stay the fuzzer's.
    DrawInto(window, int32_t(size % 211) - 50, int32_t(size % 61) - 30);
    WinDeleteWindow(window, 0);
    return summary;
}
