// The screens around play, driven through real events: the menu's pages and
// arrows, the crash and game-over screens with "try again?", the time-out,
// the level summary and the end of the pack.
#include <string>

#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"
#include "sound/sndmgr.h"

namespace {

// Drives the game's screens with pen and idle events, then checks the state, the game's globals
// and text or pixels read back from the headless screen. ScreensTest supplies two ways in: the
// menu over a given level, and a head-on crash reached from that menu. A tap or pen up changes the
// state at once, but the new screen is drawn at a later idle event, so tests idle before reading
// it. Text positions count from below the top strip, which Display skips.
const uint16_t *Display() { return HeadlessScreen() + TOP_STRIP_ROWS * DEVICE_WIDTH; }

// The expected text fixes where reading starts and how many characters are read. What comes back
// is read from the pixels, so callers still have to compare it.
std::string ReadCentred(int y, const std::string &expected, const TextColours &ink) {
    return ReadText(Display(), CentredX(expected), y, expected.size(), ink);
}

class ScreensTest : public GameTest {
protected:
    // One idle event takes the game from its start to a drawn menu waiting for input. A failed
    // ASSERT_EQ leaves just this helper; the calling test carries on.
    void OpenMenu(const LevelText &level) {
        StartWith({LevelBytes(level)});
        Idle();
        ASSERT_EQ(s.state, MenuInput);
    }
    // Stops as soon as play ends, in state Crash, before the explosion is drawn. The next idle
    // event draws it and moves on to CrashWait.
    void CrashHeadOn() {
        OpenMenu(HeadOn());
        Tap(80, 125);
        Idle(2);   // level start, drawing the ready board
        // The ready board waits for this tap. The loop below ends on whatever finishes play, so
        // the assertion after it makes sure that was a crash.
        TapToStart();
        while (s.state == Playing) Idle();
        ASSERT_EQ(s.state, Crash);
    }
};

// The level and volume up arrows share the point (124, 105), so the page on show decides which of
// them a tap means.
const struct {
    int x, y;
} NextPageArrow = {124, 128}, PreviousPageArrow = {34, 128}, LevelUpArrow = {124, 105},
  LevelDownArrow = {94, 105}, PreviousPackArrow = {34, 75}, NextPackArrow = {124, 75},
  VolumeDownArrow = {34, 105}, VolumeUpArrow = {124, 105};

TEST_F(ScreensTest, MenuShowsThePlayPageFirst) {
    OpenMenu(HeadOn());
    EXPECT_EQ(ReadCentred(123, "play!", ButtonColours), "play!");
    EXPECT_EQ(ReadText(Display(), 30, 100, 6, NormalColours), "level:");
    // Levels are counted from 0 inside and from 1 on the screen, padded to two characters:
    // Level[0] of 0 reads " 1".
    EXPECT_EQ(ReadText(Display(), 102, 100, 2, NormalColours), " 1");
}

// Without sound the options page still holds the track pack: both arrows reach it.
TEST_F(ScreensTest, PageArrowsGoRoundThroughEveryPageWithoutSound) {
    OpenMenu(HeadOn());
    ASSERT_EQ(SoundAvailable(), 0) << "no sound output in these tests";
    // Pages run from 0 to 4. The fifth step forward wraps from 4 to 0, and the first step back
    // wraps from 0 to 4.
    struct {
        bool next;
        int page;
        const char *title;
    } steps[] = {{true, 1, "score table"}, {true, 2, "options"}, {true, 3, "exit"},   {true, 4, "make"},
                 {true, 0, "play!"},       {false, 4, "make"},    {false, 3, "exit"},    {false, 2, "options"},
                 {false, 1, "score table"}};
    for (const auto &step : steps) {
        if (step.next) Tap(NextPageArrow.x, NextPageArrow.y);
        else Tap(PreviousPageArrow.x, PreviousPageArrow.y);
        // The tap has changed the page but not yet drawn it; the idle event that follows puts the
        // new title on the screen.
        EXPECT_EQ(s.state, MenuDraw);
        Idle();
        EXPECT_EQ(option, step.page);
        EXPECT_EQ(ReadCentred(123, step.title, ButtonColours), step.title);
    }
}

// The preview's pixels: cell (column, row) at (x, y) inside it.
uint16_t PreviewPixel(int column, int row, int x, int y) {
    // These are raw screen coordinates, so the top strip is added here. Cell (4, 1) with x 3 and y
    // 3 is column 85 + 28 + 3 = 116 and row 84 + 7 + 3 = 94 below the strip.
    const int left = 85, top = TOP_STRIP_ROWS + 84, cell = 7;
    return HeadlessScreen()[(top + cell * row + y) * DEVICE_WIDTH + left + cell * column + x];
}

// The chosen level's board in small above the level number: road, ground,
// depots in their kind's colour with the arrow, and another level another board.
TEST_F(ScreensTest, ThePlayPageShowsTheChosenLevelsBoardInSmall) {
    LevelText across = HeadOn(), down;
    // Two characters make one cell, so the depot "2v" at characters 8 and 9 stands in column 4.
    // The road and kind 3's depot lie under it in rows 1 and 2.
    down.rows = {"........2v..........", "........|...........", "........3^.........."};
    StartWith({LevelBytes(across), LevelBytes(down)});
    // Unlocks the second level; with 0 here the level arrow would stay on the first.
    maxLevel[0] = 1;
    Idle();
    const uint16_t ground = RGB_Color(62, 116, 49), road = RGB_Color(74, 78, 87),
                   white = RGB_Color(255, 255, 255);
    EXPECT_EQ(PreviewPixel(0, 0, 0, 0), RGB_Color(216, 58, 46)) << "kind 0's depot";
    EXPECT_EQ(PreviewPixel(0, 0, 5, 3), white) << "its arrow's head, to the right";
    EXPECT_EQ(PreviewPixel(4, 0, 0, 0), RGB_Color(47, 111, 216)) << "kind 1's depot";
    EXPECT_EQ(PreviewPixel(4, 0, 1, 3), white) << "its arrow's head, to the left";
    EXPECT_EQ(PreviewPixel(1, 0, 3, 3), road) << "the straight's road";
    EXPECT_EQ(PreviewPixel(1, 0, 3, 0), ground) << "beside the road";
    EXPECT_EQ(PreviewPixel(4, 1, 3, 3), ground) << "an empty cell";

    Tap(LevelUpArrow.x, LevelUpArrow.y);
    Idle();
    ASSERT_EQ(Level[0], 1);
    // This pixel belonged to kind 0's depot a moment ago, so a preview that was not redrawn fails
    // here.
    EXPECT_EQ(PreviewPixel(0, 0, 0, 0), ground) << "the second level has no depot there";
    EXPECT_EQ(PreviewPixel(4, 0, 0, 0), RGB_Color(242, 194, 27)) << "kind 2's depot";
    EXPECT_EQ(PreviewPixel(4, 0, 3, 5), white) << "its arrow's head, down";
    EXPECT_EQ(PreviewPixel(4, 1, 3, 0), road) << "the road down";
    EXPECT_EQ(PreviewPixel(4, 2, 0, 0), RGB_Color(39, 163, 90)) << "kind 3's depot";
}

TEST_F(ScreensTest, PenDownHighlightsPlayAndPenUpElsewhereRestoresIt) {
    OpenMenu(HeadOn());
    const TextColours pressed = {{{255, 128, 128}, {255, 255, 255}, {255, 196, 196}}};
    PenDown(80, 125);
    // No idle event comes between the pen and the reading: the highlight has to be drawn while the
    // pen down is handled.
    EXPECT_EQ(ReadCentred(123, "play!", pressed), "play!");
    // The pen leaves the screen away from the button, which cancels the press, so no level starts.
    PenUp(80, 60);
    EXPECT_EQ(s.state, MenuInput);
    EXPECT_EQ(ReadCentred(123, "play!", ButtonColours), "play!");
}

TEST_F(ScreensTest, LevelArrowsStopAtTheUnlockedAndTheLastLevel) {
    // With level 2 unlocked, three ups from 0 give 1, 2 and again 2, and three downs give 1, 0 and
    // again 0. The second case does the same at index 17, the third with nothing but the first
    // level unlocked.
    struct {
        uint16_t unlocked, start;
        int ups, downs;
        uint16_t afterUps, afterDowns;
    } cases[] = {{2, 0, 3, 3, 2, 0}, {17, 16, 2, 1, 17, 16}, {0, 0, 1, 1, 0, 0}};
    for (const auto &c : cases) {
        OpenMenu(HeadOn());
        maxLevel[0] = c.unlocked;
        Level[0] = c.start;
        // The comma keeps both calls in the loop body. The idle event redraws the menu and makes
        // it ready for the next tap.
        for (int i = 0; i < c.ups; i++) Tap(LevelUpArrow.x, LevelUpArrow.y), Idle();
        EXPECT_EQ(Level[0], c.afterUps) << "unlocked " << c.unlocked;
        for (int i = 0; i < c.downs; i++) Tap(LevelDownArrow.x, LevelDownArrow.y), Idle();
        EXPECT_EQ(Level[0], c.afterDowns) << "unlocked " << c.unlocked;
    }
    EXPECT_EQ(ReadText(Display(), 102, 100, 2, NormalColours), " 1");
}

// Whatever volume the mixer holds, the arrows keep it on the mixer's scale,
// 0 to 32, and reach both ends.
TEST_F(ScreensTest, VolumeArrowsStayOnTheScale) {
    // At one unit a press, 20 presses would take 31 no lower than 11, so a press has to move
    // further than that. Starts of 1 and 31 then check that a step past the end lands exactly on 0
    // or 32.
    const struct {
        int32_t start;
        bool up;
        int presses;
        int32_t after;
    } cases[] = {{31, false, 20, 0}, {1, false, 2, 0}, {0, false, 1, 0}, {31, true, 3, 32},
                 {32, true, 1, 32}, {7, true, 20, 32}};
    const auto arrow = [](bool up) { return up ? VolumeUpArrow : VolumeDownArrow; };
    for (const auto &c : cases) {
        OpenMenu(HeadOn());
        // Goes straight to the options page. On the play page a tap at the volume up arrow's place
        // would change the level instead.
        option = 2;
        SetVol(c.start);
        for (int i = 0; i < c.presses; i++) Tap(arrow(c.up).x, arrow(c.up).y), Idle();
        EXPECT_EQ(GetVol(), c.after) << "from " << c.start << (c.up ? " up" : " down");
    }
    SetVol(32);
}

TEST_F(ScreensTest, PackArrowsWrapRound) {
    const char *names[] = {"default", "hills", "docks"};
    int32_t packs = NBPACKS;
    const char *kept[3] = {PackName[0], PackName[1], PackName[2]};
    OpenMenu(HeadOn());
    NBPACKS = 3;
    for (int p = 0; p < 3; p++) PackName[p] = names[p];
    option = 2;
    // The pack count and names were changed behind the menu's back, so it is made to draw the
    // options page again before the first tap.
    s.state = MenuDraw;
    Idle();
    // From pack 0, back wraps to 2 and then gives 1; forward gives 2, wraps to 0 and ends on 1,
    // whose name "hills" is read below.
    struct {
        bool next;
        int pack;
    } steps[] = {{false, 2}, {false, 1}, {true, 2}, {true, 0}, {true, 1}};
    for (const auto &step : steps) {
        if (step.next) Tap(NextPackArrow.x, NextPackArrow.y);
        else Tap(PreviousPackArrow.x, PreviousPackArrow.y);
        Idle();
        EXPECT_EQ(s.pack, step.pack);
    }
    EXPECT_EQ(ReadCentred(71, "hills", NormalColours), "hills");
    // The pack table is global, so the saved count and names go back, and the selection returns to
    // a pack within that count.
    NBPACKS = packs;
    for (int p = 0; p < 3; p++) PackName[p] = kept[p];
    s.pack = 0;
}

TEST_F(ScreensTest, PlayDoesNothingInAPackWithoutLevels) {
    int32_t packs = NBPACKS;
    OpenMenu(HeadOn());
    NBPACKS = 2;
    NBLEVELS[1] = 0;
    s.pack = 1;
    // The same tap starts a level in the other tests; with no level in pack 1 the menu has to stay
    // as it is.
    Tap(80, 125);
    EXPECT_EQ(s.state, MenuInput);
    NBPACKS = packs;
    s.pack = 0;
}

TEST_F(ScreensTest, ExitPageEndsTheLoop) {
    OpenMenu(HeadOn());
    option = 3;
    PenDown(80, 125);
    // The pen up is given in device coordinates without the fixture's PenUp, since the test wants
    // to see the event which Next returns.
    HeadlessPenUp(HeadlessDeviceX(80), HeadlessDeviceY(125));
    EXPECT_EQ(Next().kind, EventAppStop);
    EXPECT_EQ(s.state, MenuStart);
}

TEST_F(ScreensTest, ACrashShowsTheExplosionThenGameOverAtPenUp) {
    CrashHeadOn();
    ASSERT_EQ(s.crashCount, 1);
    int x = s.crashX[0], y = s.crashY[0];
    // The cars leave depots in columns 0 and 4 towards each other, so they meet halfway, in column
    // 2.
    EXPECT_EQ(x, 32);
    Idle();
    EXPECT_EQ(s.state, CrashWait);
    EXPECT_EQ(ScreenPixel(x + 4, y + 16 + 4), To565(ExplosionColour));
    // The place does not matter: a pen up far from the explosion also ends the wait.
    PenUp(10, 10);
    EXPECT_EQ(s.state, GameOver);
    Idle();
    EXPECT_EQ(s.state, TryAgain);
    EXPECT_EQ(ReadCentred(40, "game over", TitleColours), "game over");
    EXPECT_EQ(ReadCentred(73, "try again?", NormalColours), "try again?");
}

TEST_F(ScreensTest, GameOverComesByItselfAfterFourSeconds) {
    CrashHeadOn();
    int events = 0;
    // The limit of 200 events ends the loop even if the game never leaves the crash screen.
    while (events < 200 && (s.state == Crash || s.state == CrashWait)) {
        Idle();
        events++;
    }
    EXPECT_EQ(s.state, GameOver);
    // Four seconds at 50 ms a frame are 80 idle events, with one either way allowed.
    EXPECT_NEAR(events, 80, 1) << "frames of 50 ms";
}

TEST_F(ScreensTest, TryAgainYesReplaysTheLevelFromZero) {
    CrashHeadOn();
    PenUp(10, 10);
    Idle();
    // A score other than 0, so that the check for 0 below proves a reset.
    s.score = 40;
    Tap(80, 95);
    EXPECT_EQ(s.state, LevelStart);
    EXPECT_EQ(s.score, 0);
    Idle();
    EXPECT_EQ(s.state, Playing);
    // No cars and the depot back in cell 0 show that the board was loaded afresh and does not
    // carry on from the crash.
    EXPECT_EQ(s.carCount, 0);
    EXPECT_EQ(s.board[0], DepotTile(0, DirRight));
    EXPECT_EQ(Level[0], 0);
}

TEST_F(ScreensTest, TryAgainNoReturnsToTheMenu) {
    CrashHeadOn();
    PenUp(10, 10);
    Idle();
    s.score = 40;
    PenDown(80, 115);
    EXPECT_EQ(s.state, TryAgain) << "a pen down only shows the choice";
    PenUp(80, 115);
    EXPECT_EQ(s.state, MenuStart);
    EXPECT_EQ(s.score, 0);
}

TEST_F(ScreensTest, TimeOutSaysTimesUp) {
    LevelText level;
    level.time = 1;
    OpenMenu(level);
    Tap(80, 125);
    Idle(2);
    TapToStart();
    while (s.state == Playing) Idle();
    // A crash leads to this same state; the title drawn next is what tells the two endings apart.
    EXPECT_EQ(s.state, GameOver);
    Idle();
    EXPECT_EQ(ReadCentred(40, "time's up!", TitleColours), "time's up!");
}

TEST_F(ScreensTest, FinishingTheLastLevelShowsTheEndOfThePack) {
    OpenMenu(Ring(true));
    // Levels count from 0, so this is the pack's last one. It is unlocked as well as selected, as
    // if the player had got there.
    Level[0] = maxLevel[0] = DEFAULT_PACK_LEVELS - 1;
    Tap(80, 125);
    Idle(2);
    TapToStart();
    while (s.state == Playing) Idle();
    ASSERT_EQ(s.state, LevelDone);
    PenUp(80, 80);   // the summary's pen up
    EXPECT_EQ(s.state, NextLevel);
    Idle(3);   // next level, the screen's start, its drawing
    EXPECT_EQ(s.state, PackDoneWait);
    // Moving on as after other levels would give index DEFAULT_PACK_LEVELS, one past the pack's
    // end.
    EXPECT_EQ(Level[0], DEFAULT_PACK_LEVELS - 1) << "the last level stays selected";
    EXPECT_EQ(ReadCentred(65, "!!!congratulations!!!", ButtonColours), "!!!congratulations!!!");
    std::string address = std::string("at ") + UpdatesAddress;
    EXPECT_EQ(ReadCentred(101, address, NormalColours), address);
    PenUp(80, 125);
    EXPECT_EQ(s.state, MenuStart);
}

}  // namespace
