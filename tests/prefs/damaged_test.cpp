// Damaged saved games: whatever the game record holds, the start reaches a
// game that can be played or the main menu, and valid scores and progress stay.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/main.h"
#include "prefs_fixture.h"
#include "resources/resources.h"

namespace {

// Writes the low width bytes of value, little-endian, at offset in the game record. Negative
// numbers are given as their bit pattern, so 0xFFFF with width 2 stores -1.
struct Patch {
    size_t offset;
    int width;
    uint32_t value;
};

struct Case {
    const char *what;
    std::vector<Patch> patches;
};

// The tests go through the disk: SaveAndPatch writes good files and damages the game record,
// StartAgain clears the globals and loads, and the Expect helpers judge what came back. Without
// that clearing, values left over from the save would pass for loaded ones.
class DamagedRecord : public PrefsTest {
protected:
    // A valid game in play in the default pack, level 3 of 6 unlocked, and a
    // score table, all saved; then the game record is patched on disk.
    void SaveAndPatch(const std::vector<Patch> &patches) {
        s = GameState{};
        SetUpGameInPlay();
        Level[0] = 3;
        maxLevel[0] = 5;
        memset(ScoreTable, 0, sizeof ScoreTable);
        // Slot 0 gets 900, slot 1 gets 890 and so on, all different, so a slot that comes back
        // with its neighbour's score is noticed.
        for (int32_t i = 0; i < SCORE_SLOTS; i++) PutScore(i, 900 - 10 * i);
        SavePref();
        Bytes record = ReadFile("pref0.prf");
        for (const Patch &p : patches) PutLE(record, p.offset, p.value, p.width);
        WriteFile("pref0.prf", record);
    }

    void StartAgain() {
        s = GameState{};
        memset(ScoreTable, 0, sizeof ScoreTable);
        Level[0] = maxLevel[0] = 0;
        LoadPref();
    }

    void ExpectMenuWithScoresAndProgress(const std::string &what) {
        EXPECT_EQ(s.state, MenuStart) << what;
        EXPECT_EQ(s.pack, 0) << what;
        EXPECT_EQ(s.carCount, 0) << what;
        EXPECT_EQ(s.depotCount, 0) << what;
        EXPECT_EQ(s.crashCount, 0) << what;
        EXPECT_EQ(s.score, 0) << what;
        EXPECT_EQ(Level[0], 3) << what;
        EXPECT_EQ(maxLevel[0], 5) << what;
        ExpectScores(what);
    }

