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
// must give the same pixels, or state leaked from the first. The second is
// the one drawn.
static BitmapRecord *DecodeAgain(const BitmapRecord *first) {
    BitmapRecord *second = BmpCreateFromGifRsc(GIF_TYPE, 0);
    FUZZ_CHECK(second != nullptr);
    FUZZ_CHECK(second->width == first->width && second->height == first->height);
    size_t bytes = size_t(first->width) * first->height * sizeof(uint16_t);
    FUZZ_CHECK(memcmp(BitmapPixels(second), BitmapPixels(const_cast<BitmapRecord *>(first)), bytes) == 0);
    return second;
}

// The resource written as "imag" 0 decoded, then drawn as DrawTGif draws, at
// a position that follows from the size alone (so the GIF bytes stay the
// fuzzer's).
static std::string DecodeAndDraw(size_t size) {
    BitmapRecord *bitmap = BmpCreateFromGifRsc(GIF_TYPE, 0);
    if (!bitmap) return "no bitmap";
    FUZZ_CHECK(bitmap->transparent == 0);
    FUZZ_CHECK(uint64_t(bitmap->width) * bitmap->height * sizeof(uint16_t) <= GIF_MAX_PIXEL_BYTES);
    BitmapRecord *drawn = DecodeAgain(bitmap);
    std::string summary = "bitmap " + std::to_string(bitmap->width) + "x" + std::to_string(bitmap->height);
    // The last pixel shows whether the data reached the end of the image.
    size_t pixels = size_t(bitmap->width) * bitmap->height;
    if (pixels) summary += ", last " + Hex(BitmapPixels(bitmap)[pixels - 1]);
    _BmpDelete(bitmap);
    uint16_t error = 0;
    WindowRecord *window = WinCreateOffscreenWindow(DEVICE_WIDTH, WINDOW_ROWS, 0, &error);
    FUZZ_CHECK(window != nullptr);
    WindowRecord *previous = _WinSetDrawWindow(window);
    DrawTBitmap(drawn, int32_t(size % 211) - 50, int32_t(size % 61) - 30);
    _WinSetDrawWindow(previous);
    WinDeleteWindow(window, 0);
    return summary;
}

std::string FuzzGif(const uint8_t *data, size_t size) {
    FuzzWriteArchive({{"imag", 0, data, size}});
    return DecodeAndDraw(size);
}

// The size of the game's tiles; the decoder's own bound is the whole-path
// target's.
enum { SMALL_PICTURE_PIXELS = 576 };

std::string FuzzGifSmall(const uint8_t *data, size_t size) {
    FuzzWriteArchive({{"imag", 0, data, size}});
    uint16_t width = 0, height = 0;
    if (GifRscSize(GIF_TYPE, 0, &width, &height) && uint32_t(width) * height > SMALL_PICTURE_PIXELS)
        return "beyond " + std::to_string(SMALL_PICTURE_PIXELS) + " pixels";
    return DecodeAndDraw(size);
}
