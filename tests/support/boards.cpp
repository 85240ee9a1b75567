/*
 * Turns boards written as text into level bytes, and supplies two ready boards. LevelBytes cuts
 * each row into two-character cells, has CellCode translate them, then puts waves, intervals and
 * time at their own offsets. An unknown cell or a row of the wrong length fails the running test
 * without stopping it.
 */
#include "boards.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/GameState.h"
#include "resources/resources.h"

static int CellCode(const std::string &cell) {
    static const struct {
        const char *text;
        int code;
    } Simple[] = {{"..", TileEmpty},        {"h.", CrossingOpenH},   {"v.", CrossingOpenV},
                  {"-.", TileStraightH},    {"|.", TileStraightV},   {"+.", TileCrossing},
                  {"a.", CurveBottomRight}, {"b.", CurveBottomLeft}, {"c.", CurveTopLeft},
                  {"d.", CurveTopRight}};
    for (const auto &entry : Simple)
        if (cell == entry.text) return entry.code;
    // The position in this string is the direction number: "2v" finds index 2 and gives
    // DepotTile(2, 2).
    static const char Directions[] = "^>v<";
    // strchr also matches the terminating zero, so the test of *direction below rejects a cell
    // whose second character is zero.
    const char *direction = strchr(Directions, cell[1]);
    if (cell[0] >= '0' && cell[0] <= '3' && direction && *direction)
        return DepotTile(cell[0] - '0', int(direction - Directions));
    ADD_FAILURE() << "unknown cell \"" << cell << "\"";
    return TileEmpty;
}

std::vector<uint8_t> LevelBytes(const LevelText &level) {
    std::vector<uint8_t> bytes(LEVEL_DATA_SIZE, 0);
    EXPECT_LE(level.rows.size(), size_t(BOARD_ROWS));
    for (size_t row = 0; row < level.rows.size(); row++) {
        EXPECT_EQ(level.rows[row].size(), size_t(2 * BOARD_COLUMNS)) << "row " << row;
        // The second bound keeps short rows from being read past their end: five characters fill
        // columns 0 and 1, and the rest stay 0.
        for (size_t column = 0; column < BOARD_COLUMNS && 2 * column + 1 < level.rows[row].size();
             column++)
            bytes[row * BOARD_COLUMNS + column] =
                uint8_t(CellCode(level.rows[row].substr(2 * column, 2)));
    }
    for (int k = 0; k < 4; k++) {
        bytes[LEVEL_WAVES + size_t(k)] = level.waves[k];
        bytes[LEVEL_INTERVALS + size_t(k)] = level.intervals[k];
    }
    bytes[LEVEL_TIME] = level.time;
    return bytes;
}

LevelText Ring(bool crossingOpen) {
    LevelText level;
    level.rows = {crossingOpen ? "a.0>-.h.b..........." : "a.0>-.v.b...........",
                  "|.......|...........",
                  "d.-.-.0<c..........."};
    level.waves[0] = 1;
    level.intervals[0] = 10;
    level.time = 10;
    return level;
}

LevelText HeadOn() {
    LevelText level;
    level.rows = {"0>-.-.-.1<.........."};
    level.waves[0] = 1;
    level.waves[1] = 1;
    level.time = 50;
    return level;
}
