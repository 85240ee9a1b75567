// The editor's screen in the game on the headless platform, on the built
// archive: a level laid by taps and keys, tried in the real game, and the
// editor again afterwards with the level kept and nothing counted.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "game/FrmEditor.h"
#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/Show.h"
#include "game/Step.h"
#include "game/main.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/built_archive.h"
#include "support/screens.h"
#include "support/support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kPageBack[2] = {34, 129}, kPageButton[2] = {80, 129};
constexpr int kChosenTile = 0, kUndo = 1, kSettings = 3, kTry = 5, kNew = 7, kMenu = 8;   // top bar cells

class EditorScreen : public testing::Test {
protected:
    void SetUp() override {
        CopyBuiltArchive(dir.path());
        StartHeadlessIn(dir);
        ShowLeave();
        memset(&s, 0, sizeof s);
        NBLEVELS[0] = DEFAULT_PACK_LEVELS;
        InitResources();
        FrmMainInit();
        option = 0;
        s.state = MenuStart;
        Event(EventNil);
    }
    void TearDown() override {
        ReleaseScreens();
        ResetArchive();
    }

    void Event(int kind, int x = 0, int y = 0) { ScreenEvent(uint16_t(kind), x, y); }
    void Key(uint16_t key) {
        EventRecord event = {};
        event.kind = EventKeyDown;
        event.keyChar = key;
        FrmMainKeys(&event);
        FrmMainEvent(&event);
    }
    void Tap(int x, int y) {
        Event(EventPenDown, x, y);
        Event(EventPenUp, x, y);
    }
    void TapCell(int column, int row) { Tap(CELL_SIZE * column + 8, TOP_BAR_HEIGHT + CELL_SIZE * row + 8); }
    void TapBar(int column) { Tap(CELL_SIZE * column + 8, 8); }

    // "<" from the play page reaches "make"; its button opens the editor.
    void OpenEditor() {
        Tap(kPageBack[0], kPageBack[1]);
        Event(EventNil);
        ASSERT_EQ(option, 4);
        Tap(kPageButton[0], kPageButton[1]);
        ASSERT_EQ(s.state, EditorStart);
        Event(EventNil);
        ASSERT_EQ(s.state, EditorInput);
        TapBar(kNew);   // the editor keeps its level while the program runs
    }
    void Choose(int paletteColumn, int paletteRow) {
        TapBar(kChosenTile);
        TapCell(paletteColumn, paletteRow);
    }

    static Bytes Made() { return Bytes(FrmEditorLevel(), FrmEditorLevel() + LEVEL_DATA_SIZE); }

    // A red loop over the first two rows: the depot at column 1 sends its
    // cars right over a crossing, closed to them, to the depot at column 5,
    // whose cars drive round the loop back to the first.
    void LayTheRedLoop() {
        Choose(1, 2);   // the red depot facing right
        TapCell(1, 0);
        TapCell(5, 0);
        Choose(1, 0);   // straight track across
        for (int column : {2, 4}) TapCell(column, 0);
        for (int column = 1; column <= 5; column++) TapCell(column, 1);
        Choose(3, 0);   // the curve from below to the right, turned round its corners
        TapCell(0, 0);
        TapCell(6, 0);
        TapCell(6, 0);   // below to the left
        TapCell(6, 1);
        TapCell(6, 1);   // above to the left
        TapCell(0, 1);
        TapCell(0, 1);   // above to the right
        Choose(7, 0);   // the crossing open across...
        TapCell(3, 0);
        TapCell(3, 0);  // ...turned: open up and down
    }
    static Bytes RedLoop(int redWaves) {
        Bytes level(LEVEL_DATA_SIZE, 0);
        const uint8_t red = uint8_t(DepotTile(0, DirRight));
        const uint8_t rows[2][7] = {
            {CurveBottomRight, red, TileStraightH, CrossingOpenV, TileStraightH, red, CurveBottomLeft},
            {CurveTopRight, TileStraightH, TileStraightH, TileStraightH, TileStraightH, TileStraightH, CurveTopLeft}};
        for (int row = 0; row < 2; row++) std::copy(rows[row], rows[row] + 7, level.begin() + 10 * row);
        for (int k = 0; k < CAR_KINDS; k++) {
            level[size_t(LEVEL_WAVES + k)] = k == 0 ? uint8_t(redWaves) : 3;
            level[size_t(LEVEL_INTERVALS + k)] = 40;
        }
        level[LEVEL_TIME] = 30;
        return level;
    }

