// The rules of play over a game record: loading a level, and the frame step
// of the tap, the cars, the deliveries, the crashes, the clock and the waves.
#include "game/Step.h"

// Plays a level by its rules, with all lasting state in the GameState passed in and each frame's
// findings in a StepReport. StepLoadLevel fills the record from the level's bytes and must come
// before StepFrame, which runs a fixed sequence: the tap, the cars' moves, deliveries and
// collisions, the clock, the waves. A later step may overwrite the state set by an earlier one, so
// a crash outranks a win and a clock at 0 outranks both. The Mark calls along the way collect the
// cells to redraw.
enum {
    HOLD_WAVE = 16,     // a wave waits while a car is about to enter a depot
    CRASH_REACH = 7,    // pixels: closer than this on one line is a crash
};

// Both tables are indexed by a car's direction: entry 0 is one row up, then right, down and left.
// Rows grow downwards.
const int8_t StepColumn[4] = {0, 1, 0, -1};
const int8_t StepRow[4] = {-1, 0, 1, 0};

static int OnBoard(int32_t column, int32_t row) {
    return column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < BOARD_ROWS;
}

// Cells off the board hold no track.
static int TileAt(const GameState *game, int32_t column, int32_t row) {
    return OnBoard(column, row) ? int(game->board[row * BOARD_COLUMNS + column]) : int(TileEmpty);
}

// Depot tiles come in groups of four, a group for each kind and a tile for each direction:
// DepotFirst + 6 is kind 1, direction 2. Both helpers hold only for tiles from DepotFirst on.
static int DepotKind(int tile) { return (tile - DepotFirst) / 4; }
static int DepotDirection(int tile) { return (tile - DepotFirst) % 4; }
static int IsVertical(int direction) { return direction == DirUp || direction == DirDown; }

// Off the board there is nothing to redraw.
static void Mark(StepReport *report, int32_t column, int32_t row) {
    if (!OnBoard(column, row)) return;
    // There is no bound check here: STEP_MAX_MARKS relies on one mark for the tap, two for each
    // car and one for each depot.
    report->marks[report->markCount++] = uint8_t(row * BOARD_COLUMNS + column);
}

void StepAddCar(GameState *game, int32_t column, int32_t row, int32_t direction, int32_t kind) {
    // On a full board the car is dropped, yet RunWaves still counts its wave as released.
    if (game->carCount >= MAX_CARS) return;
    int32_t i = game->carCount++;
    game->carX[i] = CELL_SIZE * column;
    game->carY[i] = CELL_SIZE * row;
    game->carDir[i] = direction;
    game->carKind[i] = kind;
}

static void Deliver(GameState *game, int32_t index) {
    for (int32_t i = index; i + 1 < game->carCount; i++) {
        game->carX[i] = game->carX[i + 1];
        game->carY[i] = game->carY[i + 1];
        game->carDir[i] = game->carDir[i + 1];
        game->carKind[i] = game->carKind[i + 1];
    }
    game->carCount--;
    game->score = uint16_t(game->score + SCORE_PER_CAR);
}

// Depots are appended, so depotCount must be 0 on entry. A surplus depot is emptied before it is
// stored, which keeps the board and the depot list in step.
static void LoadBoard(GameState *game, const uint8_t *level, int kindHasDepot[CAR_KINDS]) {
    for (int cell = 0; cell < BOARD_CELLS; cell++) {
        int tile = level[LEVEL_TILES + cell];
        if (!TileHasMeaning(tile)) tile = TileEmpty;
        if (tile >= DepotFirst && game->depotCount == MAX_DEPOTS) tile = TileEmpty;
        game->board[cell] = uint8_t(tile);
        if (tile < DepotFirst) continue;
        int32_t d = game->depotCount++;
        game->depotCol[d] = cell % BOARD_COLUMNS;
        game->depotRow[d] = cell / BOARD_COLUMNS;
        game->depotKind[d] = DepotKind(tile);
        game->depotDir[d] = DepotDirection(tile);
        kindHasDepot[game->depotKind[d]] = 1;
    }
}

