// The level being made: its 99 bytes, the tile a tap lays, and the changes
// that can be undone. Pure functions over an Editor record, with no drawing.
#pragma once
#include <stdint.h>

#include "game/GameState.h"
#include "resources/resources.h"

enum {
    EDITOR_UNDO_DEPTH = 32,   // changes kept to undo; the oldest go first
    EDITOR_DEFAULT_TIME = 30,
    EDITOR_DEFAULT_WAVES = 3,
    EDITOR_DEFAULT_INTERVAL = 40,
};

// What a tap or a setting did.
enum EditorResult {
    EditorLaid = 0,
    EditorCycled = 1,         // the cell held the chosen tile: it turned
    EditorUnchanged = 2,      // nothing to do (off the board, the same value)
    EditorTooManyDepots = 3,  // a level holds MAX_DEPOTS depots at most
    EditorUndone = 4,
    EditorNothingToUndo = 5,
};

struct Editor {
    uint8_t level[LEVEL_DATA_SIZE];
    int32_t chosen;   // the tile a tap lays
    uint8_t undo[EDITOR_UNDO_DEPTH][LEVEL_DATA_SIZE];
    int32_t undoCount;   // changes kept, the newest at undoTop - 1
    int32_t undoTop;
};

// An empty board with every kind's waves and interval and the time at
// their defaults; nothing to undo; straight track chosen.
void EditorNew(Editor *editor);

// A tap on a board cell: the chosen tile is laid there, or, where the cell
// already holds it, the tile turns to its next variant, which becomes the
// chosen tile.
int32_t EditorTap(Editor *editor, int32_t cell);

// The next variant of a tile: a curve or a depot turned a quarter clockwise,
// a straight track the other way, a crossing open the other way and then
// uncontrolled; the empty cell stays empty.
int32_t EditorNextVariant(int32_t tile);

// Depots on a level's board.
int32_t EditorDepots(const uint8_t *level);

// Adds delta to a setting, by its offset in the 99 bytes (a kind's waves or
// interval, the time), kept in the byte's range: a time and an interval of
// at least 1.
int32_t EditorChangeSetting(Editor *editor, int32_t offset, int32_t delta);

// A new level in place of the one made, as a change that can be undone.
int32_t EditorClear(Editor *editor);

// Takes back the last change kept.
int32_t EditorUndo(Editor *editor);
