#include "rehearsal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/Step.h"
#include "game/main.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"

namespace fs = std::filesystem;

namespace {

// The menu's touch points (logical), inside the hit boxes the menu tests.
struct Point {
    int x, y;
};
constexpr Point kPagePrevious = {34, 129};
constexpr Point kPageNext = {124, 129};
constexpr Point kPackNext = {124, 76};
constexpr Point kLevelDown = {94, 106};
constexpr Point kLevelUp = {124, 106};
constexpr Point kPlay = {80, 128};
constexpr Point kStartOnStrip = {80, 180};   // below the board: the bottom strip

enum { PagePlay = 0, PageOptions = 2 };

// Far more events than reaching and winning any level takes: a game that
// never gets there ends the rehearsal instead of running on.
constexpr long kMostEvents = 1000000;

// The one game run the idle hook drives; the hook is a plain function.
struct Run {
    std::function<void()> step;
    std::string error;
    long events = 0;
    bool ending = false;
};
Run *run;

void Stop() {
    if (run->ending) return;
    run->ending = true;
    HeadlessClearEvents();
    HeadlessQuit();
}

void Fail(const std::string &message) {
    if (run->error.empty()) run->error = message;
    Stop();
}

void Drive() {
    if (run->ending) return;
    if (++run->events > kMostEvents) return Fail("the game never reached the level's end");
    run->step();
}

// Plays the game in folder from its start to the stop the step asks for.
std::string PlayGame(const std::string &folder, std::function<void()> step) {
    Run game{std::move(step), {}, 0, false};
    run = &game;
    HeadlessStart(folder.c_str());
    HeadlessSetIdleHook(Drive);
    // What the game writes on its error stream as it stops would only be
    // noise among the replay's own lines.
    std::fflush(stderr);
    const int kept = dup(2), quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    PilotMain(1);
    // A program stopped in the menu leaves the menu's picture to the end of its
    // process; this process plays again.
    if (TBmp) _BmpDelete(TBmp);
    TBmp = nullptr;
    std::fflush(stderr);
    dup2(kept, 2);
    close(kept);
    close(quiet);
    HeadlessSetIdleHook(nullptr);
    run = nullptr;
    return game.error;
}

int PackIndex(const std::string &name) {
    if (name.empty()) return 0;
    for (int pack = 1; pack < NBPACKS; pack++)
        if (PackName[pack] && name == PackName[pack]) return pack;
    return -1;
}

}  // namespace

std::string LevelName(const Choice &choice) {
    return "level " + std::to_string(choice.level) +
           (choice.pack.empty() ? std::string(" of the default pack") : " of " + choice.pack);
}

namespace {

// The pack and level exist, and the level is unlocked unless unlocking.
bool Reachable(const Choice &choice, bool unlocking, int *pack) {
    *pack = PackIndex(choice.pack);
    if (*pack < 0) {
        Fail("the game found no track pack named \"" + choice.pack + "\"");
        return false;
    }
    if (choice.level < 1 || choice.level > NBLEVELS[*pack]) {
        Fail("no such level: the pack has " + std::to_string(NBLEVELS[*pack]) + " levels");
        return false;
    }
    if (!unlocking && choice.level - 1 > maxLevel[*pack]) {
        Fail("the level is locked");
        return false;
    }
    return true;
}

MenuStep StepAt(Point point) { return {HeadlessDeviceX(point.x), HeadlessDeviceY(point.y), {}}; }

// From the first menu page to the level standing ready: the options page for
// another pack (two pages on, past the scores, which never skip it), the level
// arrows, "play!".
std::vector<MenuStep> MenuSteps(int pack, int level) {
    std::vector<MenuStep> steps;
    auto add = [&](Point point, int times) {
        for (int i = 0; i < times; i++) steps.push_back(StepAt(point));
    };
    if (s.pack != pack) {
        add(kPageNext, 2);
        add(kPackNext, (pack - s.pack + NBPACKS) % NBPACKS);
        add(kPagePrevious, 2);
    }
    const int selected = Level[pack];
    add(kLevelUp, std::max(0, level - selected));
    add(kLevelDown, std::max(0, selected - level));
    add(kPlay, 1);
    return steps;
}

// What a menu page shows; the volume, drawn only where there is sound, is left out.
std::vector<Picture> PageParts() {
    if (option == PageOptions)
        return {Cut(HeadlessScreen(), LogicalArea(0, 0, 159, 84)),
                Cut(HeadlessScreen(), LogicalArea(0, 120, 159, 159))};
    return {Cut(HeadlessScreen(), LogicalArea(0, 0, 159, 159))};
}

Area CellArea(int column, int row) {
    return LogicalArea(CELL_SIZE * column, TOP_BAR_HEIGHT + CELL_SIZE * row, CELL_SIZE * column + CELL_SIZE - 1,
                       TOP_BAR_HEIGHT + CELL_SIZE * row + CELL_SIZE - 1);
}

Area TimeBarRow() {
    const Area bar = LogicalArea(82, 5, 113, 10);
    return {bar.x, bar.y + bar.height / 2, bar.width, 1};
}

std::vector<uint16_t> LogicalScreen() {
    return Cut(HeadlessScreen(), LogicalArea(0, 0, LOGICAL_SIZE - 1, LOGICAL_SIZE - 1)).pixels;
}

void ToggleCrossings() {
    for (uint8_t &tile : s.board) tile = uint8_t(StepSwitch(tile));
}

class Rehearser {
public:
    Rehearser(const Choice &choice, const Schedule &schedule, uint32_t hash, Rehearsal *out)
        : choice_(choice), schedule_(schedule), hash_(hash), out_(out) {}

