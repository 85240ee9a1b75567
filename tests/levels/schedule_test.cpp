/*
 * Checks the text form of tap schedules, which is optional '#' lines, a "level" line with the
 * level's hash, and then one "frame column row" line per tap. It also checks that the hash differs
 * between levels.
 */
#include <gtest/gtest.h>

#include "play.h"

namespace {

TEST(Schedule, RoundTripsThroughText) {
    const Schedule schedule = {{0, 3, 2}, {17, 9, 8}, {400, 0, 0}};
    const std::string text = ScheduleToText(schedule, 0x00c0ffee, "first line\nsecond");
    // rfind with position 0 matches only at the start. The hash keeps its leading zeros, and each
    // line of the remark gets its own '#'.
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
    // Byte 98 lies past the 90 cells, so a hash of the board alone would fail here.
    b[98] = 1;
    EXPECT_NE(LevelHash(a), LevelHash(b));
    EXPECT_EQ(LevelHash(a), LevelHash(LevelBytes{}));
}

}  // namespace
