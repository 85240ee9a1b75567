// A level as the game stores it: the 99 bytes the level compiler writes and
// the frame step loads.
#pragma once
#include <array>
#include <cstdint>

constexpr int kLevelBytes = 99;
using LevelBytes = std::array<uint8_t, kLevelBytes>;
