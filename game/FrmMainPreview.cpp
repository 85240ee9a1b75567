// The chosen level's board in small on the menu's play page: each cell a few
// device pixels of road, crossing or depot, depots in their kind's colour with
// their arrow turned as on the board.
#include "game/FrmMain.h"

#include "game/GameState.h"
#include "platform/video.h"

enum {
    CELL = 7,   // device pixels a cell
    PREVIEW_WIDTH = CELL * BOARD_COLUMNS,
    PREVIEW_HEIGHT = CELL * BOARD_ROWS,
    ROAD_LOW = 2,
    ROAD_HIGH = 4,   // a road's band across the cell, inclusive
};

struct Colour {
    uint8_t r, g, b;
};

static const Colour Ground = {62, 116, 49}, Road = {74, 78, 87}, Barrier = {212, 42, 34},
                    Junction = {242, 194, 27}, Arrow = {255, 255, 255};
// The kinds' colours, as their cars and depots show them.
static const Colour Kinds[CAR_KINDS] = {{216, 58, 46}, {47, 111, 216}, {242, 194, 27}, {39, 163, 90}};

// Which of the four sides a tile's road reaches: up, right, down, left.
struct Sides {
    bool side[4];
};

static Sides RoadSides(int tile) {
    switch (tile) {
    case TileStraightH: return {{false, true, false, true}};
    case TileStraightV: return {{true, false, true, false}};
    case CrossingOpenH:
    case CrossingOpenV:
    case TileCrossing: return {{true, true, true, true}};
    case CurveBottomRight: return {{false, true, true, false}};
    case CurveBottomLeft: return {{false, false, true, true}};
    case CurveTopLeft: return {{true, false, false, true}};
    case CurveTopRight: return {{true, true, false, false}};
    default: return {{false, false, false, false}};
    }
}

static bool InBand(int v) { return v >= ROAD_LOW && v <= ROAD_HIGH; }

// Whether (x, y) of a cell lies on the road that reaches these sides.
static bool OnRoad(const Sides &sides, int x, int y) {
    const bool road = sides.side[0] || sides.side[1] || sides.side[2] || sides.side[3];
    return (road && InBand(x) && InBand(y)) || (InBand(x) && y < ROAD_LOW && sides.side[DirUp]) ||
           (InBand(y) && x > ROAD_HIGH && sides.side[DirRight]) ||
           (InBand(x) && y > ROAD_HIGH && sides.side[DirDown]) ||
           (InBand(y) && x < ROAD_LOW && sides.side[DirLeft]);
}

// The closed way's ends of a switchable crossing carry a red barrier.
static bool OnBarrier(int tile, int x, int y) {
    if (tile == CrossingOpenH) return InBand(x) && (y == 0 || y == CELL - 1);
    if (tile == CrossingOpenV) return InBand(y) && (x == 0 || x == CELL - 1);
    return false;
}

// An arrow pointing up, turned to the depot's direction.
static const char *const ArrowUp[CELL] = {
    ".......", "...#...", "..###..", ".#.#.#.", "...#...", "...#...", ".......",
};

static bool OnArrow(int direction, int x, int y) {
    const int last = CELL - 1;
    int ax = x, ay = y;
    if (direction == DirRight) ax = y, ay = last - x;
    if (direction == DirDown) ax = last - x, ay = last - y;
    if (direction == DirLeft) ax = last - y, ay = x;
    return ArrowUp[ay][ax] == '#';
}

static Colour CellPixel(int tile, int x, int y) {
    if (tile >= DepotFirst && tile <= DepotLast) {
        const int kind = (tile - DepotFirst) / 4, direction = (tile - DepotFirst) % 4;
        return OnArrow(direction, x, y) ? Arrow : Kinds[kind];
    }
    if (OnBarrier(tile, x, y)) return Barrier;
    if (tile == TileCrossing && x == CELL / 2 && y == CELL / 2) return Junction;
    return OnRoad(RoadSides(tile), x, y) ? Road : Ground;
}

void DrawLevelPreview(const uint8_t *level, int32_t x, int32_t y) {
    BitmapRecord *preview = _BmpCreate(PREVIEW_WIDTH, PREVIEW_HEIGHT);
    if (!preview) return;
    uint16_t *pixels = _BmpGetBits(preview);
    for (int row = 0; row < PREVIEW_HEIGHT; row++) {
        for (int column = 0; column < PREVIEW_WIDTH; column++) {
            int tile = level[LEVEL_TILES + (row / CELL) * BOARD_COLUMNS + column / CELL];
            if (!TileHasMeaning(tile)) tile = TileEmpty;
            const Colour colour = CellPixel(tile, column % CELL, row % CELL);
            pixels[row * PREVIEW_WIDTH + column] = RGB_Color(colour.r, colour.g, colour.b);
        }
    }
    DrawPicture(preview, x, y);
    _BmpDelete(preview);
}
