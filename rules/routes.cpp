#include "rules/routes.h"

#include <set>
#include <tuple>

#include "game/GameState.h"
#include "game/Step.h"

namespace {

constexpr const char *kDirectionName[4] = {"up", "right", "down", "left"};

int Opposite(int direction) { return (direction + 2) % 4; }

std::string CellName(int column, int row) {
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

uint8_t TileAt(const LevelBytes &level, int column, int row) {
    return level[size_t(LEVEL_TILES + row * BOARD_COLUMNS + column)];
}

bool IsCurve(uint8_t tile) { return tile >= CurveBottomRight && tile <= CurveTopRight; }

// The direction a car leaves the tile with, or -1 when the tile does not
// join the side it came in by. A car turns as the game turns it; a curve
// that does not turn it was entered from a side it does not join.
int DirectionThrough(uint8_t tile, int direction) {
    const bool horizontal = direction == DirLeft || direction == DirRight;
    switch (tile) {
    case TileStraightH: return horizontal ? direction : -1;
    case TileStraightV: return horizontal ? -1 : direction;
    case CrossingOpenH:
    case CrossingOpenV:
    case TileCrossing: return direction;
    default: break;
    }
    if (!IsCurve(tile)) return -1;
    const int turned = StepTurn(tile, direction);
    return turned == direction ? -1 : turned;
}

Route Trace(const LevelBytes &level, int column, int row) {
    const int code = TileAt(level, column, row) - DepotFirst;
    Route route{column, row, code / 4, {}, false, ""};
    int direction = code % 4;
    // Every tile turns distinct incoming directions into distinct outgoing ones,
    // so a route that does not stop comes back to its own depot: it ends.
    for (;;) {
        column += StepColumn[direction];
        row += StepRow[direction];
        const std::string where = " at " + CellName(column, row);
        if (column < 0 || column >= BOARD_COLUMNS || row < 0 || row >= BOARD_ROWS) {
            route.problem = "leaves the board" + where;
            return route;
        }
        const uint8_t tile = TileAt(level, column, row);
        if (tile >= DepotFirst && tile <= DepotLast) {
            route.steps.push_back({column, row, direction, direction});
            const int kind = (tile - DepotFirst) / 4, facing = (tile - DepotFirst) % 4;
            route.delivered = kind == route.kind && facing == direction;
            if (!route.delivered)
                route.problem = "runs over a depot of kind " + std::to_string(kind) + " facing " +
                                kDirectionName[facing] + where;
            return route;
        }
        if (tile == TileEmpty) {
            route.problem = "runs onto an empty cell" + where;
            return route;
        }
        const int next = DirectionThrough(tile, direction);
        if (next < 0) {
            route.problem = std::string("enters track from a side it does not join, moving ") +
                            kDirectionName[direction] + where;
            return route;
        }
        route.steps.push_back({column, row, direction, next});
        direction = next;
    }
}

std::string RouteName(const Route &route) {
    return "kind " + std::to_string(route.kind) + " from " + CellName(route.column, route.row);
}

// Sides are named by the direction that points at them from the cell's centre.
using Passage = std::tuple<int, int, int, int>;   // column, row, side in, side out

void ReportTwoWayTrack(const std::vector<Route> &routes, std::vector<std::string> *problems) {
    std::set<Passage> passages;
    for (const Route &route : routes)
        for (const RouteStep &step : route.steps)
            passages.insert({step.column, step.row, Opposite(step.entered), step.direction});
    std::set<std::pair<int, int>> reported;
    for (const auto &[column, row, in, out] : passages)
        if (passages.count({column, row, out, in}) && reported.insert({column, row}).second)
            problems->push_back("track driven both ways at " + CellName(column, row));
}

}  // namespace

std::vector<Route> TraceRoutes(const LevelBytes &level) {
    std::vector<Route> routes;
    for (int row = 0; row < BOARD_ROWS; row++) {
        for (int column = 0; column < BOARD_COLUMNS; column++) {
            const uint8_t tile = TileAt(level, column, row);
            if (tile < DepotFirst || tile > DepotLast) continue;
            if (level[size_t(LEVEL_WAVES + (tile - DepotFirst) / 4)] == 0) continue;
            routes.push_back(Trace(level, column, row));
        }
    }
    return routes;
}

std::vector<std::string> RouteProblems(const LevelBytes &level) {
    std::vector<std::string> problems;
    const std::vector<Route> routes = TraceRoutes(level);
    for (const Route &route : routes) {
        if (!route.problem.empty()) problems.push_back(RouteName(route) + " " + route.problem);
        const int direction = (TileAt(level, route.column, route.row) - DepotFirst) % 4;
        const int column = route.column + StepColumn[direction], row = route.row + StepRow[direction];
        if (column < 0 || column >= BOARD_COLUMNS || row < 0 || row >= BOARD_ROWS) continue;
        const uint8_t ahead = TileAt(level, column, row);
        // A car held there is set back onto its own depot and delivered at once.
        if (StepSwitch(ahead) != ahead)
            problems.push_back(RouteName(route) + " has a crossing right at its exit " +
                               CellName(column, row));
    }
    ReportTwoWayTrack(routes, &problems);
    return problems;
}
