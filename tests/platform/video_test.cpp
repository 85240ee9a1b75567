// Bitmaps, transparent runs, drawing, the copy to the display, the primitives and fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/support.h"

namespace {

// Each test draws into an off-screen window filled with 0x1234, so a pixel that was not drawn can
// be told from one drawn black or white.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        StartHeadlessIn(dir);
        window = _CreateOffScreen();
        ASSERT_NE(window, nullptr);
        Fill(0x1234);
        _WinSetDrawWindow(window);
    }
    void TearDown() override {
        // The draw window is cleared before the window is deleted, so the drawing code is not left
        // with a pointer to freed memory.
        _WinSetDrawWindow(0);
        WinDeleteWindow(window, 0);
    }
    void Fill(uint16_t colour) {
        uint16_t *p = BitmapPixels(window);
        for (int i = 0; i < DEVICE_WIDTH * DEVICE_HEIGHT; i++) p[i] = colour;
    }
    // Takes device pixels, not the logical units of most drawing calls, and does not check the
    // range.
    uint16_t At(int x, int y) { return BitmapPixels(window)[y * DEVICE_WIDTH + x]; }
    // The pixels are copied row after row, and the list must not hold more than w * h of them.
    static BitmapRecord *Plain(int w, int h, std::vector<uint16_t> pixels) {
        BitmapRecord *b = _BmpCreate(w, h);
        memcpy(_BmpGetBits(b), pixels.data(), pixels.size() * 2);
        return b;
    }
    // Reads the raw words behind the bitmap. Once a transparent colour is set these are runs and
    // no longer pixels, so the caller has to know how many there are.
    static std::vector<uint16_t> Words(BitmapRecord *b, size_t count) {
        uint16_t *p = _BmpGetBits(b);
        return std::vector<uint16_t>(p, p + count);
    }
    TempDir dir;
    WindowRecord *window = nullptr;
};

TEST(Scale, LogicalToDevice) {
    // The factor is 3/2, rounded down: 159 * 3 / 2 is 238 and 3 becomes 4. Odd positions lose half
    // a pixel.
    const int cases[][2] = {{160, 240}, {159, 238}, {3, 4}, {1, 1}, {0, 0}, {16, 24}};
    for (auto &c : cases) EXPECT_EQ(ScaleUp(c[0]), c[1]) << c[0];
}

TEST_F(Video, TransparentRunEncoding) {
    const uint16_t K = 0xF81F, A = 0x1111, B = 0x2222;
    struct Case {
        int w, h;
        // A row is a series of pairs, transparent count then opaque count, with the opaque pixels
        // after each pair, until the counts add up to the width. K K A B K gives 2, 2, A, B and
        // then 1, 0: a row that ends transparent closes with an opaque count of 0, and one that
        // starts opaque opens with a transparent count of 0.
        std::vector<uint16_t> pixels, runs;
    } cases[] = {
        {5, 1, {K, K, A, B, K}, {2, 2, A, B, 1, 0}},
        {3, 2, {A, B, A, A, A, A}, {0, 3, A, B, A, 0, 3, A, A, A}},   // no key: one run a row
        {3, 2, {K, K, K, K, K, K}, {3, 0, 3, 0}},                     // wholly transparent
        {4, 1, {A, K, B, K}, {0, 1, A, 1, 1, B, 1, 0}},
    };
    for (Case &c : cases) {
        // From here on only the returned bitmap is used and deleted.
        BitmapRecord *b = _BmpSetTransparentValue(Plain(c.w, c.h, c.pixels), K);
        EXPECT_EQ(b->transparent, 1);
        EXPECT_EQ(b->transparentColor, K);
        EXPECT_EQ(b->width, c.w);
        EXPECT_EQ(Words(b, c.runs.size()), c.runs);
        _BmpDelete(b);
    }
}

