// The checker against the game itself: small levels whose outcome is known,
// and every level of the default pack with the schedule kept beside it.
#include <gtest/gtest.h>

#include "checker.h"
#include "game/GameState.h"
#include "levels_fixture.h"
#include "routes.h"
#include "search.h"
#include "support/support.h"

namespace {

class Checker : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(PlayStart(VANTOREL_BUILD_DIR)); }
    static void TearDownTestSuite() { PlayStop(); }
};

// A clockwise ring for kind 0 whose left side runs up through a crossing that
// starts closed to it: one car, which waits there until the crossing is tapped.
const std::vector<std::string> kClosedRing = {"r-b---7", "|.....|", "H.....|", "|.....|", "L-----J"};

TEST_F(Checker, ACarWaitsAtAClosedCrossingUntilItIsTapped) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\n", kClosedRing);
    const PlayResult untapped = PlayLevel(level.bytes, {});
    EXPECT_EQ(untapped.ending, Ending::TimeUp);
    EXPECT_EQ(untapped.framesLeft, 0);

    // The car leaves (2,0) at frame 2 and needs 8 frames a cell: it is long
    // past (0,1), waiting in front of the crossing, by frame 150.
    const PlayResult tapped = PlayLevel(level.bytes, {{150, 0, 2}});
    EXPECT_EQ(tapped.ending, Ending::Won);
    EXPECT_EQ(tapped.framesLeft, 800 - tapped.frames);
    // A tap beside the crossing does nothing.
    EXPECT_EQ(PlayLevel(level.bytes, {{150, 1, 2}}).ending, Ending::TimeUp);
}

TEST_F(Checker, AReactingPlayerOpensTheCrossingForTheWaitingCar) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\n", kClosedRing);
    const PlayResult result = PlayReacting(level.bytes);
    EXPECT_EQ(result.ending, Ending::Won);
    // It taps in the frame the car comes to stand in front of the crossing,
    // before the car moves on: the car never stops.
    EXPECT_EQ(result.frames, PlayLevel(level.bytes, {{0, 0, 2}}).frames);
    const CompiledLevel open =
        LevelFromRows("time 20\ncars 0 1 10\n", {"r-b---7", "|.....|", "|.....|", "|.....|", "L-----J"});
    EXPECT_EQ(PlayLevel(open.bytes, {}).frames, result.frames);
}

TEST_F(Checker, SearchFindsTheTapAndItsScheduleReplays) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 2 30\n", kClosedRing);
    const SearchResult result = SearchSchedule(level.bytes, SearchOptions{});
    ASSERT_TRUE(result.won);
    ASSERT_FALSE(result.schedule.empty());
    for (const Tap &tap : result.schedule) {
        EXPECT_EQ(tap.column, 0);
        EXPECT_EQ(tap.row, 2);
    }
    EXPECT_EQ(result.play.ending, Ending::Won);
    const PlayResult replay = PlayLevel(level.bytes, result.schedule);
    EXPECT_EQ(replay.ending, Ending::Won);
    EXPECT_EQ(replay.framesLeft, result.play.framesLeft);
}

TEST_F(Checker, SearchGivesUpOnALevelNoTapCanSave) {
    // Two kinds cross twice on crossings nobody controls; their first cars
    // leave together three cells before the first one and meet in it.
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\ncars 1 1 10\n",
                                      {"r--b7", "|...|", "|.r-+-7", "|.e.|.|", "L-+-J.|", "..|...|", "..L---J"});
    std::vector<std::string> problems = RouteProblems(level.bytes);
    ASSERT_TRUE(problems.empty()) << problems[0];
    const SearchResult result = SearchSchedule(level.bytes, SearchOptions{});
    EXPECT_FALSE(result.won);
    EXPECT_EQ(PlayLevel(level.bytes, {}).ending, Ending::Crash);
}

TEST_F(Checker, ReportsAStaleOrLosingScheduleAndWhatALevelLacks) {
    const std::string text = "title Ring\ntime 20\ncars 0 1 10\nboard\n"
                             "r-b---7...\n|.....|...\nH.....|...\n|.....|...\nL-----J...\n"
                             "..........\n..........\n..........\n..........\n";
    CompiledLevel level;
    LevelError error;
    ASSERT_TRUE(CompileLevel(text, "ring.lvl", &level, &error));
    const uint32_t hash = LevelHash(level.bytes);
    const std::pair<std::string, const char *> cases[] = {
        {"", "no tap schedule"},
        {"level 0\n150 0 2\n", "another version of the level"},
        {ScheduleToText({}, hash, ""), "ends in time's up"},
        {ScheduleToText({{150, 0, 2}}, hash, ""), nullptr},
    };
    for (const auto &[schedule, problem] : cases) {
        LevelCheck check;
        ASSERT_TRUE(CheckLevel("ring.lvl", text, schedule, false, &check));
        if (!problem) {
            EXPECT_TRUE(check.won);
            EXPECT_TRUE(check.problems.empty()) << check.problems[0];
            continue;
        }
        EXPECT_FALSE(check.won);
        ASSERT_FALSE(check.problems.empty());
        EXPECT_NE(check.problems[0].find(problem), std::string::npos) << check.problems[0];
    }
    LevelCheck broken;
    EXPECT_FALSE(CheckLevel("ring.lvl", "time 0\n", "", false, &broken));
    EXPECT_EQ(broken.failure, "ring.lvl:1:6: 0 is out of range 1..255");
}

TEST_F(Checker, TooTightATimeLimitIsAProblem) {
    // A ring won in 180 frames: 5 x 40 frames leave too little over.
    const std::string text = "time 5\ncars 0 1 10\nboard\n"
                             "r-b----7..\n|......|..\nH......|..\n|......|..\nL------J..\n"
                             "..........\n..........\n..........\n..........\n";
    CompiledLevel level;
    LevelError error;
    ASSERT_TRUE(CompileLevel(text, "tight.lvl", &level, &error));
    LevelCheck check;
    ASSERT_TRUE(CheckLevel("tight.lvl", text, "", true, &check));
    ASSERT_TRUE(check.won);
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_NE(check.problems[0].find("frames left over"), std::string::npos) << check.problems[0];
}

TEST_F(Checker, EveryDefaultLevelIsWonByItsScheduleAndNotWithoutATap) {
    const std::vector<std::string> files = DefaultLevelFiles();
    EXPECT_EQ(files.size(), 18u);
    for (const std::string &file : files) {
        LevelCheck check;
        ASSERT_TRUE(CheckLevel(file, ReadText(file), ReadText(SchedulePath(file)), false, &check))
            << check.failure;
        EXPECT_TRUE(check.won) << file;
        EXPECT_NE(check.untapped.ending, Ending::Won) << file;
        for (const std::string &problem : check.problems) ADD_FAILURE() << file << ": " << problem;
    }
}

}  // namespace
