// The checker against the game itself: small levels whose outcome is known,
// and every level of the default pack with the schedule kept beside it.
#include <gtest/gtest.h>

#include <set>

#include "checker.h"
#include "game/GameState.h"
#include "game/Step.h"
#include "levels_fixture.h"
#include "rules/routes.h"
#include "rules/search.h"
#include "support/support.h"

namespace {

// A clockwise ring for kind 0 whose left side runs up through a crossing that
// starts closed to it: one car, which waits there until the crossing is tapped.
const std::vector<std::string> kClosedRing = {"r-b---7", "|.....|", "H.....|", "|.....|", "L-----J"};

TEST(Checker, ACarWaitsAtAClosedCrossingUntilItIsTapped) {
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

TEST(Checker, AReactingPlayerOpensTheCrossingForTheWaitingCar) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\n", kClosedRing);
    const PlayResult result = PlayReacting(level.bytes, 0);
    EXPECT_EQ(result.ending, Ending::Won);
    // It taps in the frame the car comes to stand in front of the crossing,
    // before the car moves on: the car never stops.
    EXPECT_EQ(result.frames, PlayLevel(level.bytes, {{0, 0, 2}}).frames);
    const CompiledLevel open =
        LevelFromRows("time 20\ncars 0 1 10\n", {"r-b---7", "|.....|", "|.....|", "|.....|", "L-----J"});
    EXPECT_EQ(PlayLevel(open.bytes, {}).frames, result.frames);
}

// A person sees the car come to stand and taps kReactionFrames later: the car
// stands that long, and the game ends that much later.
TEST(Checker, AReactingPlayerTapsAsLateAsItsReactionDelay) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\n", kClosedRing);
    Schedule taps;
    const PlayResult late = PlayReacting(level.bytes, kReactionFrames, &taps);
    EXPECT_EQ(late.ending, Ending::Won);
    EXPECT_EQ(late.frames, PlayReacting(level.bytes, 0).frames + kReactionFrames);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].column, 0);
    EXPECT_EQ(taps[0].row, 2);
    const Recording game(level.bytes, taps);
    const int seen = taps[0].frame - kReactionFrames;
    EXPECT_NE(StepWaitsAt(&game.frame(seen), 0), STEP_NO_CELL) << "the car waits when it is seen";
    EXPECT_EQ(StepWaitsAt(&game.frame(seen - 1), 0), STEP_NO_CELL) << "and not a frame before";
    EXPECT_EQ(PlayLevel(level.bytes, taps).frames, late.frames);
}

// Two rings whose cars come to wait at their crossings in the same frame: one
// hand taps one crossing, and watches again only once that tap has landed.
TEST(Checker, AReactingPlayerHasOneTapOnTheWayAtATime) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\ncars 1 1 10\n",
                                              {"r-b7.r-f7.", "H..|.H..|.", "L--J.L--J."});
    Schedule taps;
    EXPECT_EQ(PlayReacting(level.bytes, kReactionFrames, &taps).ending, Ending::Won);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[1].frame - taps[0].frame, kReactionFrames + 1)
        << "the second is seen in the frame after the first lands";
    Schedule atOnce;
    EXPECT_EQ(PlayReacting(level.bytes, 0, &atOnce).ending, Ending::Won);
    ASSERT_EQ(atOnce.size(), 2u);
    EXPECT_EQ(atOnce[1].frame - atOnce[0].frame, 1) << "one tap a frame";
}

TEST(Checker, SearchFindsTheTapAndItsScheduleReplays) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 2 30\n", kClosedRing);
    const SearchResult result = SearchSchedule(level.bytes, kPlayerHand, SearchOptions{});
    ASSERT_TRUE(result.won);
    ASSERT_FALSE(result.schedule.empty());
    for (const std::string &problem : HandProblems(result.hand, kPlayerHand)) ADD_FAILURE() << problem;
    for (const Tap &tap : result.schedule) {
        EXPECT_EQ(tap.column, 0);
        EXPECT_EQ(tap.row, 2);
    }
    EXPECT_EQ(result.play.ending, Ending::Won);
    const PlayResult replay = PlayLevel(level.bytes, result.schedule);
    EXPECT_EQ(replay.ending, Ending::Won);
    EXPECT_EQ(replay.framesLeft, result.play.framesLeft);
}

// A screen runs the search a unit at a time between frames: the slices find
// what the whole search finds, and the share done only grows.
TEST(Checker, TheSearchInSlicesFindsWhatTheWholeSearchFinds) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 2 30\n", kClosedRing);
    const SearchResult whole = SearchSchedule(level.bytes, kPlayerHand, SearchOptions{});
    ScheduleSearch search(level.bytes, kPlayerHand, SearchOptions{});
    int slices = 0, percent = search.Percent();
    EXPECT_EQ(percent, 0);
    while (!search.Run(1)) {
        slices++;
        EXPECT_GE(search.Percent(), percent);
        percent = search.Percent();
        EXPECT_LT(percent, 100);
    }
    EXPECT_GT(slices, 10);
    EXPECT_EQ(search.Percent(), 100);
    EXPECT_TRUE(search.Run(1));
    const SearchResult &sliced = search.Result();
    ASSERT_TRUE(sliced.won);
    EXPECT_EQ(sliced.schedule, whole.schedule);
    EXPECT_EQ(sliced.hand.jitterWon, whole.hand.jitterWon);
    EXPECT_EQ(sliced.framesPlayed, whole.framesPlayed);
}

