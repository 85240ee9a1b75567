// Playing levels by the game's own rules on game records: one step is one
// frame, a tap is the cell it lands on. PlayStart's headless game serves the
// tools that play through the game's screens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "level_text.h"

struct Tap {
    int frame;         // frames of play before the one the tap falls in
    int column, row;
    bool operator==(const Tap &other) const {
        return frame == other.frame && column == other.column && row == other.row;
    }
};
using Schedule = std::vector<Tap>;

enum class Ending { Won, Crash, TimeUp, Stuck };

struct PlayResult {
    Ending ending = Ending::Stuck;
    int frames = 0;        // frames played
    int framesLeft = 0;    // on the clock at the end
};

// A fresh folder holding a copy of the resource archive found in directory, so
// that what the game writes where it runs (preferences, pack progress) stays
// out of it; empty when the archive is not there. RemoveFolder deletes it.
std::string CopyArchiveToTempFolder(const std::string &directory);
void RemoveFolder(const std::string &folder);

// Starts the headless platform on a copy of the resource archive found in
// directory and loads the game's resources. False when the archive is not there.
bool PlayStart(const std::string &directory);

// Releases what PlayStart loaded, and its folder.
void PlayStop();

// The level's game at its first frame of play, as the game loads it.
GameState LevelStartState(const LevelBytes &level);

// Plays the level to its end, tapping as the schedule says.
PlayResult PlayLevel(const LevelBytes &level, const Schedule &schedule);

// A person sees a car come to wait about 250 ms before the tap lands.
constexpr int kReactionFrames = 5;

// Plays the level as a player who only reacts: whenever a car waits in front of
// a closed crossing that no car is inside, that crossing is tapped `delay`
// frames later; the player watches for the next one once the tap has landed.
// A level this player wins asks for no planning. The taps made go to *taps if
// given.
PlayResult PlayReacting(const LevelBytes &level, int delay, Schedule *taps = 0);

// The logical pen position of a tap on a cell: its centre.
int TapPenX(const Tap &tap);
int TapPenY(const Tap &tap);

const char *EndingName(Ending ending);

// Frames of play so far in the game's own record s, for the tools that play
// through the game.
int PlayedFrames();
// One frame of the game by the rules, with a tap on the tap's cell or none.
void PlayFrame(GameState *game, const Tap *tap);
Ending EndingOf(const GameState &game);   // Stuck while the level runs
PlayResult Result(const GameState &game);

// One game kept frame by frame, so that a schedule that differs from its own
// only from some frame on is played from there, not from the start: the game
// record is all the play depends on.
class Recording {
public:
    Recording(const LevelBytes &level, const Schedule &schedule);
    const PlayResult &result() const { return result_; }
    const Schedule &schedule() const { return schedule_; }
    // The ending of `schedule`, whose taps before frame `from` are the kept ones.
    PlayResult Replay(const Schedule &schedule, int from) const;
    int frames() const { return int(frames_.size()); }
    const GameState &frame(int index) const { return frames_[size_t(index)]; }

private:
    Schedule schedule_;
    std::vector<GameState> frames_;   // the record at the start of each frame
    PlayResult result_;
};

// A schedule file: "frame column row" per line, '#' comments, and a line
// "level HASH" naming the level bytes it was found for.
std::string ScheduleToText(const Schedule &schedule, uint32_t levelHash, const std::string &comment);
bool ScheduleFromText(const std::string &text, Schedule *schedule, uint32_t *levelHash, std::string *error);
uint32_t LevelHash(const LevelBytes &level);   // FNV-1a of the 99 bytes
