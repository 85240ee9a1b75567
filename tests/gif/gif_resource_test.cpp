// GIF resources from the archive: bitmaps, and pictures drawn once, plainly or
// with the top-left pixel's colour left transparent.
#include <gtest/gtest.h>

#include "gif/gifint.h"
#include "gif/giflib.h"
#include "gif_fixtures.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/support.h"

namespace {

// What a pixel holds until something is drawn on it. Changed() counts the pixels that differ, so
// one drawn in this very colour doesn't count.
const uint16_t kBackground = 0x1234;
const uint32_t kBack = RscType("back");

// A picture, its file (giflib's) and its colours.
struct TestPicture {
    Picture picture;
    Rgb palette;
    Bytes file;
    std::vector<uint16_t> Colours() const {
        std::vector<uint16_t> out;
        for (uint8_t i : picture.indices)
            out.push_back(ToRgb565(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
        return out;
    }
};

// The palette needs a power of two of colours, or giflib makes no table of it.
TestPicture MakeTestPicture(int width, int height, Rgb palette, uint32_t seed) {
    TestPicture t{MakePicture(width, height, int(palette.size() / 3), Pattern::Noise, seed), palette, {}};
    EncodeRequest request;
    request.picture = t.picture;
    request.global = palette;
    t.file = EncodeWithGiflib(request);
    return t;
}

// A test calls Start with its archive before it draws: that writes the archive, starts the program
// on it, paints the window in kBackground and makes it the draw window. What was drawn is then
// read back from the window's pixels.
class GifResources : public ::testing::Test {
protected:
    void SetUp() override { window = _CreateOffScreen(); }
    void TearDown() override {
        // Deselected first, so that the deleted window isn't left as the draw window.
        _WinSetDrawWindow(0);
        WinDeleteWindow(window, 0);
    }
    void Start(const std::vector<ArchiveEntry> &entries) {
        WriteTestArchive(dir.path(), entries);
        StartHeadlessIn(dir);
        uint16_t *p = BitmapPixels(window);
        std::fill(p, p + DEVICE_WIDTH * DEVICE_HEIGHT, kBackground);
        _WinSetDrawWindow(window);
    }
    uint16_t At(int x, int y) const { return BitmapPixels(window)[y * DEVICE_WIDTH + x]; }
    size_t Changed() const {
        const uint16_t *p = BitmapPixels(window);
        return size_t(DEVICE_WIDTH * DEVICE_HEIGHT - std::count(p, p + DEVICE_WIDTH * DEVICE_HEIGHT, kBackground));
    }
    TempDir dir;
    WindowRecord *window = nullptr;
};

TEST_F(GifResources, AStripBecomesAPlainBitmap) {
    TestPicture strip = MakeTestPicture(240, 24, MakePalette(16, 1), 2);
    Start({{"back", 2, strip.file}});
    BitmapRecord *bitmap = BmpCreateFromGifRsc(kBack, 2);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 240);
    EXPECT_EQ(bitmap->height, 24);
    EXPECT_EQ(bitmap->transparent, 0);
    EXPECT_EQ(bitmap->transparentColor, 0);
    uint16_t *pixels = _BmpGetBits(bitmap);
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + 5760), strip.Colours());
    _BmpDelete(bitmap);
}

TEST_F(GifResources, WhatCannotBeDecodedGivesNoBitmapAndDrawsNothing) {
    TestPicture good = MakeTestPicture(8, 8, MakePalette(4, 3), 4);
    Bytes badSignature = good.file;
    badSignature[0] = 'g';
    // Header and four colours only, so the file ends where the descriptor would begin.
    Bytes noDescriptor(good.file.begin(), good.file.begin() + 13 + 12);
    Start({{"back", 1, badSignature}, {"back", 2, noDescriptor}, {"imag", 2, good.file}});
    // 1 has a bad signature, 2 no descriptor, and 3 isn't in the archive. The good file under imag
    // 2 must not be found for back 2: the type counts as well as the id.
    for (uint16_t id : {1, 2, 3}) {
        EXPECT_EQ(BmpCreateFromGifRsc(kBack, id), nullptr) << id;
        DrawGif(kBack, id, 0, 0);
        DrawTGif(kBack, id, 0, 0);
        EXPECT_EQ(Changed(), 0u) << id;
    }
    EXPECT_EQ(ImageH, nullptr);   // each block was released
}

TEST_F(GifResources, DrawGifDrawsAtTheScaledPosition) {
    TestPicture tile = MakeTestPicture(24, 24, MakePalette(8, 5), 6);
    Start({{"back", 0, tile.file}});
    // Positions are scaled by 1.5 and the fraction dropped: 33 gives 49.5 and so 49.
    DrawGif(kBack, 0, 16, 33);   // device (24, 49)
    std::vector<uint16_t> drawn;
    for (int y = 49; y < 49 + 24; y++)
        for (int x = 24; x < 24 + 24; x++) drawn.push_back(At(x, y));
    EXPECT_EQ(drawn, tile.Colours());
    // Equal counts mean that nothing outside the square changed. Picture pixels that happen to be
    // kBackground are left out on both sides.
    EXPECT_EQ(Changed(), size_t(std::count_if(drawn.begin(), drawn.end(),
                                              [](uint16_t p) { return p != kBackground; })));
}

