#include "rules/games.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "game/Step.h"

const char *EndingName(Ending ending) {
    switch (ending) {
    case Ending::Won: return "won";
    case Ending::Crash: return "crash";
    case Ending::TimeUp: return "time's up";
    case Ending::Stuck: break;
    }
    return "stuck";
}

GameState LevelStartState(const LevelBytes &level) {
    GameState game{};
    StepLoadLevel(&game, level.data());
    return game;
}

void PlayFrame(GameState *game, const Tap *tap) {
    StepFrame(game, tap ? tap->column : STEP_NO_CELL, tap ? tap->row : STEP_NO_CELL, 0);
}

Ending EndingOf(const GameState &game) {
    switch (game.state) {
    case LevelDone: return Ending::Won;
    case Crash: return Ending::Crash;
    case GameOver: return Ending::TimeUp;
    default: return Ending::Stuck;
    }
}

PlayResult Result(const GameState &game) { return {EndingOf(game), StepFramesPlayed(&game), game.timeLeft}; }

namespace {

// Plays the game on to its end, tapping as the schedule says from tap `next`
// on; each frame's starting record goes to `frames` when it is given.
PlayResult PlayOn(GameState game, const Schedule &schedule, size_t next, std::vector<GameState> *frames) {
    while (game.state == Playing) {
        if (frames) frames->push_back(game);
        const Tap *tap =
            next < schedule.size() && schedule[next].frame == StepFramesPlayed(&game) ? &schedule[next++] : 0;
        PlayFrame(&game, tap);
    }
    return Result(game);
}

}  // namespace

PlayResult PlayLevel(const LevelBytes &level, const Schedule &schedule) {
    return PlayOn(LevelStartState(level), schedule, 0, 0);
}

Recording::Recording(const LevelBytes &level, const Schedule &schedule) : schedule_(schedule) {
    result_ = PlayOn(LevelStartState(level), schedule, 0, &frames_);
}

PlayResult Recording::Replay(const Schedule &schedule, int from) const {
    if (from >= int(frames_.size())) return result_;
    const GameState &start = frames_[size_t(std::max(from, 0))];
    size_t next = 0;
    while (next < schedule.size() && schedule[next].frame < StepFramesPlayed(&start)) next++;
    return PlayOn(start, schedule, next, 0);
}

namespace {

bool CellEmpty(const GameState &game, int cell) {
    const int column = cell % BOARD_COLUMNS, row = cell / BOARD_COLUMNS;
    for (int i = 0; i < game.carCount; i++)
        if (std::abs(game.carX[i] - column * CELL_SIZE) < CELL_SIZE &&
            std::abs(game.carY[i] - row * CELL_SIZE) < CELL_SIZE)
            return false;
    return true;
}

// The crossing a car stands waiting in front of, with nobody inside it.
bool CrossingToOpen(const GameState &game, Tap *tap) {
    for (int i = 0; i < game.carCount; i++) {
        const int cell = StepWaitsAt(&game, i);
        if (cell == STEP_NO_CELL || !CellEmpty(game, cell)) continue;
        *tap = {StepFramesPlayed(&game), cell % BOARD_COLUMNS, cell / BOARD_COLUMNS};
        return true;
    }
    return false;
}

}  // namespace

PlayResult PlayReacting(const LevelBytes &level, int delay, Schedule *taps) {
    GameState game = LevelStartState(level);
    std::optional<Tap> coming;   // seen, not yet landed
    while (game.state == Playing) {
        Tap seen;
        if (!coming && CrossingToOpen(game, &seen)) coming = Tap{seen.frame + delay, seen.column, seen.row};
        const bool lands = coming && coming->frame == StepFramesPlayed(&game);
        if (lands && taps) taps->push_back(*coming);
        PlayFrame(&game, lands ? &*coming : 0);
        if (lands) coming.reset();
    }
    return Result(game);
}