void StepLoadLevel(GameState *game, const uint8_t *level) {
    game->depotCount = 0;
    game->carCount = 0;
    game->crashCount = 0;
    int kindHasDepot[CAR_KINDS] = {0, 0, 0, 0};
    LoadBoard(game, level, kindHasDepot);
    for (int k = 0; k < CAR_KINDS; k++) {
        // RunWaves counts down before it tests, so a timer of 2 warns in the first frame and
        // releases in the second.
        game->waveTimer[k] = 2;
        // Waves of a kind without a depot could release no car, but would still warn and hold back
        // the win.
        game->wavesLeft[k] = kindHasDepot[k] ? level[LEVEL_WAVES + k] : 0;
        game->waveInterval[k] = level[LEVEL_INTERVALS + k] * 2;
    }
    // A time value of 0 would end nothing and divide by zero in the time bar.
    int time = level[LEVEL_TIME] != 0 ? level[LEVEL_TIME] : 1;
    game->timeLimit = uint16_t(time * 10);
    // The clock counts frames, four to each unit of the limit: a time byte of 3 gives a limit of
    // 30 and 120 frames.
    game->timeLeft = game->timeLimit * 4;
    game->state = Playing;
}

int32_t StepSwitch(int32_t tile) {
    if (tile == CrossingOpenH) return CrossingOpenV;
    if (tile == CrossingOpenV) return CrossingOpenH;
    return tile;
}

static void Tap(GameState *game, int32_t column, int32_t row, StepReport *report) {
    if (!OnBoard(column, row)) return;
    uint8_t &tile = game->board[row * BOARD_COLUMNS + column];
    if (StepSwitch(tile) == tile) return;
    tile = uint8_t(StepSwitch(tile));
    report->switched = 1;
    Mark(report, column, row);
}

struct Turn {
    int tile, from, to;
};

// Both fields are directions of travel, not sides of the tile. No curve lists an exit direction as
// an entry, so a car still on the curve after turning is not turned again.
static const Turn Turns[] = {
    {CurveBottomRight, DirUp, DirRight}, {CurveBottomRight, DirLeft, DirDown},
    {CurveBottomLeft, DirUp, DirLeft},   {CurveBottomLeft, DirRight, DirDown},
    {CurveTopLeft, DirDown, DirLeft},    {CurveTopLeft, DirRight, DirUp},
    {CurveTopRight, DirDown, DirRight},  {CurveTopRight, DirLeft, DirUp},
};

int32_t StepTurn(int32_t tile, int32_t direction) {
    for (const Turn &turn : Turns)
        if (turn.tile == tile && turn.from == direction) return turn.to;
    return direction;
}

int32_t StepClosedTo(int32_t tile, int32_t direction) {
    return tile == (IsVertical(direction) ? CrossingOpenH : CrossingOpenV);
}

// A car turns once it stands on the curve's cell: it is put back exactly on
// the cell along the way it came and takes the new direction.
static void TurnOnCurve(GameState *game, int32_t car, int tile, int32_t column, int32_t row) {
    int32_t to = StepTurn(tile, game->carDir[car]);
    if (to == game->carDir[car]) return;
    if (IsVertical(game->carDir[car]))
        game->carY[car] = CELL_SIZE * row;
    else
        game->carX[car] = CELL_SIZE * column;
    game->carDir[car] = to;
}

