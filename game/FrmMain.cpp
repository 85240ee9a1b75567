// The game screen's event handler, frame pacing, pause and the text helpers.
#include "game/FrmMain.h"

#include "game/FrmEditor.h"
#include "game/GameState.h"
#include "gif/giflib.h"
#include "platform/video.h"
#include "resources/resources.h"

WindowRecord *Offscreen;
BitmapRecord *TBmp;
int32_t Pause;
uint32_t ticksPerSecond_20;
uint32_t lastTime;
uint32_t timeWait;
int32_t topUpdate;
int32_t UpdateRectNB;
RectangleRecord UpdateRect[MAX_DIRTY_RECTS];
int32_t UpdateRectT[BOARD_CELLS];
int32_t option;
int32_t isHighScore;
SampleRecord *snd;
const char *const Menu[6] = {"play!", "score table", "options", "exit", "make", "ok"};

static uint16_t Ink(const TextColours &colours, int level) {
    return RGB_Color(colours.ink[level][0], colours.ink[level][1], colours.ink[level][2]);
}

void DrawText(int32_t x, int32_t y, const char *text, const TextColours &colours) {
    PutText(x, y, text, Ink(colours, 0), Ink(colours, 1), Ink(colours, 2));
}

void DrawmText(int32_t x, int32_t y, const char *text, const TextColours &colours) {
    PutmText(x, y, text, Ink(colours, 0), Ink(colours, 1), Ink(colours, 2));
}

void DrawCentred(int32_t y, const char *text, const TextColours &colours) {
    DrawmText(80 - TextSize(text) / 2, y, text, colours);
}

