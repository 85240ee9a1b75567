// Practice: "show me" plays the selected level by its kept winning schedule,
// a tap on the board during it hands the level over ("your turn"), and
// "watch again" replays the player's own last try. Each tap to come is marked
// on its crossing. A practice run enters no score, unlocks no level and is
// never saved: a stop keeps the game as it was before the run began.
#pragma once
#include <stdint.h>

#include "game/GameState.h"

enum {
    ShowOff = 0,
    ShowShown = 1,       // "show me": the schedule taps
    ShowTakenOver = 2,   // "your turn": the player taps from here on
    ShowReplay = 3,      // "watch again": the player's last try taps
    ShowTried = 4,       // "try": the editor's level, played by the player
    SHOW_MARK_FRAMES = 10,   // a tap's ring closes over the half second before it lands
};

extern int32_t ShowMode;

// 1 while a practice run, or the screen after it, is on.
int ShowPractising(void);

// 1 when the selected level has a kept schedule that wins it: it is played
// through by the rules before it is offered, and the answer is kept.
int ShowCanShow(void);
// 1 when the player's last try of the selected level, played from its start
// in this run of the program, can be watched again.
int ShowCanReplay(void);

// Starts a practice run of the selected level (ShowShown or ShowReplay) from
// its start, where it is offered; the game as it stands is kept for a stop.
void ShowStart(int32_t mode);
// Back to the game itself: to the menu or to a real try.
void ShowLeave(void);

// Starts a practice run of a level being made (ShowTried): its bytes are
// copied, the game as it stands is kept for a stop.
void ShowTry(const uint8_t *level);
// 1 while a level being made is tried.
int ShowTrying(void);
// The level a start plays: the one tried, or the selected level (or null).
const uint8_t *ShowLevelData(void);

// A level starts: in real play the player's taps are kept from here.
void ShowLevelStarts(void);
// The tap of the frame about to be played, given the pen's cell (or
// STEP_NO_CELL): the schedule's in a shown run or a replay; a pen on the
// board during a shown run hands the level over and is the player's tap.
void ShowChooseTap(int32_t *column, int32_t *row);
// After the frame: a tap that switched its crossing in real play is kept.
void ShowFramePlayed(int32_t switched);
// The rings of the taps to come, over the board; ShowFramePlayed marks
// their cells for redrawing.
void ShowDrawMarks(void);

// The game a save keeps: s, or during practice the game before it began.
GameState *ShowSavedGame(void);
