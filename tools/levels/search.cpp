/*
 * Looks for winning taps by a beam search over whole saved games. Each round takes the games in
 * the beam, tries waiting or tapping one crossing, plays a few frames, and keeps the best-ranked
 * distinct results for the next round. The game plays in the shared record s, so each try first
 * copies a saved state into it, and a surviving one is copied out again. The first win found is
 * trimmed of needless taps and returned.
 */
#include "search.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "game/GameState.h"
#include "routes.h"

namespace {

struct Game {
    GameState state;
    Schedule taps;
    int64_t rank = 0;
};

enum {
    DELIVERY_WORTH = 10000,   // beats any amount of progress
    TAP_COST = 4,             // as much as a car waiting two frames
};

// How far along its route a car of a kind is, in pixels, by the cell under
// its centre and its direction.
class Progress {
public:
    explicit Progress(const LevelBytes &level) {
        for (const Route &route : TraceRoutes(level)) {
            const int depot = route.row * BOARD_COLUMNS + route.column;
            cells_[Key(route.kind, depot, (level[size_t(depot)] - DepotFirst) % 4)] = 0;
            for (size_t i = 0; i < route.steps.size(); i++) {
                const RouteStep &step = route.steps[i];
                const int cell = step.row * BOARD_COLUMNS + step.column;
                const int distance = int(i + 1) * CELL_SIZE;
                // Filed under both the entering and the leaving direction, as a car in a bend may
                // face either way.
                cells_[Key(route.kind, cell, step.entered)] = distance;
                cells_[Key(route.kind, cell, step.direction)] = distance;
            }
        }
    }

    int64_t Of(const GameState &game) const {
        int64_t total = 0;
        for (int i = 0; i < game.carCount; i++) {
            const int column = (game.carX[i] + CELL_SIZE / 2) / CELL_SIZE;
            const int row = (game.carY[i] + CELL_SIZE / 2) / CELL_SIZE;
            auto found = cells_.find(Key(game.carKind[i], row * BOARD_COLUMNS + column, game.carDir[i]));
            if (found != cells_.end()) total += found->second;
        }
        return total;
    }

private:
    // Unique while direction is 0 to 3: kind 1, cell 23, direction 2 on a 90-cell board gives (90
    // + 23) * 4 + 2 = 454.
    static int Key(int kind, int cell, int direction) { return (kind * BOARD_CELLS + cell) * 4 + direction; }
    std::map<int, int> cells_;
};

// What tells two games apart for the rest of the level.
uint64_t GameKey(const GameState &game) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void *data, size_t size) {
        const uint8_t *bytes = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(game.board, sizeof game.board);
    mix(&game.carCount, sizeof game.carCount);
    // Only slots in use are hashed; leftovers past carCount could make equal games look different.
    const size_t cars = size_t(std::clamp(game.carCount, 0, int(MAX_CARS))) * sizeof(int32_t);
    mix(game.carX, cars);
    mix(game.carY, cars);
    mix(game.carDir, cars);
    mix(game.carKind, cars);
    mix(game.wavesLeft, sizeof game.wavesLeft);
    mix(game.waveTimer, sizeof game.waveTimer);
    return hash;
}

// The frame 0 is a placeholder that the search overwrites when it uses the tap. Cell 23 is column
// 3, row 2.
std::vector<Tap> Crossings(const GameState &game) {
    std::vector<Tap> crossings;
    for (int cell = 0; cell < BOARD_CELLS; cell++)
        if (game.board[cell] == CrossingOpenH || game.board[cell] == CrossingOpenV)
            crossings.push_back({0, cell % BOARD_COLUMNS, cell / BOARD_COLUMNS});
    return crossings;
}

bool Wins(const LevelBytes &level, const Schedule &schedule, PlayResult *play) {
    PlayResult result = PlayLevel(level, schedule);
    // *play is left alone on a loss, so a failed trial does not replace the last winning game.
    if (result.ending != Ending::Won) return false;
    *play = result;
    return true;
}

// Drops the taps the win does not need: single ones, then a tap together with
// the next one on the same crossing, which the search may add to nudge a car.
Schedule Simplified(const LevelBytes &level, Schedule schedule, PlayResult *play) {
    // Goes backwards so that dropping a tap does not shift those still to be tried.
    for (size_t i = schedule.size(); i-- > 0;) {
        Schedule shorter = schedule;
        shorter.erase(shorter.begin() + long(i));
        if (Wins(level, shorter, play)) schedule = shorter;
    }
    size_t i = 0;
    while (i < schedule.size()) {
        size_t j = i + 1;
        while (j < schedule.size() && (schedule[j].column != schedule[i].column || schedule[j].row != schedule[i].row))
            j++;
        if (j < schedule.size()) {
            Schedule shorter = schedule;
            // The later tap goes first, or removing i would shift j. After a success i stays put,
            // since it now points at the following tap.
            shorter.erase(shorter.begin() + long(j));
            shorter.erase(shorter.begin() + long(i));
            if (Wins(level, shorter, play)) {
                schedule = shorter;
                continue;
            }
        }
        i++;
    }
    // Needed when no tap could be dropped, as *play has not been written then.
    Wins(level, schedule, play);
    return schedule;
}

}  // namespace

SearchResult SearchSchedule(const LevelBytes &level, const SearchOptions &options) {
    SearchResult result;
    LevelInPlay play(level);
    const Progress progress(level);
    const std::vector<Tap> crossings = Crossings(s);
    std::vector<Game> beam(1);
    std::memcpy(&beam[0].state, &s, sizeof s);
    while (!beam.empty()) {
        std::vector<Game> next;
        std::unordered_set<uint64_t> seen;
        for (const Game &game : beam) {
            // Option -1 is waiting. Ten games and four crossings make up to 50 tries a round.
            for (int option = -1; option < int(crossings.size()); option++) {
                std::memcpy(&s, &game.state, sizeof s);
                Schedule taps = game.taps;
                if (option >= 0) {
                    taps.push_back(crossings[size_t(option)]);
                    taps.back().frame = PlayedFrames();
                }
                for (int frame = 0; frame < options.stepFrames && s.state == Playing; frame++) {
                    PlayFrame(frame == 0 && option >= 0 ? &taps.back() : 0);
                    result.framesPlayed++;
                }
                const Ending ending = EndingOf(s.state);
                if (ending == Ending::Won) {
                    result.won = true;
                    result.schedule = Simplified(level, taps, &result.play);
                    return result;
                }
                // Drops lost games and repeats. The beam is sorted, so of equal games the one from
                // the best-ranked parent stays.
                if (ending != Ending::Stuck || !seen.insert(GameKey(s)).second) continue;
                Game kept;
                std::memcpy(&kept.state, &s, sizeof s);
                kept.taps = std::move(taps);
                // A score of 10 counts as two deliveries: with 300 pixels of progress and 3 taps
                // the rank is 20000 + 300 - 12 = 20288. taps has been moved from, so kept.taps is
                // counted.
                kept.rank = int64_t(s.score / 5) * DELIVERY_WORTH + progress.Of(s) -
                            int64_t(kept.taps.size()) * TAP_COST;
                next.push_back(std::move(kept));
            }
        }
        // A round may yield fewer games than the beam holds, and partial_sort must not be given a
        // middle past the end.
        const size_t width = std::min(next.size(), size_t(options.beamWidth));
        std::partial_sort(next.begin(), next.begin() + long(width), next.end(),
                          [](const Game &a, const Game &b) { return a.rank > b.rank; });
        next.resize(width);
        beam = std::move(next);
    }
    return result;
}
