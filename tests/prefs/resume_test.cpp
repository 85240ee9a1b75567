// Whole runs of the program on one directory: a run stopped in play or on the
// level summary, and the next run, which takes up where it stopped. Each run is
// a child process, so it starts from the zeroed globals of a fresh program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "prc/pdb_bytes.h"
#include "prefs_fixture.h"
#include "resources/resources.h"

namespace {

struct Snapshot {
    GameState game;
    uint16_t level, maxLevel;
    int32_t announcedRank;
    uint32_t scores[SCORE_SLOTS];   // the default pack's table
    int32_t pause;
};

// Two rings, one per car kind, each with two depots facing round the ring, and
// a crossing off the routes that the runs switch.
LevelText TwoRings() {
    LevelText level;
    level.rows = {
        "a.0>-.-.b...........", "|.......|...........", "d.-.-.0<c...........",
        "....................", "..........a.1>-.-.b.", "..........|.......|.",
        "..........d.-.-.1<c.", "....................", "..............h.....",
    };
    level.waves[0] = 2;
    level.intervals[0] = 10;
    level.waves[1] = 1;
    level.intervals[1] = 12;
    level.time = 20;
    return level;
}

// The rings and a depot whose car leaves the board: the level can only end by
// time-out, with the six ring cars delivered.
LevelText RingsAndACarThatNeverArrives() {
    LevelText level = TwoRings();
    level.rows[8] = "..............h...2>";
    level.waves[2] = 1;
    return level;
}

constexpr uint32_t RING_CARS_POINTS = 6 * 5;
constexpr int CROSSING_CELL = 8 * BOARD_COLUMNS + 7;
constexpr int RUN_IDLE_LIMIT = 20000;   // a run that loses its way still ends

// The running child's script: called at every idle moment (no event queued,
// the program about to wait), with the count of those moments so far.
std::function<void(int idle)> Script;
int Idles;
int SnapshotPipe = -1;
bool Quitting;

void SendSnapshot() {
    Snapshot shot = {s, Level[0], maxLevel[0], isHighScore, {}, Pause};
    const int16_t pack = s.pack;
    s.pack = 0;
    for (int32_t i = 0; i < SCORE_SLOTS; i++) shot.scores[i] = GetScore(i);
    s.pack = pack;
    ssize_t written = write(SnapshotPipe, &shot, sizeof shot);
    (void)written;
}

void Quit() {
    if (Quitting) return;
    Quitting = true;
    HeadlessQuit();
}

// A level standing ready for its first tap gets it at once, apart from the
// script's own count of idle moments.
bool StartsLevelStandingReady() {
    if (Quitting || s.state != Playing || !Offscreen || Pause != PauseReady) return false;
    HeadlessTap(80, 180);   // the bottom strip
    return true;
}

void OnIdle() {
    if (StartsLevelStandingReady()) return;
    int idle = Idles++;
    if (Quitting) return;
    if (idle >= RUN_IDLE_LIMIT) return Quit();
    Script(idle);
}

void TapPlayInTheMenu() { HeadlessTap(85, 125); }
void TapContinue() { HeadlessTap(80, 169); }   // on the pause's strip
void TapCrossing() { HeadlessPenDown(HeadlessDeviceX(7 * 16 + 8), HeadlessDeviceY(16 + 8 * 16 + 8)); }

// Runs the program once on dir; returns the snapshots the script sent, then
// the game as the run left it (what it saved).
std::vector<Snapshot> RunProgram(const TempDir &dir, std::function<void(int)> script) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        SnapshotPipe = fds[1];
        StartHeadlessIn(dir);
        Script = std::move(script);
        HeadlessSetIdleHook(OnIdle);
        PilotMain(1);
        SendSnapshot();
        _exit(Idles >= RUN_IDLE_LIMIT ? 2 : 0);
    }
    close(fds[1]);
    std::vector<Snapshot> shots;
    Snapshot shot;
    while (read(fds[0], &shot, sizeof shot) == ssize_t(sizeof shot)) shots.push_back(shot);
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run ended badly (status " << status << ")";
    return shots;
}

// Saving fills in the progress, the volume and the pack checksum, and the next
// start records its start-up volume; the rest is the game as it ran.
std::string PlayDifferences(GameState a, const GameState &b) {
    a.defaultLevel = b.defaultLevel;
    a.defaultMaxLevel = b.defaultMaxLevel;
    a.startVolume = b.startVolume;
    a.volume = b.volume;
    a.packCheckSum = b.packCheckSum;
    return GameDifferences(a, b);
}

