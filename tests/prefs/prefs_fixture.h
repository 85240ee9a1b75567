// A fresh program directory and a zeroed game for each test of the saved state.
#pragma once
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "game/GameState.h"
#include "support/support.h"

using Bytes = std::vector<uint8_t>;

// Record offsets of the saved game record, as stored on disk.
enum {
    AT_VERSION = 0,
    AT_STATE = 4,
    AT_DEFAULT_LEVEL = 8,
    AT_DEFAULT_MAX_LEVEL = 12,
    AT_CAR_COUNT = 16,
    AT_DEPOT_COUNT = 20,
    AT_CAR_X = 24,
    AT_CAR_Y = 144,
    AT_CAR_DIR = 264,
    AT_CAR_KIND = 384,
    AT_DEPOT_COL = 504,
    AT_DEPOT_ROW = 544,
    AT_DEPOT_KIND = 584,
    AT_DEPOT_DIR = 624,
    AT_WAVES_LEFT = 664,
    AT_WAVE_INTERVAL = 680,
    AT_WAVE_TIMER = 696,
    AT_CRASH_COUNT = 712,
    AT_CRASH_X = 716,
    AT_CRASH_Y = 796,
    AT_BOARD = 876,
    AT_SCORE = 966,
    AT_TIME_LIMIT = 968,
    AT_TIME_LEFT = 972,
    AT_START_VOLUME = 976,
    AT_VOLUME = 978,
    AT_PACK = 980,
    AT_PACK_CHECKSUM = 984,
    GAME_RECORD_BYTES = 988,
    SCORE_RECORD_BYTES = 40,
    EXPORT_BYTES = 62,
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Bytes ReadFile(const char *name) const { return ReadBytes(dir_.file(name)); }
    void WriteFile(const char *name, const Bytes &bytes) const { WriteBytes(dir_.file(name), bytes); }

    // A small level in play: two cars, two depots, a crossing, a running clock.
    static void SetUpGameInPlay();

    TempDir dir_;
};

void PutLE(Bytes &bytes, size_t offset, uint32_t value, int width);
uint32_t GetLE(const Bytes &bytes, size_t offset, int width);
// The fields in which two games differ, as "name a / b"; empty when none do.
std::string GameDifferences(const GameState &a, const GameState &b);
