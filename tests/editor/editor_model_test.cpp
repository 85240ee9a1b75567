// The editing model alone: laying, turning, the depot limit, settings, undo.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "game/Editor.h"
#include "game/GameState.h"

namespace {

// One static editor serves all the tests of this fixture, so a change made by one test would reach
// the next. SetUp calls EditorNew before each test, and the tests count on the empty board,
// default settings and empty undo history it leaves.
class EditorModel : public testing::Test {
protected:
    void SetUp() override { EditorNew(&editor); }
    int Tile(int cell) const { return editor.level[LEVEL_TILES + cell]; }
    static Editor editor;
};
Editor EditorModel::editor;

TEST_F(EditorModel, ANewLevelIsEmptyWithDefaultWavesIntervalsAndTime) {
    for (int cell = 0; cell < BOARD_CELLS; cell++) EXPECT_EQ(Tile(cell), TileEmpty);
    for (int k = 0; k < CAR_KINDS; k++) {
        EXPECT_EQ(editor.level[LEVEL_WAVES + k], EDITOR_DEFAULT_WAVES);
        EXPECT_EQ(editor.level[LEVEL_INTERVALS + k], EDITOR_DEFAULT_INTERVAL);
    }
    EXPECT_EQ(editor.level[LEVEL_TIME], EDITOR_DEFAULT_TIME);
    // The fresh level is the starting point itself, not a change that could be undone.
    EXPECT_EQ(EditorUndo(&editor), EditorNothingToUndo);
}

// Each tile's variants, as tapping the same cell again goes round them.
TEST_F(EditorModel, TappingTheChosenTileAgainGoesRoundItsVariants) {
    const std::vector<std::vector<int>> rounds = {
        {TileStraightH, TileStraightV},
        {CurveBottomRight, CurveBottomLeft, CurveTopLeft, CurveTopRight},
        {CrossingOpenH, CrossingOpenV, TileCrossing},
        {DepotTile(2, DirUp), DepotTile(2, DirRight), DepotTile(2, DirDown), DepotTile(2, DirLeft)},
    };
    for (const auto &round : rounds) {
        SCOPED_TRACE(round[0]);
        // Cell 33 must be empty again for each round, or the first tap would meet the previous
        // round's tile.
        EditorNew(&editor);
        editor.chosen = round[0];
        ASSERT_EQ(EditorTap(&editor, 33), EditorLaid);
        EXPECT_EQ(Tile(33), round[0]);
        // The loop runs one step past the last variant and the modulo wraps the index: with two
        // straights, i = 1 expects the vertical one and i = 2 the horizontal one again.
        for (size_t i = 1; i <= round.size(); i++) {
            ASSERT_EQ(EditorTap(&editor, 33), EditorCycled);
            EXPECT_EQ(Tile(33), round[i % round.size()]);
            EXPECT_EQ(editor.chosen, round[i % round.size()]) << "the turned tile is the one laid next";
        }
    }
}

TEST_F(EditorModel, ATapLaysTheChosenTileOverAnotherAndEmptyClearsIt) {
    editor.chosen = CurveTopLeft;
    EditorTap(&editor, 0);
    editor.chosen = TileStraightV;
    // The cell holds a curve while a straight is chosen, so the tap replaces the tile instead of
    // turning it.
    EXPECT_EQ(EditorTap(&editor, 0), EditorLaid);
    EXPECT_EQ(Tile(0), TileStraightV);
    editor.chosen = TileEmpty;
    EXPECT_EQ(EditorTap(&editor, 0), EditorLaid);
    EXPECT_EQ(Tile(0), TileEmpty);
    EXPECT_EQ(EditorTap(&editor, 0), EditorUnchanged) << "an empty cell has nothing to turn";
    // Valid cells run from 0 to BOARD_CELLS - 1; the values just outside either end must change
    // nothing.
    EXPECT_EQ(EditorTap(&editor, -1), EditorUnchanged);
    EXPECT_EQ(EditorTap(&editor, BOARD_CELLS), EditorUnchanged);
}

// An eleventh depot is refused; a depot laid over a depot, or turned, is not
// an eleventh, and a freed place takes one again.
TEST_F(EditorModel, ALevelHoldsTenDepotsAtMost) {
    editor.chosen = DepotTile(0, DirRight);
    for (int cell = 0; cell < MAX_DEPOTS; cell++) ASSERT_EQ(EditorTap(&editor, cell), EditorLaid);
    // The copy takes in the whole Editor, so the memcmp below also notices a changed choice or
    // undo history, not just a changed level.
    const Editor full = editor;
    EXPECT_EQ(EditorTap(&editor, 50), EditorTooManyDepots);
    EXPECT_EQ(Tile(50), TileEmpty);
    EXPECT_EQ(memcmp(&editor, &full, sizeof editor), 0) << "a refusal keeps nothing to undo";
    editor.chosen = DepotTile(3, DirUp);
    // The first tap replaces a different depot, the second finds the chosen one and turns it;
    // neither raises the count.
    EXPECT_EQ(EditorTap(&editor, 4), EditorLaid);
    EXPECT_EQ(EditorTap(&editor, 4), EditorCycled);
    EXPECT_EQ(EditorDepots(editor.level), MAX_DEPOTS);
    editor.chosen = TileEmpty;
    // Clearing cell 9 brings the count to one below the limit, so cell 50, refused before, now
    // takes a depot.
    EditorTap(&editor, 9);
    editor.chosen = DepotTile(1, DirLeft);
    EXPECT_EQ(EditorTap(&editor, 50), EditorLaid);
    EXPECT_EQ(EditorDepots(editor.level), MAX_DEPOTS);
}

// A change that overshoots is cut to the nearest limit and still counts as made. Waves may fall to
// 0, but intervals and time stop at 1, and an interval stops at 255.
TEST_F(EditorModel, SettingsStayInTheirRanges) {
    const struct {
        int offset, delta, expected, result;
    } cases[] = {
        {LEVEL_WAVES + 1, 2, EDITOR_DEFAULT_WAVES + 2, EditorLaid},
        {LEVEL_WAVES + 3, -100, 0, EditorLaid},
        {LEVEL_INTERVALS + 2, -100, 1, EditorLaid},
        {LEVEL_INTERVALS + 0, 1000, 255, EditorLaid},
        {LEVEL_TIME, -100, 1, EditorLaid},
        {LEVEL_TIME, 0, EDITOR_DEFAULT_TIME, EditorUnchanged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        // Starting afresh makes each expected value count from the defaults, not from the case
        // before.
        EditorNew(&editor);
        EXPECT_EQ(EditorChangeSetting(&editor, c.offset, c.delta), c.result);
        EXPECT_EQ(editor.level[c.offset], c.expected);
    }
    EXPECT_EQ(EditorChangeSetting(&editor, LEVEL_TILES + 5, 1), EditorUnchanged) << "a tile is no setting";
    EXPECT_EQ(Tile(5), TileEmpty);
}

// Undo takes back tiles and settings newest first, and keeps the last
// EDITOR_UNDO_DEPTH changes.
TEST_F(EditorModel, UndoTakesBackTheLastChangesNewestFirst) {
    std::vector<std::vector<uint8_t>> levels;
    // A snapshot is taken before each change, so levels[i] is what undoing change i must bring
    // back.
    auto keep = [&] { levels.emplace_back(editor.level, editor.level + LEVEL_DATA_SIZE); };
    keep();
    EditorTap(&editor, 12);
    keep();
    EditorTap(&editor, 12);   // turned
    keep();
    EditorChangeSetting(&editor, LEVEL_TIME, 5);
    // The test comes before the decrement, so three snapshots are visited as 2, 1, 0 and the
    // unsigned index is not used after it wraps.
    for (size_t i = levels.size(); i-- > 0;) {
        ASSERT_EQ(EditorUndo(&editor), EditorUndone);
        EXPECT_EQ(std::vector<uint8_t>(editor.level, editor.level + LEVEL_DATA_SIZE), levels[i]);
    }
    EXPECT_EQ(EditorUndo(&editor), EditorNothingToUndo);

    EditorTap(&editor, 40);
    const std::vector<uint8_t> laid(editor.level, editor.level + LEVEL_DATA_SIZE);
    EXPECT_EQ(EditorClear(&editor), EditorLaid);
    EXPECT_EQ(std::vector<uint8_t>(editor.level, editor.level + LEVEL_DATA_SIZE), levels[0]) << "a new level";
    EditorUndo(&editor);
    EXPECT_EQ(std::vector<uint8_t>(editor.level, editor.level + LEVEL_DATA_SIZE), laid) << "a new level is undone too";

    // Starting anew also drops the history left by the steps above, which would spoil the count of
    // undos.
    EditorNew(&editor);
    editor.chosen = TileStraightH;
    // Each tap lays in its own cell, so each is one separate change, five more than the history
    // holds.
    for (int i = 0; i < EDITOR_UNDO_DEPTH + 5; i++) EditorTap(&editor, i);
    int undone = 0;
    while (EditorUndo(&editor) == EditorUndone) undone++;
    EXPECT_EQ(undone, EDITOR_UNDO_DEPTH);
    for (int i = 0; i < 5; i++) EXPECT_EQ(Tile(i), TileStraightH) << "the oldest changes are no longer kept";
    // Cells 0 to 4 were laid by the five forgotten changes; cell 5 holds the oldest change still
    // kept, so it is the last one undone.
    EXPECT_EQ(Tile(5), TileEmpty);
}

}  // namespace
