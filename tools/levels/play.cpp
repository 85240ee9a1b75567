/*
 * Runs the game's own frame handler from a program, with the global game record s as the state
 * everything here shares. PlayStart has to come first; a LevelInPlay then puts its bytes in the
 * first level's place and brings s to the first frame, and PlayFrame moves s on one frame at a
 * time. PlayLevel, PlayReacting and Recording are built on these and differ in where their taps
 * come from. Since s is global, starting a second level overwrites the play of the first. The hash
 * and schedule text functions at the end touch none of this state.
 */
#include "play.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"

namespace {

std::string playFolder;

// The game ends a program with exit() when it cannot start, past every
// destructor: the folder goes at exit as well as at PlayStop.
void RemovePlayFolder() {
    if (!playFolder.empty()) RemoveFolder(playFolder);
    // With the name cleared a second call does nothing, so the exit handler may still run after
    // PlayStop.
    playFolder.clear();
}

}  // namespace

std::string CopyArchiveToTempFolder(const std::string &directory) {
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "vantorel-XXXXXX").string();
    // The error is checked before mkdtemp, which would otherwise make its folder from a path
    // without the temporary directory. mkdtemp writes the real name over the X's, so from here on
    // folder names what was created.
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
    // Taking an error code keeps a failed delete from throwing, which in the exit handler would
    // terminate the program.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