// The edges count as inside, so 90 to 98 covers nine pixels.
int32_t isIn(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

void FrmMainInit(void) {
    ticksPerSecond_20 = SysTicksPerSecond() / FRAMES_PER_SECOND;
    lastTime = TimGetTicks();
}

void Delay(void) {
    // One sleep to two ticks before the frame's end, then a spin through the
    // last two: a coarse sleep would otherwise overshoot the frame, and every
    // sleep wakes the machine.
    for (uint32_t elapsed; (elapsed = TimGetTicks() - lastTime) < ticksPerSecond_20;) {
        if (elapsed < ticksPerSecond_20 - 2) SysTaskDelay(ticksPerSecond_20 - 2 - elapsed);
    }
    lastTime = TimGetTicks();
}

void FrmMainRedraw(void) {
    if (Offscreen) _VideoFlip(0, LOGICAL_SIZE, Offscreen);
}

void FrmMainClose(void) {
    if (!Offscreen) return;
    WinDeleteWindow(Offscreen, 0);
    Offscreen = 0;
}

int32_t PauseChoiceArmed;

// The board stays in sight under the pause, so a player can plan: the choices
// are on the bottom strip, and the board is only lightly dimmed.
void FrmMainPause(void) {
    if (s.state != Playing || Pause == PauseReady) return;
    PauseChoiceArmed = Pause == PauseWaiting;
    if (Offscreen && Pause <= PauseOff) {
        _WinSetDrawWindow(Offscreen);
        Dim(0, TOP_BAR_HEIGHT, LOGICAL_SIZE, LOGICAL_SIZE);
        _VideoFlip(0, LOGICAL_SIZE, Offscreen);
        ShowBottomStrip(StripPauseChoices);
    }
    Pause = Offscreen ? PauseDrawn : PauseNoWindow;
}

void FrmMainResumePaused(void) {
    if (s.state == Playing || s.state == NextLevel) Pause = PauseNoWindow;
    FrmMainRestoreScoreBefore();
}

static const char *const HelpLines[] = {
    "tap a crossing to switch",
    "it. bring every car to a",
    "depot of its colour; two",
    "cars that meet crash.",
    "",
    "space, p: pause, continue",
    "m: sound off and on",
    "f1, h: this help",
    "esc: close help; or save",
    "and end",
    "f11: full screen",
};

void FrmMainHelp(void) {
    FrmMainPause();
    if (!Offscreen) return;
    _WinSetDrawWindow(Offscreen);
    Darker(8, 20, 152, 150);
    LoadFont(0);
    DrawCentred(24, "help", TitleColours);
    LoadFont(1);
    int32_t y = 42;
    for (const char *line : HelpLines) {
        DrawText(14, y, line, NormalColours);
        y += 9;
    }
    LoadFont(0);
    _VideoFlip(0, LOGICAL_SIZE, Offscreen);
    Pause = PauseHelp;
}

void FrmMainCloseHelp(void) {
    Pause = PauseOff;
    DrawLevel();
    FrmMainPause();
}

enum {
    CHOICE_LEFT = 21,
    CHOICE_RIGHT = 139,
    CONTINUE_TOP = 162,   // the strip's rows, in logical pixels below the board
    EXIT_TOP = 180,
    CHOICE_ROWS = 14,
};

static int OnChoice(const EventRecord *event, int32_t top) {
    return isIn(event->penX, event->penY, CHOICE_LEFT, top, CHOICE_RIGHT, top + CHOICE_ROWS);
}

// The play frame's pause handling; the caller plays only when Pause is 0. The
// choices answer the pen's release on the strip, where a press only pauses.
static HandlerEnd PauseStep(EventRecord *event) {
    if (Pause == PauseNoWindow) {
        DrawCarsOnBoard();
        FrmMainPause();
        return EndWithUpdate;
    }
    if (Pause == PauseHelp) {
        if (event->kind == EventPenDown) FrmMainCloseHelp();
        return EndWithUpdate;
    }
    if (Pause % 2 == 0) {
        // Swallows the key event that opened the overlay.
        Pause = PauseWaiting;
        return EndWithUpdate;
    }
    if (event->kind != EventPenUp || !PauseChoiceArmed) return EndWithUpdate;
    PauseChoiceArmed = 0;
    if (OnChoice(event, CONTINUE_TOP)) {
        Pause = PauseOff;
        ShowBottomStrip(StripInPlay);
        DrawLevel();
        return EndNow;
    }
    if (OnChoice(event, EXIT_TOP)) {
        Pause = PauseOff;
        s.state = MenuStart;
        return EndNow;
    }
    return EndWithUpdate;
}

// Before the first frame the board shows the cars the depots release first;
// a release anywhere, on the board or the strips, starts the level, so the tap
// switches nothing and the frames from it are the level's from its start.
static HandlerEnd ReadyStep(EventRecord *event, int drawnAfresh) {
    if (drawnAfresh) {
        DrawWaitingCars();
        ShowBottomStrip(StripTapToStart);
        return EndNow;
    }
    if (event->kind != EventPenUp) return EndNow;
    Pause = PauseOff;
    ShowBottomStrip(StripInPlay);
    DrawLevel();
    return EndWithUpdate;
}

HandlerEnd FrmMainPlaying(EventRecord *event) {
    UpdateRectNB = 0;
    int drawnAfresh = 0;
    if (!Offscreen) {
        DrawLevel();
        drawnAfresh = 1;
    }
    if (Pause == PauseReady) return ReadyStep(event, drawnAfresh);
    if (Pause != PauseOff) return PauseStep(event);
    if (drawnAfresh) return EndWithUpdate;   // play starts with the next event
    FrmMainPlayFrame(event);
    return EndWithUpdate;
}

struct StateEntry {
    int32_t state;
    StateHandler handler;
};

static const StateEntry Handlers[] = {
    {MenuStart, FrmMainMenuStart},         {MenuDraw, FrmMainMenuDraw},
    {MenuInput, FrmMainMenuInput},         {LevelStart, FrmMainLevelStart},
    {Playing, FrmMainPlaying},             {Crash, FrmMainCrash},
    {CrashWait, FrmMainCrashWait},         {GameOver, FrmMainGameOver},
    {TryAgain, FrmMainTryAgain},           {LevelDone, FrmMainLevelDone},
    {LevelDoneWait, FrmMainLevelDoneWait}, {NextLevel, FrmMainNextLevel},
    {PackDoneStart, FrmMainPackDoneStart}, {PackDoneDraw, FrmMainPackDoneDraw},
    {PackDoneWait, FrmMainPackDoneWait},   {EditorStart, FrmEditorStart},
    {EditorInput, FrmEditorInput},
};

static HandlerEnd HandleState(EventRecord *event) {
    for (const StateEntry &entry : Handlers)
        if (entry.state == s.state) return entry.handler(event);
    return EndWithUpdate;
}

void FrmMainEvent(EventRecord *event) {
    HandlerEnd end;
    // Opening the menu runs MenuStart, MenuDraw and MenuInput on one event. A handler that returns
    // EndSameEvent has to change s.state first, or this loop would not end.
    while ((end = HandleState(event)) == EndSameEvent) {
    }
    if (end == EndWithUpdate) FrmMainUpdate();
}
