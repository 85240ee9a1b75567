// The video operation table, bitmap drawing and transparency, the drawing
// primitives and the bitmap fonts. Everything writes through draw_base with a
// pitch of 240 pixels and is clipped to the draw window: cars may drive off the
// board, and nothing they draw may land outside it.
#include "platform/video.h"

#include <string.h>

#include "resources/archive.h"

// The table starts out filled, so calls through it need no set-up first.
void (*_WinDrawBitmap)(BitmapRecord *, int32_t, int32_t) = _WinDrawBitmap_;
void (*_WinDrawRevBitmap)(BitmapRecord *, int32_t, int32_t) = _WinDrawRevBitmap_;
BitmapRecord *(*_BmpCreate)(int32_t, int32_t) = _BmpCreate_;
BitmapRecord *(*_BmpSetTransparentValue)(BitmapRecord *, uint32_t) = _BmpSetTransparentValue_;
uint16_t *(*_BmpGetBits)(BitmapRecord *) = _BmpGetBits_;
void (*_BmpDelete)(BitmapRecord *) = _BmpDelete_;
void (*_BmpGetDimensions)(const BitmapRecord *, int32_t *, int32_t *) = _BmpGetDimensions_;
void (*_UpdateRectangles)(WindowRecord *, const RectangleRecord *, int32_t) =
    _UpdateRectangles_API;
void (*_VideoFlip)(int32_t, int32_t, WindowRecord *) = _VideoFlip_API;

// Null while no draw window is set; the drawing functions test it and then draw nothing.
uint16_t *draw_base;
int32_t BigEndian;
// The font in use: the index and the glyph data after it. LoadFont sets both or leaves both null,
// so testing the index is enough.
const uint8_t *FontPindex;
const uint8_t *FontP;
LockedResource Fonts[2];   // filled by the resource loading

// The font index has 256 entries of two bytes each, hence 512.
enum { PITCH = DEVICE_WIDTH, FONT_INDEX_SIZE = 512 };

// The draw window's extent in device pixels.
static int32_t drawWidth, drawHeight;

// True when the whole area lies in the draw window, touching its edges included. Callers ask once
// per picture or glyph and can then leave out the clipping of each pixel.
static bool Inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && y >= 0 && x + width <= drawWidth && y + height <= drawHeight;
}

// ---- windows ----------------------------------------------------------------------

int32_t TestVideo(void) {
    BigEndian = 0;
    return 0;
}

void InitVideo(void) {}

// Sets the base and the extent that all clipping here relies on, so the three must change
// together. A null window gives an extent of 0 and turns drawing off.
WindowRecord *_WinSetDrawWindow(WindowRecord *window) {
    WinSetDrawWindow(window);
    draw_base = window ? BitmapPixels(window) : 0;
    // Rows are addressed PITCH pixels apart, so a column beyond that would land in the next row.
    drawWidth = window ? (window->width < PITCH ? int32_t(window->width) : int32_t(PITCH)) : 0;
    drawHeight = window ? window->height : 0;
    return window;
}

WindowRecord *_CreateOffScreen(void) { return _CreateVGOffScreen(DEVICE_WIDTH, DEVICE_HEIGHT); }

WindowRecord *_CreateVGOffScreen(int32_t width, int32_t height) {
    uint16_t error;
    return WinCreateOffscreenWindow(width, height, 0, &error);
}

void _UpdateRectangles_API(WindowRecord *window, const RectangleRecord *rectangles,
                           int32_t count) {
    // Each rectangle is copied to the same place on the display as it has in the window.
    for (int32_t i = 0; i < count; i++)
        WinCopyRectangle(window, WinDisplay, &rectangles[i], rectangles[i].x, rectangles[i].y, 1);
}

void _VideoFlip_API(int32_t top, int32_t rows, WindowRecord *window) {
    RectangleRecord rectangle;
    RctSetRectangle(&rectangle, 0, top, LOGICAL_SIZE, rows);
    WinCopyRectangle(window, WinDisplay, &rectangle, 0, top, 1);
}

// ---- bitmaps ----------------------------------------------------------------------

