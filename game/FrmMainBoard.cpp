// Drawing the board, the top bar and the cars, and copying only what changed.
#include "game/FrmMain.h"

#include "game/GameState.h"
#include "game/Show.h"
#include "game/Step.h"
#include "gif/giflib.h"
#include "platform/video.h"
#include "resources/resources.h"

// Paints the game screen into the Offscreen window and copies it to the display, either whole or
// only where something changed. DrawLevel creates the window if needed, paints everything but the
// cars and drops any pending marks. From then on AddRect records a touched cell twice, as a tile
// number in UpdateRectT and as a rectangle in UpdateRect, and FrmMainUpdate repaints from the
// first and copies by the second. FrmMainUpdate leaves UpdateRectNB as it is, so it has to be
// zeroed before the next frame's cells are added, as FrmMainPlaying does.
enum {
    BLACK = 0,
    WHITE = 0xFFFF,
    TIME_BAR_X = 82,
    TIME_BAR_Y = 5,
    TIME_BAR_WIDTH = 32,
    TIME_BAR_HEIGHT = 6,
    SCORE_BOX_X = 130,
    TOP_BAR_IMAGE = 4,
    SCORE_BOX_IMAGE = 5,
    EXPLOSION_FRAMES = 4,
};

constexpr TextColours TimeLabelColours = {{{0, 0, 255}, {200, 200, 200}, {100, 100, 220}}};

void DrawPicture(BitmapRecord *bitmap, int32_t x, int32_t y) {
    if (bitmap) _WinDrawBitmap(bitmap, x, y);
}

static int32_t CellX(int32_t column) { return CELL_SIZE * column; }
static int32_t CellY(int32_t row) { return CELL_SIZE * row + TOP_BAR_HEIGHT; }

// Fills the five zeros from the right, so 1234 shows as "01234" and 0 as "00000". The cut to 16
// bits keeps the value at 65535 or less, which is what stops the loop from running past the first
// digit.
void DrawInt(uint32_t value, int32_t x, int32_t y) {
    char digits[] = "00000";
    uint16_t rest = uint16_t(value);
    for (int i = 4; rest != 0; i--) {
        digits[i] = char('0' + rest % 10);
        rest = uint16_t(rest / 10);
    }
    PutText(x, y, digits, WHITE, BLACK, RGB_Color(128, 128, 128));
}

void DrawScore(void) {
    LoadFont(1);
    DrawPicture(Images[SCORE_BOX_IMAGE], SCORE_BOX_X, 0);
    DrawInt(s.score, SCORE_BOX_X + 2, 4);
    LoadFont(0);
}

// The width is in pixels, from 0 to TIME_BAR_WIDTH. At 20 the bar is green over x 82 to 101 and
// black over the remaining 12; it turns yellow at 16 and red at 8.
void DrawTimeBar(uint32_t width) {
    int32_t w = int32_t(width);
    uint16_t colour = w > 16 ? RGB_Color(0, 255, 0)
                      : w > 8 ? RGB_Color(255, 255, 0)
                              : RGB_Color(255, 0, 0);
    Bar(TIME_BAR_X + w, TIME_BAR_Y, TIME_BAR_WIDTH - w, TIME_BAR_HEIGHT, BLACK);
    Bar(TIME_BAR_X, TIME_BAR_Y, w, TIME_BAR_HEIGHT, colour);
}

void DrawLevel(void) {
    if (!Offscreen) Offscreen = _CreateOffScreen();
    if (!Offscreen) return;
    _WinSetDrawWindow(Offscreen);
    DrawGif(RscType("back"), 0, 0, TOP_BAR_HEIGHT);
    DrawPicture(Images[TOP_BAR_IMAGE], 0, 0);
    DrawPicture(Images[SCORE_BOX_IMAGE], SCORE_BOX_X, 0);
    LoadFont(1);
    DrawText(60, 4, "time:", TimeLabelColours);
    LoadFont(0);
    for (int32_t row = 0; row < BOARD_ROWS; row++) {
        for (int32_t column = 0; column < BOARD_COLUMNS; column++) {
            int32_t cell = row * BOARD_COLUMNS + column;
            // The whole window is copied below, so a mark left from an earlier frame has nothing
            // more to do.
            UpdateRectT[cell] = 0;
            if (s.board[cell] != TileEmpty) DrawPicture(BG[s.board[cell]], CellX(column), CellY(row));
        }
    }
    UpdateRectNB = 0;
    DrawTimeBar(StepTimeBarWidth(&s));
    DrawScore();
    _VideoFlip(0, LOGICAL_SIZE, Offscreen);
}

void DrawWaitingCars(void) {
    if (!Offscreen) return;
    _WinSetDrawWindow(Offscreen);
    for (int32_t d = 0; d < s.depotCount; d++) {
        int32_t kind = s.depotKind[d];
        // A kind with no waves left will release no car, so its depot stays bare.
        if (s.wavesLeft[kind] == 0) continue;
        DrawPicture(Cars[kind * 4 + s.depotDir[d]], CellX(s.depotCol[d]), CellY(s.depotRow[d]));
    }
    _VideoFlip(0, LOGICAL_SIZE, Offscreen);
}

