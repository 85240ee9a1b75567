// The whole program on the headless platform: PilotMain's launch, its loop fed
// by a script of device events, pause, and the stop.
#include <unistd.h>

#include <string>
#include <vector>

#include "game/main.h"
#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/script.h"

namespace {

// Points into the headless screen itself, past the strip rows above the game's area, and copies
// nothing. A test that compares two moments has to copy the pixels out first.
const uint16_t *Display() { return HeadlessScreen() + TOP_STRIP_ROWS * DEVICE_WIDTH; }

// The tests hand RunScript a list of steps, each a condition on the game's state and the action to
// take once it holds. The steps go in order, so a condition that never comes true also keeps the
// later actions from running.
class LifecycleTest : public GameTest {
protected:
    // Takes the game's own coordinates and turns them into device pixels. It presses without
    // releasing, which is enough to switch a crossing in play.
    static void PenDownAt(int x, int y) { HeadlessPenDown(HeadlessDeviceX(x), HeadlessDeviceY(y)); }
    static Step InMenuTapPlay() {
        return {[] { return s.state == MenuInput; }, [] { HeadlessTap(80, 125); }};
    }
    // Every car's picture shows at its place, as drawn or dimmed by the pause.
    bool CarsShown() const {
        // A car's place is the top-left corner of its 16-pixel cell, counted from the top of the
        // board, so the sample adds half a cell and the bar above. With no cars out the loop does
        // nothing and the answer is true.
        for (int32_t car = 0; car < s.carCount; car++) {
            const uint16_t colour = To565(CarColour(s.carKind[car]));
            const uint16_t pixel = ScreenPixel(s.carX[car] + CELL_SIZE / 2, s.carY[car] + TOP_BAR_HEIGHT + CELL_SIZE / 2);
            // The dimming takes a quarter off each 5-6-5 channel: the shift divides by four and
            // the mask drops the bits that slid into the neighbouring channel. White 0xFFFF loses
            // 0x39E7 and becomes 0xC618, that is red 31 to 24, green 63 to 48, blue 31 to 24.
            if (pixel != colour && pixel != uint16_t(colour - ((colour >> 2) & 0x39E7))) return false;
        }
        return true;
    }
    // The level drawn and standing ready: the bottom strip starts it.
    static Step InReadyTapStart() {
        // The state is already Playing before the board has been drawn, so Offscreen is part of
        // the condition.
        return {[] { return s.state == Playing && Offscreen && Pause == PauseReady; }, [] { HeadlessTap(80, 180); }};
    }
    // The car from (1,0) waits at the closed crossing while the other comes
    // home: the crossing's switch lets it home too.
    static Step DeliverBoth() {
        // At x 32 the car's right edge touches the crossing in column 3, which begins at x 48.
        // Waiting for a count of one makes sure that the other car is home before the crossing is
        // switched. The press at (56, 24) is the middle of that cell, below the 16-pixel top bar.
        return {[] { return s.state == Playing && Pause == PauseOff && s.carCount == 1 && s.carX[0] == 32; },
                [] { PenDownAt(3 * 16 + 8, 16 + 8); }};
    }
    // "continue" and "exit" on the pause's strip: a press and its release.
    static void TapContinue() { HeadlessTap(80, 169); }
    // In play a tap at this same place pauses instead of leaving, so a script has to see Pause ==
    // 1 before it uses this.
    static void TapExit() { HeadlessTap(80, 187); }
};

// The screen is read inside the script's actions, while each picture is still up, and the checks
// follow when the program has ended. Two levels are supplied because the last step waits for the
// second to stand ready.
TEST_F(LifecycleTest, ALevelPlayedFromTheMenuToItsSummary) {
    PrepareWith({LevelBytes(Ring()), LevelBytes(Ring())});
    const std::vector<std::string> labels = {"score before:", "cars:", "level bonus:", "time bonus:", "total:"};
    const int rows[5] = {63, 73, 83, 93, 106};
    std::vector<std::string> readLabels, figures;
    std::string topScore;
    int strip = -1, nextStrip = -1;
    int32_t timeLeft = -1;
    auto summary = [&] {
        timeLeft = s.timeLeft;
        // Each label is read over the length of the expected text and each figure over five
        // digits, both on the same row.
        for (int i = 0; i < 5; i++) {
            readLabels.push_back(ReadText(Display(), 25, rows[i], labels[size_t(i)].size(), NormalColours));
            figures.push_back(ReadText(Display(), 110, rows[i], 5, NormalColours));
        }
        topScore = ReadText(Display(), 132, 4, 5, NormalColours);
        strip = ShownStrip();
    };
    const Step deliverBoth = DeliverBoth();
    RunScript({InMenuTapPlay(), InReadyTapStart(), deliverBoth,
               {[] { return s.state == LevelDoneWait; },
                [&] {
                    // The summary has to be read before the tap, because the tap leads on to the
                    // next level.
                    summary();
                    HeadlessTap(80, 80);
                }},
               {[] { return s.state == Playing && Level[0] == 1 && Offscreen && Pause == PauseReady; },
                [&] {
                    nextStrip = ShownStrip();
                    HeadlessQuit();
                }}});
    char timeBonus[16], total[16];
    snprintf(timeBonus, sizeof timeBonus, "%05d", timeLeft / 10);
    // Two cars at 5 points, the level bonus of 100, and one point for each ten frames left,
    // rounded down. With 234 frames left the time bonus is 23 and the total 133, shown as 00133.
    snprintf(total, sizeof total, "%05d", 10 + 100 + timeLeft / 10);
    EXPECT_EQ(readLabels, labels);
    const std::vector<std::string> expected = {"00000", "00010", "00100", timeBonus, total};
    EXPECT_EQ(figures, expected) << "before the level, two cars, the first level's bonus, the time, the total";
    EXPECT_EQ(topScore, total) << "the top bar counts the bonuses at once";
    EXPECT_EQ(strip, StripTapToContinue);
    EXPECT_EQ(nextStrip, StripTapToStart) << "the next level stands ready";
    EXPECT_EQ(Level[0], 1) << "the next level is selected";
    EXPECT_EQ(maxLevel[0], 1) << "and unlocked";
}

// The next level's summary starts from the total of the one before.
TEST_F(LifecycleTest, TheScoreBeforeALevelIsTheTotalOfTheOneBefore) {
    // The same delivering step serves both levels, so the second has to have the ring's layout and
    // timing too.
    PrepareWith({LevelBytes(Ring())});
    std::vector<std::string> totals, befores;
    auto readSummary = [&] {
        befores.push_back(ReadText(Display(), 110, 63, 5, NormalColours));
        totals.push_back(ReadText(Display(), 110, 106, 5, NormalColours));
    };
    const Step deliverBoth = DeliverBoth();
    RunScript({InMenuTapPlay(), InReadyTapStart(), deliverBoth,
               {[] { return s.state == LevelDoneWait; },
                [&] {
                    // The ready step between the two summaries makes the script leave the first
                    // one, so the second LevelDoneWait cannot be met by the same summary.
                    readSummary();
                    HeadlessTap(80, 80);
                }},
               InReadyTapStart(), deliverBoth,
               {[] { return s.state == LevelDoneWait; },
                [&] {
                    readSummary();
                    HeadlessQuit();
                }}});
    // The checks below index both vectors, so the test stops here unless both summaries were read.
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(befores[0], "00000");
    EXPECT_EQ(befores[1], totals[0]);
}

// The clock's standing still is part of the steps' conditions: if it moved while paused, the
// equality would not hold and the script would not get to its next tap.
TEST_F(LifecycleTest, PauseStopsTheClockAndItsChoicesWork) {
    PrepareWith({LevelBytes(Ring())});
    int32_t paused = 0, strip = 0;
    int waitsPaused = 0;
    std::string overlay;
    int pausedStrip = -1;
    RunScript({InMenuTapPlay(), InReadyTapStart(),
               {[] { return s.state == Playing && Offscreen && s.timeLeft < 390; },
                [&] {
                    // The ring's clock starts at 400, so a value below 390 means that more than
                    // ten frames have been played. The value is kept before the key goes in, and
                    // the paused clock must equal it exactly.
                    paused = s.timeLeft;
                    HeadlessKeyDown('p');
                }},
               {[] { return Pause == 1; },
                [&] {
                    pausedStrip = ShownStrip();
                    // The next step asks for more than five further waits, which gives the key and
                    // the tap below time to be handled before the clock is compared.
                    waitsPaused = ScriptWaits();
                    HeadlessKeyDown(273);   // a key while paused changes nothing
                    PenDownAt(80, 85);      // nor a tap on the board
                }},
               {[&] { return Pause == 1 && ScriptWaits() > waitsPaused + 5 && s.timeLeft == paused; },
                TapContinue},
               {[] { return Pause == 0; },
                [] {
                    // The step after this one needs Pause still 0 and more than five further
                    // frames on the clock, so a key that paused the game would hold up the script.
                    for (int key : {11, 12, 0x0505}) HeadlessKeyDown(key);   // the platform's own keys
                }},
               {[&] { return Pause == 0 && s.timeLeft < paused - 5; },
                [&] {
                    // Here strip holds the clock at the second pause, not the number of a strip.
                    strip = s.timeLeft;
                    HeadlessTap(80, 187);   // the bottom strip, where "exit" will be: only pauses
                }},
               {[&] { return Pause == 1 && s.timeLeft == strip; }, TapExit},
               {[] { return s.state == MenuInput; }, HeadlessQuit}});
    EXPECT_EQ(pausedStrip, StripPauseChoices);
    EXPECT_EQ(ShownStrip(), StripInPlay) << "the menu's strip";
}

// Paused, every cell of the board stays in sight, a quarter darker.
TEST_F(LifecycleTest, ThePauseDimsTheBoardAndHidesNothing) {
    PrepareWith({LevelBytes(Ring())});
    std::vector<uint16_t> running, paused;
    // Copies the board without the top bar. Logical rows 16 to 160 become device rows 24 to 240,
    // so 216 full rows are taken.
    auto board = [] {
        return std::vector<uint16_t>(Display() + ScaleUp(TOP_BAR_HEIGHT) * DEVICE_WIDTH,
                                     Display() + ScaleUp(LOGICAL_SIZE) * DEVICE_WIDTH);
    };
    RunScript({InMenuTapPlay(), InReadyTapStart(),
               {[] { return s.state == Playing && Pause == PauseOff && s.timeLeft < 390; },
                [&] {
                    // The copy and the pause belong to one action. A frame between them would move
                    // the cars, and their new places would count as differences.
                    running = board();
                    FrmMainPause();   // at once, before another frame
                }},
               {[] { return Pause == 1; },
                [&] {
                    paused = board();
                    HeadlessQuit();
                }}});
    ASSERT_EQ(paused.size(), running.size());
    size_t differ = 0;
    for (size_t i = 0; i < running.size(); i++) {
        // The same quarter off each channel as in CarsShown, but demanded exactly and for each
        // pixel of the board.
        const uint16_t p = running[i], expected = uint16_t(p - ((p >> 2) & 0x39E7));
        if (paused[i] != expected) differ++;
    }
    EXPECT_EQ(differ, 0u) << "pixels that differ other than by the dimming";
}

// Where nothing moves until a tap, the game waits with no deadline; it tells the
// platform whether a level is on screen and whether it moves.
TEST_F(LifecycleTest, TheGameWaitsForEverOnlyWhereNothingMovesAndNotesItsActivity) {
    PrepareWith({LevelBytes(Ring())});
    struct Seen {
        int32_t activity;
        uint32_t wait;
    };
    std::vector<Seen> seen;
    // Keeps what the platform was last told about the game's activity and how long the game last
    // asked to wait: 0 while cars move, no deadline where it stands still.
    auto note = [&] { seen.push_back({HeadlessActivity(), HeadlessLastWait()}); };
    int waitsPaused = 0;
    RunScript({{[] { return s.state == MenuInput; },
                [&] {
                    note();
                    HeadlessTap(80, 125);
                }},
               {[] { return s.state == Playing && Offscreen && Pause == PauseReady; },
                [&] { waitsPaused = ScriptWaits(); }},
               {[&] { return ScriptWaits() > waitsPaused + 3; },
                [&] {
                    // More than three waits have passed since the board first stood ready, so the
                    // last wait belongs to the standing level and not to the frames that led up to
                    // it.
                    note();
                    HeadlessTap(80, 180);   // starts the level
                }},
               {[] { return s.state == Playing && Offscreen && s.timeLeft < 390; },
                [&] {
                    note();
                    HeadlessKeyDown('p');
                }},
               {[] { return Pause == 1; }, [&] { waitsPaused = ScriptWaits(); }},
               {[&] { return ScriptWaits() > waitsPaused + 3; },
                [&] {
                    note();
                    TapContinue();
                }},
               {[] { return Pause == 0 && s.timeLeft < 380; },
                [&] {
                    note();
                    // These are plain device pixels, since the top strip lies above the area that
                    // the game's coordinates cover.
                    HeadlessPenDown(100, 10);   // the top strip pauses
                }},
               {[] { return Pause == 1; }, TapExit},
               {[] { return s.state == MenuInput; },
                [&] {
                    note();
                    HeadlessQuit();
                }}});
    // In order: the menu, the level standing ready, play, the pause, play again, and the menu
    // after "exit". A ready level and a paused one look the same to the platform.
    const std::vector<Seen> expected = {{ActivityMenu, DEVICE_WAIT_FOREVER},
                                        {ActivityLevel, DEVICE_WAIT_FOREVER},
                                        {ActivityPlaying, 0},
                                        {ActivityLevel, DEVICE_WAIT_FOREVER},
                                        {ActivityPlaying, 0},
                                        {ActivityMenu, DEVICE_WAIT_FOREVER}};
    ASSERT_EQ(seen.size(), expected.size());
    // The fields are compared one by one, since Seen has no equality of its own, and a failure
    // then names the moment and the field.
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].activity, expected[i].activity) << "moment " << i;
        EXPECT_EQ(seen[i].wait, expected[i].wait) << "moment " << i;
    }
}