BitmapRecord *_BmpCreate_(int32_t width, int32_t height) { return BmpCreate(width, height); }
uint16_t *_BmpGetBits_(BitmapRecord *bitmap) { return BitmapPixels(bitmap); }
void _BmpDelete_(BitmapRecord *bitmap) { Free(bitmap); }

void _BmpGetDimensions_(const BitmapRecord *bitmap, int32_t *width, int32_t *height) {
    *width = bitmap->width;
    *height = bitmap->height;
}

// Copies count pixels to device (x, y), complemented by invert, cut to the window.
static void PutSpan(int32_t x, int32_t y, const uint16_t *pixels, int32_t count, uint16_t invert) {
    if (y < 0 || y >= drawHeight) return;
    // At x = -3 the first three pixels are dropped and pixel 3 lands in column 0.
    int32_t first = x < 0 ? -x : 0;
    // With a window 240 wide, 10 pixels at x = 235 end at index 5, in column 239. A span wholly
    // outside gives last <= first, and the loop does not run.
    int32_t last = x + count > drawWidth ? drawWidth - x : count;
    uint16_t *to = draw_base + y * PITCH + x;
    for (int32_t i = first; i < last; i++) to[i] = pixels[i] ^ invert;
}

static void DrawPlain(BitmapRecord *bitmap, int32_t x, int32_t y, uint16_t invert) {
    const uint16_t *from = BitmapPixels(bitmap);
    int32_t width = bitmap->width;
    // Whole rows can be copied only when nothing is cut and nothing complemented; everything else
    // goes through PutSpan.
    if (Inside(x, y, width, bitmap->height) && invert == 0) {
        for (int32_t row = 0; row < bitmap->height; row++)
            memcpy(draw_base + (y + row) * PITCH + x, from + row * width, size_t(width) * 2);
        return;
    }
    for (int32_t row = 0; row < bitmap->height; row++)
        PutSpan(x, y + row, from + row * width, width, invert);
}

static void DrawRuns(BitmapRecord *bitmap, int32_t x, int32_t y, uint16_t invert) {
    // Counts are read unsigned: a row may be up to 65535 pixels wide, and a
    // longer run read as negative would walk back over the data.
    const uint16_t *runs = BitmapPixels(bitmap);
    // This tests the picture's width, not the runs, so the direct copy relies on each row's runs
    // adding up to exactly that width, as EncodeRow makes them.
    bool inside = Inside(x, y, bitmap->width, bitmap->height);
    for (int32_t row = 0; row < bitmap->height; row++) {
        int32_t column = 0;
        // A row is a series of runs: a word with the pixels to skip, a word with the pixels to
        // copy, then those pixels. It has no end mark; it ends when the columns reach the width.
        while (column < bitmap->width) {
            column += runs[0];
            int32_t copy = runs[1];
            const uint16_t *pixels = reinterpret_cast<const uint16_t *>(runs + 2);
            if (inside && invert == 0)
                memcpy(draw_base + (y + row) * PITCH + x + column, pixels, size_t(copy) * 2);
            else
                PutSpan(x + column, y + row, pixels, copy, invert);
            column += copy;
            // The next row starts right after this one's last run. With no table of row starts,
            // rows above the window must be walked too.
            runs += 2 + copy;
        }
    }
}

// The transparent flag tells how the pixel data is laid out, runs or plain rows, so it must match
// the data. Positions come in logical units and are scaled here; the pictures are drawn at their
// own size.
static void DrawBitmap(BitmapRecord *bitmap, int32_t x, int32_t y, uint16_t invert) {
    if (!draw_base || !bitmap) return;
    if (bitmap->transparent)
        DrawRuns(bitmap, ScaleUp(x), ScaleUp(y), invert);
    else
        DrawPlain(bitmap, ScaleUp(x), ScaleUp(y), invert);
}

void _WinDrawBitmap_(BitmapRecord *bitmap, int32_t x, int32_t y) { DrawBitmap(bitmap, x, y, 0); }

// Complements every bit of the pixels drawn; the transparent ones are skipped and keep what lies
// below.
void _WinDrawRevBitmap_(BitmapRecord *bitmap, int32_t x, int32_t y) {
    DrawBitmap(bitmap, x, y, 0xFFFF);
}

