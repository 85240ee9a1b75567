// Playing levels by the game's own rules on game records: one step is one
// frame of the frame step, a tap is the cell it lands on.
#pragma once
#include <vector>

#include "game/GameState.h"
#include "rules/level_bytes.h"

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

const char *EndingName(Ending ending);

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
    // The game of `schedule` played on from the base's record where the two
    // schedules part, and back on the base's records where the games meet again.
    Recording(const Recording &base, const Schedule &schedule);
    const PlayResult &result() const { return result_; }
    const Schedule &schedule() const { return schedule_; }
    // The ending of `schedule`, whose taps before frame `from` are the kept ones.
    PlayResult Replay(const Schedule &schedule, int from) const;
    // The ending of any schedule, played from where it parts from the kept one.
    PlayResult Play(const Schedule &schedule) const;
    int frames() const { return int(frames_.size()); }
    const GameState &frame(int index) const { return frames_[size_t(index)]; }

private:
    Schedule schedule_;
    std::vector<GameState> frames_;   // the record at the start of each frame
    PlayResult result_;
};
