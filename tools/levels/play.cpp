/*
 * Runs the headless game on a throwaway copy of the resource archive, and turns tap schedules into
 * text and back. PlayStart makes the copy and starts the platform on it before loading resources;
 * PlayStop releases them before deleting the folder. One file-wide path records the folder, so one
 * session runs at a time.
 */
#include "play.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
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
    // An empty path means there is nothing to remove, so the exit handler does nothing after
    // PlayStop.
    if (!playFolder.empty()) RemoveFolder(playFolder);
    playFolder.clear();
}

}  // namespace

std::string CopyArchiveToTempFolder(const std::string &directory) {
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "vantorel-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so folder then holds the real path.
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
    // A static initialiser runs once, so repeated starts register one handler. It comes before the
    // game's start-up, which may call exit().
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

int PlayedFrames() { return StepFramesPlayed(&s); }

// Schedule files store this value, so a change to the hash makes ReplayKept refuse the ones
// already kept.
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
        // Reads the line afresh, since its first field is already taken from the other stream.
        // Anything after the third number is refused.
        std::istringstream all(line);
        std::string rest;
        const bool read = bool(all >> tap.frame >> tap.column >> tap.row) && !(all >> rest);
        // Frames must rise strictly: after a tap at frame 40, another at 40 is refused.
        const bool inRange = tap.column >= 0 && tap.column < BOARD_COLUMNS && tap.row >= 0 &&
                             tap.row < BOARD_ROWS && tap.frame >= 0 &&
                             (schedule->empty() || tap.frame > schedule->back().frame);
        if (!read || !inRange) {
            *error = "line " + std::to_string(number) + ": expected \"frame column row\", frames rising";
            return false;
        }
        schedule->push_back(tap);
    }
    // The level line may stand anywhere, so its absence shows only at the end.
    if (!hashSeen) *error = "no \"level\" line";
    return hashSeen;
}
