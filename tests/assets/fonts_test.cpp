// The two fonts of the built archive, read through the game's font code.
#include <gtest/gtest.h>

#include <string>

#include "font_compiler.h"
#include "platform/SDLinterface.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/built_archive.h"

namespace {

// Reads a font resource in place. Bytes 0 and 1 hold the height; the rest of the first 512 bytes
// are 16-bit little-endian glyph offsets, one per code, counted from byte 512. The height occupies
// the slot of code 0, so only codes 1 to 255 have glyphs.
struct Font {
    std::vector<uint8_t> bytes;

    int Height() const { return bytes[0] | bytes[1] << 8; }
    // Code 65 has its offset in bytes 130 and 131; an offset of 40 puts its glyph at byte 552.
    size_t GlyphAt(int code) const { return 512 + size_t(bytes[size_t(2 * code)] | bytes[size_t(2 * code + 1)] << 8); }
    int Width(int code) const { return bytes[GlyphAt(code)]; }
    // Rows follow the width byte, four pixels a byte, lowest bits first: x = 5 is bits 2 and 3 of
    // a row's second byte. A row takes Width / 4 + 1 bytes, so a width of 8 takes three. Nothing
    // is range-checked; x and y must lie inside the glyph.
    int Ink(int code, int x, int y) const {
        size_t row = GlyphAt(code) + 1 + size_t(y) * size_t(Width(code) / 4 + 1);
        return (bytes[row + size_t(x) / 4] >> (2 * (x % 4))) & 3;
    }
    // The width byte is included, so glyphs of different widths never compare equal.
    std::vector<uint8_t> Glyph(int code) const {
        size_t at = GlyphAt(code), size = 1 + size_t(Height()) * size_t(Width(code) / 4 + 1);
        return std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at + size));
    }
    int TextWidth(const std::string &text) const {
        int width = 0;
        for (unsigned char c : text) width += Width(c);
        return width;
    }
};

class BuiltFonts : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuiltArchive();
        for (uint16_t id = 0; id < 2; id++) {
            fonts[id].bytes = BuiltResource(RscType("font"), id);
            // A shorter resource would let the offset lookups read past the vector; a failure here
            // keeps the test body from running.
            ASSERT_GT(fonts[id].bytes.size(), 512u) << "font " << id;
        }
    }
    Font fonts[2];
};

}   // namespace

TEST_F(BuiltFonts, PassTheGamesCheckAndHaveTheirHeights) {
    for (int id = 0; id < 2; id++)
        EXPECT_EQ(FontCheck(fonts[id].bytes.data(), uint32_t(fonts[id].bytes.size())), 1) << "font " << id;
    EXPECT_GE(fonts[0].Height(), 16);
    EXPECT_LE(fonts[0].Height(), 20);
    EXPECT_GE(fonts[1].Height(), 10);
    EXPECT_LE(fonts[1].Height(), 12);
}

TEST_F(BuiltFonts, EveryPrintableAndLatin1CodeHasAGlyphAndControlCodesNone) {
    for (const Font &font : fonts)
        for (int code = 1; code < 256; code++) {
            // Codes 127 to 159 count as control codes too.
            bool printable = (code >= 32 && code <= 126) || code >= 160;
            if (printable)
                EXPECT_GT(font.Width(code), 0) << "code " << code;
            else
                EXPECT_EQ(font.Width(code), 0) << "code " << code;
        }
}

TEST_F(BuiltFonts, CapitalsAreTheirOwnGlyphsAndDigitsShareAWidth) {
    for (const Font &font : fonts) {
        // Lower case lies 32 above upper case: 'A' is 65, 'a' is 97.
        for (int letter = 'A'; letter <= 'Z'; letter++)
            EXPECT_NE(font.Glyph(letter), font.Glyph(letter + 32)) << char(letter);
        for (int digit = '1'; digit <= '9'; digit++) EXPECT_EQ(font.Width(digit), font.Width('0')) << char(digit);
    }
}

