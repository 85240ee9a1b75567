/*
 * Checks the compiler that turns level text into level bytes, and the way back from bytes to text.
 * Most tests start from kLevel: they compile it as it stands, change one piece of it, or overwrite
 * one byte of the result. Accepted texts are compared byte by byte with the expected codes.
 * Refused ones must name the file, line and column where the trouble is, as well as the reason.
 */
#include "level_text.h"

#include <gtest/gtest.h>

#include "game/GameState.h"

namespace {

// A figure of eight for kind 0 through one crossing, and a small loop for kind 1.
const char *const kLevel =
    "title Two loops  # shown in reports\n"
    "time 30\n"
    "cars 0 3 40\n"
    "cars 1 2 25\n"
    "board\n"
    ". . . . r b 7 . . .\n"
    ". . . . | . | . . .\n"
    ". r - - H - J . . .\n"
    ". | . . | . . . . .\n"
    ". | . . L - - - 7 .\n"
    ". | . r - 7 . . | .\n"
    ". | . L h J . . | .\n"
    ". L - - - - - - J .\n"
    ". . . . . . . . . .\n";

// EXPECT_TRUE notes a failure but does not stop the test, so the level comes back even after a
// refusal and the caller's own checks still run on it.
CompiledLevel Compile(const std::string &text) {
    CompiledLevel level;
    LevelError error;
    EXPECT_TRUE(CompileLevel(text, "t.lvl", &level, &error)) << error.Describe();
    return level;
}

TEST(LevelText, CompilesBoardWavesIntervalsAndTime) {
    CompiledLevel level = Compile(kLevel);
    EXPECT_EQ(level.title, "Two loops");
    EXPECT_EQ(level.bytes[LEVEL_TIME], 30);
    EXPECT_EQ(level.bytes[LEVEL_WAVES + 0], 3);
    EXPECT_EQ(level.bytes[LEVEL_WAVES + 1], 2);
    EXPECT_EQ(level.bytes[LEVEL_WAVES + 2], 0);
    EXPECT_EQ(level.bytes[LEVEL_INTERVALS + 0], 40);
    EXPECT_EQ(level.bytes[LEVEL_INTERVALS + 1], 25);
    // Cells are stored row by row, ten to a row: column 4 of row 2 is cell 24, the crossing.
    auto tile = [&](int column, int row) { return level.bytes[LEVEL_TILES + row * 10 + column]; };
    EXPECT_EQ(tile(4, 0), CurveBottomRight);
    // Depot letters run four to a kind, in the order up, right, down, left: 'b' is kind 0 facing
    // right, and the 'h' below is kind 1 facing left.
    EXPECT_EQ(tile(5, 0), DepotTile(0, DirRight));
    EXPECT_EQ(tile(6, 0), CurveBottomLeft);
    EXPECT_EQ(tile(4, 2), CrossingOpenH);
    EXPECT_EQ(tile(6, 2), CurveTopLeft);
    EXPECT_EQ(tile(4, 4), CurveTopRight);
    EXPECT_EQ(tile(4, 6), DepotTile(1, DirLeft));
    EXPECT_EQ(tile(1, 3), TileStraightV);
    EXPECT_EQ(tile(2, 2), TileStraightH);
    EXPECT_EQ(tile(0, 8), TileEmpty);
}

TEST(LevelText, EveryCharacterMapsToItsOwnCode) {
    const std::pair<char, int> cases[] = {
        {'.', TileEmpty},      {'H', CrossingOpenH},    {'V', CrossingOpenV},
        {'-', TileStraightH},  {'|', TileStraightV},    {'+', TileCrossing},
        {'r', CurveBottomRight}, {'7', CurveBottomLeft}, {'J', CurveTopLeft},
        {'L', CurveTopRight},  {'a', DepotTile(0, DirUp)}, {'d', DepotTile(0, DirLeft)},
        {'g', DepotTile(1, DirDown)}, {'p', DepotTile(3, DirLeft)},
    };
    for (auto [character, code] : cases) {
        // The character under test is cell 0. The depot letters pass without a "cars" line, since
        // a depot whose kind has no waves is allowed.
        std::string text = std::string("time 1\nboard\n") + character + " . . . . . . . . .\n";
        for (int row = 1; row < 9; row++) text += ". . . . . . . . . .\n";
        CompiledLevel level = Compile(text);
        EXPECT_EQ(level.bytes[0], code) << character;
        EXPECT_EQ(TileCharacter(uint8_t(code)), character);
    }
}

TEST(LevelText, CellsNeedNoSpacesAndLinesMayEndInCrLf) {
    std::string text = "time 5\r\nboard\r\n";
    for (int row = 0; row < 9; row++) text += "..........\r\n";
    // The text ends in a cell, "\r" and "\n", so size - 3 is the last cell: row 8, column 9, which
    // is byte 89.
    text[text.size() - 3] = 'H';
    EXPECT_EQ(Compile(text).bytes[89], CrossingOpenH);
}

TEST(LevelText, RoundTripsThroughText) {
    CompiledLevel level = Compile(kLevel);
    std::string text;
    ASSERT_TRUE(LevelToText(level, &text));
    CompiledLevel again = Compile(text);
    // The bytes are compared, not the texts: spacing and remarks such as the one after the title
    // need not survive the trip.
    EXPECT_EQ(again.bytes, level.bytes);
    EXPECT_EQ(again.title, level.title);
}

TEST(LevelText, CodesWithoutMeaningHaveNoText) {
    for (int code : {6, 11, 16, 31, 48, 255}) {
        CompiledLevel level = Compile(kLevel);
        // Byte 17 is row 1, column 7, an empty cell in kLevel, so the code put there is the only
        // reason for LevelToText to fail.
        level.bytes[17] = uint8_t(code);
        std::string text;
        EXPECT_FALSE(LevelToText(level, &text)) << code;
        EXPECT_EQ(TileCharacter(uint8_t(code)), 0) << code;
    }
}

// Replaces the first occurrence of from in kLevel.
std::string Edited(const std::string &from, const std::string &to) {
    std::string text = kLevel;
    size_t at = text.find(from);
    // When from is missing, at is npos and replace throws std::out_of_range; this check reports
    // which text was not found before that happens.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// One text that must be refused and where. Lines and columns count from 1, and a missing value or
// row is reported just past the end of the line: "time" alone gives column 5.
struct Refusal {
    std::string text;
    int line, column;
    std::string message;   // a part of it
};

TEST(LevelText, RefusesWithFileLineAndColumn) {
    std::string elevenDepots = "time 9\nboard\n";
    for (int row = 0; row < 9; row++) elevenDepots += row < 2 ? "a a a a a a . . . .\n" : ". . . . . . . . . .\n";
    const Refusal cases[] = {
        {Edited("time 30", "time 0"), 2, 6, "out of range 1..255"},
        {Edited("time 30", "time 256"), 2, 6, "out of range"},
        {Edited("time 30", "time x3"), 2, 6, "expected a number"},
        {Edited("time 30", "time -1"), 2, 6, "expected a number"},
        {Edited("time 30", "time"), 2, 5, "needs 1 value"},
        {Edited("time 30", "time 30 40"), 2, 9, "unexpected '40'"},
        {Edited("time 30\n", ""), 1, 1, "no 'time'"},
        {Edited("cars 1 2 25", "time 4"), 4, 1, "given twice"},
        {Edited("cars 1 2 25", "cars 0 2 25"), 4, 6, "kind 0 given twice"},
        {Edited("cars 1 2 25", "cars 4 2 25"), 4, 6, "out of range 0..3"},
        {Edited("cars 1 2 25", "cars 1 2"), 4, 9, "needs 3 value"},
        {Edited("cars 1 2 25", "cars 2 2 25"), 4, 8, "kind 2 has waves but no depot"},
        {Edited("cars 1 2 25", "speed 3"), 4, 1, "unknown keyword 'speed'"},
        {Edited("board", "board 9"), 5, 7, "unexpected"},
        {Edited(". . . . r b 7", ". . . . r x 7"), 6, 11, "unknown tile 'x'"},
        {Edited(". . . . r b 7", ". . . . r # 7"), 6, 11, "row has 5 cells"},
        {Edited(". . . . r b 7 . . .", ". . . . r b 7 . . . ."), 6, 21, "a row holds 10"},
        {Edited(". r - - H - J . . .\n", ""), 13, 20, "the board has 8 rows"},
        {std::string(kLevel) + "-\n", 15, 1, "text after the board"},
        {Edited("board\n", ""), 5, 1, "unknown keyword '.'"},
        {elevenDepots, 4, 9, "11th depot"},
        {"time 3\n", 1, 7, "no 'board'"},
    };
    for (const Refusal &refusal : cases) {
        CompiledLevel level;
        LevelError error;
        // Stops at the first text that is wrongly accepted, because there would be no error to
        // compare with the expected place.
        ASSERT_FALSE(CompileLevel(refusal.text, "levels/x.lvl", &level, &error)) << refusal.text;
        EXPECT_EQ(error.file, "levels/x.lvl");
        EXPECT_EQ(error.line, refusal.line) << refusal.message << "\n" << error.Describe();
        EXPECT_EQ(error.column, refusal.column) << refusal.message << "\n" << error.Describe();
        EXPECT_NE(error.message.find(refusal.message), std::string::npos) << error.Describe();
    }
}

// Whatever one changed character does to a good level, the result is either
// refused at a place inside the text or a level the game can hold.
TEST(LevelText, EverySingleCharacterChangeIsRefusedOrWithinLimits) {
    const std::string good = kLevel;
    int lines = 0;
    for (char c : good) lines += c == '\n';
    for (size_t at = 0; at < good.size(); at++) {
        // Digits, tiles, depot letters, a letter past the last depot ('q'), the remark sign, a
        // space and a line break: each can turn a line into another kind of line.
        for (char replacement : std::string("0 9.aqpH+|r#\n-")) {
            std::string text = good;
            text[at] = replacement;
            CompiledLevel level;
            LevelError error;
            if (!CompileLevel(text, "m", &level, &error)) {
                EXPECT_GE(error.line, 1) << text;
                // Putting a line break in place of another character adds one line, hence the + 1.
                EXPECT_LE(error.line, lines + 1) << text;
                EXPECT_GE(error.column, 1) << text;
                continue;
            }
            int depots = 0;
            for (int cell = 0; cell < 90; cell++) {
                EXPECT_TRUE(TileHasMeaning(level.bytes[cell])) << text;
                // Depots have the highest codes, so one comparison counts them; codes above them
                // without a meaning are caught by the check before.
                depots += level.bytes[cell] >= DepotFirst;
            }
            EXPECT_LE(depots, MAX_DEPOTS) << text;
            EXPECT_GE(level.bytes[LEVEL_TIME], 1) << text;
        }
    }
}

TEST(LevelText, DescribesTheErrorAsFileLineColumn) {
    LevelError error{"a.lvl", 3, 7, "unknown tile 'x'"};
    EXPECT_EQ(error.Describe(), "a.lvl:3:7: unknown tile 'x'");
}

}  // namespace
