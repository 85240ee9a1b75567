// The frame step on game records of their own: what each frame reports, and
// the game's own record never touched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/Step.h"
#include "support/boards.h"

namespace {

// Plays the frame step directly, without events or drawing, on GameState records that belong to
// the tests. Loaded turns a level text into a record ready to play, and Frame advances it by one
// frame, with or without a tapped cell. The tests then compare the StepReport with the record it
// came from, mostly looping until the report's ending is no longer StepGoesOn. The game's global
// record is read in one test, to show that playing another leaves it unchanged.
GameState Loaded(const LevelText &level) {
    GameState game{};
    const std::vector<uint8_t> bytes = LevelBytes(level);
    StepLoadLevel(&game, bytes.data());
    return game;
}

// Just the first markCount entries of the array count. As a vector they can be compared in number
// and order at once.
std::vector<int> Marks(const StepReport &report) {
    return std::vector<int>(report.marks, report.marks + report.markCount);
}

// Without a column and row the frame has no tap. The report is not initialised here, so StepFrame
// has to fill in the fields the tests read, even when nothing happens or the game has already
// ended.
StepReport Frame(GameState *game, int column = STEP_NO_CELL, int row = STEP_NO_CELL) {
    StepReport report;
    StepFrame(game, column, row, &report);
    return report;
}

// The ring's two depots of kind 0 are cells 1 and 23; its crossing, cell 3,
// starts closed to the cars, which drive left and right there.
TEST(Step, LoadsALevelAndPlaysItWithoutTheGamesRecord) {
    GameState before;
    // Copied byte by byte because memcmp below also compares any padding, which plain assignment
    // need not keep.
    std::memcpy(&before, &s, sizeof s);
    GameState game = Loaded(Ring());
    EXPECT_EQ(game.state, Playing);
    EXPECT_EQ(game.depotCount, 2);
    EXPECT_EQ(game.board[3], CrossingOpenV);
    EXPECT_EQ(game.wavesLeft[0], 1);
    EXPECT_EQ(game.wavesLeft[1], 0) << "a kind without a depot has no waves";
    EXPECT_EQ(game.waveInterval[0], 20);
    EXPECT_EQ(game.timeLeft, 400);
    while (game.state == Playing) Frame(&game);
    // The closed crossing keeps the cars from getting home, so the clock ends the game: timeLeft
    // starts at 400 and 400 frames are played.
    EXPECT_EQ(StepFramesPlayed(&game), 400);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
}

TEST(Step, ReportsTheWarningTheReleaseAndTheTap) {
    GameState game = Loaded(Ring());
    StepReport first = Frame(&game);
    EXPECT_EQ(first.warningKinds, 1) << "one frame before the wave";
    EXPECT_EQ(Marks(first), (std::vector<int>{1, 23})) << "the blinking depots";
    EXPECT_EQ(game.carCount, 0);
    StepReport second = Frame(&game);
    EXPECT_EQ(second.warningKinds, 0);
    // Both depots of kind 0 release a car in the same wave.
    EXPECT_EQ(game.carCount, 2);
    EXPECT_EQ(Marks(second), std::vector<int>{}) << "cars released this frame move from the next";

    StepReport plain = Frame(&game, 2, 0);
    EXPECT_EQ(plain.switched, 0);
    // BOARD_ROWS is the first row below the board, so this tap must be ignored and not reach past
    // the board's cells.
    StepReport offBoard = Frame(&game, 3, BOARD_ROWS);
    EXPECT_EQ(offBoard.switched, 0);
    StepReport tapped = Frame(&game, 3, 0);
    EXPECT_EQ(tapped.switched, 1);
    ASSERT_GT(tapped.markCount, 0);
    // The tapped cell comes first in the list. Cells of moving cars may follow, so the rest is not
    // compared.
    EXPECT_EQ(tapped.marks[0], 3);
    EXPECT_EQ(game.board[3], CrossingOpenH);
}

TEST(Step, ReportsDeliveriesTheClockAndTheEnding) {
    GameState game = Loaded(Ring(true));
    int delivered = 0, barChanges = 0;
    uint32_t bar = StepTimeBarWidth(&game);
    StepReport report;
    do {
        report = Frame(&game);
        delivered += report.delivered;
        // The bar may only shrink, and the width is checked below on frames without a change too.
        if (report.timeBarChanged) {
            EXPECT_LT(report.timeBar, bar);
            bar = report.timeBar;
            barChanges++;
        }
        EXPECT_EQ(report.timeBar, StepTimeBarWidth(&game));
    } while (report.ending == StepGoesOn);
    EXPECT_EQ(report.ending, StepWon);
    EXPECT_EQ(game.state, LevelDone);
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(game.score, 2 * SCORE_PER_CAR);
    // The full bar is 32 wide. The count matches only if each change takes off one: a bar ending
    // at 30 needs two changes, and a single drop of 2 would be counted once.
    EXPECT_EQ(barChanges, int(32 - bar));

    GameState closed = Loaded(Ring());
    do report = Frame(&closed);
    while (report.ending == StepGoesOn);
    EXPECT_EQ(report.ending, StepTimeUp);
    EXPECT_EQ(closed.state, GameOver);
    EXPECT_EQ(report.timeBar, 0u);

    GameState ended;
    std::memcpy(&ended, &closed, sizeof closed);
    // Cell 3 is the crossing, where a tap would switch a game still in play. Here the ending is
    // reported again and not one byte of the record changes.
    EXPECT_EQ(Frame(&closed, 3, 0).ending, StepTimeUp) << "an ended game is not played on";
    EXPECT_EQ(std::memcmp(&ended, &closed, sizeof closed), 0);
}

TEST(Step, ReportsACrash) {
    LevelText empty;
    empty.time = 255;
    GameState game = Loaded(empty);
    // Cells are numbered row by row, so this is column 3 of row 2, just ahead of the first car.
    // Open to vertical traffic, it holds a car driving right.
    game.board[2 * BOARD_COLUMNS + 3] = CrossingOpenV;
    StepAddCar(&game, 2, 2, DirRight, 0);   // waits in front of the crossing
    StepAddCar(&game, 0, 2, DirRight, 1);
    // Moves the second car closer by hand, still behind the waiting one, so that they touch within
    // a few frames.
    game.carX[1] = 20;
    StepReport report;
    int frames = 0;
    do {
        report = Frame(&game);
        frames++;
    } while (report.ending == StepGoesOn && frames < 10);
    // The loop also gives up after 10 frames, so a crash that never comes fails here and does not
    // hang.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(report.crashed, 1);
    EXPECT_EQ(report.ending, StepCrashed);
    EXPECT_EQ(game.state, Crash);
    EXPECT_EQ(game.crashCount, 1);
}

// The car after a delivered one in the list takes its entry and is not looked
// at again in that frame: on its own depot at the same moment, it drives on.
TEST(Step, OfTwoCarsHomeInOneFrameTheSecondDrivesOn) {
    LevelText empty;
    empty.time = 255;
    GameState game = Loaded(empty);
    // Both depots are in column 2 and both cars start in column 0 of the same rows, so the two
    // arrive in the same frame.
    game.board[2] = uint8_t(DepotTile(0, DirRight));
    game.board[2 * BOARD_COLUMNS + 2] = uint8_t(DepotTile(1, DirRight));
    StepAddCar(&game, 0, 0, DirRight, 0);
    StepAddCar(&game, 0, 2, DirRight, 1);
    StepReport report;
    // The loop also stops when the first car reaches its depot's position, so it ends even if
    // nothing is delivered.
    do report = Frame(&game);
    while (report.delivered == 0 && game.carX[0] < 2 * CELL_SIZE);
    EXPECT_EQ(report.delivered, 1);
    ASSERT_EQ(game.carCount, 1);
    // The car of kind 0 is gone and the other has moved up from entry 1 to entry 0.
    EXPECT_EQ(game.carKind[0], 1);
    EXPECT_EQ(game.carX[0], 2 * CELL_SIZE);
    report = Frame(&game);
    EXPECT_EQ(report.delivered, 0);
    // One step past the depot's position: the chance to be delivered there has gone by.
    EXPECT_EQ(game.carX[0], 2 * CELL_SIZE + CAR_SPEED);
}

TEST(Step, CrossingsHoldTheCarsTheyAreClosedTo) {
    // An expected 1 means that a car driving that way must wait. A crossing closes one axis at a
    // time, while an uncontrolled crossing or a straight holds nobody.
    const struct {
        int tile, direction, closed;
    } cases[] = {
        {CrossingOpenH, DirUp, 1},    {CrossingOpenH, DirDown, 1},  {CrossingOpenH, DirLeft, 0},
        {CrossingOpenV, DirRight, 1}, {CrossingOpenV, DirUp, 0},    {TileCrossing, DirRight, 0},
        {TileStraightH, DirUp, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StepClosedTo(c.tile, c.direction), c.closed) << c.tile << " " << c.direction;
    EXPECT_EQ(StepSwitch(CrossingOpenH), CrossingOpenV);
    EXPECT_EQ(StepSwitch(CrossingOpenV), CrossingOpenH);
    EXPECT_EQ(StepSwitch(TileCrossing), TileCrossing) << "nobody controls it";
    EXPECT_EQ(StepSwitch(TileStraightH), TileStraightH);
    // StepTurn has no turn to give here and returns the direction it was passed; a straight does
    // the same.
    EXPECT_EQ(StepTurn(CurveTopLeft, DirUp), DirUp) << "a curve entered by a side it does not join";
    EXPECT_EQ(StepTurn(TileStraightV, DirUp), DirUp);

    GameState game = Loaded(Ring());
    // Stays -1 if no car has waited within 60 frames, and the check for cell 3 then fails.
    int waited = -1;
    for (int frame = 0; frame < 60 && waited < 0; frame++) {
        Frame(&game);
        for (int car = 0; car < game.carCount; car++)
            if (StepWaitsAt(&game, car) != STEP_NO_CELL) waited = StepWaitsAt(&game, car);
    }
    EXPECT_EQ(waited, 3);
}

}  // namespace
