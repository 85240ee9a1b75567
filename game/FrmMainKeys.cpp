// The keyboard: keys that do what a tap on the screen would, and the keys of
// play (pause, mute, help). Most keys become the tap they stand for, so a key
// and the pointer take the same path through the screens.
#include "game/FrmMain.h"

#include "game/FrmEditor.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "sound/audiointerface.h"
#include "sound/sndmgr.h"

enum { PagePlay = 0, PageOptions = 2, RowPack = 0, RowVolume = 1 };

int32_t optionRow;
static int escapeHeld;   // Escape closed the help: its release must not end the program

static int IsReturn(uint16_t key) { return key == KeyReturn || key == KeyPadEnter; }
static int IsMore(uint16_t key) { return key == KeyPlus || key == KeyEquals || key == KeyPadPlus || key == KeyPageUp; }
static int IsLess(uint16_t key) { return key == KeyMinus || key == KeyPadMinus || key == KeyPageDown; }
static int IsHelp(uint16_t key) { return key == KeyF1 || key == KeyH; }
static int IsPause(uint16_t key) { return key == KeySpace || key == KeyP; }

// Keys the platform reports for its own buttons; they never pause.
static int PlatformKey(uint16_t key) { return key == 11 || key == 12 || key == 0x0505; }

static void Tap(EventRecord *event, int32_t kind, int16_t x, int16_t y) {
    event->kind = kind;
    event->penX = x;
    event->penY = y;
}

// Where the menu's items are tapped, inside their hit rectangles.
static const struct { int16_t x, y; } PageBack = {34, 129}, PageNext = {124, 129}, PageButton = {80, 129},
                                      LevelLess = {94, 106}, LevelMore = {124, 106},
                                      PackLess = {34, 76}, PackMore = {124, 76},
                                      VolumeLess = {34, 106}, VolumeMore = {124, 106};

static void MenuKey(EventRecord *event) {
    const uint16_t key = event->keyChar;
    if (key == KeyLeft) return Tap(event, EventPenUp, PageBack.x, PageBack.y);
    if (key == KeyRight) return Tap(event, EventPenUp, PageNext.x, PageNext.y);
    if (IsReturn(key)) return Tap(event, EventPenUp, PageButton.x, PageButton.y);
    const int more = key == KeyUp || IsMore(key), less = key == KeyDown || IsLess(key);
    if (option == PagePlay) {
        if (more) Tap(event, EventPenUp, LevelMore.x, LevelMore.y);
        if (less) Tap(event, EventPenUp, LevelLess.x, LevelLess.y);
        return;
    }
    if (option != PageOptions) return;
    if (!SoundAvailable()) optionRow = RowPack;
    if ((key == KeyUp || key == KeyDown) && SoundAvailable()) {
        optionRow = optionRow == RowPack ? RowVolume : RowPack;
        s.state = MenuDraw;
        return;
    }
    const int volume = optionRow == RowVolume;
    if (IsMore(key)) Tap(event, EventPenUp, volume ? VolumeMore.x : PackMore.x, volume ? VolumeMore.y : PackMore.y);
    if (IsLess(key)) Tap(event, EventPenUp, volume ? VolumeLess.x : PackLess.x, volume ? VolumeLess.y : PackLess.y);
}

static int32_t unmutedVolume = MAX_VOLUME;

static void ToggleMute(void) {
    if (!SoundAvailable()) return;
    if (GetVol() > 0) {
        unmutedVolume = GetVol();
        SetVol(0);
    } else {
        SetVol(unmutedVolume);
    }
}

// A release on "continue", on the pause's strip.
static const struct { int16_t x, y; } Continue = {80, 169};

static void PlayKey(EventRecord *event) {
    const uint16_t key = event->keyChar;
    if (Pause == PauseHelp) {
        if (key == KeyEscape) escapeHeld = 1;
        if (key == KeyEscape || IsHelp(key) || IsReturn(key) || IsPause(key)) FrmMainCloseHelp();
        return;
    }
    if (key == KeyM) return ToggleMute();
    if (key == KeyPauseOnly) return FrmMainPause();
    if (IsHelp(key)) return FrmMainHelp();
    const int paused = Pause != PauseOff;
    if (paused && (IsPause(key) || IsReturn(key))) {
        if (Pause == PauseReady) return Tap(event, EventPenUp, Continue.x, Continue.y);   // starts the level
        if (Pause != PauseWaiting) return;
        PauseChoiceArmed = 1;
        Tap(event, EventPenUp, Continue.x, Continue.y);
        return;
    }
    if (!paused && !PlatformKey(key)) FrmMainPause();
}

// The main tap of a screen that waits for one.
static void ScreenKey(EventRecord *event) {
    const uint16_t key = event->keyChar;
    if (s.state == TryAgain && key == KeyN) return Tap(event, EventPenUp, 80, 115);
    if (!IsReturn(key)) return;
    if (s.state == TryAgain) return Tap(event, EventPenUp, 80, 95);
    if (s.state == CrashWait || s.state == LevelDoneWait || s.state == PackDoneWait)
        Tap(event, EventPenUp, 80, 80);
}

void FrmMainKeys(EventRecord *event) {
    if (event->kind == EventAppStop && escapeHeld && event->keyChar == KeyEscape) {
        escapeHeld = 0;
        event->kind = EventNil;
        return;
    }
    if (event->kind != EventKeyDown) return;
    escapeHeld = 0;
    if (s.state == Playing) return PlayKey(event);
    if (event->keyChar == KeyPauseOnly) return;
    if (s.state == MenuInput) return MenuKey(event);
    if (s.state == EditorInput) return FrmEditorKeys(event);
    ScreenKey(event);
}
