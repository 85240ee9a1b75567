// The keyboard, through the event translation and the game's key handling as
// the main loop runs them: the menus' keys, the keys of the screens that wait
// for a tap, and in play pause, mute, help and the pause-only focus loss.
#include <algorithm>
#include <iterator>
#include <string>

#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/headless/waveout.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"
#include "sound/sndmgr.h"

namespace {

enum {
    Return = 13, Escape = 27, Space = 32, Plus = 43, Minus = 45, Equals = 61, KeyH = 'h', KeyM = 'm',
    KeyN = 'n', KeyP = 'p', PadEnter = 271, Up = 273, Down = 274, Right = 275, Left = 276, PageUp = 280,
    PageDown = 281, F1 = 282,
};

const uint16_t *Display() { return HeadlessScreen() + TOP_STRIP_ROWS * DEVICE_WIDTH; }

class KeysTest : public GameTest {
protected:
    void TearDown() override {
        GameTest::TearDown();
        if (sound) {
            CloseSndMgr();
            // The manager keeps its closed streams' handles; the next test starts without sound.
            std::fill(std::begin(::sound), std::end(::sound), nullptr);
        }
        HeadlessAudioInstall(0);
    }
    bool sound = false;
    void WithSound() {
        HeadlessAudioInstall(1);
        InitSndMgr();
        sound = true;
        ASSERT_TRUE(SoundAvailable());
    }
    // One event as the main loop handles it.
    EventRecord Handle() {
        EventRecord event = {};
        EvtGetEvent(&event, 0);
        FrmMainKeys(&event);
        FrmMainEvent(&event);
        return event;
    }
    void Press(int key) {
        HeadlessKeyDown(key);
        Handle();
    }
    EventRecord Release(int key) {
        HeadlessKeyUp(key);
        return Handle();
    }
    void OpenMenu(int page) {
        StartWith({LevelBytes(HeadOn())});
        maxLevel[0] = 3;
        option = page;
        optionRow = 0;
        Handle();
        ASSERT_EQ(s.state, MenuInput);
    }
    void InPlay() {
        OpenMenu(0);
        Press(Return);
        Handle();   // loads the level
        Handle();   // draws the board, standing ready
        ASSERT_EQ(s.state, Playing);
        ASSERT_EQ(Pause, PauseReady);
        Press(Return);   // starts it, as the strip's tap does
        ASSERT_EQ(Pause, PauseOff);
    }
    void LoseFocus() {
        DeviceEvent raw = {};
        raw.type = DEV_ACTIVEEVENT;
        raw.gain = 0;
        raw.state = DEV_APPINPUTFOCUS;
        HeadlessQueueEvent(raw);
        Handle();
    }
};

// Each key on a menu page: the page, level, pack and volume it leaves.
TEST_F(KeysTest, MenuKeysDoWhatTheirArrowsAndButtonsDo) {
    WithSound();   // the volume row is there only with sound
    const struct {
        const char *what;
        int page, key;
        int row;   // the options row chosen before the key
        int pageAfter, levelAfter, volumeAfter;
        int32_t stateAfter;
    } cases[] = {
        {"right: next page", 0, Right, 0, 1, 0, 20, MenuInput},
        {"left: previous page, round", 0, Left, 0, 4, 0, 20, MenuInput},
        {"right from the scores: options", 1, Right, 0, 2, 0, 20, MenuInput},
        {"up: level up", 0, Up, 0, 0, 1, 20, MenuInput},
        {"plus: level up", 0, Equals, 0, 0, 1, 20, MenuInput},
        {"page up: level up", 0, PageUp, 0, 0, 1, 20, MenuInput},
        {"down at the first level", 0, Down, 0, 0, 0, 20, MenuInput},
        {"return: play", 0, Return, 0, 0, 0, 20, LevelStart},
        {"keypad enter: play", 0, PadEnter, 0, 0, 0, 20, LevelStart},
        {"return on the scores: nothing", 1, Return, 0, 1, 0, 20, MenuInput},
        {"plus on the volume row", 2, Plus, 1, 2, 0, 22, MenuInput},
        {"minus on the volume row", 2, Minus, 1, 2, 0, 18, MenuInput},
        {"page down on the volume row", 2, PageDown, 1, 2, 0, 18, MenuInput},
        {"plus on the pack row leaves the volume", 2, Plus, 0, 2, 0, 20, MenuInput},
        {"space on a menu: nothing", 0, Space, 0, 0, 0, 20, MenuInput},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OpenMenu(c.page);
        optionRow = c.row;
        SetVol(20);
        Press(c.key);
        if (s.state == MenuDraw) Handle();
        EXPECT_EQ(option, c.pageAfter);
        EXPECT_EQ(Level[0], c.levelAfter);
        EXPECT_EQ(GetVol(), c.volumeAfter);
        EXPECT_EQ(s.state, c.stateAfter);
        Finish();
    }
    SetVol(MAX_VOLUME);
}

TEST_F(KeysTest, OnTheOptionsPageUpAndDownChooseTheRowAndPlusChangesThePack) {
    const char *names[] = {"default", "hills"};
    const char *kept[2] = {PackName[0], PackName[1]};
    WithSound();
    OpenMenu(2);
    const int32_t packs = NBPACKS;
    NBPACKS = 2;
    PackName[0] = names[0];
    PackName[1] = names[1];
    SetVol(20);
    Press(Plus);
    Handle();
    EXPECT_EQ(s.pack, 1) << "the pack row is chosen first";
    Press(Down);
    Handle();
    EXPECT_EQ(optionRow, 1);
    Press(Plus);
    Handle();
    EXPECT_EQ(GetVol(), 22);
    EXPECT_EQ(s.pack, 1);
    Press(Up);
    Handle();
    Press(Minus);
    Handle();
    EXPECT_EQ(s.pack, 0);
    EXPECT_EQ(GetVol(), 22);
    NBPACKS = packs;
    PackName[0] = kept[0];
    PackName[1] = kept[1];
    SetVol(MAX_VOLUME);
}

TEST_F(KeysTest, WithoutSoundUpAndDownKeepThePackRow) {
    OpenMenu(2);
    ASSERT_FALSE(SoundAvailable());
    Press(Down);
    EXPECT_EQ(optionRow, 0);
    EXPECT_EQ(s.state, MenuInput) << "nothing to redraw";
}

TEST_F(KeysTest, SpaceAndPPauseAndContinue) {
    for (int key : {Space, KeyP}) {
        InPlay();
        Press(key);
        EXPECT_EQ(Pause, PauseWaiting);
        EXPECT_EQ(ShownStrip(), StripPauseChoices);
        const int32_t timeLeft = s.timeLeft;
        Handle();
        EXPECT_EQ(s.timeLeft, timeLeft) << "paused";
        Press(key);
        EXPECT_EQ(Pause, PauseOff);
        EXPECT_EQ(s.state, Playing);
        Finish();
    }
}

TEST_F(KeysTest, ReturnContinuesAPausedGame) {
    InPlay();
    Press(Space);
    Press(Return);
    EXPECT_EQ(Pause, PauseOff);
}

// A focus loss or a strip's tap only pauses: while paused it never continues.
TEST_F(KeysTest, AFocusLossOrAStripTapWhilePausedKeepsThePause) {
    InPlay();
    LoseFocus();
    EXPECT_EQ(Pause, PauseWaiting);
    LoseFocus();
    EXPECT_EQ(Pause, PauseWaiting) << "the focus loss while paused";
    HeadlessPenDown(100, 10);   // the top strip
    Handle();
    EXPECT_EQ(Pause, PauseWaiting) << "the strip's tap while paused";
    Press(Space);
    EXPECT_EQ(Pause, PauseOff) << "the player's own key continues";
}

TEST_F(KeysTest, MMutesAndTheVolumeComesBack) {
    WithSound();
    InPlay();
    SetVol(14);
    Press(KeyM);
    EXPECT_EQ(GetVol(), 0);
    EXPECT_EQ(Pause, PauseOff) << "muting does not pause";
    Press(KeyM);
    EXPECT_EQ(GetVol(), 14);
    SetVol(MAX_VOLUME);
}

// The help pauses; Escape closes it, back to the pause overlay, and its
// release does not end the program; the next Escape does.
TEST_F(KeysTest, HelpOpensWithF1OrHAndEscapeClosesItFirst) {
    for (int key : {F1, KeyH}) {
        InPlay();
        Press(key);
        EXPECT_EQ(Pause, PauseHelp);
        EXPECT_EQ(ReadText(Display(), CentredX("help"), 24, 4, TitleColours), "help");
        const int32_t timeLeft = s.timeLeft;
        Handle();
        EXPECT_EQ(s.timeLeft, timeLeft) << "the help pauses";
        Press(Escape);
        EXPECT_EQ(Release(Escape).kind, EventNil) << "the release of the Escape that closed the help";
        EXPECT_NE(Pause, PauseOff) << "paused still";
        EXPECT_NE(Pause, PauseHelp);
        EXPECT_EQ(ShownStrip(), StripPauseChoices);
        Press(Escape);
        EXPECT_EQ(Release(Escape).kind, EventAppStop);
        Finish();
    }
}

TEST_F(KeysTest, ATapOrTheHelpKeyClosesTheHelpWithoutContinuing) {
    InPlay();
    Press(KeyH);
    Tap(80, 86);   // where "continue" is under the help
    EXPECT_NE(Pause, PauseOff);
    EXPECT_NE(Pause, PauseHelp);
    Press(KeyH);
    Press(KeyH);
    EXPECT_NE(Pause, PauseHelp);
    EXPECT_NE(Pause, PauseOff);
}

// Return answers a waiting screen as its main tap; N says no to "try again?".
TEST_F(KeysTest, ReturnIsTheMainTapOfTheScreensThatWait) {
    const struct {
        int32_t state;
        int key;
        int32_t after;
    } cases[] = {
        {CrashWait, Return, GameOver}, {TryAgain, Return, LevelStart},   {TryAgain, KeyN, MenuStart},
        {TryAgain, Space, TryAgain},   {LevelDoneWait, Return, NextLevel}, {PackDoneWait, Return, MenuStart},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        InPlay();
        s.state = c.state;
        timeWait = TimGetTicks();
        Press(c.key);
        EXPECT_EQ(s.state, c.after);
        Finish();
    }
}

}  // namespace
