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

void FrmMainPause(void) {
    if (s.state != Playing) return;
    if (Offscreen && Pause <= PauseOff) {
        _WinSetDrawWindow(Offscreen);
        Darker(20, 40, 140, 120);
        DrawTGif(RscType("imag"), 2, 47, 45);
        LoadFont(0);
        DrawCentred(80, "continue", TitleColours);
        DrawCentred(100, "exit", TitleColours);
        _VideoFlip(0, LOGICAL_SIZE, Offscreen);
    }
    Pause = Offscreen ? PauseDrawn : PauseNoWindow;
}

void FrmMainResumePaused(void) {
    if (s.state == Playing || s.state == NextLevel) Pause = PauseNoWindow;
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

// The play frame's pause handling; the caller plays only when Pause is 0.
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
    if (event->kind != EventPenDown || event->penX < 21 || event->penX > 139)
        return EndWithUpdate;
    if (event->penY >= 80 && event->penY <= 94) {
        Pause = PauseOff;
        DrawCentred(80, "continue", ChoiceColours);
        _VideoFlip(0, LOGICAL_SIZE, Offscreen);
        DrawLevel();
        return EndNow;
    }
    if (event->penY >= 100 && event->penY <= 114) {
        Pause = PauseOff;
        s.state = MenuStart;
        DrawCentred(100, "exit", ChoiceColours);
        _VideoFlip(0, LOGICAL_SIZE, Offscreen);
        return EndNow;
    }
    return EndWithUpdate;
}

HandlerEnd FrmMainPlaying(EventRecord *event) {
    UpdateRectNB = 0;
    int drawnAfresh = 0;
    if (!Offscreen) {
        DrawLevel();
        drawnAfresh = 1;
    }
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
    while ((end = HandleState(event)) == EndSameEvent) {
    }
    if (end == EndWithUpdate) FrmMainUpdate();
}
