// The human hand: how taps move, how far one may move, and how a schedule
// fares when every tap lands a little off, on levels whose answers are known.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "levels_fixture.h"
#include "rules/hand_rule.h"

namespace {

std::vector<int> Frames(const Schedule &schedule) {
    std::vector<int> frames;
    for (const Tap &tap : schedule) frames.push_back(tap.frame);
    return frames;
}

TEST(HandMoves, ATapLandingOnAnothersFrameSlipsToTheNextFreeOne) {
    const Schedule schedule = {{10, 1, 1}, {12, 2, 2}, {13, 3, 3}};
    struct Case {
        size_t tap;
        int by;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {0, 2, {12, 13, 14}},    // onto 12, then 13: both taken
        {0, 1, {11, 12, 13}},
        {2, -1, {10, 12, 13}},   // onto 12, slips back up to its own frame
        {2, -3, {10, 11, 12}},
        {2, -4, {9, 10, 12}},    // past the first: the order changes
        {0, -20, {0, 12, 13}},   // nothing lands before the first frame
    };
    for (const Case &c : cases)
        EXPECT_EQ(Frames(MovedAlone(schedule, c.tap, c.by)), c.frames) << "tap " << c.tap << " by " << c.by;
    // Moved all at once, taps are placed in their order.
    EXPECT_EQ(Frames(Shifted(schedule, {3, 1, 0}, {true, true, true})), (std::vector<int>{13, 14, 15}));
    EXPECT_EQ(MovedAlone(schedule, 2, -4)[0].column, 3);
}

TEST(HandMoves, GapsAndBusyStretches) {
    EXPECT_EQ(ShortestGap({}), 0);
    EXPECT_EQ(ShortestGap({{5, 0, 0}}), 0);
    EXPECT_EQ(ShortestGap({{5, 0, 0}, {30, 0, 0}, {37, 0, 0}, {60, 0, 0}}), 7);
    Schedule every20;
    for (int frame = 0; frame < 400; frame += 20) every20.push_back({frame, 0, 0});
    EXPECT_EQ(BusiestWindow(every20), 5);   // 0..80 lie within 100 frames, 100 does not
    every20.push_back({399, 0, 0});
    EXPECT_EQ(BusiestWindow(every20), 6);   // 300..399
}

// A ring whose one car waits at a crossing until it is tapped: the tap can
// come arbitrarily early, but it must come in time for the car to get home
// before the clock runs out.
const std::vector<std::string> kClosedRing = {"r-b----7..", "|......|..", "H......|..", "|......|..",
                                              "L------J.."};

int LatestWinningTap(const LevelBytes &level) {
    int latest = -1;
    for (int frame = 0; frame < 200; frame++)
        if (PlayLevel(level, {{frame, 0, 2}}).ending == Ending::Won) latest = frame;
    return latest;
}

TEST(Hand, SlackIsHowFarATapMovesAloneAndStillWins) {
    const CompiledLevel level = LevelFromRows("time 5\ncars 0 1 10\n", kClosedRing);
    const int latest = LatestWinningTap(level.bytes);
    ASSERT_GT(latest, 2 * kSlackShown);
    const Recording game(level.bytes, {{latest - 2, 0, 2}});
    ASSERT_EQ(game.result().ending, Ending::Won);
    const TapSlack slack = SlackOf(game, 0, kSlackShown);
    EXPECT_EQ(slack.later, 2);
    EXPECT_EQ(slack.earlier, kSlackShown);

    const HandFigures figures = MeasureHand(game, kBeginnerHand);
    EXPECT_EQ(figures.leastSlack, 2);
    // Moved by -4..+4, the tap wins 7 times in 9: about 156 of 200 games.
    EXPECT_GT(figures.jitterWon, 130);
    EXPECT_LT(figures.jitterWon, 180);
    EXPECT_EQ(figures.jitterWon, MeasureHand(game, kBeginnerHand).jitterWon);
    const std::vector<std::string> problems = HandProblems(figures, kBeginnerHand);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("tap 1 (-10 +2)"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("of 200 games"), std::string::npos) << problems[1];

    const HandFigures early = MeasureHand(Recording(level.bytes, {{latest - 40, 0, 2}}), kBeginnerHand);
    EXPECT_EQ(early.leastSlack, kSlackShown);
    EXPECT_EQ(early.jitterWon, kJitterGames);
    EXPECT_TRUE(HandProblems(early, kBeginnerHand).empty());
}

// Two rings of two kinds, each with a car that waits at its crossing until the
// next car of its kind runs into it: each tap may come early but no later
// than one frame past its own. Moved by -2..+2, a tap wins 4 times in 5; two
// taps moved apart win 16 times in 25, two moved by one shared shift 4 in 5.
const std::vector<std::string> kTwoRings = {"r-b7......", "H..|......", "L--J......", "..........",
                                            "r-f----7..", "|......|..", "H......|..", "|......|..",
                                            "L------J.."};

TEST(Hand, JitterMovesEveryTapOnItsOwn) {
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 2 10\ncars 1 2 10\n", kTwoRings);
    auto latest = [&level](const Tap &other, int column, int row) {
        int frame = -1;
        for (int at = other.frame + 1; at < 400; at++)
            if (PlayLevel(level.bytes, {other, {at, column, row}}).ending == Ending::Won) frame = at;
        return frame;
    };
    const int small = latest({0, 0, 6}, 0, 1), large = latest({0, 0, 1}, 0, 6);
    ASSERT_GT(small, 10);
    ASSERT_GT(large, 10);
    ASSERT_GT(std::abs(small - large), 2 * kPlayerHand.jitter + 1) << "the taps never meet in a frame";
    Schedule schedule = {{small - 1, 0, 1}, {large - 1, 0, 6}};
    if (large < small) std::swap(schedule[0], schedule[1]);
    const Recording game(level.bytes, schedule);
    ASSERT_EQ(game.result().ending, Ending::Won);

    const int jitter = kPlayerHand.jitter;
    int apart = 0, shared = 0;
    for (int first = -jitter; first <= jitter; first++) {
        for (int second = -jitter; second <= jitter; second++) {
            const bool won = PlayLevel(level.bytes, Shifted(schedule, {first, second}, {true, true})).ending ==
                             Ending::Won;
            apart += won;
            if (first == second) shared += won;
        }
    }
    ASSERT_EQ(apart, 16);
    ASSERT_EQ(shared, 4);
    // About 200 x 16 / 25 = 128 games; a shared shift would win about 160.
    const int won = JitterWins(game, jitter, kJitterGames);
    EXPECT_GT(won, 108);
    EXPECT_LT(won, 148);
    EXPECT_EQ(MeasureHand(Recording(level.bytes, schedule), kPlayerHand).jitterWon, won);
}

TEST(Hand, TapsTooCloseOrTooManyAreProblems) {
    HandFigures figures;
    figures.gap = 5;
    figures.busiest = 11;
    figures.leastSlack = kSlackShown;
    figures.jitterWon = kJitterGames;
    const std::vector<std::string> problems = HandProblems(figures, kPlayerHand);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("only 5 frames apart"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("11 taps within 100 frames"), std::string::npos) << problems[1];
    figures.gap = 6;
    figures.busiest = 10;
    EXPECT_TRUE(HandProblems(figures, kPlayerHand).empty());
}

// A waiting car is hit by the next car of its kind: the warning it gives is
// the time between two waves, less the few frames the follower needs to close
// in. Level files give intervals in units of two frames.
TEST(Hand, AWaitingCarWarnsForAsLongAsTheNextCarNeedsToReachIt) {
    auto warning = [](int interval) {
        const CompiledLevel level =
            LevelFromRows("time 20\ncars 0 2 " + std::to_string(interval) + "\n", kClosedRing);
        return HoldWarning(Recording(level.bytes, {}));
    };
    const int short_ = warning(30), long_ = warning(60);
    EXPECT_GT(short_, 50);
    EXPECT_LE(short_, 60);
    EXPECT_EQ(long_ - short_, 60);
    // Tapped in time, nobody crashes: no warning is ever due.
    const CompiledLevel level = LevelFromRows("time 20\ncars 0 1 10\n", kClosedRing);
    EXPECT_EQ(HoldWarning(Recording(level.bytes, {{10, 0, 2}})), -1);
}

}  // namespace