TEST_F(Video, DrawPlainTransparentAndInverted) {
    const uint16_t K = 0xF81F, A = 0x0000, B = 0xF800;
    BitmapRecord *plain = Plain(3, 2, {A, B, K, K, A, B});
    _WinDrawBitmap(plain, 10, 20);   // device (15, 30)
    EXPECT_EQ(At(15, 30), A);
    EXPECT_EQ(At(16, 30), B);
    // Without a transparent value the key colour is drawn like any other.
    EXPECT_EQ(At(17, 30), K);
    EXPECT_EQ(At(17, 31), B);
    EXPECT_EQ(At(18, 30), 0x1234);

    BitmapRecord *runs = _BmpSetTransparentValue(Plain(3, 2, {A, B, K, K, A, B}), K);
    // The window is refilled because the plain bitmap covered the same place, and skipped pixels
    // could not be recognised otherwise.
    Fill(0x1234);
    _WinDrawRevBitmap(runs, 10, 20);
    EXPECT_EQ(At(15, 30), 0xFFFF);    // 0x0000 complemented
    EXPECT_EQ(At(16, 30), 0x07FF);    // 0xF800 complemented
    EXPECT_EQ(At(17, 30), 0x1234);    // transparent: untouched
    EXPECT_EQ(At(15, 31), 0x1234);
    _WinDrawBitmap(runs, 10, 20);
    EXPECT_EQ(At(16, 31), A);
    EXPECT_EQ(At(17, 31), B);
    _BmpDelete(plain);
    _BmpDelete(runs);
}

TEST_F(Video, DrawingIsClippedToTheWindow) {
    // The key 0 does not occur among the pixels, so this bitmap is one opaque run per row and must
    // clip to the same result as the plain one.
    BitmapRecord *runs = _BmpSetTransparentValue(Plain(4, 4, std::vector<uint16_t>(16, 0x0F0F)), 0);
    BitmapRecord *plain = Plain(4, 4, std::vector<uint16_t>(16, 0x0F0F));
    for (BitmapRecord *b : {runs, plain}) {
        Fill(0x1234);
        // Four pixels from -3 reach columns -3 to 0, so just the last column and the last row fall
        // inside.
        _WinDrawBitmap(b, -2, -2);       // device (-3, -3): one pixel corner shows
        EXPECT_EQ(At(0, 0), 0x0F0F);
        EXPECT_EQ(At(1, 0), 0x1234);
        _WinDrawBitmap(b, 159, 212);     // device (238, 318): two columns, two rows show
        EXPECT_EQ(At(239, 319), 0x0F0F);
        EXPECT_EQ(At(238, 318), 0x0F0F);
        EXPECT_EQ(At(237, 318), 0x1234);
        _WinDrawBitmap(b, 500, 500);     // wholly outside: nothing, and no write outside
    }
    _BmpDelete(runs);
    _BmpDelete(plain);
    Fill(0x1234);
    // Logical row 150 is device row 225, and the height of 100 becomes 150, which would reach row
    // 374. The bar is cut at row 319 and row 224 stays as it was.
    Bar(-10, 150, 400, 100, 0xFFFF);
    EXPECT_EQ(At(0, 319), 0xFFFF);
    EXPECT_EQ(At(239, 225), 0xFFFF);
    EXPECT_EQ(At(239, 224), 0x1234);
    Darker(150, 200, 400, 400);
    // Each colour channel is halved on its own: 31, 63, 31 become 15, 31, 15, which packs to
    // 0x7BEF.
    EXPECT_EQ(At(239, 319), 0x7BEF);
}

TEST_F(Video, NothingIsDrawnWithoutADrawWindow) {
    BitmapRecord *plain = Plain(1, 1, {0xFFFF});
    _WinSetDrawWindow(0);
    _WinDrawBitmap(plain, 0, 0);
    Bar(0, 0, 10, 10, 0);
    _WinSetDrawWindow(window);
    EXPECT_EQ(At(0, 0), 0x1234);
    _BmpDelete(plain);
}