    // Plays frames until the level ends, a pen down on the cell given at frame `at`.
    void PlayOut(int at = -1, int column = 0, int row = 0) {
        while (s.state == Playing) {
            if (StepFramesPlayed(&s) == at) TapCell(column, row);
            else Event(EventNil);
        }
    }

    // The board's band of the screen, below the top bar.
    static std::vector<uint16_t> BoardShown() {
        const uint16_t *top = HeadlessScreen() + (TOP_STRIP_ROWS + 24) * DEVICE_WIDTH;
        return std::vector<uint16_t>(top, top + 24 * BOARD_ROWS * DEVICE_WIDTH);
    }

    std::vector<uint32_t> Scores() const { return std::vector<uint32_t>(ScoreTable, ScoreTable + SCORE_SLOTS); }

    TempDir dir;
};

// A small level laid by taps, its crossing turned, a stray tile undone, a
// setting changed; tried and won by a tap on the crossing; the editor again
// with the level kept, and neither a score nor an unlocked level.
TEST_F(EditorScreen, ALevelLaidByTapsIsTriedWonAndKept) {
    OpenEditor();
    LayTheRedLoop();
    TapCell(5, 5);   // a stray crossing...
    EXPECT_EQ(FrmEditorLevel()[55], CrossingOpenV);
    TapBar(kUndo);   // ...taken back
    TapBar(kSettings);
    TapCell(9, 0);   // red waves 4
    TapCell(6, 0);
    TapCell(6, 0);   // and 2
    TapBar(kSettings);
    const Bytes expected = RedLoop(2);
    ASSERT_EQ(Made(), expected);
    const std::vector<uint16_t> board = BoardShown();

    const std::vector<uint32_t> scores = Scores();
    TapBar(kTry);
    ASSERT_EQ(s.state, LevelStart);
    EXPECT_EQ(ShowMode, ShowTried);
    Event(EventNil);   // the level starts
    Event(EventNil);   // and is drawn
    EXPECT_EQ(memcmp(s.board, expected.data(), BOARD_CELLS), 0) << "the try plays the level made";
    EXPECT_TRUE(BoardShown() == board) << "the editor drew the board as the game draws it";
    PlayOut(5, 3, 0);
    ASSERT_EQ(s.state, LevelDone);
    EXPECT_EQ(s.score, 2 * 2 * SCORE_PER_CAR) << "two waves from two depots";
    Event(EventNil);
    EXPECT_EQ(s.state, EditorInput) << "a won try ends in the editor";
    EXPECT_EQ(ShowMode, ShowOff);
    EXPECT_EQ(Made(), expected);
    EXPECT_FALSE(BoardShown() == board) << "how the try ended, said over the board";
    TapCell(0, 8);   // reads the message
    EXPECT_TRUE(BoardShown() == board) << "the board as made, not as the try left it";
    EXPECT_EQ(Scores(), scores);
    EXPECT_EQ(maxLevel[0], 0);
    EXPECT_EQ(Level[0], 0);

    TapBar(kMenu);
    Event(EventNil);
    EXPECT_EQ(s.state, MenuInput);
    EXPECT_EQ(option, 4) << "back on the make page";
}