// A key, or a focus lost, before the board is drawn: the level stands ready
// all the same, and no frame is played until the tap that starts it.
TEST_F(LifecycleTest, AKeyBeforeTheBoardIsDrawnLeavesTheLevelStandingReady) {
    // Playing without Offscreen is the short time after the level's load and before its first
    // drawing. The key comes in just then, and the next step passes only if the level ends up in
    // PauseReady.
    PrepareWith({LevelBytes(Ring())});
    int32_t asked = -1, waits = 0;
    int strip = -1;
    RunScript({InMenuTapPlay(),
               {[] { return s.state == Playing && !Offscreen; },
                [&] {
                    asked = s.timeLeft;
                    HeadlessKeyDown('p');
                }},
               {[] { return Offscreen && Pause == PauseReady; }, [&] { waits = ScriptWaits(); }},
               {[&] { return ScriptWaits() > waits + 3; },
                [&] {
                    // The clock is compared after more than three further waits, and the last step
                    // then needs it to fall, which shows that the tap did start the level.
                    EXPECT_EQ(s.timeLeft, asked) << "no frame was played";
                    strip = ShownStrip();
                    HeadlessTap(80, 180);
                }},
               {[&] { return Pause == PauseOff && s.timeLeft < asked; }, HeadlessQuit}});
    EXPECT_EQ(strip, StripTapToStart);
}