TEST_F(Video, CopiesToTheDisplayAndRefreshesExactlyThatArea) {
    uint16_t *screen = HeadlessScreen();
    // Each pixel holds its own index, so a copy that is off by a row or column shows a wrong
    // number. The index passes 65535 in row 273 and wraps, so the expected value below is cut to
    // 16 bits in the same way.
    for (int y = 0; y < DEVICE_HEIGHT; y++)
        for (int x = 0; x < DEVICE_WIDTH; x++) BitmapPixels(window)[y * 240 + x] = uint16_t(y * 240 + x);
    // Window row y arrives at screen row 24 + y. For {0, 100, 160, 40}, row 100 scales to 150 and
    // lands at 174, and 40 becomes a height of 60. In the last case row 150 lands at 249, which
    // leaves 71 of the 320 rows.
    struct Case {
        RectangleRecord r;
        int refreshes;
        HeadlessRect refreshed;
        int firstX, firstY;    // a window pixel that must arrive at screen row 24 + y
    } cases[] = {
        {{0, 0, 160, 160}, 1, {0, 24, 240, 240}, 239, 239},
        {{16, 32, 16, 16}, 1, {24, 72, 24, 24}, 47, 71},
        {{0, 100, 160, 40}, 1, {0, 174, 240, 60}, 0, 150},
        {{160, 0, 16, 16}, 0, {}, 0, 0},          // scaled corner at column 240
        {{0, 160, 16, 16}, 0, {}, 0, 0},          // scaled corner at row 240
        {{0, 150, 160, 100}, 1, {0, 249, 240, 71}, 239, 295},   // cut at the screen's last row
    };
    for (Case &c : cases) {
        // Clearing the screen keeps pixels of the previous case from passing as copied ones.
        memset(screen, 0, DEVICE_WIDTH * DEVICE_HEIGHT * 2);
        HeadlessClearRefreshes();
        // The target corner is given in the same logical units as the source. The copy itself adds
        // the 24 rows of the top strip.
        WinCopyRectangle(window, WinDisplay, &c.r, c.r.x, c.r.y, 1);
        ASSERT_EQ(HeadlessRefreshCount(), c.refreshes) << c.r.x << "," << c.r.y;
        if (!c.refreshes) continue;
        HeadlessRect got = HeadlessRefreshAt(0);
        EXPECT_EQ(got.x, c.refreshed.x);
        EXPECT_EQ(got.y, c.refreshed.y);
        EXPECT_EQ(got.width, c.refreshed.width);
        EXPECT_EQ(got.height, c.refreshed.height);
        EXPECT_EQ(screen[(24 + c.firstY) * 240 + c.firstX], uint16_t(c.firstY * 240 + c.firstX));
        // Just outside the copied area the screen is untouched.
        int outside = c.refreshed.x + c.refreshed.width;
        // An area that reaches column 240 has no pixel to its right: the next index would already
        // be the start of the following row.
        if (outside < 240) {
            EXPECT_EQ(screen[c.refreshed.y * 240 + outside], 0);
        }
    }
}

TEST_F(Video, UpdateRectanglesAndVideoFlip) {
    RectangleRecord list[3];
    RctSetRectangle(&list[0], 0, 16, 16, 16);
    RctSetRectangle(&list[1], 32, 48, 16, 16);
    RctSetRectangle(&list[2], 144, 144, 16, 16);
    HeadlessClearRefreshes();
    // A count of zero or below copies nothing, even though the list is valid.
    _UpdateRectangles(window, list, 0);
    _UpdateRectangles(window, list, -1);
    EXPECT_EQ(HeadlessRefreshCount(), 0);
    // Each rectangle gives its own refresh, in the order of the list, without merging. The second
    // one has its corner at 32, 48, which scales to 48, 72 before the 24 rows are added.
    _UpdateRectangles(window, list, 3);
    ASSERT_EQ(HeadlessRefreshCount(), 3);
    EXPECT_EQ(HeadlessRefreshAt(1).x, 48);
    EXPECT_EQ(HeadlessRefreshAt(1).y, 24 + 72);
    HeadlessClearRefreshes();
    // The arguments are a first row and a height: row 16 scales to 24 and lands at screen row 48,
    // and 144 rows become 216.
    _VideoFlip(16, 144, window);
    ASSERT_EQ(HeadlessRefreshCount(), 1);
    EXPECT_EQ(HeadlessRefreshAt(0).y, 48);
    EXPECT_EQ(HeadlessRefreshAt(0).height, 216);
}

TEST(Colour, RgbPacking) {
    // Red and blue keep their top five bits and green its top six. So 7, 3, 7 vanishes, while 8,
    // 4, 8 sets the lowest bit of each channel: 0x0800 + 0x0020 + 0x0001.
    const struct { int r, g, b; uint16_t colour; } cases[] = {
        {255, 255, 255, 0xFFFF}, {255, 0, 0, 0xF800}, {7, 3, 7, 0}, {8, 4, 8, 0x0821},
        {0, 255, 0, 0x07E0}, {0, 0, 255, 0x001F},
    };
    for (auto &c : cases) EXPECT_EQ(RGB_Color(c.r, c.g, c.b), c.colour);
}