    void Step() {
        switch (s.state) {
        case MenuInput: return AtMenu();
        case Playing: return InPlay();
        case LevelDoneWait: return Won();
        case Crash:
        case CrashWait: return Fail("the schedule crashes in the game itself, in frame " + std::to_string(PlayedFrames()));
        case GameOver:
        case TryAgain: return Fail("the schedule loses the level in the game itself");
        default: return;
        }
    }

private:
    void AtMenu() {
        if (playing_) return Fail("the game went back to its menu");
        if (!planned_) {
            planned_ = true;
            if (!Reachable(choice_, false, &pack_)) return;
            out_->steps = MenuSteps(pack_, choice_.level - 1);
            out_->menu = PageParts();
        } else {
            out_->steps[taken_ - 1].shows = PageParts();
        }
        if (taken_ == out_->steps.size()) return Fail("\"play!\" did not start the level");
        const MenuStep &next = out_->steps[taken_++];
        HeadlessPenDown(next.deviceX, next.deviceY);
        HeadlessPenUp(next.deviceX, next.deviceY);
    }

    void InPlay() {
        if (!Offscreen) return;   // the level is drawn on the next event
        if (Pause == PauseReady) return Ready();
        const int played = PlayedFrames();
        if (played > 0) FrameShown(size_t(played));
        if (tapsTaken_ > 0 && played == schedule_[tapsTaken_ - 1].frame + 1) {
            const Tap &tap = schedule_[tapsTaken_ - 1];
            out_->taps[tapsTaken_ - 1].opens = s.board[tap.row * BOARD_COLUMNS + tap.column] == CrossingOpenV;
        }
        if (tapsTaken_ < schedule_.size() && schedule_[tapsTaken_].frame == played) {
            const TapSight &sight = out_->taps[tapsTaken_++];
            HeadlessPenDown(sight.deviceX, sight.deviceY);
        }
    }

    // The level stands ready: what "play!" shows, then the strip's tap that
    // starts it, the last step before play.
    void Ready() {
        if (playing_) return Fail("the level stood ready twice");
        playing_ = true;
        out_->steps[taken_ - 1].shows = {Cut(HeadlessScreen(), LogicalArea(0, 0, LOGICAL_SIZE - 1, LOGICAL_SIZE - 1))};
        DrawLevel();   // the board as the starting tap leaves it
        if (!PlayBegins()) return;
        out_->steps.push_back(StepAt(kStartOnStrip));
        const MenuStep &start = out_->steps[taken_++];
        HeadlessPenDown(start.deviceX, start.deviceY);
        HeadlessPenUp(start.deviceX, start.deviceY);
    }

    // What the frames played so far showed.
    void FrameShown(size_t frames) {
        if (out_->moves.size() >= frames) return;
        out_->barAfter.resize(frames, int(StepTimeBarWidth(&s)));
        std::vector<uint16_t> now = LogicalScreen();
        out_->moves.resize(frames, now != lastPicture_);
        lastPicture_ = std::move(now);
    }

