// The device screen scaled onto the display: zoom choice, pen positions, pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/SDLinterface.h"
#include "platform/view.h"

namespace {

// The switching heights follow from 320 * zoom having to fit in 85 % of the height: 85 % of 1129
// is 959.65, short of the 960 that zoom 3 needs, while 85 % of 1130 is 960.5. A height of 0 still
// gives zoom 1, so the result can be used as a divisor.
TEST(View, TheDefaultWindowFitsIn85PercentOfTheScreen) {
    struct { int screenHeight, zoom; } cases[] = {
        {0, 1},      {320, 1},    {752, 1},   // 640 is more than 85 % of 752
        {753, 2},    {1080, 2},   {1129, 2},  {1130, 3},
        {1440, 3},   {1505, 3},   {1506, 4},  {2160, 4},   {4320, 4},   // never more than 4
    };
    for (auto &c : cases) EXPECT_EQ(DefaultWindowZoom(c.screenHeight), c.zoom) << c.screenHeight;
}

// For 1280 x 1024 the whole quotients are 1280 / 240 = 5 and 1024 / 320 = 3. The smaller one wins
// and the leftover is halved: (1280 - 720) / 2 = 280 and (1024 - 960) / 2 = 32.
TEST(View, FullScreenTakesTheLargestMultipleCentred) {
    struct { int width, height, zoom, left, top; } cases[] = {
        {1920, 1080, 3, 600, 60},
        {1280, 1024, 3, 280, 32},
        {3840, 2160, 6, 1200, 120},   // full screen is not held to the window's 4
        {480, 2000, 2, 0, 680},       // the width limits
        {200, 200, 1, 0, 0},          // smaller than the device: its own size
    };
    for (auto &c : cases) {
        DisplayView view = FullScreenView(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(view.zoom, c.zoom);
        EXPECT_EQ(view.left, c.left);
        EXPECT_EQ(view.top, c.top);
        // This holds for the 200 x 200 case too, so the view there must be at least 240 x 320,
        // larger than the display it was asked for.
        EXPECT_GE(view.width, view.left * 2 + c.zoom * DEVICE_WIDTH);
        EXPECT_GE(view.height, view.top * 2 + c.zoom * DEVICE_HEIGHT);
    }
}

TEST(View, PenPositionsAreDividedBackAndTheBorderIsNoPosition) {
    DisplayView view = FullScreenView(1920, 1080);   // zoom 3 at (600, 60)
    struct { int x, y; bool onScreen; int deviceX, deviceY; } cases[] = {
        {600, 60, true, 0, 0},          {602, 62, true, 0, 0},        // one 3 x 3 block
        {603, 62, true, 1, 0},          {1319, 1019, true, 239, 319},
        {599, 60, false, 0, 0},         {600, 59, false, 0, 0},       // just outside
        {1320, 500, false, 0, 0},       {900, 1020, false, 0, 0},
        {0, 0, false, 0, 0},            {1919, 1079, false, 0, 0},
    };
    for (auto &c : cases) {
        int32_t x = c.x, y = c.y;
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Both coordinates are rewritten only when the position is on the device screen; otherwise
        // they keep their display values. The bounds cannot be judged from the quotient alone,
        // since (599 - 600) / 3 truncates to 0 and would pass for column 0.
        ASSERT_EQ(DisplayToDevice(view, &x, &y), c.onScreen);
        if (c.onScreen) {
            EXPECT_EQ(x, c.deviceX);
            EXPECT_EQ(y, c.deviceY);
        } else {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

// Each axis is clamped by itself: for 1400, 300 the column (1400 - 600) / 3 = 266 is cut to 239,
// while the row (300 - 60) / 3 = 80 stays as it is.
TEST(View, AReleaseOutsideGoesToTheNearestDevicePixel) {
    DisplayView view = FullScreenView(1920, 1080);
    struct { int x, y, deviceX, deviceY; } cases[] = {
        {598, 57, 0, 0},   // left of and above the screen, within one block
        {0, 0, 0, 0},      {1919, 1079, 239, 319}, {1400, 300, 239, 80}, {603, 66, 1, 2},
    };
    for (auto &c : cases) {
        int32_t x = c.x, y = c.y;
        DisplayToNearestDevice(view, &x, &y);
        EXPECT_EQ(x, c.deviceX) << c.x << ", " << c.y;
        EXPECT_EQ(y, c.deviceY) << c.x << ", " << c.y;
    }
}

// A 5-bit channel v widens to v << 3 | v >> 2 and the 6-bit green to v << 2 | v >> 4. In 0x8410
// red is 16, which gives 128 | 4 = 0x84, and green is 32, which gives 128 | 2 = 0x82.
TEST(View, WideColoursRepeatTheTopBitsOfEachChannel) {
    const ChannelShifts rgb = {16, 8, 0}, bgr = {0, 8, 16};
    struct { uint16_t colour; uint32_t asRgb, asBgr; } cases[] = {
        {0xFFFF, 0xFFFFFF, 0xFFFFFF}, {0x0000, 0, 0},
        {0xF800, 0xFF0000, 0x0000FF}, {0x07E0, 0x00FF00, 0x00FF00}, {0x001F, 0x0000FF, 0xFF0000},
        {0x0821, 0x080408, 0x080408},   // the lowest bit of each: 1 of 31 is 8 of 255, 1 of 63 is 4
        {0x8410, 0x848284, 0x848284},   // the top bit of each
    };
    for (auto &c : cases) {
        EXPECT_EQ(WideColour(c.colour, rgb), c.asRgb) << std::hex << c.colour;
        EXPECT_EQ(WideColour(c.colour, bgr), c.asBgr) << std::hex << c.colour;
    }
}

// A display filled with a marker, the device screen with a pattern.
template <typename Pixel>
struct Scaled {
    explicit Scaled(const DisplayView &v) : view(v), device(DEVICE_WIDTH * DEVICE_HEIGHT),
                                            display(size_t(v.width) * size_t(v.height), Marker) {
        // The multiplier is odd, so the first 65536 pixels all differ and a block taken from a
        // neighbouring row or column shows up.
        for (size_t i = 0; i < device.size(); i++) device[i] = uint16_t(i * 7919u);
    }
    void Run(int x, int y, int width, int height) {
        // The 16-bit overload takes no channel shifts, so the choice is made at compile time and
        // only the matching call is instantiated.
        if constexpr (sizeof(Pixel) == 2)
            ScaleToDisplay(view, device.data(), display.data(), view.width, x, y, width, height);
        else
            ScaleToDisplay(view, device.data(), Shifts, display.data(), view.width, x, y, width, height);
    }
    Pixel At(int x, int y) const { return display[size_t(y) * size_t(view.width) + size_t(x)]; }
    Pixel Device(int x, int y) const {
        uint16_t colour = device[size_t(y) * DEVICE_WIDTH + size_t(x)];
        if constexpr (sizeof(Pixel) == 2) return colour;
        else return WideColour(colour, Shifts);
    }
    static constexpr Pixel Marker = Pixel(0xBEEF);
    static constexpr ChannelShifts Shifts = {0, 8, 16};
    DisplayView view;
    std::vector<uint16_t> device;
    std::vector<Pixel> display;
};

template <typename Pixel>
class Scaling : public ::testing::Test {};
using DisplayPixels = ::testing::Types<uint16_t, uint32_t>;
TYPED_TEST_SUITE(Scaling, DisplayPixels);

TYPED_TEST(Scaling, EachDevicePixelOfTheRectangleBecomesASquareBlockAndNothingElseChanges) {
    for (DisplayView view : {WindowView(1), WindowView(3), FullScreenView(1280, 1024)}) {
        SCOPED_TRACE(testing::Message() << "zoom " << view.zoom << " at " << view.left << ", " << view.top);
        Scaled<TypeParam> s(view);
        // In the 1280 x 1024 view this covers display columns 280 + 17 * 3 = 331 up to but not
        // including 406, and rows 152 up to but not including 179.
        const int x = 17, y = 40, width = 25, height = 9;   // a rectangle that is not cell-aligned
        s.Run(x, y, width, height);
        int z = view.zoom;
        for (int dy = 0; dy < view.height; dy++)
            for (int dx = 0; dx < view.width; dx++) {
                // In the border these may fall outside the device screen, so they are used only
                // when inside is true.
                int deviceX = (dx - view.left) / z, deviceY = (dy - view.top) / z;
                bool inside = dx >= view.left + x * z && dx < view.left + (x + width) * z &&
                              dy >= view.top + y * z && dy < view.top + (y + height) * z;
                TypeParam expected = inside ? s.Device(deviceX, deviceY) : s.Marker;
                if (s.At(dx, dy) != expected) {
                    ADD_FAILURE() << "display pixel " << dx << ", " << dy;
                    // One wrong pixel ends the test; otherwise a shifted block would report
                    // thousands.
                    return;
                }
            }
    }
}

TYPED_TEST(Scaling, TheWholeScreenReachesTheDisplaysLastPixel) {
    DisplayView view = WindowView(MAX_WINDOW_ZOOM);
    Scaled<TypeParam> s(view);
    s.Run(0, 0, DEVICE_WIDTH, DEVICE_HEIGHT);
    EXPECT_EQ(s.At(0, 0), s.Device(0, 0));
    EXPECT_EQ(s.At(view.width - 1, view.height - 1), s.Device(239, 319));
    // At zoom 4 the last block covers the final 4 columns and rows, so 5 back from the edge lies
    // in the block diagonally before it.
    EXPECT_EQ(s.At(view.width - 5, view.height - 5), s.Device(238, 318));
}

}  // namespace