TEST_F(Video, BarAndDarker) {
    // Position and size are scaled separately, and 1 scales to 1, so this is a single pixel.
    // Scaling the far edge instead would give 2 to 3 and a bar two pixels wide.
    Bar(1, 1, 1, 1, 0xAAAA);
    EXPECT_EQ(At(1, 1), 0xAAAA);
    EXPECT_EQ(At(2, 1), 0x1234);
    EXPECT_EQ(At(1, 2), 0x1234);
    Bar(0, 0, 160, 160, 0xFFFF);
    EXPECT_EQ(At(239, 239), 0xFFFF);
    EXPECT_EQ(At(0, 240), 0x1234);
    Bar(5, 5, 0, 10, 0);   // a zero extent writes nothing
    EXPECT_EQ(At(7, 7), 0xFFFF);
    // The last two arguments are a far corner, not a size. From x 10 to x 10 the area is empty, so
    // nothing darkens.
    Darker(10, 20, 10, 30);
    EXPECT_EQ(At(15, 30), 0xFFFF);
    Darker(0, 0, 160, 160);
    EXPECT_EQ(At(0, 0), 0x7BEF);
    EXPECT_EQ(At(239, 239), 0x7BEF);
    EXPECT_EQ(At(0, 240), 0x1234);
    Bar(0, 0, 2, 2, 0xF800);
    // Halving red from 31 to 15 gives 0x7800, and no bit may slip down into the green channel.
    Darker(0, 0, 1, 1);
    EXPECT_EQ(At(0, 0), 0x7800);
}

// A font of glyphs for 'a' (width 3), 'b' (width 4), 'A' (width 5), height 2.
std::vector<uint8_t> TestFont() {
    // The first 512 bytes are an index of two bytes for each character code, low byte first. The
    // offsets count from the end of the index.
    std::vector<uint8_t> font(512, 0);
    // The height shares its byte with the entry of code 0. Read as an offset, that entry gives 2,
    // and the third of the zero bytes below makes this a glyph of width 0 as well.
    font[0] = 2;
    // The offset is taken before the glyph is appended, so it points at the width byte, and the
    // rows follow directly.
    auto add = [&](char c, uint8_t width, std::vector<uint8_t> rows) {
        uint16_t offset = uint16_t(font.size() - 512);
        font[2 * uint8_t(c)] = uint8_t(offset);
        font[2 * uint8_t(c) + 1] = uint8_t(offset >> 8);
        font.push_back(width);
        font.insert(font.end(), rows.begin(), rows.end());
    };
    font.push_back(0);   // offset 0: a glyph of width 0 for every other code
    font.push_back(0);
    font.push_back(0);
    // Pixels take two bits each, lowest bits first: 0x39 is 00 11 10 01 in binary, which reads as
    // inks 1, 2, 3 and 0.
    add('a', 3, {0x39, 0x00});          // row 0: inks 1, 2, 3; row 1 empty
    // Four pixels would fit in one byte, yet the row has two. All three glyphs here match width /
    // 4 + 1 bytes a row: 1 for width 3, 2 for widths 4 and 5.
    add('b', 4, {0xFF, 0x00, 0x01, 0x00});  // 2 bytes a row
    add('A', 5, {0x55, 0x01, 0x00, 0x00});
    return font;
}

// Puts the small font into slot 0 in the form of a loaded resource, a four-byte length and then
// the data, so that LoadFont can check the glyphs against that length.
class Fonts_ : public Video {
protected:
    void SetUp() override {
        Video::SetUp();
        font = TestFont();
        block.resize(4 + font.size());
        uint32_t length = uint32_t(font.size());
        memcpy(block.data(), &length, 4);
        memcpy(block.data() + 4, font.data(), font.size());
        // The slot holds pointers into the block, so the vector must not be resized while the font
        // is registered.
        Fonts[0] = {block.data(), block.data() + 4};
        LoadFont(0);
    }
    void TearDown() override {
        // The slot is emptied and loaded again before the vectors go away, so the current font
        // does not keep pointing into them.
        Fonts[0] = {nullptr, nullptr};
        LoadFont(0);
        Video::TearDown();
    }
    std::vector<uint8_t> font, block;
};

