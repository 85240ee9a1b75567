// "show me" and "your turn" in the real program, in a real X window: the
// window watched through the replay tool's view of it, every few
// milliseconds, so that the half second a ring is up is never missed.
#include <gtest/gtest.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/Show.h"
#include "game/main.h"
#include "game_window.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "resources/schedules.h"
#include "support/built_archive.h"
#include "support/support.h"
#include "support/xsession.h"
#include "window.h"


namespace {

Area CellArea(int cell) { return {24 * (cell % 10), 48 + 24 * (cell / 10), 24, 24}; }

// A ring of some radius the game draws: white on the cell's four axes, its
// dark edge outside it where the cell holds that, and the crossing inside.
bool RingIn(const Look &look) {
    if (look.pixels.size() != 24 * 24) return false;
    auto at = [&](int x, int y) { return look.pixels[size_t(y) * 24 + size_t(x)]; };
    if (Alike(at(12, 12), 0xFFFF)) return false;
    for (int radius = 4; radius < 4 + SHOW_MARK_FRAMES; radius++) {
        bool white = Alike(at(12 + radius - 2, 12), 0xFFFF) && Alike(at(12 - radius + 1, 12), 0xFFFF) &&
                     Alike(at(12, 12 + radius - 2), 0xFFFF) && Alike(at(12, 12 - radius + 1), 0xFFFF);
        bool edge = radius >= 12 || (Alike(at(12 + radius, 12), 0) && Alike(at(12 - radius - 1, 12), 0) &&
                                     Alike(at(12, 12 + radius), 0) && Alike(at(12, 12 - radius - 1), 0));
        if (white && edge) return true;
    }
    return false;
}

// Takes the watched area until the test holds, up to the step limit.
bool SeenWithin(GameWindow &window, Area area, const std::function<bool(const Look &)> &test) {
    std::string error;
    if (!window.Watch(area, &error)) return false;
    auto end = std::chrono::steady_clock::now() + StepLimit;
    while (std::chrono::steady_clock::now() < end) {
        window.Take();
        if (test(window.Part(area))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));   // a ring stays up 500 ms
    }
    return false;
}

// The white text bodies of a screen the game drew headless over an area: the
// real window must show them, whatever the board behind.
struct Words {
    Area area;
    std::vector<bool> white;
};

Words WhiteWordsOf(const uint16_t *screen, Area area) {
    Words words{area, {}};
    for (int y = 0; y < area.height; y++)
        for (int x = 0; x < area.width; x++)
            words.white.push_back(screen[size_t(area.y + y) * DEVICE_WIDTH + size_t(area.x + x)] == 0xFFFF);
    return words;
}

// The words white, and what lies between them dark as the box behind them.
bool Shows(const Look &look, const Words &words) {
    if (look.pixels.size() != words.white.size()) return false;
    size_t white = 0, whiteSeen = 0, dark = 0, darkSeen = 0;
    for (size_t i = 0; i < words.white.size(); i++) {
        bool seen = Alike(look.pixels[i], 0xFFFF);
        if (words.white[i]) {
            white++;
            whiteSeen += seen;
        } else {
            dark++;
            darkSeen += !seen;
        }
    }
    return white > 50 && whiteSeen >= white * 98 / 100 && darkSeen >= dark * 95 / 100;
}

class ShowWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        uint8_t *block = DmGetResource(SCHEDULE_TYPE, 0);
        ASSERT_NE(block, nullptr) << "no schedule of level 1 in the archive";
        ASSERT_TRUE(ScheduleDecode(block + 4, ResourceLength(block), &schedule));
        Free(block);
        PracticeScreenHeadless();
    }

    // The game played headless to the end of "show me" on level 1: its words.
    void PracticeScreenHeadless() {
        TempDir copy;
        CopyBuiltArchive(copy.path());
        StartHeadlessIn(copy);
        memset(&s, 0, sizeof s);
        NBLEVELS[0] = DEFAULT_PACK_LEVELS;
        InitResources();
        FrmMainInit();
        s.state = MenuStart;
        EventRecord event = {};
        FrmMainEvent(&event);
        event.penX = 80;
        event.penY = 148;
        for (uint16_t kind : {uint16_t(EventPenDown), uint16_t(EventPenUp)}) {
            event.kind = kind;
            FrmMainEvent(&event);
        }
        event = {};
        while (s.state != TryAgain) FrmMainEvent(&event);
        practiceWords = WhiteWordsOf(HeadlessScreen(), LogicalArea(20, 54, 140, 86));
        FrmMainClose();
        ReleaseResources();
        StartHeadlessIn(dir);
    }

    void StartAtTheMenu() {
        game.Start();
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        std::string error;
        ASSERT_TRUE(window.Find("Vantorel", 20, &error)) << error;
        const Expected menu = MenuPicture();
        Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, menu) >= 0.99; });
        ASSERT_GE(Match(shot, 0, 24, menu), 0.99);
    }

    // "show me" tapped on the play page: the level's board comes.
    void ShowMe() {
        Tap(DeviceX(80), DeviceY(148));
        const Expected bar = TopBarPicture();
        Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, bar) >= 0.99; });
        ASSERT_GE(Match(shot, 0, 24, bar), 0.99) << "no level in play after \"show me\"";
    }

    // The program ended with Escape, its saves read back.
    void StopAndReadSaves() {
        PressKey("Escape");
        ASSERT_EQ(game.Wait(), 0) << game.Output();
        memset(&s, 0, sizeof s);
        LoadPref();
    }

    GameWindow window;
    LevelSchedule schedule;
    Words practiceWords;
};

TEST_F(ShowWindow, ShowMeWinsTheFirstLevelWithARingBeforeEachTap) {
    StartAtTheMenu();
    ShowMe();
    for (int32_t t = 0; t < schedule.count; t++)
        ASSERT_TRUE(SeenWithin(window, CellArea(schedule.taps[t].cell), RingIn))
            << "no ring before tap " << t << " at frame " << schedule.taps[t].frame;
    Area words = practiceWords.area;
    EXPECT_TRUE(SeenWithin(window, words, [&](const Look &look) { return Shows(look, practiceWords); }))
        << "no practice screen";
    StopAndReadSaves();
    EXPECT_EQ(maxLevel[0], 0) << "a practice win unlocks nothing";
    EXPECT_EQ(GetScore(0), 0u);
}

// The board tapped once the second tap's ring shows: the level is the
// player's, who taps no more, and it is lost.
TEST_F(ShowWindow, YourTurnThenALossEntersNoScoreAndUnlocksNothing) {
    StartAtTheMenu();
    ShowMe();
    ASSERT_TRUE(SeenWithin(window, CellArea(schedule.taps[1].cell), RingIn));
    Tap(DeviceX(8), DeviceY(24));   // an empty cell
    Area words = practiceWords.area;
    EXPECT_TRUE(SeenWithin(window, words, [&](const Look &look) { return Shows(look, practiceWords); }))
        << "no practice screen after the loss";
    StopAndReadSaves();
    EXPECT_EQ(GetScore(0), 0u) << "a practice loss enters no score";
    EXPECT_EQ(maxLevel[0], 0) << "level 2 not unlocked";
    EXPECT_EQ(s.state, MenuStart);
}

}  // namespace