class Resume : public ::testing::Test {
protected:
    void SetUp() override { WriteLevels(TwoRings()); }

    void WriteLevels(const LevelText &level) {
        std::vector<ArchiveEntry> entries = PictureEntries();
        for (int id = 0; id < DEFAULT_PACK_LEVELS; id++)
            entries.push_back({"lvl_", uint16_t(id), LevelBytes(level)});
        WriteTestArchive(dir.path(), entries);
    }

    // Taps "play!", switches the crossing in the fifth frame, and at the
    // Playing idle moment atFrame runs stop (when given) or sends snapshots.
    static std::function<void(int)> PlayScript(int atFrame, std::function<void()> stop,
                                               int snapshots = 0) {
        auto frame = std::make_shared<int>(0);
        return [=](int idle) {
            if (idle == 0) return TapPlayInTheMenu();
            if (s.state != Playing) return;
            int f = ++*frame;
            if (f == 5) TapCrossing();
            if (f == atFrame && stop) stop();
            if (!stop && f >= atFrame) {
                SendSnapshot();
                if (f == atFrame + snapshots - 1) Quit();
            }
        };
    }

    TempDir dir;
};

TEST_F(Resume, GameStoppedInPlayGoesOnFromTheMomentOfTheStop) {
    constexpr int STOP_FRAME = 16;
    const struct {
        const char *how;
        std::function<void()> stop;
        int framesAfterStop;   // frames the stop itself plays
    } stops[] = {
        {"application stop", Quit, 1},
        // Escape opens the pause on its press and stops on its release: no
        // frame moves in between.
        {"Escape", [] { HeadlessKeyDown(27), HeadlessKeyUp(27), Quitting = true; }, 0},
    };

    // A run that is not stopped: the frames around the stop, as they should be.
    const std::vector<Snapshot> reference = RunProgram(dir, PlayScript(STOP_FRAME, nullptr, 3));
    ASSERT_EQ(reference.size(), 4u);
    const GameState &atStop = reference[0].game;
    ASSERT_EQ(atStop.state, Playing);
    ASSERT_GT(atStop.carCount, 2) << "cars of both kinds on their way";
    ASSERT_EQ(atStop.wavesLeft[0], 1) << "a wave still to come";
    ASSERT_EQ(atStop.board[CROSSING_CELL], CrossingOpenV) << "the tap switched the crossing";

    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.how);
        unlink(dir.file("pref0.prf").c_str());
        const std::vector<Snapshot> stopped = RunProgram(dir, PlayScript(STOP_FRAME, stop.stop));
        ASSERT_EQ(stopped.size(), 1u);
        const GameState &saved = stopped[0].game;
        EXPECT_EQ(PlayDifferences(reference[stop.framesAfterStop].game, saved), "")
            << "the save holds the game of the moment of the stop";

        // It comes back paused: "continue", chosen on its release, plays the next frame.
        std::vector<Snapshot> resumed = RunProgram(dir, [](int idle) {
            if (idle == 3) return TapContinue();
            if (idle == 4) return;   // the release was taken: the frame comes next
            SendSnapshot();
            if (idle == 5) Quit();
        });
        ASSERT_EQ(resumed.size(), 5u);
        EXPECT_EQ(GameDifferences(resumed[0].game, saved), "") << "restored whole";
        EXPECT_EQ(GameDifferences(resumed[2].game, saved), "") << "paused, nothing moves";
        EXPECT_EQ(resumed[2].pause, 1) << "the overlay waits for a choice";
        EXPECT_EQ(PlayDifferences(reference[stop.framesAfterStop + 1].game, resumed[3].game), "")
            << "the frame after \"continue\" moves on from the stop";
        EXPECT_EQ(resumed[3].game.state, Playing);
    }
}

TEST_F(Resume, GameStoppedOnTheLevelSummaryStartsTheNextLevel) {
    const std::vector<Snapshot> stopped = RunProgram(dir, [](int idle) {
        if (idle == 0) return TapPlayInTheMenu();
        if (s.state == LevelDoneWait) Quit();
    });
    ASSERT_EQ(stopped.size(), 1u);
    const Snapshot &saved = stopped[0];
    ASSERT_EQ(saved.game.state, LevelDoneWait);
    ASSERT_EQ(saved.level, 0);
    const uint32_t delivered = 3 * 2 * 5;
    ASSERT_GT(saved.game.score, delivered) << "the summary added the level's bonus";

    const std::vector<Snapshot> resumed = RunProgram(dir, [](int idle) {
        if (idle == 0 || s.state == Playing) SendSnapshot();
        if (s.state == Playing) Quit();
    });
    ASSERT_EQ(resumed.size(), 3u);
    EXPECT_EQ(resumed[0].game.state, NextLevel);
    const Snapshot &next = resumed[1];
    EXPECT_EQ(next.game.state, Playing);
    EXPECT_EQ(next.level, 1) << "straight into the next level";
    EXPECT_EQ(next.maxLevel, 1) << "and it is unlocked";
    EXPECT_EQ(next.game.score, saved.game.score) << "the bonus is counted once";
    EXPECT_EQ(next.game.carCount, 0);
    EXPECT_EQ(resumed[2].level, 1) << "saved again at the next level";
}

