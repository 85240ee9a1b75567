// The one game record and the board's codes. The record's byte image is a
// stored format (preference record 0, from offset 4): fields keep their order,
// widths and natural alignment.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum {
    BOARD_COLUMNS = 10,
    BOARD_ROWS = 9,
    BOARD_CELLS = 90,
    CELL_SIZE = 16,        // logical pixels
    TOP_BAR_HEIGHT = 16,
    MAX_CARS = 30,
    MAX_DEPOTS = 10,
    CAR_KINDS = 4,
    MAX_CRASHES = 20,
    MAX_DIRTY_RECTS = 20,
    CAR_SPEED = 2,         // pixels per frame
    FRAMES_PER_SECOND = 20,
};

enum Direction { DirUp = 0, DirRight = 1, DirDown = 2, DirLeft = 3 };

// Values of s.state.
enum {
    MenuStart = 0,
    MenuDraw = 1,
    MenuInput = 2,
    LevelStart = 10,
    Playing = 100,
    Crash = 200,
    CrashWait = 201,
    GameOver = 210,
    TryAgain = 220,
    LevelDone = 300,
    LevelDoneWait = 305,
    NextLevel = 310,
    PackDoneStart = 320,
    PackDoneDraw = 321,
    PackDoneWait = 322,
    EditorStart = 400,
    EditorInput = 401,
};

// Tile codes of s.board.
enum {
    TileEmpty = 0,
    CrossingOpenH = 1,
    CrossingOpenV = 2,
    TileStraightH = 3,
    TileStraightV = 4,
    TileCrossing = 5,
    CurveBottomRight = 12,
    CurveBottomLeft = 13,
    CurveTopLeft = 14,
    CurveTopRight = 15,
    DepotFirst = 32,       // 32 + 4 kind + direction
    DepotLast = 47,
};

static inline int DepotTile(int kind, int direction) { return DepotFirst + 4 * kind + direction; }
// 1 for the codes that mean something on the board.
static inline int TileHasMeaning(int code) {
    return (code >= 0 && code <= 5) || (code >= 12 && code <= 15) ||
           (code >= DepotFirst && code <= DepotLast);
}

// Offsets in a 99-byte level description.
enum {
    LEVEL_TILES = 0,
    LEVEL_WAVES = 90,
    LEVEL_INTERVALS = 94,
    LEVEL_TIME = 98,
};

struct GameState {
    int32_t state;
    int32_t defaultLevel;
    uint16_t defaultMaxLevel;
    int32_t carCount;
    int32_t depotCount;
    int32_t carX[MAX_CARS];
    int32_t carY[MAX_CARS];
    int32_t carDir[MAX_CARS];
    int32_t carKind[MAX_CARS];
    int32_t depotCol[MAX_DEPOTS];
    int32_t depotRow[MAX_DEPOTS];
    int32_t depotKind[MAX_DEPOTS];
    int32_t depotDir[MAX_DEPOTS];
    int32_t wavesLeft[CAR_KINDS];
    int32_t waveInterval[CAR_KINDS];
    int32_t waveTimer[CAR_KINDS];
    int32_t crashCount;
    int32_t crashX[MAX_CRASHES];
    int32_t crashY[MAX_CRASHES];
    uint8_t board[BOARD_CELLS];
    uint16_t score;
    uint16_t timeLimit;
    int32_t timeLeft;
    uint16_t startVolume;
    uint16_t volume;
    int16_t pack;
    int32_t packCheckSum;
};

enum { GAME_STATE_IMAGE_SIZE = 984 };
static_assert(sizeof(GameState) == GAME_STATE_IMAGE_SIZE, "the saved image is 984 bytes");
static_assert(offsetof(GameState, board) == 872, "board at record offset 876");
static_assert(offsetof(GameState, packCheckSum) == 980, "checksum at record offset 984");

extern GameState s;