bool PlayStart(const std::string &directory) {
    // A static is initialised once, so repeated starts register one handler. It is registered
    // before the game's resources load, because the game may call exit() from there on.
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

// The board begins at the left edge but below the top bar, so only y has an offset. Column 2 gives
// two and a half cells.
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

namespace {

void DrawNothing(BitmapRecord *, int32_t, int32_t) {}
void UpdateNothing(WindowRecord *, const RectangleRecord *, int32_t) {}
void FlipNothing(int32_t, int32_t, WindowRecord *) {}

}  // namespace

LevelInPlay::LevelInPlay(const LevelBytes &level)
    : bytes_(level), archived_(Lvl_[0][0].data), drawBitmap_(_WinDrawBitmap), drawRevBitmap_(_WinDrawRevBitmap),
      updateRectangles_(_UpdateRectangles), videoFlip_(_VideoFlip) {
    _WinDrawBitmap = DrawNothing;
    _WinDrawRevBitmap = DrawNothing;
    _UpdateRectangles = UpdateNothing;
    _VideoFlip = FlipNothing;
    // The game gets a pointer, not a copy: bytes_ has to stay where it is while the level is in
    // play, one reason the class cannot be copied.
    Lvl_[0][0].data = bytes_.data();
    s.pack = 0;
    Level[0] = 0;
    s.score = 0;
    Pause = 0;
    s.state = LevelStart;
    EventRecord event = {};
    // Two events without a pen take the handler on from LevelStart; the loops below play only
    // while s.state is Playing.
    FrmMainEvent(&event);
    FrmMainEvent(&event);
}

// Puts the game's pointers back so that none is left on bytes_. The record s stays as the play
// left it.
LevelInPlay::~LevelInPlay() {
    Lvl_[0][0].data = archived_;
    _WinDrawBitmap = drawBitmap_;
    _WinDrawRevBitmap = drawRevBitmap_;
    _UpdateRectangles = updateRectangles_;
    _VideoFlip = videoFlip_;
}

// Read off the clock instead of counted, so putting back an older s puts back its frame number
// too. A timeLimit of 300 with 1150 left gives 1200 - 1150 = 50.
int PlayedFrames() { return int(s.timeLimit) * 4 - s.timeLeft; }

void PlayFrame(const Tap *tap) {
    EventRecord event = {};
    if (tap) {
        event.kind = EventPenDown;
        event.penX = int16_t(TapPenX(*tap));
        event.penY = int16_t(TapPenY(*tap));
    }
    FrmMainEvent(&event);
}

Ending EndingOf(int32_t state) {
    switch (state) {
    case Playing: return Ending::Stuck;
    case Crash:
    case CrashWait: return Ending::Crash;
    // GameOver alone does not tell why the game ended; the clock does.
    case GameOver: return s.timeLeft == 0 ? Ending::TimeUp : Ending::Crash;
    case LevelDone: return Ending::Won;
    default: return Ending::Stuck;
    }
}

PlayResult Result() { return {EndingOf(s.state), PlayedFrames(), s.timeLeft}; }

namespace {

// Plays on from s to the end, tapping as the schedule says from tap `next` on;
// each frame's starting record goes to `frames` when it is given.
PlayResult PlayOn(const Schedule &schedule, size_t next, std::vector<GameState> *frames) {
    while (s.state == Playing) {
        // Kept before the tap falls, so that a replay from this frame can still tap differently in
        // it.
        if (frames) frames->push_back(s);
        // Only an exact frame matches. A tap whose frame has passed is never sent and holds back
        // those behind it, so frames must rise strictly: of two taps on frame 10 the second would
        // never fall.
        const Tap *tap = next < schedule.size() && schedule[next].frame == PlayedFrames() ? &schedule[next++] : 0;
        PlayFrame(tap);
    }
    return Result();
}

}  // namespace

PlayResult PlayLevel(const LevelBytes &level, const Schedule &schedule) {
    LevelInPlay play(level);
    return PlayOn(schedule, 0, 0);
}

Recording::Recording(const LevelBytes &level, const Schedule &schedule) : play_(level), schedule_(schedule) {
    result_ = PlayOn(schedule, 0, &frames_);
}

PlayResult Recording::Replay(const Schedule &schedule, int from) const {
    // The kept game was over before this frame, so a change from here on cannot alter its result.
    if (from >= int(frames_.size())) return result_;
    s = frames_[size_t(std::max(from, 0))];
    // Passes over the taps already contained in the restored record. With taps on 40, 100 and 180
    // and from 100, play goes on with the one on 100.
    size_t next = 0;
    while (next < schedule.size() && schedule[next].frame < PlayedFrames()) next++;
    return PlayOn(schedule, next, 0);
}

namespace {

constexpr int kColumnStep[4] = {0, 1, 0, -1};
constexpr int kRowStep[4] = {-1, 0, 1, 0};

// A crossing open horizontally is closed to cars moving up or down, and the other way round. Other
// tiles are closed to nobody.
bool Closed(int tile, int direction) {
    const bool vertical = direction == DirUp || direction == DirDown;
    return (tile == CrossingOpenH && vertical) || (tile == CrossingOpenV && !vertical);
}

// A car counts as inside when it overlaps the cell by even a pixel. One standing exactly a cell
// away, as a waiting car does, leaves it empty.
bool CellEmpty(int column, int row) {
    for (int i = 0; i < s.carCount; i++)
        if (std::abs(s.carX[i] - column * CELL_SIZE) < CELL_SIZE && std::abs(s.carY[i] - row * CELL_SIZE) < CELL_SIZE)
            return false;
    return true;
}

bool CrossingAhead(const GameState &game, int car, int *column, int *row) {
    // A car between two cells is not waiting. The outputs are not set in this case, so callers use
    // them only on true.
    if (game.carX[car] % CELL_SIZE || game.carY[car] % CELL_SIZE) return false;
    const int direction = game.carDir[car];
    *column = game.carX[car] / CELL_SIZE + kColumnStep[direction];
    *row = game.carY[car] / CELL_SIZE + kRowStep[direction];
    if (*column < 0 || *column >= BOARD_COLUMNS || *row < 0 || *row >= BOARD_ROWS) return false;
    return Closed(game.board[*row * BOARD_COLUMNS + *column], direction);
}

// The crossing a car stands waiting in front of, with nobody inside it.
bool CrossingToOpen(Tap *tap) {
    // One tap a frame: the first car in index order that can be helped gets it, and the others are
    // looked at again next frame.
    for (int i = 0; i < s.carCount; i++) {
        int column, row;
        if (!CrossingAhead(s, i, &column, &row) || !CellEmpty(column, row)) continue;
        *tap = {PlayedFrames(), column, row};
        return true;
    }
    return false;
}

}  // namespace

bool CarWaits(const GameState &game, int car) {
    int column, row;
    return CrossingAhead(game, car, &column, &row);
}

PlayResult PlayReacting(const LevelBytes &level, Schedule *taps) {
    LevelInPlay play(level);
    while (s.state == Playing) {
        Tap tap;
        const bool tapped = CrossingToOpen(&tap);
        // The tap carries the current frame, so PlayLevel can repeat this game from the list. Taps
        // are added to what the list already holds.
        if (tapped && taps) taps->push_back(tap);
        PlayFrame(tapped ? &tap : 0);
    }
    return Result();
}

uint32_t LevelHash(const LevelBytes &level) {
    uint32_t hash = 2166136261u;
    // The multiplication is meant to wrap at 32 bits. Another order or constant would no longer
    // match the hashes in kept schedule files.
    for (uint8_t byte : level) hash = (hash ^ byte) * 16777619u;
    return hash;
}

std::string ScheduleToText(const Schedule &schedule, uint32_t levelHash, const std::string &comment) {
    std::ostringstream out;
    std::istringstream lines(comment);
    // Each line of the comment gets its own '#', or its second line would be read back as a tap.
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
        // Without a '#', find gives npos and the whole line stays.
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
        // Reads the line afresh, since fields has already used up the first number. A fourth
        // field, as in "12 3 4 5", makes the line invalid.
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
    // Taps without a hash are refused, since nothing would tell which level they were found for.
    if (!hashSeen) *error = "no \"level\" line";
    return hashSeen;
}