// Walks the runs of one row; with out set, writes them. Returns the words used.
static size_t EncodeRow(const uint16_t *pixels, int32_t width, uint16_t key, uint16_t *out) {
    // With key K, the row K K A B K becomes 2, 2, A, B and then 1, 0: six words. A row that starts
    // with a visible pixel has a first skip of 0.
    size_t words = 0;
    int32_t column = 0;
    do {
        int32_t skip = 0, copy = 0;
        while (column + skip < width && pixels[column + skip] == key) skip++;
        column += skip;
        while (column + copy < width && pixels[column + copy] != key) copy++;
        if (out) {
            out[words] = uint16_t(skip);
            out[words + 1] = uint16_t(copy);
            memcpy(out + words + 2, pixels + column, size_t(copy) * 2);
        }
        column += copy;
        words += 2 + size_t(copy);
    } while (column < width);
    return words;
}

// Takes a bitmap of plain pixels and gives back a new one made of runs. The old one is freed, so
// the caller must go on with the returned pointer.
BitmapRecord *_BmpSetTransparentValue_(BitmapRecord *bitmap, uint32_t colour) {
    // Pixels have 16 bits, so only the low half of the colour is compared.
    uint16_t key = uint16_t(colour);
    const uint16_t *pixels = BitmapPixels(bitmap);
    int32_t width = bitmap->width, height = bitmap->height;
    // The first pass only counts, the second writes. Both use EncodeRow, so the block is exactly
    // as large as the runs need; a change to the format stays in step for both.
    size_t words = 0;
    for (int32_t row = 0; row < height; row++)
        words += EncodeRow(pixels + row * width, width, key, 0);
    BitmapRecord *runs =
        static_cast<BitmapRecord *>(Malloc(sizeof(BitmapRecord) + words * 2));
    if (!runs)
        FatalError("out of memory making a %dx%d picture transparent: close other programs and start the "
                   "game again",
                   width, height);
    runs->width = bitmap->width;
    runs->height = bitmap->height;
    runs->transparent = 1;
    runs->transparentColor = key;
    uint16_t *out = BitmapPixels(runs);
    for (int32_t row = 0; row < height; row++)
        out += EncodeRow(pixels + row * width, width, key, out);
    // Only now: the second pass still read the old pixels.
    Free(bitmap);
    return runs;
}

// ---- drawing primitives ---------------------------------------------------------------

uint16_t RGB_Color(int32_t red, int32_t green, int32_t blue) {
    // Keeps the top 5, 6 and 5 bits of red, green and blue. For 255, 128, 0 that is 0xF800 |
    // 0x0400 | 0 = 0xFC00.
    return uint16_t(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | ((blue & 0xF8) >> 3));
}

// Cuts the device rectangle [x0, x1) x [y0, y1) to the draw window.
static bool ClipArea(int32_t &x0, int32_t &y0, int32_t &x1, int32_t &y1) {
    // The corners are changed in place, so whatever needs the uncut area must be worked out before
    // the call.
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > drawWidth) x1 = drawWidth;
    if (y1 > drawHeight) y1 = drawHeight;
    // False for an area that is empty, reversed or outside the window, and when there is no
    // window, so callers need no test of their own.
    return draw_base && x0 < x1 && y0 < y1;
}

void Bar(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    int32_t x0 = ScaleUp(x), y0 = ScaleUp(y);
    // The size is scaled apart from the position, so a bar keeps its device size wherever it
    // stands. Shade scales both corners instead.
    int32_t x1 = x0 + ScaleUp(width), y1 = y0 + ScaleUp(height);
    if (!ClipArea(x0, y0, x1, y1)) return;
    for (int32_t row = y0; row < y1; row++) {
        uint16_t *to = draw_base + row * PITCH;
        for (int32_t column = x0; column < x1; column++) to[column] = uint16_t(colour);
    }
}

// The shift pushes the lowest bit of red into green and that of green into blue; the mask clears
// those places. White, 0xFFFF, becomes 0x7BEF.
static uint16_t Halved(uint16_t pixel) { return uint16_t((pixel >> 1) & 0x7BEF); }
// A quarter off each channel: the quarter never borrows from the next.
static uint16_t LessAQuarter(uint16_t pixel) { return uint16_t(pixel - ((pixel >> 2) & 0x39E7)); }