// A cancelled search is one dropped halfway: a new one on the same level
// finds what it would have.
TEST(Checker, ASearchDroppedHalfwayLeavesNothingBehind) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 2 30\n", kClosedRing);
    {
        ScheduleSearch dropped(level.bytes, kPlayerHand, SearchOptions{});
        EXPECT_FALSE(dropped.Run(5));
    }
    ScheduleSearch search(level.bytes, kPlayerHand, SearchOptions{});
    while (!search.Run(50)) {}
    EXPECT_EQ(search.Result().schedule, SearchSchedule(level.bytes, kPlayerHand, SearchOptions{}).schedule);
}

TEST(Checker, SearchGivesUpOnALevelNoTapCanSave) {
    // Two kinds cross twice on crossings nobody controls; their first cars
    // leave together three cells before the first one and meet in it.
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\ncars 1 1 10\n",
                                      {"r--b7", "|...|", "|.r-+-7", "|.e.|.|", "L-+-J.|", "..|...|", "..L---J"});
    std::vector<std::string> problems = RouteProblems(level.bytes);
    ASSERT_TRUE(problems.empty()) << problems[0];
    const SearchResult result = SearchSchedule(level.bytes, kPlayerHand, SearchOptions{});
    EXPECT_FALSE(result.won);
    EXPECT_EQ(PlayLevel(level.bytes, {}).ending, Ending::Crash);
}

TEST(Checker, ReportsAStaleOrLosingScheduleAndWhatALevelLacks) {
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
        ASSERT_TRUE(CheckLevel("ring.lvl", text, schedule, CheckOptions{}, &check));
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
    EXPECT_FALSE(CheckLevel("ring.lvl", "time 0\n", "", CheckOptions{}, &broken));
    EXPECT_EQ(broken.failure, "ring.lvl:1:6: 0 is out of range 1..255");
}

TEST(Checker, TooTightATimeLimitIsAProblem) {
    // A ring won in 180 frames: 5 x 40 frames leave too little over.
    const std::string text = "time 5\ncars 0 1 10\nboard\n"
                             "r-b----7..\n|......|..\nH......|..\n|......|..\nL------J..\n"
                             "..........\n..........\n..........\n..........\n";
    CompiledLevel level;
    LevelError error;
    ASSERT_TRUE(CompileLevel(text, "tight.lvl", &level, &error));
    LevelCheck check;
    CheckOptions search;
    search.search = true;
    ASSERT_TRUE(CheckLevel("tight.lvl", text, "", search, &check));
    ASSERT_TRUE(check.won);
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_NE(check.problems[0].find("frames left over"), std::string::npos) << check.problems[0];
}

// Every kept schedule wins, and a person's hand can play it: the default
// pack's first levels for beginners, the rest and the sample packs for players.
TEST(Checker, EveryShippedLevelIsWonByItsScheduleAsAHandPlaysIt) {
    const std::vector<std::string> defaults = DefaultLevelFiles();
    EXPECT_EQ(defaults.size(), 18u);
    std::vector<std::string> files = defaults;
    const std::vector<std::string> packs = PackLevelFiles();
    EXPECT_EQ(packs.size(), 12u);
    files.insert(files.end(), packs.begin(), packs.end());
    std::vector<double> difficulty;
    for (size_t i = 0; i < files.size(); i++) {
        const std::string &file = files[i];
        CheckOptions options;
        options.hand = i < size_t(kBeginnerLevels) ? kBeginnerHand : kPlayerHand;
        LevelCheck check;
        ASSERT_TRUE(CheckLevel(file, ReadText(file), ReadText(SchedulePath(file)), options, &check))
            << check.failure;
        EXPECT_TRUE(check.won) << file;
        EXPECT_NE(check.untapped.ending, Ending::Won) << file;
        for (const std::string &problem : check.problems) ADD_FAILURE() << file << ": " << problem;
        // A new player learns the rules on the first levels by reacting to
        // what stops, and sees the first crash coming.
        if (i < 3) {
            EXPECT_EQ(check.reacting.ending, Ending::Won) << file;
            EXPECT_EQ(check.reactingLate.ending, Ending::Won) << file;
        }
        if (i == 0) {
            EXPECT_GE(check.holdWarning, kFirstLevelWarning) << file;
        }
        if (i < defaults.size()) difficulty.push_back(TapsPerMinute(check));
    }
    // The default pack gets harder level by level, but for its breathers:
    // each other level asks more than every one before it but the breathers.
    const std::set<size_t> breathers = {7, 13, 15};
    double hardest = 0;
    for (size_t level = 1; level <= difficulty.size(); level++) {
        const double taps = difficulty[level - 1];
        if (breathers.count(level)) {
            EXPECT_LT(taps, hardest) << "level " << level << " is no breather";
            continue;
        }
        EXPECT_GT(taps, hardest) << "level " << level << " is not harder than the ones before it";
        hardest = std::max(hardest, taps);
    }
}

}  // namespace