// The first ring's cars of kind 0 are delivered early; then a car of kind 1
// and one of kind 2 meet head-on on a long loop below it.
LevelText RingAndALateHeadOn() {
    LevelText level = TwoRings();
    level.rows[4] = "1>-.-.-.-.-.-.-.-.b.";
    for (size_t row : {5, 6, 7}) level.rows[row] = "..................|.";
    level.rows[8] = "2>-.-.-.-.-.-.-.-.c.";
    level.waves[2] = 1;
    return level;
}

// The clock counts one down per frame: the clock of the first moment, after
// "play!", at which the run is no longer in play.
int32_t ClockWhenPlayEnds(const TempDir &dir) {
    unlink(dir.file("pref0.prf").c_str());
    const std::vector<Snapshot> run = RunProgram(dir, [](int idle) {
        if (idle == 0) return TapPlayInTheMenu();
        if (s.state != Playing && s.state != LevelStart) {
            SendSnapshot();
            Quit();
        }
    });
    EXPECT_EQ(run.size(), 2u);
    return run.empty() ? -1 : run[0].game.timeLeft;
}

// Quits while in play with this clock, so the stop is played as the next frame.
std::function<void(int)> StopWhenTheClockReads(int32_t timeLeft) {
    return [timeLeft](int idle) {
        if (idle == 0) return TapPlayInTheMenu();
        if (s.state == Playing && s.timeLeft == timeLeft) Quit();
    };
}

// A stop in the frame that completes the level keeps what the level earned:
// the summary's bonus, counted once, and the next level unlocked.
TEST_F(Resume, StopInTheFrameThatCompletesTheLevelKeepsItsSummary) {
    const int32_t end = ClockWhenPlayEnds(dir);
    unlink(dir.file("pref0.prf").c_str());
    const std::vector<Snapshot> summary = RunProgram(dir, [](int idle) {
        if (idle == 0) return TapPlayInTheMenu();
        if (s.state == LevelDoneWait) Quit();
    });
    ASSERT_EQ(summary.size(), 1u);
    ASSERT_EQ(summary[0].game.timeLeft, end) << "the level ends with this clock";

    unlink(dir.file("pref0.prf").c_str());
    const std::vector<Snapshot> stopped = RunProgram(dir, StopWhenTheClockReads(end + 1));
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].game.timeLeft, end) << "the stop played the last frame";
    EXPECT_EQ(stopped[0].game.state, LevelDoneWait);
    EXPECT_EQ(stopped[0].game.score, summary[0].game.score) << "with the summary's bonus";

    const std::vector<Snapshot> resumed = RunProgram(dir, [](int) {
        if (s.state != Playing) return;
        SendSnapshot();
        Quit();
    });
    ASSERT_FALSE(resumed.empty());
    EXPECT_EQ(resumed[0].level, 1) << "the next level is played";
    EXPECT_EQ(resumed[0].maxLevel, 1) << "and it is unlocked";
    EXPECT_EQ(resumed[0].game.score, summary[0].game.score) << "the bonus is counted once";
}

// A stop in the frame of a crash offers the score to the table before the
// lost game is dropped.
TEST_F(Resume, StopInTheFrameOfACrashKeepsItsScore) {
    WriteLevels(RingAndALateHeadOn());
    const int32_t crash = ClockWhenPlayEnds(dir);
    unlink(dir.file("pref0.prf").c_str());
    unlink(dir.file("pref1.prf").c_str());
    const std::vector<Snapshot> stopped = RunProgram(dir, StopWhenTheClockReads(crash + 1));
    ASSERT_EQ(stopped.size(), 1u);
    const Snapshot &saved = stopped[0];
    ASSERT_NE(saved.game.crashCount, 0) << "the stop played the crash";
    ASSERT_GT(saved.game.score, 0u) << "the ring's cars were delivered first";
    EXPECT_EQ(saved.scores[0], saved.game.score) << "the score entered the table";

    const std::vector<Snapshot> next = RunProgram(dir, [](int) {
        SendSnapshot();
        Quit();
    });
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].game.state, MenuStart);
    EXPECT_EQ(next[0].scores[0], saved.game.score) << "the table kept the score";
}

