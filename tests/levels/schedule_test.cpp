/*
 * Holds the two written forms of a tap schedule to account: the text kept beside a level file and
 * the bytes the game decodes. Text goes through ScheduleToText and ScheduleFromText, bytes through
 * ScheduleBytes and ScheduleDecode, and each pair must give back the taps it was given or refuse
 * the input. The last suite joins the two forms: it starts the game once on the build's archive
 * and compares what ScheduleOfLevel finds there with the kept text.
 */
#include <gtest/gtest.h>

#include "checker.h"
#include "levels_fixture.h"
#include "play.h"
#include "resources/resources.h"
#include "resources/schedules.h"
#include "schedule_bytes.h"
#include "support/support.h"

namespace {

TEST(Schedule, RoundTripsThroughText) {
    const Schedule schedule = {{0, 3, 2}, {17, 9, 8}, {400, 0, 0}};
    const std::string text = ScheduleToText(schedule, 0x00c0ffee, "first line\nsecond");
    // Searching backwards from position 0 can match at the very start alone, so this checks a
    // prefix: two comment lines, then the hash as eight hex digits.
    EXPECT_EQ(text.rfind("# first line\n# second\nlevel 00c0ffee\n", 0), 0u) << text;
    Schedule read;
    uint32_t hash = 0;
    std::string error;
    ASSERT_TRUE(ScheduleFromText(text, &read, &hash, &error)) << error;
    EXPECT_EQ(read, schedule);
    EXPECT_EQ(hash, 0x00c0ffeeu);
}

TEST(Schedule, RefusesWhatCannotBeReplayed) {
    const std::pair<const char *, const char *> cases[] = {
        {"0 1 1\n", "no \"level\" line"},
        {"level 1\n5 1 1\n5 2 2\n", "line 3"},      // two taps in one frame
        {"level 1\n9 1 1\n4 2 2\n", "line 3"},      // frames going back
        {"level 1\n1 10 0\n", "line 2"},            // column off the board
        {"level 1\n1 0 9\n", "line 2"},
        {"level 1\n-1 0 0\n", "line 2"},
        {"level 1\n1 2\n", "line 2"},
        {"level 1\n1 2 3 4\n", "line 2"},
        {"level 1\nx 2 3\n", "line 2"},
    };
    for (auto [text, message] : cases) {
        Schedule schedule;
        uint32_t hash = 0;
        std::string error;
        EXPECT_FALSE(ScheduleFromText(text, &schedule, &hash, &error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
    }
}

TEST(Schedule, HashTellsLevelsApart) {
    LevelBytes a{}, b{};
    // Index 98 is the last byte of a level, so a hash that stops early fails here.
    b[98] = 1;
    EXPECT_NE(LevelHash(a), LevelHash(b));
    EXPECT_EQ(LevelHash(a), LevelHash(LevelBytes{}));
}

// A schedule as the game reads it back, tap by tap.
Schedule Decoded(const std::vector<uint8_t> &bytes) {
    // Each call refills this one object, so the taps are copied out before returning. A cell is
    // row * BOARD_COLUMNS + column: 23 becomes column 3, row 2.
    static LevelSchedule stored;
    EXPECT_TRUE(ScheduleDecode(bytes.data(), uint32_t(bytes.size()), &stored));
    Schedule schedule;
    for (int32_t i = 0; i < stored.count; i++)
        schedule.push_back({stored.taps[i].frame, stored.taps[i].cell % BOARD_COLUMNS,
                            stored.taps[i].cell / BOARD_COLUMNS});
    return schedule;
}

TEST(StoredSchedule, TheGameReadsWhatTheToolsWrite) {
    const Schedule schedule = {{0, 3, 2}, {255, 9, 8}, {256, 0, 0}, {10199, 4, 7}};
    std::string error;
    const std::vector<uint8_t> bytes = ScheduleBytes(schedule, &error);
    // After the version byte each tap takes three bytes: the frame, low byte first, then the cell.
    // Frame 10199 is 0x27d7 and is stored as d7 27; column 4, row 7 is cell 74. Frames 255 and 256
    // lie on either side of what the low byte can hold.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 23, 255, 0, 89, 0, 1, 0, 0xd7, 0x27, 74})) << error;
    EXPECT_EQ(Decoded(bytes), schedule);
    EXPECT_EQ(Decoded(ScheduleBytes({}, &error)), Schedule{});
}

TEST(StoredSchedule, DamagedBytesAreNoSchedule) {
    const std::pair<const char *, std::vector<uint8_t>> cases[] = {
        {"nothing", {}},
        {"another version", {2, 5, 0, 1}},
        {"a tap cut short", {1, 5, 0, 1, 6, 0}},
        {"a cell off the board", {1, 5, 0, 90}},
        {"two taps in one frame", {1, 5, 0, 1, 5, 0, 2}},
        {"frames going back", {1, 6, 0, 1, 5, 0, 2}},
    };
    for (const auto &[what, bytes] : cases) {
        LevelSchedule stored;
        // A count left over from earlier use must not survive a failed decode.
        stored.count = 7;
        EXPECT_FALSE(ScheduleDecode(bytes.data(), uint32_t(bytes.size()), &stored)) << what;
        EXPECT_EQ(stored.count, 0) << what;
    }
}

TEST(StoredSchedule, HoldsAsManyTapsAsTheGameTakes) {
    Schedule schedule;
    for (int i = 0; i < MAX_SCHEDULE_TAPS; i++) schedule.push_back({i * 2, 1, 1});
    std::string error;
    const std::vector<uint8_t> full = ScheduleBytes(schedule, &error);
    EXPECT_EQ(Decoded(full).size(), size_t(MAX_SCHEDULE_TAPS));
    std::vector<uint8_t> longer = full;
    // Frame 65535 comes after the last tap and cell 1 is on the board, so the number of taps is
    // the one reason left to refuse.
    longer.insert(longer.end(), {0xff, 0xff, 1});
    LevelSchedule stored;
    EXPECT_FALSE(ScheduleDecode(longer.data(), uint32_t(longer.size()), &stored));

    schedule.push_back({MAX_SCHEDULE_TAPS * 2, 1, 1});
    EXPECT_TRUE(ScheduleBytes(schedule, &error).empty());
    EXPECT_NE(error.find("at most 1024"), std::string::npos) << error;
    // A frame is stored in two bytes, so 65535 is the last that fits.
    EXPECT_TRUE(ScheduleBytes({{65536, 1, 1}}, &error).empty());
    EXPECT_NE(error.find("frame 65536"), std::string::npos) << error;
}

class ArchivedSchedules : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PlayStart(VANTOREL_BUILD_DIR)); }
    static void TearDownTestSuite() { PlayStop(); }
};