static void MoveCar(GameState *game, int32_t car, StepReport *report) {
    int32_t &x = game->carX[car];
    int32_t &y = game->carY[car];
    int direction = game->carDir[car];
    // The cell nearest to the car before it moves; f is the cell its front reaches and b the one
    // under its back.
    int32_t cx = (x + CELL_SIZE / 2) / CELL_SIZE, cy = (y + CELL_SIZE / 2) / CELL_SIZE;
    int32_t fx = cx, fy = cy, bx = cx, by = cy;
    switch (direction) {
    case DirUp:
        y -= CAR_SPEED;
        // Division rounds towards zero, so without the test a y of -1 would give row 0 instead of
        // the row off the board.
        fy = y < 0 ? -1 : y / CELL_SIZE;
        by = (y + CELL_SIZE) / CELL_SIZE;
        break;
    case DirRight:
        fx = (x + CELL_SIZE + CAR_SPEED) / CELL_SIZE;
        x += CAR_SPEED;
        bx = x / CELL_SIZE;
        break;
    case DirDown:
        fy = (y + CELL_SIZE + CAR_SPEED) / CELL_SIZE;
        y += CAR_SPEED;
        by = y / CELL_SIZE;
        break;
    case DirLeft:
        x -= CAR_SPEED;
        fx = x < 0 ? -1 : x / CELL_SIZE;
        bx = (x + CELL_SIZE) / CELL_SIZE;
        break;
    }
    int front = TileAt(game, fx, fy);
    // The car is held on its nearest cell. If the crossing is switched while a car is partly on
    // it, a car less than half way in goes back, and one more than half way is put onto the
    // crossing and drives on.
    if (StepClosedTo(front, direction)) {
        x = CELL_SIZE * cx;
        y = CELL_SIZE * cy;
    }
    if (front >= DepotFirst) {
        int kind = DepotKind(front);
        // The kind is the depot's, not the car's, and all depots of that kind share the timer. A
        // timer of 3 becomes 16, and RunWaves makes it 15 in the same frame, above WARN_FRAMES, so
        // the warning stops too.
        if (game->waveTimer[kind] < HOLD_WAVE) game->waveTimer[kind] = HOLD_WAVE;
    }
    Mark(report, cx, cy);
    // The front has not left the car's own cell, so the car is still coming in: its back needs
    // redrawing, and a curve must not turn it yet.
    if (fx == cx && fy == cy) {
        Mark(report, bx, by);
        return;
    }
    Mark(report, fx, fy);
    TurnOnCurve(game, car, TileAt(game, cx, cy), cx, cy);
}

static int DeliveredHere(const GameState *game, int32_t car) {
    int32_t x = game->carX[car], y = game->carY[car];
    if (x % CELL_SIZE != 0 || y % CELL_SIZE != 0) return 0;
    int tile = TileAt(game, x / CELL_SIZE, y / CELL_SIZE);
    return tile >= DepotFirst && DepotKind(tile) == game->carKind[car] &&
           DepotDirection(tile) == game->carDir[car];
}

static int AllWavesReleased(const GameState *game) {
    for (int k = 0; k < CAR_KINDS; k++)
        if (game->wavesLeft[k] != 0) return 0;
    return 1;
}

static void CheckCollisions(GameState *game, int32_t i) {
    for (int32_t j = i + 1; j < game->carCount; j++) {
        int32_t dx = game->carX[i] - game->carX[j], dy = game->carY[i] - game->carY[j];
        if (dx < -CRASH_REACH || dx > CRASH_REACH || dy < -CRASH_REACH || dy > CRASH_REACH)
            continue;
        // Cars offset both ways do not crash: 7 pixels apart in one row is a crash, but 5 across
        // and 3 down is not.
        if (dx != 0 && dy != 0) continue;
        if (game->crashCount >= MAX_CRASHES) continue;
        game->crashX[game->crashCount] = (game->carX[i] + game->carX[j]) / 2;
        game->crashY[game->crashCount] = (game->carY[i] + game->carY[j]) / 2;
        game->crashCount++;
    }
}

static void DeliverAndCollide(GameState *game, StepReport *report) {
    for (int32_t i = 0; i < game->carCount; i++) {
        if (DeliveredHere(game, i)) {
            // Entry i is now the next car, not looked at in this frame: when it
            // stands on its own depot too, it drives on over it.
            Deliver(game, i);
            report->delivered++;
        }
        // Tested inside the loop, so only a frame that delivers the last car can win.
        if (game->carCount == 0 && AllWavesReleased(game)) game->state = LevelDone;
        CheckCollisions(game, i);
    }
}