TEST_F(GifResources, DrawTGifLeavesTheTopLeftColourTransparent) {
    Rgb palette = {255, 0, 255, 10, 200, 30, 250, 250, 0, 0, 0, 200};   // magenta first
    TestPicture picture = MakeTestPicture(30, 20, palette, 7);
    // The noise may start with another index, so the corner is set to magenta and the file,
    // encoded from the old indices, is written again.
    picture.picture.indices[0] = 0;
    EncodeRequest request;
    request.picture = picture.picture;
    request.global = palette;
    picture.file = EncodeWithGiflib(request);
    // Enough other magenta pixels to show that the colour is left out wherever it occurs, not just
    // in the corner.
    ASSERT_GT(std::count(picture.picture.indices.begin() + 1, picture.picture.indices.end(), 0), 10);
    Start({{"imag", 2, picture.file}});
    DrawTGif(RscType("imag"), 2, 10, 20);   // device (15, 30)
    std::vector<uint16_t> colours = picture.Colours();
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 30; x++) {
            uint16_t source = colours[size_t(y) * 30 + x];
            uint16_t expected = source == 0xF81F ? kBackground : source;
            ASSERT_EQ(At(15 + x, 30 + y), expected) << x << ", " << y;
        }
    }
}

TEST_F(GifResources, DrawTGifOfOneColourChangesNothing) {
    // Two table entries of the same colour: the indices vary, but each pixel matches the top-left
    // one, so nothing is left to draw.
    TestPicture plain = MakeTestPicture(24, 24, {40, 80, 120, 40, 80, 120}, 8);
    Start({{"back", 9, plain.file}});
    DrawTGif(kBack, 9, 0, 0);
    EXPECT_EQ(Changed(), 0u);
    // Drawn plainly the same picture changes all 576 pixels, so the zero above comes from
    // transparency and not from a missing resource.
    DrawGif(kBack, 9, 0, 0);
    EXPECT_EQ(Changed(), size_t(24 * 24));
}

TEST_F(GifResources, TwoCallsGiveIndependentBitmaps) {
    TestPicture first = MakeTestPicture(5, 3, MakePalette(4, 9), 10);
    TestPicture second = MakeTestPicture(7, 2, MakePalette(16, 11), 12);
    Start({{"back", 0, first.file}, {"back", 1, second.file}});
    BitmapRecord *a = BmpCreateFromGifRsc(kBack, 0);
    // Decoded while a is still held, and both are read only afterwards, so storage shared between
    // the calls would spoil the first picture.
    BitmapRecord *b = BmpCreateFromGifRsc(kBack, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(_BmpGetBits(a), _BmpGetBits(a) + 15), first.Colours());
    EXPECT_EQ(std::vector<uint16_t>(_BmpGetBits(b), _BmpGetBits(b) + 14), second.Colours());
    _BmpDelete(a);
    _BmpDelete(b);
}

// Only the descriptor's size matters: the data may be empty.
Bytes OfSize(int width, int height) {
    Container c;
    c.width = width;
    c.height = height;
    c.global = {1, 2, 3, 4, 5, 6};
    c.data = {2, 0};
    return BuildGif(c);
}

TEST_F(GifResources, ImagesBeyond16MiBOfPixelsGiveNoBitmap) {
    // At two bytes a pixel 4096 x 2048 is exactly 16 MiB and allowed. One more row is 8192 bytes
    // over, and 65535 x 129 makes 16,908,030 bytes against 16,777,216.
    Start({{"back", 0, OfSize(4096, 2048)}, {"back", 1, OfSize(4096, 2049)},
           {"back", 2, OfSize(65535, 65535)}, {"back", 3, OfSize(65535, 129)}});
    BitmapRecord *largest = BmpCreateFromGifRsc(kBack, 0);
    ASSERT_NE(largest, nullptr);
    // The stream has no codes, so even the last pixel must hold the fill colour; reading it also
    // touches the far end of the buffer.
    EXPECT_EQ(_BmpGetBits(largest)[4096 * 2048 - 1], GIF_FILL_COLOUR);
    _BmpDelete(largest);
    for (uint16_t id : {1, 2, 3}) EXPECT_EQ(BmpCreateFromGifRsc(kBack, id), nullptr) << id;
}

TEST_F(GifResources, AnEmptyPictureDrawsNothing) {
    // Zero width and zero height are tried apart. Neither picture has a top-left pixel for
    // DrawTGif to take its transparent colour from.
    Start({{"back", 0, OfSize(0, 5)}, {"back", 1, OfSize(7, 0)}});
    for (uint16_t id : {0, 1}) {
        DrawTGif(kBack, id, 0, 0);
        DrawGif(kBack, id, 0, 0);
    }
    EXPECT_EQ(Changed(), 0u);
}

}  // namespace