    bool PlayBegins() {
        if (s.pack != pack_ || Level[pack_] != choice_.level - 1) {
            Fail("the menu started another level");
            return false;
        }
        LevelBytes bytes;
        std::copy_n(SelectedLevelData(), bytes.size(), bytes.begin());
        if (LevelHash(bytes) != hash_) {
            char message[120];
            snprintf(message, sizeof message, "the schedule was found for level %08x, the game has %08x", hash_,
                     LevelHash(bytes));
            Fail(message);
            return false;
        }
        out_->levelName = LevelName(choice_);
        out_->board = Cut(HeadlessScreen(), LogicalArea(0, 16, 159, 159));
        DrawEveryBarWidth();
        if (!SightsOfTaps()) return false;
        lastPicture_ = LogicalScreen();
        return true;
    }

    // Shortening from full, as in play: each width is drawn over the one
    // before, which can leave a device column of the longer bar standing.
    void DrawEveryBarWidth() {
        _WinSetDrawWindow(Offscreen);
        out_->timeBar.resize(33);
        for (int width = 32; width >= 0; width--) {
            DrawTimeBar(uint32_t(width));
            _VideoFlip(0, TOP_BAR_HEIGHT, Offscreen);
            out_->timeBar[size_t(width)] = Cut(HeadlessScreen(), TimeBarRow());
        }
        DrawLevel();
    }

    // Each tapped cell as drawn open either way: the board as it starts, and
    // with every crossing switched.
    bool SightsOfTaps() {
        const std::vector<uint16_t> start(HeadlessScreen(), HeadlessScreen() + DEVICE_WIDTH * DEVICE_HEIGHT);
        ToggleCrossings();
        DrawLevel();
        const std::vector<uint16_t> switched(HeadlessScreen(), HeadlessScreen() + DEVICE_WIDTH * DEVICE_HEIGHT);
        ToggleCrossings();
        DrawLevel();
        for (const Tap &tap : schedule_) {
            const int tile = s.board[tap.row * BOARD_COLUMNS + tap.column];
            if (StepSwitch(tile) == tile) {
                Fail("the tap in frame " + std::to_string(tap.frame) + " is on column " + std::to_string(tap.column) +
                     " row " + std::to_string(tap.row) + ", which is no crossing");
                return false;
            }
            const Area cell = CellArea(tap.column, tap.row);
            const Picture asStarts = Cut(start.data(), cell), asSwitched = Cut(switched.data(), cell);
            TapSight sight{tap, HeadlessDeviceX(TapPenX(tap)), HeadlessDeviceY(TapPenY(tap)), {}, -1};
            sight.crossing = tile == CrossingOpenH ? std::array<Picture, 2>{asStarts, asSwitched}
                                                   : std::array<Picture, 2>{asSwitched, asStarts};
            out_->taps.push_back(sight);
        }
        return true;
    }

    void Won() {
        out_->wonInFrame = PlayedFrames() - 1;
        FrameShown(size_t(PlayedFrames()));
        out_->summary = Cut(HeadlessScreen(), LogicalArea(20, 48, 139, 63));
        // Taps after the win change nothing: the game plays no frame for them.
        out_->afterTheWin = int(out_->taps.size() - tapsTaken_);
        out_->taps.resize(tapsTaken_);
        Stop();
    }

    const Choice &choice_;
    const Schedule &schedule_;
    uint32_t hash_;
    Rehearsal *out_;
    int pack_ = -1;
    bool planned_ = false, playing_ = false;
    size_t taken_ = 0, tapsTaken_ = 0;
    std::vector<uint16_t> lastPicture_;
};

}  // namespace

bool Rehearse(const std::string &folder, const Choice &choice, const Schedule &schedule, uint32_t levelHash,
              Rehearsal *rehearsal, std::string *error) {
    std::error_code failed;
    std::string copy = (fs::temp_directory_path(failed) / "vantorel-rehearsal-XXXXXX").string();
    if (failed || !mkdtemp(copy.data())) {
        *error = "no temporary folder";
        return false;
    }
    fs::copy(folder, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    if (failed) {
        *error = "cannot copy " + folder + ": " + failed.message();
    } else {
        *rehearsal = Rehearsal{};
        Rehearser rehearser(choice, schedule, levelHash, rehearsal);
        *error = PlayGame(copy, [&] { rehearser.Step(); });
        if (error->empty() && rehearsal->wonInFrame < 0) *error = "the game stopped before the level's end";
    }
    fs::remove_all(copy, failed);
    return error->empty();
}

bool Unlock(const std::string &folder, const Choice &choice, std::string *error) {
    *error = PlayGame(folder, [&] {
        if (s.state != MenuInput) return;
        int pack;
        if (!Reachable(choice, true, &pack)) return;
        maxLevel[pack] = uint16_t(std::max(int(maxLevel[pack]), choice.level - 1));
        Stop();
    });
    return error->empty();
}