uint32_t StepTimeBarWidth(const GameState *game) {
    // A limit of 30 with 120 frames left gives 967 / 30 = 32 pixels. Loaded limits are at least
    // 10, so the added 7 cannot make a 33rd.
    return (uint32_t(game->timeLeft) * 8 + 7) / game->timeLimit;
}

static void RunClock(GameState *game, StepReport *report) {
    uint32_t before = StepTimeBarWidth(game);
    game->timeLeft--;
    report->timeBar = game->timeLeft == 0 ? 0 : StepTimeBarWidth(game);
    report->timeBarChanged = report->timeBar != before;
    if (game->timeLeft == 0) game->state = GameOver;
}

static void RunWaves(GameState *game, StepReport *report) {
    for (int k = 0; k < CAR_KINDS; k++) {
        if (game->wavesLeft[k] == 0) continue;
        game->waveTimer[k]--;
        // An interval of 0 leaves the timer at 0 and the next frame takes it to -1, which must
        // still release.
        int release = game->waveTimer[k] <= 0;
        if (!release && game->waveTimer[k] > WARN_FRAMES) continue;
        if (!release) report->warningKinds |= 1 << k;
        for (int32_t d = 0; d < game->depotCount; d++) {
            if (game->depotKind[d] != k) continue;
            if (release)
                StepAddCar(game, game->depotCol[d], game->depotRow[d], game->depotDir[d], k);
            else
                Mark(report, game->depotCol[d], game->depotRow[d]);
        }
        if (release) {
            game->wavesLeft[k]--;
            game->waveTimer[k] = game->waveInterval[k];
        }
    }
}

static int32_t EndingOf(int32_t state) {
    switch (state) {
    case LevelDone: return StepWon;
    case Crash: return StepCrashed;
    case GameOver: return StepTimeUp;
    default: return StepGoesOn;
    }
}

void StepFrame(GameState *game, int32_t tapColumn, int32_t tapRow, StepReport *report) {
    StepReport unread;
    StepReport *out = report ? report : &unread;
    *out = StepReport();
    if (game->state != Playing) {
        out->ending = EndingOf(game->state);
        return;
    }
    Tap(game, tapColumn, tapRow, out);
    // Every car moves before any pair is compared, so collisions are judged on the positions at
    // the frame's end.
    for (int32_t car = 0; car < game->carCount; car++) MoveCar(game, car, out);
    DeliverAndCollide(game, out);
    if (game->crashCount != 0) {
        out->crashed = 1;
        game->state = Crash;
    }
    RunClock(game, out);
    // A released car already matches DeliveredHere on its own depot; releasing before
    // DeliverAndCollide would count it as delivered at once.
    RunWaves(game, out);
    out->ending = EndingOf(game->state);
}

int32_t StepWaitsAt(const GameState *game, int32_t car) {
    // MoveCar holds a waiting car exactly on its cell, so a car between cells is not waiting.
    if (game->carX[car] % CELL_SIZE != 0 || game->carY[car] % CELL_SIZE != 0) return STEP_NO_CELL;
    int32_t direction = game->carDir[car];
    int32_t column = game->carX[car] / CELL_SIZE + StepColumn[direction];
    int32_t row = game->carY[car] / CELL_SIZE + StepRow[direction];
    if (!OnBoard(column, row) || !StepClosedTo(TileAt(game, column, row), direction)) return STEP_NO_CELL;
    return row * BOARD_COLUMNS + column;
}

// Derived from the clock, with no counter kept: a limit of 30 with 117 left means 3 frames played.
// Before the first frame it is 0.
int32_t StepFramesPlayed(const GameState *game) { return int32_t(game->timeLimit) * 4 - game->timeLeft; }