// The second corner is left out of the area. The pixels are read back and rewritten, so shading
// the same area twice darkens it twice.
static void Shade(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t (*shade)(uint16_t)) {
    int32_t left = ScaleUp(x1), top = ScaleUp(y1), right = ScaleUp(x2), bottom = ScaleUp(y2);
    if (!ClipArea(left, top, right, bottom)) return;
    for (int32_t row = top; row < bottom; row++) {
        uint16_t *to = draw_base + row * PITCH;
        for (int32_t column = left; column < right; column++) to[column] = shade(to[column]);
    }
}

void Darker(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Shade(x1, y1, x2, y2, Halved); }
void Dim(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Shade(x1, y1, x2, y2, LessAQuarter); }

// Distances are taken between pixel centres, doubled, so the centre of an even
// square falls between pixels and the ring stays round.
void Ring(int32_t x, int32_t y, int32_t size, int32_t radius, int32_t thickness, uint32_t colour) {
    int32_t x0 = ScaleUp(x), y0 = ScaleUp(y);
    int32_t x1 = x0 + ScaleUp(size), y1 = y0 + ScaleUp(size);
    // Taken before ClipArea cuts the corners, or a ring partly off the window would move its
    // centre. The sum of the two edges is twice the centre: for 0 to 10 it is 10, and columns 4
    // and 5 lie at -1 and 1.
    int32_t centreX = x0 + x1, centreY = y0 + y1;
    // The distances are doubled, so their squares are four times as large. Radius and thickness
    // are in device pixels, unlike the position and the size. A thickness of the radius or more
    // gives an inner limit of 0, a full disc.
    int32_t outer = 4 * radius * radius, inner = radius > thickness ? 4 * (radius - thickness) * (radius - thickness) : 0;
    if (!ClipArea(x0, y0, x1, y1)) return;
    for (int32_t row = y0; row < y1; row++) {
        uint16_t *to = draw_base + row * PITCH;
        int32_t dy = 2 * row + 1 - centreY;
        for (int32_t column = x0; column < x1; column++) {
            int32_t dx = 2 * column + 1 - centreX;
            int32_t distance = dx * dx + dy * dy;
            // For radius 5 and thickness 2 the limits are 100 and 36: a pixel at doubled distances
            // 7 and 1 gives 50 and is drawn, one at 5 and 1 gives 26 and stays.
            if (distance < outer && distance >= inner) to[column] = uint16_t(colour);
        }
    }
}

// ---- fonts ----------------------------------------------------------------------------

static uint32_t IndexEntry(const uint8_t *font, int c) {
    // Put together from bytes, low byte first, so neither the machine's byte order nor the data's
    // alignment matters.
    return uint32_t(font[2 * c]) | uint32_t(font[2 * c + 1]) << 8;
}

// Proves that every glyph from 1 to 255 lies within the data, so drawing can follow the index
// without checks of its own.
int FontCheck(const uint8_t *font, uint32_t size) {
    if (!font || size < FONT_INDEX_SIZE) return 0;
    // Entry 0 holds the height shared by all glyphs, which is why the loop starts at 1.
    uint64_t height = IndexEntry(font, 0);
    for (int c = 1; c < 256; c++) {
        uint64_t glyph = FONT_INDEX_SIZE + uint64_t(IndexEntry(font, c));
        // The glyph's first byte, its width, must be known to exist before it is read below.
        if (glyph + 1 > size) return 0;
        // Must agree with the row size in PutCChar. With height 10, an entry of 100 and a width of
        // 8, the glyph starts at 612, has 3 bytes a row and needs 612 + 1 + 30 = 643 bytes.
        uint64_t rowBytes = font[glyph] / 4 + 1;
        if (glyph + 1 + height * rowBytes > size) return 0;
    }
    return 1;
}

