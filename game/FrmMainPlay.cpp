// Play: loading a level into the game record and the frame step of the cars,
// the deliveries, the crashes, the clock and the waves.
#include "game/FrmMain.h"

#include "game/GameState.h"
#include "game/main.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"
#include "sound/samples.h"
#include "sound/sndmgr.h"

// Loads a level from its pack into the game record s and moves it on by one frame per event.
// FrmMainPlayFrame fixes the order: the tap, the cars' moves, deliveries and collisions, then the
// clock and the waves. Cars live in parallel arrays filled from 0 to carCount - 1, with positions
// in pixels measured from the board's corner, not the screen's. A step that ends the level just
// sets s.state, and the next event goes to that state's handler. Changed cells are marked with
// AddRect and painted later by FrmMainUpdate.
enum {
    SoundSwitch = 0,
    SoundCrash = 1,
    SoundRelease = 2,
    SoundDelivered = 3,
    LAST_EFFECT_CHANNEL = 16,   // channel 0 is the music's; effects take 0..16
    RELEASE_CHANNEL = 16,       // + kind: one warning sound per kind
    WARN_FRAMES = 10,           // depots blink and sound this long before a wave
    HOLD_WAVE = 16,             // a wave waits while a car is about to enter a depot
    CRASH_REACH = 7,            // pixels: closer than this on one line is a crash
    SCORE_PER_CAR = 5,
};

static void PlayEffect(int effect) {
    PlaySample(0, LAST_EFFECT_CHANNEL, sndr[effect], 256, SND_RATE, 0);
}

static int OnBoard(int32_t column, int32_t row) {
    return column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < BOARD_ROWS;
}

// Cells off the board hold no track.
static int TileAt(int32_t column, int32_t row) {
    return OnBoard(column, row) ? int(s.board[row * BOARD_COLUMNS + column]) : int(TileEmpty);
}

// A depot tile is DepotFirst + 4 * kind + direction, so DepotFirst + 9 is kind 2, direction 1.
static int DepotKind(int tile) { return (tile - DepotFirst) / 4; }
static int DepotDirection(int tile) { return (tile - DepotFirst) % 4; }
static int IsVertical(int direction) { return direction == DirUp || direction == DirDown; }

void NewCar(int32_t column, int32_t row, int32_t direction, int32_t kind) {
    if (s.carCount >= MAX_CARS) return;
    int32_t i = s.carCount++;
    s.carX[i] = CELL_SIZE * column;
    s.carY[i] = CELL_SIZE * row;
    s.carDir[i] = direction;
    s.carKind[i] = kind;
}

void DelCar(int32_t index) {
    // Closes the gap by shifting the later cars down, which keeps their order: with three cars,
    // deleting car 1 moves car 2 to 1.
    for (int32_t i = index; i + 1 < s.carCount; i++) {
        s.carX[i] = s.carX[i + 1];
        s.carY[i] = s.carY[i + 1];
        s.carDir[i] = s.carDir[i + 1];
        s.carKind[i] = s.carKind[i + 1];
    }
    s.carCount--;
    s.score = uint16_t(s.score + SCORE_PER_CAR);
    DrawScore();
    topUpdate = 1;
}

const uint8_t *SelectedLevelData(void) {
    if (s.pack < 0 || s.pack >= NBPACKS) return 0;
    uint16_t level = Level[s.pack];
    if (level >= NBLEVELS[s.pack] || level >= MAX_LEVELS) return 0;
    return Lvl_[s.pack][level].data;
}

// Tiles without a meaning, and depots past the tenth, are read as empty track.
static void LoadBoard(const uint8_t *level, int kindHasDepot[CAR_KINDS]) {
    for (int cell = 0; cell < BOARD_CELLS; cell++) {
        int tile = level[LEVEL_TILES + cell];
        if (!TileHasMeaning(tile)) tile = TileEmpty;
        if (tile >= DepotFirst && s.depotCount == MAX_DEPOTS) tile = TileEmpty;
        s.board[cell] = uint8_t(tile);
        if (tile < DepotFirst) continue;
        int32_t d = s.depotCount++;
        s.depotCol[d] = cell % BOARD_COLUMNS;
        s.depotRow[d] = cell / BOARD_COLUMNS;
        s.depotKind[d] = DepotKind(tile);
        s.depotDir[d] = DepotDirection(tile);
        kindHasDepot[s.depotKind[d]] = 1;
    }
}

