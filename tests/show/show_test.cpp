// "show me", "your turn" and "watch again" in the game on the headless
// platform, on the built archive: what the screen shows frame by frame, and
// what a practice run leaves behind (scores, unlocked levels, the save).
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/Show.h"
#include "game/Step.h"
#include "game/main.h"
#include "level_text.h"
#include "pack_image.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "resources/schedules.h"
#include "support/built_archive.h"
#include "support/screens.h"
#include "support/support.h"

namespace {

using Screen = std::vector<uint16_t>;

constexpr int kShowMeX = 80, kShowMeMenuY = 148, kWatchAgainY = 148, kNoY = 115;

class Practice : public testing::Test {
protected:
    void SetUp() override {
        CopyBuiltArchive(dir.path());
        StartHeadlessIn(dir);
        memset(&s, 0, sizeof s);
        NBLEVELS[0] = DEFAULT_PACK_LEVELS;
    }
    void Start() {
        InitResources();
        FrmMainInit();
        started = true;
        option = 0;
        s.state = MenuStart;
        Event(EventNil);
    }
    // Releases what the start loaded and what the screens hold.
    void Finish() {
        if (!started) return;
        ReleaseScreens();
        started = false;
    }
    void TearDown() override {
        Finish();
        ResetArchive();
    }

    void Event(int kind, int x = 0, int y = 0) { ScreenEvent(uint16_t(kind), x, y); }
    void Tap(int x, int y) {
        Event(EventPenDown, x, y);
        Event(EventPenUp, x, y);
    }
    static Screen ScreenNow() { return Screen(HeadlessScreen(), HeadlessScreen() + DEVICE_WIDTH * DEVICE_HEIGHT); }

    // Plays until the level ends or `frames` frames are played, one frame an
    // event, with a pen down on a cell at the frames given; the screen and the
    // game record after each frame go to the lists given.
    void PlayOut(std::vector<Screen> *screens = 0, std::vector<GameState> *games = 0,
                 const std::vector<std::pair<int, int>> &penDowns = {}, int frames = 1 << 20) {
        if (StepFramesPlayed(&s) == 0) Event(EventNil);   // the first event of a level draws it
        if (Pause == PauseReady) Event(EventPenUp, 80, 180);   // real play stands ready for a tap
        while (s.state == Playing && StepFramesPlayed(&s) < frames) {
            int frame = StepFramesPlayed(&s);
            int cell = -1;
            for (auto [at, tapped] : penDowns)
                if (at == frame) cell = tapped;
            if (cell >= 0)
                Event(EventPenDown, CELL_SIZE * (cell % 10) + 8, TOP_BAR_HEIGHT + CELL_SIZE * (cell / 10) + 8);
            else
                Event(EventNil);
            if (screens) screens->push_back(ScreenNow());
            if (games) games->push_back(s);
        }
    }
    void OnToTheLastScreen() {
        while (s.state != TryAgain) Event(EventPenUp, 0, 0);
    }