// A track pack of three levels of the rings, in the program's pack folder.
void WritePack(const TempDir &dir, const char *file, const std::string &name) {
    pdb::Bytes text = pdb::Text(name);
    text.push_back(0);
    std::vector<pdb::Resource> resources = {{"name", 0, text}};
    for (uint16_t id = 0; id < 3; id++) resources.push_back({"lvl_", id, LevelBytes(TwoRings())});
    WriteBytes(dir.file(std::string("TrackPacks/") + file), pdb::ResourceDatabase(resources));
}

// A saved game names its pack by number: it resumes while the pack list is
// the one it was saved with, and goes back to the default pack's menu when the
// list changed under it.
TEST_F(Resume, GameStoppedInATrackPackResumesOnlyWithTheSamePackList) {
    StartHeadlessIn(dir);   // makes the pack folder
    WritePack(dir, "rings.pdb", "rings");
    const std::vector<Snapshot> stopped = RunProgram(dir, [](int idle) {
        if (idle == 0) {
            s.pack = 1;
            PutScore(0, 777);   // the track pack's table
            s.pack = 0;
            PutScore(0, 555);   // the default pack's table
            s.pack = 1;
            return TapPlayInTheMenu();
        }
        if (s.state == Playing) Quit();
    });
    ASSERT_EQ(stopped.size(), 1u);
    const GameState &saved = stopped[0].game;
    ASSERT_EQ(saved.state, Playing);
    ASSERT_EQ(saved.pack, 1);
    EXPECT_NE(saved.packCheckSum, 0) << "saved with the pack list's checksum";

    auto firstMoment = [](int) {
        SendSnapshot();
        Quit();
    };
    const std::vector<Snapshot> resumed = RunProgram(dir, firstMoment);
    ASSERT_FALSE(resumed.empty());
    EXPECT_EQ(GameDifferences(resumed[0].game, saved), "") << "resumed in the track pack";

    WritePack(dir, "arcs.pdb", "arcs");   // found first: the rings are pack 2 now
    const std::vector<Snapshot> moved = RunProgram(dir, firstMoment);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved[0].game.state, MenuStart);
    EXPECT_EQ(moved[0].game.pack, 0);
    EXPECT_EQ(moved[0].scores[0], 555u) << "the default pack's scores stay";
}

// The run ends as a kill ends it: no stop, nothing saved by the end.
void Kill() {
    SendSnapshot();
    _exit(0);
}