HandlerEnd FrmMainLevelStart(EventRecord *) {
    // The music has to stop before its sample is freed below.
    StopSample(0);
    isHighScore = 0;
    if (snd) {
        Free(snd);
        snd = 0;
    }
    const uint8_t *level = SelectedLevelData();
    if (!level) {
        s.state = MenuStart;
        return EndSameEvent;
    }
    // LoadBoard appends depots, so the count must be 0 before it runs.
    s.depotCount = 0;
    s.carCount = 0;
    s.crashCount = 0;
    int kindHasDepot[CAR_KINDS] = {0, 0, 0, 0};
    LoadBoard(level, kindHasDepot);
    for (int k = 0; k < CAR_KINDS; k++) {
        // The first wave comes out in the second play frame: RunWaves counts 2 down to 1, then to
        // 0.
        s.waveTimer[k] = 2;
        // Waves of a kind without a depot would release no car, yet AllWavesReleased would wait
        // for them.
        s.wavesLeft[k] = kindHasDepot[k] ? level[LEVEL_WAVES + k] : 0;
        s.waveInterval[k] = level[LEVEL_INTERVALS + k] * 2;
    }
    // A time value of 0 would end nothing and divide by zero in the time bar.
    int time = level[LEVEL_TIME] != 0 ? level[LEVEL_TIME] : 1;
    // A time byte of 30 gives a limit of 300 and 1200 play frames, which starts the bar at 32
    // pixels.
    s.timeLimit = uint16_t(time * 10);
    s.timeLeft = s.timeLimit * 4;
    FrmMainClose();   // the first frame draws the level afresh
    s.state = Playing;
    return EndWithUpdate;
}

static void Tap(const EventRecord *event) {
    if (event->kind != EventPenDown || event->penY <= TOP_BAR_HEIGHT) return;
    int32_t row = (event->penY - TOP_BAR_HEIGHT) / CELL_SIZE;
    int32_t column = event->penX / CELL_SIZE;
    if (!OnBoard(column, row)) return;
    uint8_t &tile = s.board[row * BOARD_COLUMNS + column];
    if (tile != CrossingOpenH && tile != CrossingOpenV) return;
    PlayEffect(SoundSwitch);
    tile = tile == CrossingOpenH ? CrossingOpenV : CrossingOpenH;
    AddRect(column, row);
}

// Here from is the way the car travels, not the side it comes from: on CurveBottomRight a car
// going up enters at the bottom and leaves to the right. A direction with no entry in Turns runs
// straight on.
struct Turn {
    int tile, from, to;
};

static const Turn Turns[] = {
    {CurveBottomRight, DirUp, DirRight}, {CurveBottomRight, DirLeft, DirDown},
    {CurveBottomLeft, DirUp, DirLeft},   {CurveBottomLeft, DirRight, DirDown},
    {CurveTopLeft, DirDown, DirLeft},    {CurveTopLeft, DirRight, DirUp},
    {CurveTopRight, DirDown, DirRight},  {CurveTopRight, DirLeft, DirUp},
};

// A car turns once it stands on the curve's cell: it is put back exactly on
// the cell along the way it came and takes the new direction.
static void TurnOnCurve(int32_t car, int tile, int32_t column, int32_t row) {
    for (const Turn &turn : Turns) {
        if (turn.tile != tile || turn.from != s.carDir[car]) continue;
        if (IsVertical(turn.from))
            s.carY[car] = CELL_SIZE * row;
        else
            s.carX[car] = CELL_SIZE * column;
        s.carDir[car] = turn.to;
        return;
    }
}