    TempDir dir;
    bool started = false;
};

// A cell's ring of this outer radius on the screen: white on the four axes,
// with the black edge outside it where the cell still holds that.
bool RingSeen(const Screen &screen, int cell, int radius) {
    const int centreX = 24 * (cell % 10) + 12, centreY = 48 + 24 * (cell / 10) + 12;
    auto at = [&](int x, int y) { return screen[size_t(y) * DEVICE_WIDTH + size_t(x)]; };
    bool seen = at(centreX + radius - 2, centreY) == 0xFFFF && at(centreX - radius + 1, centreY) == 0xFFFF &&
                at(centreX, centreY + radius - 2) == 0xFFFF && at(centreX, centreY - radius + 1) == 0xFFFF;
    if (radius < 12) seen = seen && at(centreX + radius, centreY) == 0 && at(centreX - radius - 1, centreY) == 0;
    return seen;
}

// The records of two games agree on all a frame reads or writes; the car
// and crash tables past their counts hold what earlier games left there.
bool SameGame(const GameState &a, const GameState &b) {
    auto same = [](const auto &x, const auto &y, int count) {
        return std::equal(std::begin(x), std::begin(x) + count, std::begin(y));
    };
    return a.state == b.state && a.carCount == b.carCount && a.crashCount == b.crashCount &&
           same(a.carX, b.carX, a.carCount) && same(a.carY, b.carY, a.carCount) &&
           same(a.carDir, b.carDir, a.carCount) && same(a.carKind, b.carKind, a.carCount) &&
           same(a.crashX, b.crashX, a.crashCount) && same(a.crashY, b.crashY, a.crashCount) &&
           same(a.board, b.board, BOARD_CELLS) && same(a.wavesLeft, b.wavesLeft, CAR_KINDS) &&
           same(a.waveTimer, b.waveTimer, CAR_KINDS) && a.score == b.score && a.timeLeft == b.timeLeft;
}

std::vector<uint32_t> Scores(int pack) {
    return std::vector<uint32_t>(&ScoreTable[pack * SCORE_SLOTS], &ScoreTable[(pack + 1) * SCORE_SLOTS]);
}

TEST_F(Practice, ShowMeWinsTheFirstLevelWithARingClosingBeforeEachTap) {
    Start();
    ASSERT_TRUE(ShowCanShow());
    static LevelSchedule schedule;
    ASSERT_TRUE(ScheduleOfLevel(0, 0, &schedule));
    const std::vector<uint32_t> scoresBefore = Scores(0);
    Tap(kShowMeX, kShowMeMenuY);
    ASSERT_EQ(s.state, LevelStart);
    EXPECT_EQ(ShowMode, ShowShown);
    Event(EventNil);

    std::vector<Screen> screens;
    std::vector<GameState> games;
    PlayOut(&screens, &games);
    ASSERT_EQ(s.state, LevelDone);
    // Screen i shows the game after frame i, frames played i + 1.
    int ringsChecked = 0;
    for (int32_t t = 0; t < schedule.count; t++) {
        const ScheduledTap &tap = schedule.taps[t];
        if (tap.frame > int(screens.size())) break;   // after the win
        for (int ahead = 0; ahead < SHOW_MARK_FRAMES; ahead++) {
            int shown = tap.frame - ahead - 1;
            if (shown < 0) continue;
            EXPECT_TRUE(RingSeen(screens[size_t(shown)], tap.cell, 4 + ahead))
                << "tap " << t << " at frame " << tap.frame << ", " << ahead << " frames ahead";
            ringsChecked++;
        }
        // It lands: the crossing switched, no ring left.
        EXPECT_NE(games[size_t(tap.frame)].board[tap.cell], games[size_t(tap.frame) - 1].board[tap.cell]);
        EXPECT_FALSE(RingSeen(screens[size_t(tap.frame)], tap.cell, 4));
    }
    EXPECT_GE(ringsChecked, SHOW_MARK_FRAMES * 4);
    EXPECT_FALSE(RingSeen(screens[0], schedule.taps[0].cell, 4)) << "no ring long before a tap";

    Event(EventNil);
    EXPECT_EQ(s.state, TryAgain) << "a practice win ends on the practice screen, not the summary";
    EXPECT_EQ(isHighScore, 0);
    EXPECT_EQ(Scores(0), scoresBefore);
    EXPECT_EQ(maxLevel[0], 0);
    EXPECT_EQ(Level[0], 0);
}

// A tap on the board at a chosen frame: from there the taps are the player's,
// who taps nothing more, and the level is lost. Nothing counts.
TEST_F(Practice, YourTurnHandsTheLevelOverAndItsLossCountsForNothing) {
    Start();
    Tap(kShowMeX, kShowMeMenuY);
    Event(EventNil);
    static LevelSchedule schedule;
    ASSERT_TRUE(ScheduleOfLevel(0, 0, &schedule));
    const int handOver = schedule.taps[1].frame + 5;
    const int emptyCell = 0;
    PlayOut(0, 0, {{handOver, emptyCell}}, handOver + 10);
    ASSERT_EQ(s.state, Playing);
    EXPECT_EQ(ShowMode, ShowTakenOver);

    // A stop now saves the menu the run was chosen from, not the run.
    const GameState run = s;
    SavePref();
    LoadPref();
    EXPECT_EQ(s.state, MenuStart);
    s = run;

    PlayOut();
    ASSERT_TRUE(s.state == Crash || s.state == GameOver) << s.state;
    EXPECT_GT(s.score, 0) << "cars were delivered before the loss";
    OnToTheLastScreen();
    EXPECT_EQ(GetScore(0), 0u) << "no score entered";
    EXPECT_EQ(maxLevel[0], 0) << "level 2 not unlocked";
    FrmMainSettleStop();
    SavePref();
    LoadPref();
    EXPECT_EQ(GetScore(0), 0u);
    EXPECT_EQ(maxLevel[0], 0);
}

// A real try of the first level, lost with its first two taps only, then
// watched again: every frame's record and screen are the try's, but for the
// rings over the cells of the taps to come.
TEST_F(Practice, WatchAgainReplaysTheLostTryFrameForFrame) {
    Start();
    static LevelSchedule schedule;
    ASSERT_TRUE(ScheduleOfLevel(0, 0, &schedule));
    Tap(80, 125);   // play!
    ASSERT_EQ(s.state, LevelStart);
    Event(EventNil);
    std::vector<Screen> tryScreens, replayScreens;
    std::vector<GameState> tryGames, replayGames;
    std::vector<std::pair<int, int>> taps;
    for (int t = 0; t < 2; t++) taps.push_back({schedule.taps[t].frame, schedule.taps[t].cell});
    PlayOut(&tryScreens, &tryGames, taps);
    OnToTheLastScreen();
    const std::vector<uint32_t> scoresOfTheTry = Scores(0);
    ASSERT_TRUE(ShowCanReplay());
    ASSERT_TRUE(ShowCanShow());

    Tap(80, kWatchAgainY);
    ASSERT_EQ(s.state, LevelStart);
    EXPECT_EQ(ShowMode, ShowReplay);
    Event(EventNil);
    PlayOut(&replayScreens, &replayGames);
    ASSERT_EQ(replayGames.size(), tryGames.size());
    for (size_t frame = 0; frame < tryGames.size(); frame++) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_TRUE(SameGame(replayGames[frame], tryGames[frame]));
        if (frame + 1 == tryGames.size()) break;   // the explosion's picture follows the clock
        Screen expected = tryScreens[frame], seen = replayScreens[frame];
        for (const auto &[at, cell] : taps) {
            int ahead = at - int(frame) - 1;
            if (ahead < 0 || ahead >= SHOW_MARK_FRAMES) continue;
            EXPECT_TRUE(RingSeen(seen, cell, 4 + ahead));
            for (int y = 0; y < 24; y++)   // the ring's cell is the one difference allowed
                for (int x = 0; x < 24; x++) {
                    size_t i = size_t(48 + 24 * (cell / 10) + y) * DEVICE_WIDTH + size_t(24 * (cell % 10) + x);
                    seen[i] = expected[i];
                }
        }
        ASSERT_TRUE(seen == expected);
    }
    OnToTheLastScreen();
    EXPECT_TRUE(ShowCanReplay()) << "the last try stays the player's own";
    EXPECT_EQ(Scores(0), scoresOfTheTry);
    Tap(80, kNoY);
    Event(EventNil);
    EXPECT_EQ(ShowMode, ShowOff);
}

