// The reckoning of frames from what the screen shows: each new picture is a
// frame, counted as a watching player would; a frame the time bar names
// overrules the count; the pace follows frames that run late.
#include <gtest/gtest.h>

#include "frame_clock.h"

namespace {

TEST(FrameClock, ReckonsTheNominalPaceFromOneSighting) {
    FrameClock clock(50);
    clock.Known(0, 1000);
    EXPECT_DOUBLE_EQ(clock.Pace(), 50);
    EXPECT_DOUBLE_EQ(clock.Expected(40), 3000);
    // A pen down meant for frame 10 goes between the pictures of frames 8 and 9.
    EXPECT_DOUBLE_EQ(clock.TapMoment(10), 1000 + 8.5 * 50);
}

TEST(FrameClock, CountsEachNewPictureAsAFrame) {
    FrameClock clock(50);
    clock.Known(0, 0);
    const struct {
        double ms;
        int frame;   // -1: the same picture still being drawn
        const char *why;
    } cases[] = {
        {50, 1, "the next frame"},
        {62, -1, "the rest of its picture, drawn a little later"},
        {130, 2, "a frame that came 30 ms late is still the next one"},
        {280, 5, "three frames on: two between moved nothing"},
        {480, 9, "four frames on"},
    };
    for (const auto &c : cases) EXPECT_EQ(clock.Shown(c.ms), c.frame) << c.why;
    EXPECT_EQ(clock.Recounts(), 0);
}

TEST(FrameClock, CountsByTheTimeAloneAfterAGapInTheWatching) {
    FrameClock clock(50);
    clock.Known(0, 0);
    clock.Missed();
    EXPECT_EQ(clock.Shown(92), 2) << "a frame may have passed unseen";
    EXPECT_EQ(clock.Shown(185), 3) << "watched again, the next picture is the next frame";
}

TEST(FrameClock, AKnownFrameOverrulesACountThatWentWrong) {
    FrameClock clock(50);
    clock.Known(0, 0);
    clock.Shown(50);
    clock.Shown(160);   // frame 2, 60 ms late: counted as 3
    clock.Shown(210);
    EXPECT_EQ(clock.FrameAt(211), 4);
    clock.Known(4, 260);   // the time bar says which frame this is
    EXPECT_EQ(clock.Recounts(), 1);
    EXPECT_EQ(clock.FrameAt(211), 3) << "the miscounted frames are gone";
    EXPECT_DOUBLE_EQ(clock.Expected(5), 310);

    clock.Shown(310);
    clock.Known(6, 360);   // as counted
    EXPECT_EQ(clock.Recounts(), 1);
}

TEST(FrameClock, NeverReckonsFramesFasterThanNominal) {
    FrameClock clock(50);
    clock.Known(0, 1000);
    clock.Known(40, 2990);   // seen a little early: no frame is shorter than 50 ms
    EXPECT_DOUBLE_EQ(clock.Pace(), 50);
}

TEST(FrameClock, FollowsFramesThatRunLateAndNeverCatchUp) {
    FrameClock clock(50);
    clock.Known(0, 1000);
    for (int frame = 1; frame <= 120; frame++) clock.Shown(1000 + frame * 51.0);
    EXPECT_NEAR(clock.Pace(), 51, 1e-9);
    EXPECT_NEAR(clock.Expected(150), 1000 + 150 * 51.0, 1e-9);
    EXPECT_NEAR(clock.Behind(120, 1000 + 120 * 51.0), 120, 1e-9);
}

TEST(FrameClock, ForgetsThePaceOfLongAgo) {
    FrameClock clock(50);
    clock.Known(0, 0);
    double ms = 0;
    int frame = 1;
    for (; frame <= 400; frame++) clock.Shown(ms += 50);   // 20 s at 50 ms
    for (; frame <= 700; frame++) clock.Shown(ms += 53);   // 16 s at 53 ms
    EXPECT_NEAR(clock.Pace(), 53, 1e-9);
}

TEST(FrameClock, TellsWhichFrameALookSawFromTheSightingsAround) {
    FrameClock clock(50);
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