// Body and edge are enclosed by outline inside the glyph's box, so a text in
// white, black and grey reads on any picture.
TEST_F(BuiltFonts, InkIsBodyAndEdgeRingedByOutline) {
    for (int id = 0; id < 2; id++) {
        const Font &font = fonts[id];
        int inks[4] = {0, 0, 0, 0};
        for (int code = 33; code < 256; code++) {
            if (font.Width(code) == 0) continue;
            int w = font.Width(code), h = font.Height();
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    int ink = font.Ink(code, x, y);
                    inks[ink]++;
                    if (ink != 1 && ink != 3) continue;
                    // Tested before the neighbours are read: a pixel on the glyph's border fails
                    // at once, and Ink is never asked for a position outside.
                    bool enclosed = x > 0 && y > 0 && x < w - 1 && y < h - 1;
                    for (int dy = -1; enclosed && dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++)
                            if (font.Ink(code, x + dx, y + dy) == 0) enclosed = false;
                    EXPECT_TRUE(enclosed) << "font " << id << " code " << code << " at " << x << "," << y;
                }
        }
        // Without this, a font lacking body or edge pixels would pass the ring check with nothing
        // to test.
        for (int ink = 1; ink < 4; ink++) EXPECT_GT(inks[ink], 0) << "font " << id << " ink " << ink;
    }
}

// Where the game writes text over its pictures, in device pixels.
TEST_F(BuiltFonts, TextsFitWhereTheGameWritesThem) {
    const Font &small = fonts[1], &large = fonts[0];
    EXPECT_LE(ScaleUp(60) + small.TextWidth("time:"), ScaleUp(82)) << "\"time:\" runs into the time bar";
    // Digits share a width, so five zeros measure the same as any five-digit score.
    EXPECT_LE(ScaleUp(132) + small.TextWidth("00000"), ScaleUp(130) + 45) << "the score leaves its box";
    // The page name sits centred between the arrows at 30 and 120.
    for (const char *page : {"play!", "score table", "options", "exit"}) {
        // Text is measured in device pixels but placed in logical ones, two for every three. A
        // name 90 wide is 60 logical, so it starts at 80 - 30 = 50.
        int logical = large.TextWidth(page) * 2 / 3, start = 80 - logical / 2;
        EXPECT_GE(ScaleUp(start), ScaleUp(30) + large.TextWidth("<")) << page;
        EXPECT_LE(ScaleUp(start) + large.TextWidth(page), ScaleUp(120)) << page;
    }
}

TEST_F(BuiltFonts, TheGameMeasuresTextWithThem) {
    ASSERT_EQ(LockRscStart(Fonts, 0, 2, RscType("font")), 1);
    for (int id = 0; id < 2; id++) {
        LoadFont(id);
        ASSERT_NE(FontPindex, nullptr) << "font " << id;
        // TextSize answers in logical pixels, rounded down: 31 device pixels give 20. It measures
        // with the font LoadFont chose last.
        EXPECT_EQ(TextSize("exit"), fonts[id].TextWidth("exit") * 2 / 3);
    }
    UnlockRsc(Fonts, 2);
}

TEST(FontCompiler, RefusesWhatItCannotMake) {
    const struct {
        std::string typeface;
        int height, widthPercent;
    } cases[] = {
        {"/nonexistent/face.ttf", 12, 90},
        {VANTOREL_FONT_1, 3, 90},    // no room for letters inside their outline
        {VANTOREL_FONT_1, 12, 40},   // narrower than half its design
    };
    for (const auto &c : cases) {
        // Fresh for each case, so a message left by one refusal cannot satisfy the check of the
        // next.
        std::string error;
        EXPECT_TRUE(CompileFont(c.typeface, c.height, c.widthPercent, &error).empty())
            << c.typeface << " " << c.height << " " << c.widthPercent;
        EXPECT_FALSE(error.empty());
    }
}