// The pause as in play: frames stop, no ring is drawn over the overlay, and
// the run goes on by frame, so it still wins.
TEST_F(Practice, AShownRunPausesAsPlayDoesAndStillWins) {
    Start();
    static LevelSchedule schedule;
    ASSERT_TRUE(ScheduleOfLevel(0, 0, &schedule));
    Tap(kShowMeX, kShowMeMenuY);
    Event(EventNil);
    PlayOut(0, 0, {}, schedule.taps[0].frame - 3);   // its ring is up
    ASSERT_TRUE(RingSeen(ScreenNow(), schedule.taps[0].cell, 4 + 3));   // 3 frames ahead
    FrmMainPause();
    const int32_t frame = StepFramesPlayed(&s);
    for (int i = 0; i < 5; i++) Event(EventNil);
    EXPECT_EQ(StepFramesPlayed(&s), frame);
    EXPECT_EQ(Pause, 1);
    FrmMainPause();                  // a press on the pause's strip
    Event(EventNil);
    Event(EventPenUp, 80, 169);      // released on "continue"
    EXPECT_EQ(Pause, 0);
    PlayOut();
    EXPECT_EQ(s.state, LevelDone);
}

// A level resumed from a save was not played from its start in this run:
// after its loss there is no try to watch again, but it can be shown. (The
// third level: no other case plays it.)
TEST_F(Practice, AResumedLevelHasNoTryToWatchAgain) {
    Start();
    Level[0] = maxLevel[0] = 2;
    StepLoadLevel(&s, Lvl_[0][2].data);   // as LoadPref leaves a saved level in play
    FrmMainClose();
    PlayOut();
    OnToTheLastScreen();
    EXPECT_FALSE(ShowCanReplay());
    EXPECT_TRUE(ShowCanShow());
    Tap(80, kWatchAgainY);
    EXPECT_EQ(s.state, TryAgain) << "nothing to watch";
}