    // The default pack's table, whichever pack the game restored.
    void ExpectScores(const std::string &what) {
        const int16_t restoredPack = s.pack;
        s.pack = 0;
        for (int32_t i = 0; i < SCORE_SLOTS; i++)
            EXPECT_EQ(GetScore(i), 900u - 10 * i) << what << ", slot " << i;
        // The limits test saves again after this check and compares bytes, so a restored pack 29
        // must be back in place.
        s.pack = restoredPack;
    }
};

TEST_F(DamagedRecord, FieldBeyondItsRangeDropsTheGame) {
    const uint32_t minus1 = 0xFFFFFFFFu;
    // The saved game has two cars, two depots, no crash points and a time limit of 300. An offset
    // of + 4 thus reaches the second, still live entry of a four-byte array, and the crash point
    // case raises the count to 1 to make its entry live. 1201 is one past four times 300. Tiles 6,
    // 11, 16, 31 and 48 sit just outside values the next test keeps: 5, 12, 15, 32 and 47.
    const Case cases[] = {
        {"31 cars", {{AT_CAR_COUNT, 4, 31}}},
        {"car count below zero", {{AT_CAR_COUNT, 4, minus1}}},
        {"11 depots", {{AT_DEPOT_COUNT, 4, 11}}},
        {"depot count below zero", {{AT_DEPOT_COUNT, 4, 0x80000000u}}},
        {"21 crash points", {{AT_CRASH_COUNT, 4, 21}}},
        {"crash count below zero", {{AT_CRASH_COUNT, 4, minus1}}},
        {"car kind 4", {{AT_CAR_KIND + 4, 4, 4}}},
        {"car kind below zero", {{AT_CAR_KIND, 4, minus1}}},
        {"car direction 4", {{AT_CAR_DIR + 4, 4, 4}}},
        {"car direction below zero", {{AT_CAR_DIR, 4, minus1}}},
        {"depot kind 4", {{AT_DEPOT_KIND + 4, 4, 4}}},
        {"depot direction below zero", {{AT_DEPOT_DIR, 4, minus1}}},
        {"depot column 10", {{AT_DEPOT_COL, 4, 10}}},
        {"depot row 9", {{AT_DEPOT_ROW + 4, 4, 9}}},
        {"tile 6", {{AT_BOARD + 10, 1, 6}}},
        {"tile 11", {{AT_BOARD, 1, 11}}},
        {"tile 16", {{AT_BOARD + 89, 1, 16}}},
        {"tile 31", {{AT_BOARD + 45, 1, 31}}},
        {"tile 48", {{AT_BOARD + 3, 1, 48}}},
        {"tile 255", {{AT_BOARD + 88, 1, 255}}},
        {"time limit 0 in play", {{AT_TIME_LIMIT, 2, 0}}},
        {"clock run out in play", {{AT_TIME_LEFT, 4, 0}}},
        {"clock below zero in play", {{AT_TIME_LEFT, 4, minus1}}},
        {"clock beyond four times its limit", {{AT_TIME_LEFT, 4, 1201}}},
        {"pack 30", {{AT_PACK, 2, 30}}},
        {"pack -1", {{AT_PACK, 2, 0xFFFF}}},
        {"pack -32768", {{AT_PACK, 2, 0x8000}}},
        {"car far right of the board", {{AT_CAR_X, 4, 0x7FFFFFF0u}}},
        {"car far above the board", {{AT_CAR_Y + 4, 4, 0x80000000u}}},
        {"crash point far off the board", {{AT_CRASH_COUNT, 4, 1}, {AT_CRASH_X, 4, 0x40000000u}}},
    };
    for (const Case &c : cases) {
        SaveAndPatch(c.patches);
        StartAgain();
        ExpectMenuWithScoresAndProgress(c.what);
    }
}

// The limits themselves, and entries past the live counts, are no damage.
TEST_F(DamagedRecord, ValuesAtTheirLimitsAreKept) {
    // Index 29 is the last car and index 9 the last depot, past the two live entries of each, so
    // junk there must pass. With 30 cars, the entries from 2 on become live with what the cleared
    // state left in them.
    const Case cases[] = {
        {"30 cars", {{AT_CAR_COUNT, 4, 30}}},
        {"10 depots", {{AT_DEPOT_COUNT, 4, 10}}},
        {"20 crash points", {{AT_CRASH_COUNT, 4, 20}}},
        {"car kind 3 and direction 3", {{AT_CAR_KIND + 4, 4, 3}, {AT_CAR_DIR + 4, 4, 3}}},
        {"depot in the last cell", {{AT_DEPOT_COL + 4, 4, 9}, {AT_DEPOT_ROW + 4, 4, 8}}},
        {"every kind of tile",
         {{AT_BOARD + 80, 1, 0}, {AT_BOARD + 81, 1, 1}, {AT_BOARD + 82, 1, 5},
          {AT_BOARD + 83, 1, 12}, {AT_BOARD + 84, 1, 15}, {AT_BOARD + 85, 1, 32},
          {AT_BOARD + 86, 1, 47}}},
        {"clock full", {{AT_TIME_LEFT, 4, 1200}}},
        {"clock at its last frame", {{AT_TIME_LEFT, 4, 1}}},
        {"last pack", {{AT_PACK, 2, 29}}},
        {"car off the board within a level's drive", {{AT_CAR_X, 4, uint32_t(-3000)}}},
        {"junk past the live cars", {{AT_CAR_KIND + 4 * 29, 4, 9}, {AT_CAR_X + 4 * 29, 4, 0x7FFFFFFFu}}},
        {"junk past the live depots", {{AT_DEPOT_ROW + 4 * 9, 4, 99}}},
    };
    for (const Case &c : cases) {
        SaveAndPatch(c.patches);
        const Bytes saved = ReadFile("pref0.prf");
        StartAgain();
        EXPECT_EQ(s.state, Playing) << c.what;
        ExpectScores(c.what);
        SavePref();
        // Equal bytes mean the load neither dropped nor tidied a field, junk past the live counts
        // included.
        EXPECT_EQ(ReadFile("pref0.prf"), saved) << c.what << ": the game came back whole";
    }
}

TEST_F(DamagedRecord, TimeLimitOfZeroOutsidePlayIsNoDamage) {
    // In Playing a limit of 0 drops the game, but in this state the game is kept and starts as
    // NextLevel; the score of 1234 from SetUpGameInPlay shows that it survived.
    SaveAndPatch({{AT_STATE, 4, LevelDoneWait}, {AT_TIME_LIMIT, 2, 0}, {AT_TIME_LEFT, 4, 0}});
    StartAgain();
    EXPECT_EQ(s.state, NextLevel);
    EXPECT_EQ(s.score, 1234);
}

TEST_F(DamagedRecord, TruncatedRecordDropsTheGameButNotTheScores) {
    // The whole record is 988 bytes, so 987 is one short and 989 one too long, with resize filling
    // the extra byte with 0x5A. A cut at 7 ends before the level at offset 8, so Level[0] stays at
    // the 0 set by StartAgain, while 14 bytes reach past it and give 3.
    for (size_t length : {0, 1, 2, 3, 4, 7, 14, 500, 876, 966, 968, 972, 987, 989}) {
        SaveAndPatch({});
        Bytes record = ReadFile("pref0.prf");
        record.resize(length, 0x5A);
        WriteFile("pref0.prf", record);
        StartAgain();
        const std::string what = "length " + std::to_string(length);
        EXPECT_EQ(s.state, MenuStart) << what;
        EXPECT_EQ(s.pack, 0) << what;
        EXPECT_EQ(s.carCount, 0) << what;
        EXPECT_EQ(Level[0], length >= 14 ? 3 : 0) << what;
        ExpectScores(what);
    }
}

// The score table is kept whether the game record beside it is damaged or
// gone: the next save must not write an empty table over it.
TEST_F(DamagedRecord, MissingGameRecordKeepsTheScores) {
    SaveAndPatch({});
    const Bytes scores = ReadFile("pref1.prf"), exported = ReadFile("ZRHISCORES.BIN");
    ASSERT_EQ(unlink(dir_.file("pref0.prf").c_str()), 0);
    StartAgain();
    EXPECT_EQ(s.state, MenuStart);
    ExpectScores("pref0.prf missing");
    SavePref();
    EXPECT_EQ(ReadFile("pref1.prf"), scores);
    EXPECT_EQ(ReadFile("ZRHISCORES.BIN"), exported);
}

TEST_F(DamagedRecord, DamagedScoreEntriesReadAsZeroAndTheOthersStay) {
    SaveAndPatch({});
    Bytes scores = ReadFile("pref1.prf");
    // Entries are four bytes each, so this hits byte 1 of slot 2 and the next line byte 3 of slot
    // 7. Xor changes the byte whatever it held, and both slots must then read 0, not a wrong
    // score.
    scores[4 * 2 + 1] ^= 0x40;
    scores[4 * 7 + 3] ^= 0x01;
    WriteFile("pref1.prf", scores);
    StartAgain();
    for (int32_t i = 0; i < SCORE_SLOTS; i++) {
        bool damaged = i == 2 || i == 7;
        EXPECT_EQ(GetScore(i), damaged ? 0u : 900u - 10 * i) << "slot " << i;
    }
    EXPECT_EQ(s.state, Playing) << "the game record is whole";
}

TEST_F(DamagedRecord, ShortScoreRecordKeepsTheWholeEntriesItHolds) {
    SaveAndPatch({});
    Bytes scores = ReadFile("pref1.prf");
    // These 14 bytes hold slots 0 to 2, worth 900, 890 and 880, and half of slot 3, which must
    // read 0 like the slots after it.
    scores.resize(4 * 3 + 2);
    WriteFile("pref1.prf", scores);
    StartAgain();
    for (int32_t i = 0; i < SCORE_SLOTS; i++)
        EXPECT_EQ(GetScore(i), i < 3 ? 900u - 10 * i : 0u) << "slot " << i;
}

// What a start makes of any record must be something the game can run.
static void ExpectPlayable(const std::string &what) {
    EXPECT_TRUE(s.state == MenuStart || s.state == Playing || s.state == NextLevel) << what;
    EXPECT_TRUE(s.pack >= 0 && s.pack < MAX_PACKS) << what;
    EXPECT_LT(Level[0], DEFAULT_PACK_LEVELS) << what;
    // The car and depot counts bound the loops below, so a bad one must end this function before
    // it indexes past the arrays. crashCount drives no loop, so a plain expectation is enough for
    // it.
    ASSERT_TRUE(s.carCount >= 0 && s.carCount <= MAX_CARS) << what;
    ASSERT_TRUE(s.depotCount >= 0 && s.depotCount <= MAX_DEPOTS) << what;
    EXPECT_TRUE(s.crashCount >= 0 && s.crashCount <= MAX_CRASHES) << what;
    for (int i = 0; i < s.carCount; i++)
        EXPECT_TRUE(s.carKind[i] >= 0 && s.carKind[i] < CAR_KINDS && s.carDir[i] >= 0 &&
                    s.carDir[i] < 4)
            << what << ", car " << i;
    for (int i = 0; i < s.depotCount; i++)
        EXPECT_TRUE(s.depotKind[i] >= 0 && s.depotKind[i] < CAR_KINDS && s.depotDir[i] >= 0 &&
                    s.depotDir[i] < 4 && s.depotCol[i] >= 0 && s.depotCol[i] < BOARD_COLUMNS &&
                    s.depotRow[i] >= 0 && s.depotRow[i] < BOARD_ROWS)
            << what << ", depot " << i;
    for (int i = 0; i < BOARD_CELLS; i++) EXPECT_TRUE(TileHasMeaning(s.board[i])) << what;
    if (s.state == Playing) {
        EXPECT_GT(s.timeLimit, 0) << what;
        EXPECT_TRUE(s.timeLeft >= 1 && s.timeLeft <= 4 * s.timeLimit) << what;
    }
}

TEST_F(DamagedRecord, RandomDamageAlwaysGivesAPlayableStart) {
    // The fixed seed repeats the same damage in each run, so a failing round number can be traced
    // again.
    std::mt19937 random(20261220);
    SaveAndPatch({});
    const Bytes valid = ReadFile("pref0.prf");
    for (int round = 0; round < 400; round++) {
        Bytes record = valid;
        if (round % 4 == 0) {
            // Noise of any length, now and then with a believable version.
            record.resize(random() % 1200);
            for (uint8_t &byte : record) byte = uint8_t(random());
            if (record.size() >= 2 && round % 8 == 0) PutLE(record, AT_VERSION, 7, 2);
        } else {
            // One to eight random bytes land at offsets 4 to 987, which leaves the version field
            // whole. A byte may happen to match the old one, so a round can leave the record
            // valid; ExpectPlayable accepts a kept game as well as the menu.
            for (int n = 1 + random() % 8; n > 0; n--)
                record[4 + random() % (GAME_RECORD_BYTES - 4)] = uint8_t(random());
        }
        WriteFile("pref0.prf", record);
        StartAgain();
        const std::string what = "round " + std::to_string(round);
        ExpectPlayable(what);
        // Scores are not demanded after a version of 0 to 3. A record under two bytes has no
        // version and GetLE would throw on it, so the size is tested first, and its scores must
        // still be there.
        bool versionWithoutScores = record.size() >= 2 && GetLE(record, AT_VERSION, 2) <= 3;
        if (!versionWithoutScores) ExpectScores(what);
    }
}

}  // namespace
