// The editing model: laying and turning tiles, the settings, and undo.
#include "game/Editor.h"

#include <string.h>

enum {
    MAX_SETTING = 255,   // one byte each
    MIN_TIME = 1,        // a time of 0 leaves the clock without a scale
    MIN_INTERVAL = 1,    // an interval of 0 puts a wave's cars on top of each other
};

static void NewLevel(uint8_t *level) {
    memset(level, 0, LEVEL_DATA_SIZE);
    for (int32_t k = 0; k < CAR_KINDS; k++) {
        level[LEVEL_WAVES + k] = EDITOR_DEFAULT_WAVES;
        level[LEVEL_INTERVALS + k] = EDITOR_DEFAULT_INTERVAL;
    }
    level[LEVEL_TIME] = EDITOR_DEFAULT_TIME;
}

void EditorNew(Editor *editor) {
    memset(editor, 0, sizeof *editor);
    NewLevel(editor->level);
    editor->chosen = TileStraightH;
}

static int IsDepot(int32_t tile) { return tile >= DepotFirst && tile <= DepotLast; }

int32_t EditorNextVariant(int32_t tile) {
    // Depot values run in fours, one kind after another, so the division gives the kind and the
    // remainder the direction: DepotFirst + 7 is kind 1, direction 3, and turns to direction 0 of
    // the same kind.
    if (IsDepot(tile)) return DepotTile((tile - DepotFirst) / 4, ((tile - DepotFirst) % 4 + 1) % 4);
    if (tile >= CurveBottomRight && tile <= CurveTopRight)
        return tile == CurveTopRight ? CurveBottomRight : tile + 1;
    switch (tile) {
    case TileStraightH: return TileStraightV;
    case TileStraightV: return TileStraightH;
    case CrossingOpenH: return CrossingOpenV;
    case CrossingOpenV: return TileCrossing;
    case TileCrossing: return CrossingOpenH;
    default: return tile;
    }
}

int32_t EditorDepots(const uint8_t *level) {
    int32_t depots = 0;
    for (int32_t cell = 0; cell < BOARD_CELLS; cell++)
        if (IsDepot(level[LEVEL_TILES + cell])) depots++;
    return depots;
}

// The level as it was before a change, kept for undo.
static void Keep(Editor *editor) {
    // Must run before the level is altered, since it copies the level as it stands. undoTop is the
    // next slot to write, and once the ring is full that slot holds the oldest copy: after 33
    // changes the newest is in slot 0, undoTop is 1 and undoCount stays 32.
    memcpy(editor->undo[editor->undoTop], editor->level, LEVEL_DATA_SIZE);
    editor->undoTop = (editor->undoTop + 1) % EDITOR_UNDO_DEPTH;
    if (editor->undoCount < EDITOR_UNDO_DEPTH) editor->undoCount++;
}

int32_t EditorTap(Editor *editor, int32_t cell) {
    if (cell < 0 || cell >= BOARD_CELLS) return EditorUnchanged;
    // A reference into the level, so assigning to it edits the board at once; Keep has to come
    // first.
    uint8_t &tile = editor->level[LEVEL_TILES + cell];
    if (tile == editor->chosen) {
        int32_t next = EditorNextVariant(tile);
        if (next == tile) return EditorUnchanged;
        Keep(editor);
        tile = uint8_t(next);
        editor->chosen = next;
        return EditorCycled;
    }
    // Laying a depot over another leaves the count as it was, so the limit is tested only where
    // the cell holds none.
    if (IsDepot(editor->chosen) && !IsDepot(tile) && EditorDepots(editor->level) >= MAX_DEPOTS)
        return EditorTooManyDepots;
    Keep(editor);
    tile = uint8_t(editor->chosen);
    return EditorLaid;
}

static int32_t SettingLow(int32_t offset) {
    if (offset == LEVEL_TIME) return MIN_TIME;
    return offset >= LEVEL_INTERVALS ? MIN_INTERVAL : 0;
}

int32_t EditorChangeSetting(Editor *editor, int32_t offset, int32_t delta) {
    if (offset < LEVEL_WAVES || offset > LEVEL_TIME) return EditorUnchanged;
    // Summed in 32 bits so that the clamps see the true value: 253 + 5 gives 258 and is held at
    // 255, where a byte would wrap to 2.
    int32_t value = editor->level[offset] + delta;
    if (value < SettingLow(offset)) value = SettingLow(offset);
    if (value > MAX_SETTING) value = MAX_SETTING;
    // Compared after clamping, so an arrow pressed at a limit uses up no undo slot.
    if (value == editor->level[offset]) return EditorUnchanged;
    Keep(editor);
    editor->level[offset] = uint8_t(value);
    return EditorLaid;
}

int32_t EditorClear(Editor *editor) {
    // The chosen tile and the earlier undo copies survive a clear.
    Keep(editor);
    NewLevel(editor->level);
    return EditorLaid;
}

int32_t EditorUndo(Editor *editor) {
    if (editor->undoCount == 0) return EditorNothingToUndo;
    // Adding the depth first keeps the remainder from going negative: from 0 it steps back to 31.
    editor->undoTop = (editor->undoTop + EDITOR_UNDO_DEPTH - 1) % EDITOR_UNDO_DEPTH;
    editor->undoCount--;
    // Only the level's bytes come back; the chosen tile stays as the last tap left it.
    memcpy(editor->level, editor->undo[editor->undoTop], LEVEL_DATA_SIZE);
    return EditorUndone;
}
