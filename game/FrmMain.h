// The game screen: play, the screens and menus, board drawing, pause and frame timing.
#pragma once
#include <stdint.h>

#include "game/GameState.h"
#include "platform/SDLinterface.h"

struct BitmapRecord;
struct SampleRecord;

extern WindowRecord *Offscreen;
extern BitmapRecord *TBmp;
extern int32_t Pause;
// A press on the strip while the pause waits (or a key standing for one): the
// release may choose. The release of the press that opened the pause never does.
extern int32_t PauseChoiceArmed;
// Pause values: running, waiting for a choice, overlay just drawn (its opening
// event is swallowed), the help up, asked with no window; and a level drawn
// before its first frame, waiting for the tap that starts it.
enum { PauseOff = 0, PauseWaiting = 1, PauseDrawn = 2, PauseHelp = 3, PauseNoWindow = -1, PauseReady = 5 };
extern uint32_t ticksPerSecond_20;
extern uint32_t lastTime;
extern uint32_t timeWait;
extern int32_t topUpdate;
extern int32_t UpdateRectNB;
extern RectangleRecord UpdateRect[MAX_DIRTY_RECTS];
extern int32_t UpdateRectT[BOARD_CELLS];
extern int32_t option;
extern int32_t isHighScore;
extern SampleRecord *snd;
extern const char UpdatesAddress[];   // shown on the end-of-pack screen
extern const char *const Menu[6];

void FrmMainInit(void);
void FrmMainEvent(EventRecord *event);
void FrmMainPause(void);
// A game restored into play, or into the level after a summary, comes back with
// the pause overlay over its board: the player finds their place first.
void FrmMainResumePaused(void);
// The help over the paused board, and back to the pause overlay.
void FrmMainHelp(void);
void FrmMainCloseHelp(void);
// What a key does before the event reaches the screens: it may become the
// tap it stands for, or pause, mute or show the help.
void FrmMainKeys(EventRecord *event);
extern int32_t optionRow;   // the options page's row the keys change: 0 the pack, 1 the volume
void Delay(void);
void FrmMainRedraw(void);
void FrmMainClose(void);
int32_t isIn(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);

// How a state's handler ends the event: at once, with the frame update, or by
// running the next state's handler on the same event.
enum HandlerEnd { EndNow, EndWithUpdate, EndSameEvent };
typedef HandlerEnd (*StateHandler)(EventRecord *event);

// ---- play -------------------------------------------------------------------
// The level selected in the current pack, or null when there is none to play.
const uint8_t *SelectedLevelData(void);
// The score as the level began, for its summary.
extern uint16_t ScoreBeforeLevel;
// Works it out again for a level restored in play.
void FrmMainRestoreScoreBefore(void);
HandlerEnd FrmMainLevelStart(EventRecord *event);
HandlerEnd FrmMainPlaying(EventRecord *event);
// One frame of play: the step of the rules, its drawing and sounds, then the pacing.
void FrmMainPlayFrame(EventRecord *event);

// ---- screens ------------------------------------------------------------------
HandlerEnd FrmMainMenuStart(EventRecord *event);
HandlerEnd FrmMainMenuDraw(EventRecord *event);
HandlerEnd FrmMainMenuInput(EventRecord *event);
HandlerEnd FrmMainCrash(EventRecord *event);
HandlerEnd FrmMainCrashWait(EventRecord *event);
HandlerEnd FrmMainGameOver(EventRecord *event);
HandlerEnd FrmMainTryAgain(EventRecord *event);
HandlerEnd FrmMainLevelDone(EventRecord *event);
HandlerEnd FrmMainLevelDoneWait(EventRecord *event);
HandlerEnd FrmMainNextLevel(EventRecord *event);
HandlerEnd FrmMainPackDoneStart(EventRecord *event);
HandlerEnd FrmMainPackDoneDraw(EventRecord *event);
HandlerEnd FrmMainPackDoneWait(EventRecord *event);
// Counts what the frame played for a stop earned: a completed level's bonus, a
// crashed game's score offered to the table.
void FrmMainSettleStop(void);
// 1 for the volumes the options page's arrows can set.
int32_t VolumeReachable(int32_t volume);

// The level's board in small, 70 x 63 device pixels from logical (x, y).
void DrawLevelPreview(const uint8_t *level, int32_t x, int32_t y);

// ---- board drawing --------------------------------------------------------------
// A picture that failed to load is skipped.
void DrawPicture(BitmapRecord *bitmap, int32_t x, int32_t y);
void DrawLevel(void);
// Each depot's first car standing on it, for the moment before the first frame.
void DrawWaitingCars(void);
void DrawScore(void);
void DrawInt(uint32_t value, int32_t x, int32_t y);
void DrawTimeBar(uint32_t width);
void AddRect(int32_t column, int32_t row);
void FrmMainUpdate(void);
// Draws the cars of a level in play over a board drawn afresh.
void DrawCarsOnBoard(void);

// A text's three inks (body, outline, edge), each red, green, blue 0..255.
struct TextColours {
    uint8_t ink[3][3];
};
void DrawText(int32_t x, int32_t y, const char *text, const TextColours &colours);
// Capitals drawn in their small-letter glyphs.
void DrawmText(int32_t x, int32_t y, const char *text, const TextColours &colours);
// Centred on x = 80, capitals small.
void DrawCentred(int32_t y, const char *text, const TextColours &colours);

constexpr TextColours NormalColours = {{{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};
constexpr TextColours WhiteColours = {{{255, 255, 255}, {255, 255, 255}, {255, 255, 255}}};
constexpr TextColours TitleColours = {{{255, 255, 128}, {255, 0, 0}, {255, 128, 64}}};
constexpr TextColours ButtonColours = {{{255, 0, 0}, {255, 255, 0}, {255, 128, 0}}};
constexpr TextColours ChoiceColours = {{{255, 255, 255}, {255, 128, 128}, {255, 196, 196}}};