static void MoveCar(int32_t car) {
    int32_t &x = s.carX[car];
    int32_t &y = s.carY[car];
    int direction = s.carDir[car];
    int32_t cx = (x + CELL_SIZE / 2) / CELL_SIZE, cy = (y + CELL_SIZE / 2) / CELL_SIZE;
    int32_t fx = cx, fy = cy, bx = cx, by = cy;
    switch (direction) {
    case DirUp:
        y -= CAR_SPEED;
        // Division rounds towards 0, so without the test -3 would count as row 0 and not as off
        // the board.
        fy = y < 0 ? -1 : y / CELL_SIZE;
        by = (y + CELL_SIZE) / CELL_SIZE;
        break;
    case DirRight:
        // Measured at the car's far edge, so a car that lands exactly on a cell already has the
        // next one in front. Going left or up, the front is then still the cell itself.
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
    int front = TileAt(fx, fy);
    int closed = IsVertical(direction) ? CrossingOpenH : CrossingOpenV;
    if (front == closed) {
        // A car facing a crossing set against it is put back on its own cell, and this repeats
        // until a tap switches the crossing.
        x = CELL_SIZE * cx;
        y = CELL_SIZE * cy;
    }
    if (front >= DepotFirst) {
        int kind = DepotKind(front);
        // The hold is above WARN_FRAMES, so it also stops the blinking, and it is renewed while
        // the depot stays in front.
        if (s.waveTimer[kind] < HOLD_WAVE) s.waveTimer[kind] = HOLD_WAVE;
    }
    AddRect(cx, cy);
    // While the front is still in the centre cell, the tail may reach into the cell behind, so
    // that one is marked and no turn is tried.
    if (fx == cx && fy == cy) {
        AddRect(bx, by);
        return;
    }
    AddRect(fx, fy);
    TurnOnCurve(car, TileAt(cx, cy), cx, cy);
}

static int DeliveredHere(int32_t car) {
    int32_t x = s.carX[car], y = s.carY[car];
    // Delivery needs exact alignment, the car's own kind and the depot's direction. A car released
    // by RunWaves is first tested after it has moved.
    if (x % CELL_SIZE != 0 || y % CELL_SIZE != 0) return 0;
    int tile = TileAt(x / CELL_SIZE, y / CELL_SIZE);
    return tile >= DepotFirst && DepotKind(tile) == s.carKind[car] &&
           DepotDirection(tile) == s.carDir[car];
}

static int AllWavesReleased(void) {
    for (int k = 0; k < CAR_KINDS; k++)
        if (s.wavesLeft[k] != 0) return 0;
    return 1;
}

static void CheckCollisions(int32_t i) {
    for (int32_t j = i + 1; j < s.carCount; j++) {
        int32_t dx = s.carX[i] - s.carX[j], dy = s.carY[i] - s.carY[j];
        if (dx < -CRASH_REACH || dx > CRASH_REACH || dy < -CRASH_REACH || dy > CRASH_REACH)
            continue;
        // Cars within 7 pixels crash only when they are level on one axis: offsets 5 and 0 crash,
        // 3 and 3 do not.
        if (dx != 0 && dy != 0) continue;
        if (s.crashCount >= MAX_CRASHES) continue;
        s.crashX[s.crashCount] = (s.carX[i] + s.carX[j]) / 2;
        s.crashY[s.crashCount] = (s.carY[i] + s.carY[j]) / 2;
        s.crashCount++;
    }
}

static void DeliverAndCollide(void) {
    for (int32_t i = 0; i < s.carCount; i++) {
        if (DeliveredHere(i)) {
            PlayEffect(SoundDelivered);
            DelCar(i);   // entry i is now the next car; it is delivered next frame
        }
        // The loop body needs a car to start with, so the empty board before the first wave does
        // not end the level.
        if (s.carCount == 0 && AllWavesReleased()) s.state = LevelDone;
        CheckCollisions(i);
    }
}

static void RunClock(void) {
    uint32_t before = TimeBarWidth();
    s.timeLeft--;
    uint32_t after = s.timeLeft == 0 ? 0 : TimeBarWidth();
    if (after != before) {
        DrawTimeBar(after);
        topUpdate = 1;
    }
    if (s.timeLeft == 0) {
        // Set after the deliveries and crashes, so time running out replaces LevelDone or Crash
        // from the same frame.
        s.state = GameOver;
        isHighScore = isHiscore(s.score);
    }
}

static void RunWaves(void) {
    for (int k = 0; k < CAR_KINDS; k++) {
        if (s.wavesLeft[k] == 0) continue;
        s.waveTimer[k]--;
        int release = s.waveTimer[k] <= 0;
        // An interval byte of 20 gives 40 frames between waves when nothing holds them: 29 quiet
        // ones, ten that blink and sound, then the release.
        if (!release && s.waveTimer[k] > WARN_FRAMES) continue;
        if (!release) SetSample(RELEASE_CHANNEL + k, sndr[SoundRelease], 64, SND_RATE);
        for (int32_t d = 0; d < s.depotCount; d++) {
            if (s.depotKind[d] != k) continue;
            if (release)
                NewCar(s.depotCol[d], s.depotRow[d], s.depotDir[d], k);
            else
                AddRect(s.depotCol[d], s.depotRow[d]);
        }
        if (release) {
            s.wavesLeft[k]--;
            s.waveTimer[k] = s.waveInterval[k];
        }
    }
}

void FrmMainPlayFrame(EventRecord *event) {
    _WinSetDrawWindow(Offscreen);
    Tap(event);
    for (int32_t car = 0; car < s.carCount; car++) MoveCar(car);
    DeliverAndCollide();
    if (s.crashCount != 0) {
        PlayEffect(SoundCrash);
        s.state = Crash;
        timeWait = TimGetTicks();
    }
    RunClock();
    RunWaves();
    Delay();
}
