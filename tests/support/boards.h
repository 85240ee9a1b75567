// Levels written in a test as readable boards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A level description built from a readable board: one string per row, ten
// cells each, two characters per cell ("..", "h.", "0>", ...; see boards.cpp).
struct LevelText {
    std::vector<std::string> rows;
    uint8_t waves[4] = {0, 0, 0, 0};
    uint8_t intervals[4] = {0, 0, 0, 0};
    uint8_t time = 10;
};
std::vector<uint8_t> LevelBytes(const LevelText &level);

// A clockwise ring: kind 0 leaves (1,0) to the right and arrives at (3,2)
// moving left, and the other way round; the crossing at (3,0) starts closed
// to cars moving left or right unless asked open. One wave, 400 frames.
LevelText Ring(bool crossingOpen = false);

// Kind 0 leaves (0,0) to the right, kind 1 leaves (4,0) to the left: they
// meet head-on in the middle. One car each, 2000 frames.
LevelText HeadOn();