TEST_F(Fonts_, GlyphDecodingAndAdvance) {
    // PutCChar works in device pixels and returns the next x position: 10 plus the width of 3
    // gives 13.
    EXPECT_EQ(PutCChar(10, 10, 'a', 0x1111, 0x2222, 0x3333), 13);
    EXPECT_EQ(At(10, 10), 0x1111);
    EXPECT_EQ(At(11, 10), 0x2222);
    EXPECT_EQ(At(12, 10), 0x3333);
    EXPECT_EQ(At(10, 11), 0x1234);   // ink 0 leaves the pixel
    EXPECT_EQ(PutCChar(20, 10, 'b', 0x1111, 0x2222, 0x3333), 24);
    EXPECT_EQ(At(23, 10), 0x3333);
    EXPECT_EQ(At(20, 11), 0x1111);   // the second row starts in the third byte
    EXPECT_EQ(PutCChar(30, 10, 'z', 1, 2, 3), 30);   // width 0: nothing, no advance
    EXPECT_EQ(At(30, 10), 0x1234);
}

TEST_F(Fonts_, TextPlacementSizeAndSmallLetters) {
    PutText(10, 10, "ab", 0x1111, 0x2222, 0x3333);   // device (15, 15)
    EXPECT_EQ(At(15, 15), 0x1111);
    EXPECT_EQ(At(18, 15), 0x3333);   // 'b' starts after 3 pixels
    // The widths 3 and 4 add up to 7 device pixels, which are 4 logical units after rounding down.
    EXPECT_EQ(TextSize("ab"), (7 * 2) / 3);
    EXPECT_EQ(TextSize(""), 0);
    EXPECT_EQ(TextSize("A"), 3);     // measured as it is
    Fill(0x1234);
    PutmText(10, 10, "A", 0x1111, 0x2222, 0x3333);   // drawn as 'a'
    EXPECT_EQ(At(15, 15), 0x1111);
    // Had the capital been drawn, its five pixels of ink 1 would give 0x1111 here and would also
    // cover column 19, checked next.
    EXPECT_EQ(At(17, 15), 0x3333);
    EXPECT_EQ(At(19, 15), 0x1234);
}

TEST_F(Fonts_, AFontWithAGlyphOutsideItsResourceIsNotSelected) {
    EXPECT_TRUE(FontCheck(font.data(), uint32_t(font.size())));
    // The glyph for 'A' was added last and ends exactly at the end of the font, so taking away a
    // single byte cuts it.
    EXPECT_FALSE(FontCheck(font.data(), uint32_t(font.size() - 1)));   // last glyph's row cut
    // One byte less than the index itself: without a whole index no offset can be looked up.
    EXPECT_FALSE(FontCheck(font.data(), 511));
    std::vector<uint8_t> bad = font;
    bad[2 * 'q'] = 0xFF;   // glyph offset past the end
    bad[2 * 'q' + 1] = 0xFF;
    EXPECT_FALSE(FontCheck(bad.data(), uint32_t(bad.size())));
    // Just the stored length changes and the font data stays whole, so the refusal has to come
    // from the length in front of the resource.
    uint32_t length = uint32_t(font.size() - 1);
    memcpy(block.data(), &length, 4);
    LoadFont(0);
    EXPECT_EQ(FontPindex, nullptr);
    // With no font selected, measuring gives 0 and drawing leaves the window alone, so callers
    // need no check of their own.
    EXPECT_EQ(TextSize("ab"), 0);
    PutText(10, 10, "ab", 1, 2, 3);
    EXPECT_EQ(At(15, 15), 0x1234);
}

TEST_F(Fonts_, GlyphsAreClippedToTheWindow) {
    // Two of the four columns lie inside. The other two must not wrap round to the next row, and
    // the glyph's second row falls below the window.
    PutCChar(238, 319, 'b', 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(At(238, 319), 0x3333);
    EXPECT_EQ(At(239, 319), 0x3333);
    PutCChar(-2, -1, 'a', 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(At(0, 0), 0x1234);     // row 1 of 'a' is empty
    // With x at -2 the third pixel of the glyph, ink 3, is the first one inside the window.
    PutCChar(-2, 0, 'a', 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(At(0, 0), 0x3333);
}

}  // namespace