// A kill at any moment costs at most the level in play: each milestone (a level
// won or lost, a score in the table, a changed choice) was saved when it came,
// and the next start takes up from there.
TEST_F(Resume, AKillCostsAtMostTheLevelInPlay) {
    StartHeadlessIn(dir);   // makes the pack folder
    WritePack(dir, "rings.pdb", "rings");
    const struct {
        const char *what;
        LevelText level;
        std::function<void(int)> script;
        // the killed run's first snapshot, the next start's first in play or menu
        std::function<void(const Snapshot &killed, const Snapshot &next)> check;
    } cases[] = {
        {"killed on the level summary", TwoRings(),
         [](int idle) {
             if (idle == 0) return TapPlayInTheMenu();
             if (s.state == LevelDoneWait) Kill();
         },
         [](const Snapshot &killed, const Snapshot &next) {
             EXPECT_EQ(next.game.state, Playing);
             EXPECT_EQ(next.level, 1) << "at the next level";
             EXPECT_EQ(next.maxLevel, 1) << "unlocked";
             EXPECT_EQ(next.game.score, killed.game.score) << "with the summary's bonus";
             EXPECT_NE(next.pause, 0) << "and paused";
         }},
        {"killed in play of the next level", TwoRings(),
         [](int idle) {
             if (idle == 0) return TapPlayInTheMenu();
             if (s.state == LevelDoneWait) {
                 SendSnapshot();
                 return HeadlessTap(80, 80);
             }
             if (s.state == Playing && Level[0] == 1 && s.timeLeft < 4 * s.timeLimit - 20) Kill();
         },
         [](const Snapshot &killed, const Snapshot &next) {
             EXPECT_EQ(next.level, 1) << "the level in play is played again";
             EXPECT_EQ(next.maxLevel, 1);
             EXPECT_EQ(next.game.score, killed.game.score) << "with the points of the summary";
             EXPECT_EQ(next.game.carCount, 0) << "from its start";
         }},
        {"killed while a crash burns", RingAndALateHeadOn(),
         [](int idle) {
             if (idle == 0) return TapPlayInTheMenu();
             if (s.state == CrashWait) Kill();
         },
         [](const Snapshot &killed, const Snapshot &next) {
             EXPECT_EQ(next.game.state, MenuInput) << "at the menu";
             EXPECT_GT(killed.game.score, 0u);
             EXPECT_EQ(next.scores[0], killed.game.score) << "the score entered the table";
         }},
        {"killed on \"try again?\" after the time ran out", RingsAndACarThatNeverArrives(),
         [](int idle) {
             if (idle == 0) return TapPlayInTheMenu();
             if (s.state == TryAgain) Kill();
         },
         [](const Snapshot &, const Snapshot &next) {
             EXPECT_EQ(next.game.state, MenuInput) << "at the menu";
             EXPECT_EQ(next.scores[0], RING_CARS_POINTS) << "the score entered the table";
         }},
        {"killed after the next pack was chosen", TwoRings(),
         [](int idle) {
             if (idle == 0) {
                 HeadlessTap(123, 128);   // the next page twice: the options
                 HeadlessTap(123, 128);
                 return HeadlessTap(123, 75);   // the next pack
             }
             if (s.pack == 1 && s.state == MenuInput) Kill();
         },
         [](const Snapshot &, const Snapshot &next) { EXPECT_EQ(next.game.pack, 1) << "the pack chosen"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *file : {"pref0.prf", "pref1.prf", "TrackPacks/rings.sav"}) unlink(dir.file(file).c_str());
        WriteLevels(c.level);
        const std::vector<Snapshot> killed = RunProgram(dir, c.script);
        ASSERT_FALSE(killed.empty());
        const std::vector<Snapshot> next = RunProgram(dir, [](int) {
            if (s.state != Playing && s.state != MenuInput) return;
            SendSnapshot();
            Quit();
        });
        ASSERT_FALSE(next.empty());
        c.check(killed.front(), next.front());
    }
}

using Scores = std::vector<uint32_t>;

// The table page shows five places, so only those are announced; the rest of
// the ten are kept all the same.
TEST_F(Resume, GameOverAnnouncesOnlyTheFiveBestPlaces) {
    WriteLevels(RingsAndACarThatNeverArrives());
    const struct {
        const char *what;
        Scores before;
        int32_t announced;
        Scores after;
    } cases[] = {
        {"empty table", Scores(10, 0), 1, {30, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"fifth place", {90, 80, 70, 60, 20, 10, 5, 4, 3, 2}, 5,
         {90, 80, 70, 60, 30, 20, 10, 5, 4, 3}},
        {"equal to the fifth", {90, 80, 70, 60, 30, 10, 5, 4, 3, 2}, 0,
         {90, 80, 70, 60, 30, 30, 10, 5, 4, 3}},
        {"seventh place", {90, 80, 70, 60, 50, 40, 20, 10, 5, 1}, 0,
         {90, 80, 70, 60, 50, 40, 30, 20, 10, 5}},
        {"not above the tenth", {99, 98, 97, 96, 95, 94, 93, 92, 91, 30}, 0,
         {99, 98, 97, 96, 95, 94, 93, 92, 91, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        unlink(dir.file("pref0.prf").c_str());
        unlink(dir.file("pref1.prf").c_str());
        const Scores before = c.before;
        const std::vector<Snapshot> run = RunProgram(dir, [before](int idle) {
            if (idle == 0) {
                for (int32_t i = 0; i < SCORE_SLOTS; i++) PutScore(i, before[size_t(i)]);
                return TapPlayInTheMenu();
            }
            if (s.state == TryAgain) {
                SendSnapshot();
                Quit();
            }
        });
        ASSERT_EQ(run.size(), 2u);
        const Snapshot &over = run[0];
        ASSERT_EQ(over.game.timeLeft, 0) << "the level ended by time-out";
        ASSERT_EQ(over.game.score, RING_CARS_POINTS);
        EXPECT_EQ(over.announcedRank, c.announced);
        EXPECT_EQ(Scores(over.scores, over.scores + SCORE_SLOTS), c.after);

        const std::vector<Snapshot> next = RunProgram(dir, [](int) {
            SendSnapshot();
            Quit();
        });
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(Scores(next[0].scores, next[0].scores + SCORE_SLOTS), c.after)
            << "the table survives into the next run";
    }
}

}  // namespace