void LoadFont(int32_t number) {
    // Cleared first, so a font that is absent or fails the check leaves no font at all, not the
    // one before.
    FontPindex = FontP = 0;
    if (number < 0 || number > 1) return;
    const LockedResource &font = Fonts[number];
    // Fonts come from the archive: the block before the data holds the length.
    if (!font.data || !font.handle) return;
    if (!FontCheck(font.data, ResourceLength(static_cast<const uint8_t *>(font.handle)))) return;
    FontPindex = font.data;
    FontP = font.data + FONT_INDEX_SIZE;
}

// Needs a loaded font and a code other than 0, whose entry is not an offset. It points at the
// width byte; the rows follow.
static const uint8_t *Glyph(uint8_t character) {
    return FontP + IndexEntry(FontPindex, character);
}

int32_t PutCChar(int32_t x, int32_t y, uint8_t character, uint32_t colour1, uint32_t colour2,
                 uint32_t colour3) {
    // Code 0 ends a text: its index slot holds the height, not a glyph.
    if (!FontPindex || !draw_base || character == 0) return x;
    const uint8_t *glyph = Glyph(character);
    int32_t width = glyph[0], height = int32_t(IndexEntry(FontPindex, 0));
    int32_t rowBytes = width / 4 + 1;
    // The first entry only fills the place of ink 0, which is skipped as transparent.
    const uint16_t colours[4] = {0, uint16_t(colour1), uint16_t(colour2), uint16_t(colour3)};
    bool inside = Inside(x, y, width, height);
    const uint8_t *row = glyph + 1;
    for (int32_t r = 0; r < height; r++, row += rowBytes) {
        // The loop's own step still moves on to the next row of the glyph, so the rows inside the
        // window keep their shape.
        if (!inside && (y + r < 0 || y + r >= drawHeight)) continue;
        uint16_t *to = draw_base + (y + r) * PITCH + x;
        for (int32_t j = 0; j < width; j++) {
            // Four pixels share a byte, the leftmost in the lowest two bits: 0xE4 gives the inks
            // 0, 1, 2, 3.
            int ink = (row[j / 4] >> (2 * (j % 4))) & 3;
            if (ink == 0 || (!inside && (x + j < 0 || x + j >= drawWidth))) continue;
            to[j] = colours[ink];
        }
    }
    // The full width is returned even when the glyph was clipped away, so a text that starts left
    // of the window comes into view at the right place.
    return x + width;
}

static void DrawText(int32_t x, int32_t y, const char *text, bool smallLetters,
                     uint32_t colour1, uint32_t colour2, uint32_t colour3) {
    // Only the start is scaled, by one and a half: x = 10 becomes 60 / 4 = 15. From there the
    // glyph widths count in device pixels, which is what PutCChar takes.
    int32_t column = (6 * x) / 4, row = (6 * y) / 4;
    for (const uint8_t *c = reinterpret_cast<const uint8_t *>(text); *c; c++) {
        // In ASCII a small letter is 32 above its capital: 'A' is 65 and 'a' 97. The bytes are
        // read unsigned, so codes above 127 reach the upper half of the index.
        uint8_t code = smallLetters && *c >= 'A' && *c <= 'Z' ? uint8_t(*c + 32) : *c;
        column = PutCChar(column, row, code, colour1, colour2, colour3);
    }
}

void PutText(int32_t x, int32_t y, const char *text, uint32_t colour1, uint32_t colour2,
             uint32_t colour3) {
    DrawText(x, y, text, false, colour1, colour2, colour3);
}

// As PutText, but with capitals drawn by the glyphs of the small letters.
void PutmText(int32_t x, int32_t y, const char *text, uint32_t colour1, uint32_t colour2,
              uint32_t colour3) {
    DrawText(x, y, text, true, colour1, colour2, colour3);
}

// The text's width in the logical units PutText takes for x: the glyph widths add up in device
// pixels and are scaled back by two thirds, rounded down. A sum of 30 gives 20, one of 10 gives 6.
int32_t TextSize(const char *text) {
    // Without a font PutCChar advances nothing either, so a width of 0 agrees with what is drawn.
    if (!FontPindex) return 0;
    int32_t sum = 0;
    for (const uint8_t *c = reinterpret_cast<const uint8_t *>(text); *c; c++) sum += Glyph(*c)[0];
    return (sum * 2) / 3;
}