void AddRect(int32_t column, int32_t row) {
    // Cars may drive off the board; there is nothing to redraw there.
    if (column < 0 || column >= BOARD_COLUMNS || row < 0 || row >= BOARD_ROWS) return;
    int32_t cell = row * BOARD_COLUMNS + column;
    // A mark is the cell's tile number and 0 means unmarked; a cell already marked gets no second
    // rectangle.
    if (UpdateRectT[cell] != 0) return;
    UpdateRectT[cell] = s.board[cell];
    if (UpdateRectNB < MAX_DIRTY_RECTS)
        RctSetRectangle(&UpdateRect[UpdateRectNB], CellX(column), CellY(row), CELL_SIZE, CELL_SIZE);
    // Counts on past MAX_DIRTY_RECTS although nothing more is stored: the excess tells
    // FrmMainUpdate to copy the whole board instead.
    UpdateRectNB++;
}

// Marks stay while a crash is shown, so the cells under the explosion are
// redrawn in every frame.
static void ClearMark(int32_t cell) {
    if (s.crashCount == 0) UpdateRectT[cell] = 0;
}

static void DrawMarkedTiles(void) {
    for (int32_t column = 0; column < BOARD_COLUMNS; column++) {
        for (int32_t row = 0; row < BOARD_ROWS; row++) {
            int32_t cell = row * BOARD_COLUMNS + column;
            int32_t tile = UpdateRectT[cell];
            // Depots keep their marks here, for DrawMarkedDepots to draw after the cars.
            if (tile < 1 || tile >= DepotFirst) continue;
            DrawPicture(BG[tile], CellX(column), CellY(row));
            ClearMark(cell);
        }
    }
}

// Depots go over the cars; one whose next wave is near blinks every two frames.
static void DrawMarkedDepots(void) {
    for (int32_t column = 0; column < BOARD_COLUMNS; column++) {
        for (int32_t row = 0; row < BOARD_ROWS; row++) {
            int32_t cell = row * BOARD_COLUMNS + column;
            int32_t tile = UpdateRectT[cell];
            if (tile < DepotFirst) continue;
            // Four consecutive depot tiles share one wave timer: DepotFirst + 6 gives 6 / 4 = 1.
            int32_t timer = s.waveTimer[(tile - DepotFirst) / 4];
            BitmapRecord *bitmap = BG[tile];
            // Bit 1 of the timer sets the blink: 7 and 6 draw reversed, 5 and 4 plain, 3 and 2
            // reversed again.
            if (bitmap && timer <= WARN_FRAMES && (timer & 2))
                _WinDrawRevBitmap(bitmap, CellX(column), CellY(row));
            else
                DrawPicture(bitmap, CellX(column), CellY(row));
            ClearMark(cell);
        }
    }
}

// A level drawn afresh in the middle of play (a resumed game, a window made
// again) shows its cars at once, with the depots over them as in play.
void DrawCarsOnBoard(void) {
    for (int32_t car = 0; car < s.carCount; car++) {
        int32_t column = s.carX[car] / CELL_SIZE, row = s.carY[car] / CELL_SIZE;
        // A car between cells overlaps its neighbours: at x = CELL_SIZE + 3 it touches columns 1
        // and 2. AddRect drops the cells of the block that lie off the board.
        for (int32_t dx = 0; dx < 2; dx++)
            for (int32_t dy = 0; dy < 2; dy++) AddRect(column + dx, row + dy);
    }
    FrmMainUpdate();
}

void FrmMainUpdate(void) {
    if (!Offscreen) return;
    _WinSetDrawWindow(Offscreen);
    // Tiles come first because they wipe the cars' previous pictures; drawn any later they would
    // cover the new ones.
    DrawMarkedTiles();
    for (int32_t car = 0; car < s.carCount; car++)
        DrawPicture(Cars[s.carKind[car] * 4 + s.carDir[car]], s.carX[car],
                   s.carY[car] + TOP_BAR_HEIGHT);
    DrawMarkedDepots();
    // ticksPerSecond_20 is the ticks in one frame, so FrmMainInit must have set it before this
    // division. At 50 ticks a frame a picture lasts 200, and lastTime 1000 gives 5 % 4, picture 1.
    if (s.crashCount > 0) {
        // A new explosion picture every four frames.
        BitmapRecord *explosion =
            Images[(lastTime / (EXPLOSION_FRAMES * ticksPerSecond_20)) % EXPLOSION_FRAMES];
        for (int32_t i = 0; i < s.crashCount; i++)
            DrawPicture(explosion, s.crashX[i], s.crashY[i] + TOP_BAR_HEIGHT);
    }
    ShowDrawMarks();
    if (UpdateRectNB <= MAX_DIRTY_RECTS)
        _UpdateRectangles(Offscreen, UpdateRect, UpdateRectNB);
    else
        _VideoFlip(TOP_BAR_HEIGHT, LOGICAL_SIZE - TOP_BAR_HEIGHT, Offscreen);
    // Neither copy above reaches the top bar, so a change there shows only when topUpdate is set.
    if (topUpdate) {
        _VideoFlip(0, TOP_BAR_HEIGHT, Offscreen);
        topUpdate = 0;
    }
}