// Every other end of a try leads back to the editor too, and a save taken
// during a try keeps the menu, not the try.
TEST_F(EditorScreen, ATryLostOrLeftEndsInTheEditor) {
    OpenEditor();
    LayTheRedLoop();
    TapBar(kSettings);
    TapCell(6, 0);
    TapCell(6, 0);   // one red wave: its car from column 1 waits at the crossing
    TapBar(kSettings);
    const Bytes made = Made();
    const struct {
        const char *what;
        bool blueAgainstRed;   // a blue depot at column 2 sends a car left, head on
        int tapFrame;          // the crossing's tap, or -1
        bool leave;            // the pause's exit after a few frames
        int32_t ending;        // the state the try ends in
    } cases[] = {
        {"time's up", false, -1, false, GameOver},
        {"left from the pause", false, -1, true, MenuStart},
        {"crashed", true, -1, false, Crash},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.blueAgainstRed) {
            Choose(9, 2);   // the blue depot facing left
            TapCell(2, 0);
        }
        TapBar(kTry);
        Event(EventNil);
        Event(EventNil);
        ASSERT_EQ(s.state, Playing);
        if (c.leave) {
            for (int i = 0; i < 5; i++) Event(EventNil);
            const GameState trying = s;
            SavePref();
            LoadPref();
            EXPECT_EQ(s.state, MenuStart) << "a stop keeps the editor's menu, not the try";
            s = trying;
            FrmMainPause();
            Event(EventNil);
            FrmMainPause();                 // a press on the pause's strip
            Event(EventNil);
            Event(EventPenUp, 80, 187);     // released on "exit"
        } else {
            PlayOut(c.tapFrame, 3, 0);
        }
        EXPECT_EQ(s.state, c.ending);
        if (c.ending == GameOver) {
            EXPECT_EQ(s.timeLeft, 0);
        }
        while (s.state != EditorInput && s.state != MenuInput && s.state != TryAgain) Event(EventPenUp, 80, 80);
        EXPECT_EQ(s.state, EditorInput);
        EXPECT_EQ(ShowMode, ShowOff);
        EXPECT_EQ(maxLevel[0], 0);
        TapCell(0, 8);   // reads the message
    }
    EXPECT_EQ(Made()[2], DepotTile(1, DirLeft));
    TapBar(kUndo);
    EXPECT_EQ(Made(), made) << "the tries left the level as it was made";
    EXPECT_EQ(GetScore(0), 0u);
}

// The keys: the arrows move the cursor, Return lays there, U undoes, S opens
// the settings and T tries.
TEST_F(EditorScreen, TheKeysLayUndoAndTry) {
    OpenEditor();
    const Bytes before = Made();
    for (int i = 0; i < 10; i++) {   // the top left corner, where the cursor stops
        Key(KeyUp);
        Key(KeyLeft);
    }
    Choose(1, 0);   // straight track across
    Key(KeyDown);
    Key(KeyDown);
    Key(KeyRight);
    Key(KeyReturn);
    EXPECT_EQ(FrmEditorLevel()[11], TileStraightH);
    Key(KeyReturn);
    EXPECT_EQ(FrmEditorLevel()[11], TileStraightV) << "Return again turns it";
    Key(KeyU);
    Key(KeyBackspace);
    EXPECT_EQ(Made(), before);
    Key(KeyS);
    Key(KeyS);
    EXPECT_EQ(s.state, EditorInput);
    Key(KeyT);
    EXPECT_EQ(s.state, EditorInput) << "no depot: nothing to try";
    Key(KeyReturn);   // reads the message
    Key(KeyUp);
    Key(KeyUp);   // the top bar
    Key(KeyLeft);   // on the chosen tile
    Key(KeyReturn);
    Key(KeyDown);
    Key(KeyDown);
    Key(KeyDown);
    Key(KeyReturn);   // the palette's red depot facing up
    Key(KeyDown);
    Key(KeyReturn);
    EXPECT_EQ(FrmEditorLevel()[30], DepotTile(0, DirUp));
    Key(KeyT);
    EXPECT_EQ(s.state, LevelStart);
    EXPECT_EQ(ShowMode, ShowTried);
}

}  // namespace
