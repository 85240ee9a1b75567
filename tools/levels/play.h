// Playing levels through the game's own event handler on the headless
// platform: one call of FrmMainEvent is one frame, a tap is a pen down.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "platform/video.h"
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

// Plays the level to its end, tapping as the schedule says.
PlayResult PlayLevel(const LevelBytes &level, const Schedule &schedule);

// Plays the level as a player who only reacts: whenever a car waits in front of
// a closed crossing that no car is inside, that crossing is tapped. A level
// this player wins asks for no planning. The taps made go to *taps if given.
PlayResult PlayReacting(const LevelBytes &level, Schedule *taps = 0);

// Whether the car stands in front of a crossing closed to it.
bool CarWaits(const GameState &game, int car);

// The logical pen position of a tap on a cell: its centre.
int TapPenX(const Tap &tap);
int TapPenY(const Tap &tap);

const char *EndingName(Ending ending);

// The pieces a search is made of. While it lives, the level stands in the
// default pack's first place, loaded, ready for its first frame; pictures are
// not put on the screen meanwhile, since the play does not depend on them.
class LevelInPlay {
public:
    explicit LevelInPlay(const LevelBytes &level);
    ~LevelInPlay();
    LevelInPlay(const LevelInPlay &) = delete;
    LevelInPlay &operator=(const LevelInPlay &) = delete;

private:
    LevelBytes bytes_;
    uint8_t *archived_;
    void (*drawBitmap_)(BitmapRecord *, int32_t, int32_t);
    void (*drawRevBitmap_)(BitmapRecord *, int32_t, int32_t);
    void (*updateRectangles_)(WindowRecord *, const RectangleRecord *, int32_t);
    void (*videoFlip_)(int32_t, int32_t, WindowRecord *);
};
int PlayedFrames();              // frames of play so far
void PlayFrame(const Tap *tap);  // one frame, with a pen down on the tap's cell or none
Ending EndingOf(int32_t state);  // Stuck while the level runs
PlayResult Result();

// One game kept frame by frame, so that a schedule that differs from its own
// only from some frame on is played from there, not from the start: the game
// record s is all the play depends on. The level stays in play while it lives.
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
    LevelInPlay play_;
    Schedule schedule_;
    std::vector<GameState> frames_;   // s at the start of each frame
    PlayResult result_;
};

// A schedule file: "frame column row" per line, '#' comments, and a line
// "level HASH" naming the level bytes it was found for.
std::string ScheduleToText(const Schedule &schedule, uint32_t levelHash, const std::string &comment);
bool ScheduleFromText(const std::string &text, Schedule *schedule, uint32_t *levelHash, std::string *error);
uint32_t LevelHash(const LevelBytes &level);   // FNV-1a of the 99 bytes
