#include "play.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/Step.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"

namespace {

std::string playFolder;

// The game ends a program with exit() when it cannot start, past every
// destructor: the folder goes at exit as well as at PlayStop.
void RemovePlayFolder() {
    if (!playFolder.empty()) RemoveFolder(playFolder);
    playFolder.clear();
}

}  // namespace

std::string CopyArchiveToTempFolder(const std::string &directory) {
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "vantorel-XXXXXX").string();
    if (error || !mkdtemp(folder.data())) return "";
    for (const char *name : {"index.bin", "data.bin"}) {
        if (!std::filesystem::copy_file(directory + "/" + name, folder + "/" + name, error)) {
            RemoveFolder(folder);
            return "";
        }
    }
    return folder;
}

void RemoveFolder(const std::string &folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

bool PlayStart(const std::string &directory) {
    static const bool removedAtExit = std::atexit(RemovePlayFolder) == 0;
    (void)removedAtExit;
    playFolder = CopyArchiveToTempFolder(directory);
    if (playFolder.empty()) return false;
    HeadlessStart(playFolder.c_str());
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;
    InitResources();
    FrmMainInit();
    return true;
}

void PlayStop() {
    ReleaseResources();
    ResetArchive();
    RemovePlayFolder();
}

int TapPenX(const Tap &tap) { return tap.column * CELL_SIZE + CELL_SIZE / 2; }
int TapPenY(const Tap &tap) { return TOP_BAR_HEIGHT + tap.row * CELL_SIZE + CELL_SIZE / 2; }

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

int PlayedFrames() { return StepFramesPlayed(&s); }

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

uint32_t LevelHash(const LevelBytes &level) {
    uint32_t hash = 2166136261u;
    for (uint8_t byte : level) hash = (hash ^ byte) * 16777619u;
    return hash;
}

std::string ScheduleToText(const Schedule &schedule, uint32_t levelHash, const std::string &comment) {
    std::ostringstream out;
    std::istringstream lines(comment);
    for (std::string line; std::getline(lines, line);) out << "# " << line << "\n";
    char hash[16];
    snprintf(hash, sizeof hash, "%08x", levelHash);
    out << "level " << hash << "\n";
    for (const Tap &tap : schedule) out << tap.frame << " " << tap.column << " " << tap.row << "\n";
    return out.str();
}

bool ScheduleFromText(const std::string &text, Schedule *schedule, uint32_t *levelHash, std::string *error) {
    std::istringstream lines(text);
    schedule->clear();
    bool hashSeen = false;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        number++;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first)) continue;
        if (first == "level") {
            std::string hex;
            hashSeen = bool(fields >> hex);
            *levelHash = uint32_t(std::strtoul(hex.c_str(), 0, 16));
            continue;
        }
        Tap tap{};
        std::istringstream all(line);
        std::string rest;
        const bool read = bool(all >> tap.frame >> tap.column >> tap.row) && !(all >> rest);
        const bool inRange = tap.column >= 0 && tap.column < BOARD_COLUMNS && tap.row >= 0 &&
                             tap.row < BOARD_ROWS && tap.frame >= 0 &&
                             (schedule->empty() || tap.frame > schedule->back().frame);
        if (!read || !inRange) {
            *error = "line " + std::to_string(number) + ": expected \"frame column row\", frames rising";
            return false;
        }
        schedule->push_back(tap);
    }
    if (!hashSeen) *error = "no \"level\" line";
    return hashSeen;
}
