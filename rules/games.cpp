#include "rules/games.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// A replay that reaches the kept game's record on a frame from which both
// schedules tap alike plays on as the kept game did.
struct Rejoin {
    const Recording *kept = 0;
    int from = 0;         // the first frame from which the taps agree
    bool joined = false;  // on the frame the game has played to
};

bool Rejoins(const GameState &game, const Rejoin &rejoin) {
    if (!rejoin.kept) return false;
    const int frame = StepFramesPlayed(&game);
    return frame >= rejoin.from && frame < rejoin.kept->frames() &&
           std::memcmp(&game, &rejoin.kept->frame(frame), sizeof game) == 0;
}

// Plays the game on to its end, tapping as the schedule says from tap `next`
// on; each frame's starting record goes to `frames` when it is given.
PlayResult PlayOn(GameState game, const Schedule &schedule, size_t next, std::vector<GameState> *frames,
                  Rejoin *rejoin = 0) {
    while (game.state == Playing) {
        if (rejoin && Rejoins(game, *rejoin)) {
            rejoin->joined = true;
            return rejoin->kept->result();
        }
        if (frames) frames->push_back(game);
        const Tap *tap =
            next < schedule.size() && schedule[next].frame == StepFramesPlayed(&game) ? &schedule[next++] : 0;
        PlayFrame(&game, tap);
    }
    return Result(game);
}

// The first frame at which two schedules tap differently: the games agree
// before it.
int FirstDifference(const Schedule &a, const Schedule &b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
    if (i == a.size() && i == b.size()) return 1 << 30;
    if (i == a.size()) return b[i].frame;
    if (i == b.size()) return a[i].frame;
    return std::min(a[i].frame, b[i].frame);
}

size_t FirstTapFrom(const Schedule &schedule, int frame) {
    size_t next = 0;
    while (next < schedule.size() && schedule[next].frame < frame) next++;
    return next;
}

// The first frame from which the two schedules tap alike to the end.
int AgreeFrom(const Schedule &a, const Schedule &b) {
    size_t i = a.size(), j = b.size();
    while (i > 0 && j > 0 && a[i - 1] == b[j - 1]) i--, j--;
    const int afterA = i > 0 ? a[i - 1].frame + 1 : 0, afterB = j > 0 ? b[j - 1].frame + 1 : 0;
    return std::max(afterA, afterB);
}

}  // namespace

PlayResult PlayLevel(const LevelBytes &level, const Schedule &schedule) {
    return PlayOn(LevelStartState(level), schedule, 0, 0);
}

Recording::Recording(const LevelBytes &level, const Schedule &schedule) : schedule_(schedule) {
    result_ = PlayOn(LevelStartState(level), schedule, 0, &frames_);
}

Recording::Recording(const Recording &base, const Schedule &schedule) : schedule_(schedule) {
    const int from = std::min(FirstDifference(base.schedule_, schedule), base.frames());
    if (from >= base.frames()) {
        frames_ = base.frames_;
        result_ = base.result_;
        return;
    }
    frames_.assign(base.frames_.begin(), base.frames_.begin() + long(from));
    const GameState &start = base.frames_[size_t(from)];
    Rejoin rejoin{&base, AgreeFrom(base.schedule_, schedule)};
    result_ = PlayOn(start, schedule, FirstTapFrom(schedule, from), &frames_, &rejoin);
    if (rejoin.joined) frames_.insert(frames_.end(), base.frames_.begin() + long(frames_.size()), base.frames_.end());
}

PlayResult Recording::Replay(const Schedule &schedule, int from) const {
    if (from >= int(frames_.size())) return result_;
    const GameState &start = frames_[size_t(std::max(from, 0))];
    Rejoin rejoin{this, AgreeFrom(schedule_, schedule)};
    return PlayOn(start, schedule, FirstTapFrom(schedule, StepFramesPlayed(&start)), 0, &rejoin);
}

PlayResult Recording::Play(const Schedule &schedule) const { return Replay(schedule, FirstDifference(schedule_, schedule)); }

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