// Stopped in play or on a level's summary, the next start comes back in play
// with the pause overlay over the board: nothing moves until "continue".
TEST_F(LifecycleTest, AResumedLevelComesBackPausedUnderItsOverlay) {
    const Step deliverBoth = DeliverBoth();
    // Each case gives the script that stops the first run, then the level expected after the
    // restart and whether cars are out. Stopped on the summary, the next level is already selected
    // and none of its cars has come out.
    const struct {
        const char *what;
        std::vector<Step> stop;
        uint16_t level;
        bool carsOut;
    } cases[] = {
        {"stopped in play",
         {InMenuTapPlay(), InReadyTapStart(), {[] { return s.state == Playing && s.timeLeft < 390; }, HeadlessQuit}},
         0, true},
        {"stopped on the summary",
         {InMenuTapPlay(), InReadyTapStart(), deliverBoth, {[] { return s.state == LevelDoneWait; }, HeadlessQuit}},
         1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PrepareWith({LevelBytes(Ring())});
        // Removes the preferences left by the case before, so that the first run begins at the
        // menu. The second PrepareWith has no such removal, because the saved game is what the
        // second run comes back from.
        unlink(dir.file("pref0.prf").c_str());
        RunScript(c.stop);
        PrepareWith({LevelBytes(Ring())});
        int32_t clock = -1;
        int strip = -1;
        std::vector<uint16_t> board;
        bool carsShown = false;
        // The whole game area with its top bar: 160 logical rows are 240 device rows, hence the
        // factor of three halves.
        auto boardNow = [] { return std::vector<uint16_t>(Display(), Display() + LOGICAL_SIZE * DEVICE_WIDTH * 3 / 2); };
        RunScript({{[] { return s.state == Playing && Pause == 1; },
                    [&] {
                        clock = s.timeLeft;
                        strip = ShownStrip();
                        board = boardNow();
                        EXPECT_EQ(s.carCount > 0, c.carsOut);
                        carsShown = CarsShown();
                    }},
                   {HeldFor([] { return Pause == 1; }, 2000),
                    [&] {
                        // The clock and the pixels are compared with those kept when the pause was
                        // first seen, after the pause has been held for a while.
                        EXPECT_EQ(s.timeLeft, clock) << "the clock stood still";
                        EXPECT_TRUE(boardNow() == board) << "the screen did not change";
                        TapContinue();
                    }},
                   {[&] { return Pause == 0 && s.timeLeft < clock; }, HeadlessQuit}});
        EXPECT_EQ(strip, StripPauseChoices) << "paused, not standing ready";
        EXPECT_TRUE(carsShown) << "the cars stand on the board under the overlay";
        EXPECT_EQ(Level[0], c.level);
    }
}

// HeadlessQuit does not cut the current pass short: one more frame is played and the clock falls
// by exactly one. The state stays Playing.
TEST_F(LifecycleTest, AStopDuringPlayRunsOneMoreFrame) {
    PrepareWith({LevelBytes(Ring())});
    int32_t before = 0;
    RunScript({InMenuTapPlay(), InReadyTapStart(), {[] { return s.state == Playing && s.timeLeft < 390; },
                                 [&] {
                                     before = s.timeLeft;
                                     HeadlessQuit();
                                 }}});
    EXPECT_EQ(s.state, Playing);
    EXPECT_EQ(s.timeLeft, before - 1);
}

TEST_F(LifecycleTest, OnlyLaunchCodeOneStartsTheGame) {
    PrepareWith({LevelBytes(Ring())});
    // The count is not zero here, because the platform has drawn its own strips, so the check is
    // that it stays the same.
    const uint64_t strips = HeadlessRefreshedPixels();   // the platform's own, at its start
    for (uint16_t code : {0, 2, 0x8001}) EXPECT_EQ(PilotMain(code), 0u);
    EXPECT_EQ(HeadlessRefreshedPixels(), strips) << "nothing was drawn";
    EXPECT_FALSE(FileExists(dir.file("pref0.prf")));
}

TEST_F(LifecycleTest, TwentyPacedFramesTakeOneVirtualSecond) {
    PrepareWith({});
    // Delay is called directly, without the program's loop, so nothing but the pacing moves
    // lastTime. Twenty frames in 1000 units make 50 for each.
    FrmMainInit();
    uint32_t start = lastTime;
    for (int frame = 0; frame < 20; frame++) Delay();
    EXPECT_GE(lastTime - start, 1000u);
    // The allowance is one unit for each of the twenty frames.
    EXPECT_LE(lastTime - start, 1000u + 20u) << "a frame overshoots by less than a tick";
}

}  // namespace
