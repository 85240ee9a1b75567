// What the game should show, cut from its own drawing on the headless screen,
// and what a look at the real window saw, compared pixel by pixel.
#pragma once
#include <cstdint>
#include <vector>

// Device pixels, the 240 x 320 screen the game draws.
struct Area {
    int x, y, width, height;
};

// The device area covering logical pixels left..right, top..bottom (inclusive).
Area LogicalArea(int left, int top, int right, int bottom);

// What the game drew over an area, RGB565.
struct Picture {
    Area area{};
    std::vector<uint16_t> pixels;
};
// Cut from a whole device screen (240 x 320, row by row).
Picture Cut(const uint16_t *screen, Area area);

// What a look at the window saw over an area of the device screen, one
// 0xRRGGBB value a device pixel; empty when the window could not be read.
struct Look {
    Area area{};
    std::vector<uint32_t> pixels;
};

// The display widens 5 and 6 bits to 8 in its own way: a few steps either way.
bool Alike(uint32_t seen, uint16_t drawn);

// The share of the picture's pixels the look saw as drawn; 0 when the look
// covers another area.
double Likeness(const Look &look, const Picture &picture);

// The picture the look shows whole, or -1.
int WholeMatch(const Look &look, const std::vector<Picture> &pictures);

// Which of two pictures of one area the look shows, judged where they differ:
// a car drawn over it hides part of either. 0 or 1, or -1 while unclear.
int WhichOfTwo(const Look &look, const Picture &first, const Picture &second);