// A level compiled from text, for packs made here.
LevelBytes Compiled(const std::string &path) {
    std::vector<uint8_t> text = ReadBytes(path);
    CompiledLevel level;
    LevelError error;
    EXPECT_TRUE(CompileLevel(std::string(text.begin(), text.end()), path, &level, &error)) << error.Describe();
    return level.bytes;
}

// The first default level in a track pack, its schedule beside it as the
// builder stores it, changed as the case says: "show me" only where it wins.
TEST_F(Practice, ShowMeOnlyWhereTheStoredScheduleWins) {
    std::vector<uint8_t> kept = BuiltResource(SCHEDULE_TYPE, 0);
    ASSERT_GT(kept.size(), 7u);
    LevelBytes level = Compiled(std::string(VANTOREL_SOURCE_DIR) + "/assets/levels/01-first-crossings.lvl");
    LevelBytes longer = level;
    longer[LEVEL_WAVES] = uint8_t(longer[LEVEL_WAVES] + 1);   // the level changed after its schedule
    std::vector<uint8_t> lastTapLost(kept.begin(), kept.end() - SCHEDULE_TAP_SIZE);
    std::vector<uint8_t> damaged = kept;
    damaged[0] = 9;
    const struct {
        const char *what;
        LevelBytes level;
        std::vector<uint8_t> schedule;
        bool offered;
    } cases[] = {
        {"the kept schedule", level, kept, true},
        {"no schedule", level, {}, false},
        {"its last tap lost", level, lastTapLost, false},
        {"a damaged schedule", level, damaged, false},
        {"a changed level", longer, kept, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir.file("TrackPacks/pack.pdb"), PackImage("Shown", {c.level}, {c.schedule}));
        Start();
        ASSERT_EQ(NBPACKS, 2);
        s.pack = 1;
        s.state = MenuDraw;   // the play page again, of the pack
        Event(EventNil);
        EXPECT_EQ(ShowCanShow(), c.offered);
        Tap(kShowMeX, kShowMeMenuY);
        EXPECT_EQ(s.state == LevelStart, c.offered);
        Finish();
    }
}

}  // namespace
