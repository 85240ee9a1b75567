// Comparing what the game drew with what a look at the window saw.
#include <gtest/gtest.h>

#include <vector>

#include "platform/SDLinterface.h"
#include "screen_match.h"

namespace {

constexpr uint16_t kGreen = 0x07E0, kBlack = 0, kGrey = 0x8410, kRed = 0xF800;

// The colour as the display shows it, widened by a shift.
uint32_t Shown(uint16_t p) {
    return uint32_t((p >> 11) << 3) << 16 | uint32_t(((p >> 5) & 63) << 2) << 8 | uint32_t((p & 31) << 3);
}

Picture Plain(Area area, uint16_t colour) {
    return {area, std::vector<uint16_t>(size_t(area.width) * size_t(area.height), colour)};
}

Look LookAt(const Picture &picture) {
    Look look{picture.area, {}};
    for (uint16_t p : picture.pixels) look.pixels.push_back(Shown(p));
    return look;
}

bool SameArea(Area a, Area b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }

TEST(ScreenMatch, LogicalAreasCoverTheirDevicePixels) {
    const struct {
        int left, top, right, bottom;
        Area device;
    } cases[] = {
        {0, 0, 159, 159, {0, 24, 240, 240}},    // the logical screen
        {16, 32, 31, 47, {24, 72, 24, 24}},     // a cell
        {82, 5, 113, 10, {123, 31, 48, 9}},     // the time bar
        {1, 1, 1, 1, {1, 25, 2, 2}},            // an odd pixel spans two device pixels
        {2, 2, 2, 2, {3, 27, 1, 1}},            // an even one after it, one
    };
    for (const auto &c : cases) {
        const Area area = LogicalArea(c.left, c.top, c.right, c.bottom);
        EXPECT_TRUE(SameArea(area, c.device)) << c.left << "," << c.top << " gives " << area.x << "," << area.y
                                              << " " << area.width << "x" << area.height;
    }
}

TEST(ScreenMatch, CutsTheAreaOutOfAScreen) {
    std::vector<uint16_t> screen(DEVICE_WIDTH * DEVICE_HEIGHT);
    for (size_t i = 0; i < screen.size(); i++) screen[i] = uint16_t(i);
    const Picture picture = Cut(screen.data(), {10, 20, 3, 2});
    EXPECT_EQ(picture.pixels, (std::vector<uint16_t>{4810, 4811, 4812, 5050, 5051, 5052}));
}

TEST(ScreenMatch, AColourIsAlikeHoweverTheDisplayWidensIt) {
    const struct {
        uint32_t seen;
        uint16_t drawn;
        bool alike;
    } cases[] = {
        {0x00FC00, kGreen, true},    // widened by a shift
        {0x00FF00, kGreen, true},    // by repeating the top bits
        {0x000000, kBlack, true},
        {0x00F300, kGreen, false},   // nine steps short
        {0x10FC00, kGreen, false},   // red where there is none
        {0x848484, kGrey, true},
    };
    for (const auto &c : cases) EXPECT_EQ(Alike(c.seen, c.drawn), c.alike) << std::hex << c.seen;
}

TEST(ScreenMatch, LikenessIsTheShareSeenAsDrawn) {
    const Picture green = Plain({0, 0, 4, 1}, kGreen);
    Look look = LookAt(green);
    EXPECT_EQ(Likeness(look, green), 1);
    look.pixels[3] = Shown(kRed);
    EXPECT_EQ(Likeness(look, green), 0.75);
    look.area.x = 1;   // a look elsewhere says nothing of this picture
    EXPECT_EQ(Likeness(look, green), 0);
    EXPECT_EQ(Likeness(Look{}, green), 0);
}

TEST(ScreenMatch, AWholeMatchNeedsEveryPixel) {
    const Area row = {0, 0, 4, 1};
    std::vector<Picture> bars;
    for (int width = 0; width <= 4; width++) {
        Picture bar = Plain(row, kBlack);
        for (int x = 0; x < width; x++) bar.pixels[size_t(x)] = kGreen;
        bars.push_back(bar);
    }
    EXPECT_EQ(WholeMatch(LookAt(bars[3]), bars), 3);
    EXPECT_EQ(WholeMatch(LookAt(bars[0]), bars), 0);
    Look torn = LookAt(bars[3]);
    torn.pixels[3] = Shown(kGreen);
    torn.pixels[0] = Shown(kRed);
    EXPECT_EQ(WholeMatch(torn, bars), -1);
}

TEST(ScreenMatch, TellsACrossingsWayUnderACar) {
    // Two 4 x 4 cells that differ in their top half only.
    Picture across = Plain({0, 0, 4, 4}, kGrey), upDown = across;
    for (int i = 0; i < 8; i++) {
        across.pixels[size_t(i)] = kRed;
        upDown.pixels[size_t(i)] = kGreen;
    }
    EXPECT_EQ(WhichOfTwo(LookAt(across), across, upDown), 0);
    EXPECT_EQ(WhichOfTwo(LookAt(upDown), across, upDown), 1);

    Look underACar = LookAt(upDown);
    for (int i = 0; i < 4; i++) underACar.pixels[size_t(i)] = 0xFFFFFF;   // half the differing pixels hidden
    EXPECT_EQ(WhichOfTwo(underACar, across, upDown), 1);

    Look hidden = LookAt(upDown);
    for (int i = 0; i < 5; i++) hidden.pixels[size_t(i)] = 0xFFFFFF;   // too little of it left to tell
    EXPECT_EQ(WhichOfTwo(hidden, across, upDown), -1);

    Look mixed = LookAt(upDown);
    for (int i = 0; i < 2; i++) mixed.pixels[size_t(i)] = Shown(kRed);   // some of each: unclear
    EXPECT_EQ(WhichOfTwo(mixed, across, upDown), -1);
}

}  // namespace
