// The rules of play as pure functions over a game record: a level's 99 bytes
// loaded into a record, and one frame of play (the tap, the cars, the
// deliveries, the crashes, the clock and the waves). Nothing here draws,
// sounds, waits or touches the global record: a frame reports what happened,
// and the game draws and sounds from the report.
#pragma once
#include <stdint.h>

#include "game/GameState.h"

enum {
    WARN_FRAMES = 10,   // depots warn this long before a wave
    SCORE_PER_CAR = 5,
    // Cells one frame can mark: the tap's, two a car, every depot.
    STEP_MAX_MARKS = 1 + 2 * MAX_CARS + MAX_DEPOTS,
    STEP_NO_CELL = -1,
};

// How a frame leaves the level, by the state it sets.
enum StepEnding {
    StepGoesOn = 0,    // Playing
    StepWon = 1,       // LevelDone: every car delivered, every wave out
    StepCrashed = 2,   // Crash: crashX and crashY say where
    StepTimeUp = 3,    // GameOver: the clock ran out, whatever else the frame did
};

// What one frame did.
struct StepReport {
    int32_t switched;       // the tap switched its crossing
    int32_t markCount;      // cells whose pictures may change, in the order met
    uint8_t marks[STEP_MAX_MARKS];   // board cells; the same one may come again
    int32_t delivered;      // cars delivered: the score rose SCORE_PER_CAR for each
    int32_t crashed;        // cars met
    int32_t warningKinds;   // bit k: kind k's depots warn of a wave, its warning sounds
    int32_t timeBarChanged;
    uint32_t timeBar;       // the time bar's width after the frame
    int32_t ending;         // a StepEnding
};

// The cell one step along each direction.
extern const int8_t StepColumn[4];
extern const int8_t StepRow[4];

// Loads a level's 99 bytes into the game record and sets it Playing: the
// board, the depots, the waves and the clock; no car, no crash. The score and
// the rest of the record are left as they are. Tiles without a meaning, and
// depots past the tenth, are read as empty track; a time of 0 as 1.
void StepLoadLevel(GameState *game, const uint8_t *level);

// Plays one frame of a Playing game; a game that has ended stays as it is and
// reports its ending. The tap is a board cell (column, row) or STEP_NO_CELL
// for none; a tap off the board or not on a crossing is nothing. The report
// may be null.
void StepFrame(GameState *game, int32_t tapColumn, int32_t tapRow, StepReport *report);

// Adds a car on a cell, facing direction; nothing when the board is full of cars.
void StepAddCar(GameState *game, int32_t column, int32_t row, int32_t direction, int32_t kind);

// The direction a car moving `direction` takes on `tile`: a curve's new
// direction when the car comes in by one of its two sides, else its own.
int32_t StepTurn(int32_t tile, int32_t direction);

// What a tap makes of a tile: a crossing open the other way; any other tile
// stays as it is, so a tile a tap changes is one the player controls.
int32_t StepSwitch(int32_t tile);

// 1 when the tile is a crossing closed to a car moving that way.
int32_t StepClosedTo(int32_t tile, int32_t direction);

// The cell (row * BOARD_COLUMNS + column) of the closed crossing the car
// stands waiting in front of, or STEP_NO_CELL.
int32_t StepWaitsAt(const GameState *game, int32_t car);

// Frames played since the level was loaded.
int32_t StepFramesPlayed(const GameState *game);

// The time bar's width in pixels, 32 at a level's start down to 0.
uint32_t StepTimeBarWidth(const GameState *game);
