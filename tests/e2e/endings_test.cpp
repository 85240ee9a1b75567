// Every way the real program ends keeps what was earned, each case in a window
// on an X server of its own: a stop signal in play, the X server killed in
// play, a kill on the summary of a level won by its kept schedule. A game that
// comes back in play comes back paused.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "support/support.h"
#include "support/xsession.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

constexpr int STATUS_DISPLAY_LOST = 3;

// The fields of the saved game record (pref0.prf) that the cases look at.
struct SavedGame {
    uint32_t state = 0, level = 0, maxLevel = 0, score = 0;
    std::vector<uint8_t> board;
};

uint32_t Field(const std::vector<uint8_t> &record, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; i--) value = value << 8 | record[at + size_t(i)];
    return value;
}

SavedGame ReadSavedGame(const TempDir &dir) {
    const std::vector<uint8_t> record = ReadBytes(dir.file("pref0.prf"));
    SavedGame game;
    if (record.size() != 988) return game;
    game.state = Field(record, 4, 4);
    game.level = Field(record, 8, 4);
    game.maxLevel = Field(record, 12, 2);
    game.score = Field(record, 966, 2);
    game.board.assign(record.begin() + 876, record.begin() + 876 + BOARD_CELLS);
    return game;
}

std::string FirstLevelSchedule() {
    for (auto &entry : fs::directory_iterator(VANTOREL_SOURCE_DIR "/assets/levels")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("01-", 0) == 0 && entry.path().extension() == ".taps") return entry.path().string();
    }
    return "";
}

class Endings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Build + "/vantorel")) GTEST_SKIP() << "no program built";
        StartSession();
        game.Install();
        StartHeadlessIn(dir);   // the expected pictures, from the same archive
        uint8_t *level = DmGetResource(RscType("lvl_"), 0);
        ASSERT_NE(level, nullptr);
        crossing = FindCell(level + 4, {CrossingOpenH, CrossingOpenV});
        code = crossing >= 0 ? level[4 + crossing] : 0;
        Free(level);
        ASSERT_GE(crossing, 0) << "the first level has no crossing";
    }

    void StartSession() {
        x.reset();   // gives DISPLAY back before the next server names its own
        x = std::make_unique<XSession>("320x400x24");
        ASSERT_TRUE(x->Started()) << "cannot start Xvfb";
    }

    int Switched() const { return code == CrossingOpenH ? CrossingOpenV : CrossingOpenH; }

    // From a fresh start: "play!", then the first level's crossing switched.
    void PlayAndSwitch() {
        game.Start();
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        const Expected menu = MenuPicture(), bar = TopBarPicture();
        ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, menu) >= 0.99; });
        Tap(DeviceX(80), DeviceY(125));
        Shot shot = ScreenWhen(dir, [&](const Shot &seen) {
            return Match(seen, 0, 24, bar) >= 0.99 && CellMatch(seen, crossing, code) >= 0.9;
        });
        ASSERT_GE(Match(shot, 0, 24, bar), 0.99) << "in play";
        TapToStart(dir);
        Tap(24 * (crossing % 10) + 12, 48 + 24 * (crossing / 10) + 12);
        shot = ScreenWhen(dir, [&](const Shot &seen) { return CellMatch(seen, crossing, Switched()) >= 0.9; });
        ASSERT_GE(CellMatch(shot, crossing, Switched()), 0.9) << "the crossing switched";
    }

    // The save the end left: the level in play, its crossing as switched.
    void ExpectSavedInPlay() {
        const SavedGame saved = ReadSavedGame(dir);
        EXPECT_EQ(saved.state, uint32_t(Playing)) << "saved in play";
        ASSERT_EQ(saved.board.size(), size_t(BOARD_CELLS));
        EXPECT_EQ(saved.board[size_t(crossing)], Switched()) << "the crossing as it was left";
    }

    // Started again: the pause picture over the level; when still is set, the
    // board stands still for two seconds and moves after "continue".
    void StartAgainPaused(bool still) {
        game.Start();
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        auto paused = [&](const Shot &seen) { return StripMatch(seen, StripPauseChoices) >= 0.99; };
        Shot shot = ScreenWhen(dir, paused);
        ASSERT_TRUE(paused(shot)) << "comes back paused";
        if (!still) return;
        const std::string board = "240x216+0+48";
        const Shot before = Screenshot(dir, board);
        EXPECT_FALSE(WaitUntil([&] { return Screenshot(dir, board).rgb != before.rgb; }, std::chrono::seconds(2)))
            << "the board moved while paused";
        Tap(ChoiceX, ContinueY);   // "continue"
        EXPECT_TRUE(WaitUntil([&] { return Screenshot(dir, board).rgb != before.rgb; }, StepLimit))
            << "\"continue\" goes on";
    }

    void EndWithEscape() {
        PressKey("Escape");
        EXPECT_EQ(game.Wait(), 0) << game.Output();
    }

    std::unique_ptr<XSession> x;
    TempDir dir;
    Game game{dir};
    int crossing = -1, code = 0;
};

// A closed terminal (SIGHUP) and the quit key of a terminal (SIGQUIT) are a
// stop, as SIGTERM is.
TEST_F(Endings, AStopSignalInPlaySavesAndTheLevelComesBackPaused) {
    for (int signal : {SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal == SIGHUP ? "SIGHUP" : "SIGQUIT");
        fs::remove(dir.file("pref0.prf"));
        PlayAndSwitch();
        game.Signal(signal);
        ASSERT_EQ(game.Wait(), 0) << game.Output();
        ExpectSavedInPlay();
        StartAgainPaused(signal == SIGHUP);
        EndWithEscape();
    }
}

// The X server going away (a logout) ends the program at once, saved.
TEST_F(Endings, TheXServerKilledInPlayLeavesASaveThatResumes) {
    PlayAndSwitch();
    x->Kill();
    EXPECT_EQ(game.Wait(), STATUS_DISPLAY_LOST) << game.Output();
    EXPECT_NE(game.Output().find("the display was lost"), std::string::npos) << game.Output();
    ExpectSavedInPlay();
    StartSession();
    StartAgainPaused(false);
    EndWithEscape();
}

// Level 1 won by its kept schedule, then killed on its summary: the summary's
// first frame saved the points and the next level.
TEST_F(Endings, ALevelWonAndKilledOnItsSummaryKeepsItsPointsAndTheNextLevel) {
    const std::string taps = FirstLevelSchedule();
    ASSERT_FALSE(taps.empty()) << "no schedule for level 1";
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    ASSERT_EQ(RunProgram({Build + "/vantorel-replay", "play", "--game", dir.path(), "--level", "1", "--taps", taps},
                         std::chrono::seconds(120)),
              0)
        << "the schedule did not win level 1";
    ASSERT_TRUE(WaitUntil([&] { return ReadSavedGame(dir).state == LevelDoneWait; }, StepLimit))
        << "nothing saved on the summary";
    EXPECT_EQ(ReadSavedGame(dir).score, 183u);
    game.Signal(SIGKILL);
    EXPECT_EQ(game.Wait(), 128 + SIGKILL);

    StartAgainPaused(false);
    EndWithEscape();
    const SavedGame next = ReadSavedGame(dir);
    EXPECT_EQ(next.state, uint32_t(Playing));
    EXPECT_EQ(next.level, 1u) << "at level 2";
    EXPECT_EQ(next.maxLevel, 1u) << "level 2 unlocked";
    EXPECT_EQ(next.score, 183u) << "the points counted once";
}

}  // namespace
