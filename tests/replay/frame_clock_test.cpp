// The reckoning of frames from what the screen shows: each new picture is a
// frame, counted as a watching player would; a frame the time bar names
// overrules the count; the pace follows frames that run late.
#include <gtest/gtest.h>

#include <vector>

#include "frame_clock.h"

namespace {

// Frames 0 to count - 1, each changing the screen unless listed as still.
std::vector<bool> Moving(int count, std::vector<int> still = {}) {
    std::vector<bool> moves(size_t(count), true);
    for (int frame : still) moves[size_t(frame)] = false;
    return moves;
}

TEST(FrameClock, ReckonsTheNominalPaceFromOneSighting) {
    FrameClock clock(50, Moving(1000));
    clock.Known(0, 1000);
    EXPECT_DOUBLE_EQ(clock.Pace(), 50);
    EXPECT_DOUBLE_EQ(clock.Expected(40), 3000);
    // A pen down meant for frame 10 goes between the pictures of frames 8 and 9.
    EXPECT_DOUBLE_EQ(clock.TapMoment(10), 1000 + 8.5 * 50);
}

TEST(FrameClock, CountsEachNewPictureAsAFrame) {
    FrameClock clock(50, Moving(100, {5, 6, 9}));
    clock.Known(0, 0);
    const struct {
        double ms;
        int frame;   // -1: the same picture still being drawn
        const char *why;
    } cases[] = {
        {50, 1, "the next frame"},
        {62, -1, "the rest of its picture, drawn a little later"},
        {130, 2, "a frame 30 ms late is still the next one"},
        {245, 3, "and one 65 ms late, since frame 3 moves something"},
        {295, 4, "the next frame"},
        {445, 7, "three frames on: frames 5 and 6 moved nothing"},
        {545, 8, "a frame 50 ms late"},
        {645, 10, "two frames on, frame 9 moved nothing"},
        {845, 14, "four frames on"},
    };
    for (const auto &c : cases) EXPECT_EQ(clock.Shown(c.ms), c.frame) << c.why;
    EXPECT_EQ(clock.Recounts(), 0);
}

TEST(FrameClock, CountsByTheTimeAloneAfterAGapInTheWatching) {
    FrameClock clock(50, Moving(1000));
    clock.Known(0, 0);
    clock.Missed();
    EXPECT_EQ(clock.Shown(92), 2) << "a frame may have passed unseen";
    EXPECT_EQ(clock.Shown(185), 3) << "watched again, the next picture is the next frame";
}

TEST(FrameClock, AKnownFrameOverrulesACountThatWentWrong) {
    FrameClock clock(50, Moving(100));
    clock.Known(0, 0);
    clock.Shown(50);
    clock.Shown(200);   // frame 2, 100 ms late: counted as 4
    clock.Shown(250);
    EXPECT_EQ(clock.FrameAt(251), 5);
    clock.Known(4, 300);   // the time bar says which frame this is
    EXPECT_EQ(clock.Recounts(), 1);
    EXPECT_EQ(clock.FrameAt(251), 3) << "the miscounted frames are gone";
    EXPECT_DOUBLE_EQ(clock.Expected(5), 350);

    clock.Shown(350);
    clock.Known(6, 400);   // as counted
    EXPECT_EQ(clock.Recounts(), 1);
}

TEST(FrameClock, NeverReckonsFramesFasterThanNominal) {
    FrameClock clock(50, Moving(1000));
    clock.Known(0, 1000);
    clock.Known(40, 2990);   // seen a little early: no frame is shorter than 50 ms
    EXPECT_DOUBLE_EQ(clock.Pace(), 50);
}

TEST(FrameClock, FollowsFramesThatRunLateAndNeverCatchUp) {
    FrameClock clock(50, Moving(1000));
    clock.Known(0, 1000);
    for (int frame = 1; frame <= 120; frame++) clock.Shown(1000 + frame * 51.0);
    EXPECT_NEAR(clock.Pace(), 51, 1e-9);
    EXPECT_NEAR(clock.Expected(150), 1000 + 150 * 51.0, 1e-9);
    EXPECT_NEAR(clock.Behind(120, 1000 + 120 * 51.0), 120, 1e-9);
}

TEST(FrameClock, ForgetsThePaceOfLongAgo) {
    FrameClock clock(50, Moving(1000));
    clock.Known(0, 0);
    double ms = 0;
    int frame = 1;
    for (; frame <= 400; frame++) clock.Shown(ms += 50);   // 20 s at 50 ms
    for (; frame <= 700; frame++) clock.Shown(ms += 53);   // 16 s at 53 ms
    EXPECT_NEAR(clock.Pace(), 53, 1e-9);
}

TEST(FrameClock, TellsWhichFrameALookSawFromTheSightingsAround) {
    FrameClock clock(50, Moving(1000));
    clock.Known(0, 0);
    clock.Known(20, 1000);
    clock.Known(40, 2100);   // 55 ms a frame from frame 20 on
    const struct {
        double ms;
        int frame;
    } cases[] = {
        {3, 0},        // a look just after the first picture
        {1003, 20},    // just after a sighting
        {1553, 30},    // halfway, where the slower pace puts frame 30 at 1550
        {2103, 40},
        {2210, 42},    // after the last sighting, at its pace
        {-100, -2},    // before the first, at the nominal pace
    };
    for (const auto &c : cases) EXPECT_EQ(clock.FrameAt(c.ms), c.frame) << "a look at " << c.ms << " ms";
}

}  // namespace