// The archive holds each default level's kept schedule under the level's id.
TEST_F(ArchivedSchedules, EveryDefaultLevelCarriesItsKeptSchedule) {
    const std::vector<std::string> files = DefaultLevelFiles();
    ASSERT_EQ(files.size(), size_t(DEFAULT_PACK_LEVELS));
    for (int level = 0; level < DEFAULT_PACK_LEVELS; level++) {
        SCOPED_TRACE(files[size_t(level)]);
        std::vector<uint8_t> text = ReadBytes(SchedulePath(files[size_t(level)]));
        Schedule kept;
        uint32_t hash = 0;
        std::string error;
        ASSERT_TRUE(ScheduleFromText(std::string(text.begin(), text.end()), &kept, &hash, &error)) << error;
        static LevelSchedule stored;
        ASSERT_TRUE(ScheduleOfLevel(0, level, &stored));
        ASSERT_EQ(stored.count, int32_t(kept.size()));
        for (size_t i = 0; i < kept.size(); i++) {
            EXPECT_EQ(stored.taps[i].frame, kept[i].frame);
            EXPECT_EQ(stored.taps[i].cell, kept[i].row * BOARD_COLUMNS + kept[i].column);
        }
    }
    LevelSchedule none;
    // Levels count from 0, so this number is one past the last.
    EXPECT_FALSE(ScheduleOfLevel(0, DEFAULT_PACK_LEVELS, &none));
    EXPECT_FALSE(ScheduleOfLevel(1, 0, &none));   // no such pack
}

}  // namespace
