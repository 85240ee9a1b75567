// The level checker as a library: compile, trace the routes, replay or search
// a winning tap schedule, play without a tap, and judge the time limit.
#pragma once
#include <string>
#include <vector>

#include "play.h"
#include "rules/hand_rule.h"

// A level's time limit must leave this share of it unused when the checker's
// schedule wins, so that a player slower than the search still can.
constexpr int kMinSlackPercent = 15;

// The default pack's first levels are held to the beginner's hand.
constexpr int kBeginnerLevels = 6;
// On the first level, a car waiting at a crossing is not hit for four seconds:
// a new player sees the first crash coming.
constexpr int kFirstLevelWarning = 80;

struct CheckOptions {
    bool search = false;   // look for a schedule where the kept one fails
    HandRule hand = kPlayerHand;
};

struct LevelCheck {
    std::string file;
    CompiledLevel level;
    std::vector<std::string> problems;   // empty when the level is good
    bool won = false;                    // by the schedule
    Schedule schedule;
    PlayResult play;                     // the schedule's game
    PlayResult untapped;                 // the game with no tap
    PlayResult reacting;                 // the game of a player who only reacts, at once
    PlayResult reactingLate;             // and kReactionFrames late
    HandFigures hand;                    // the schedule's, when it wins
    int holdWarning = -1;                // over the schedule's, the reacting and the untapped game
    int jitter = 0;                      // the hand's, in frames
    bool searched = false;               // the schedule is new: scheduleText holds it
    std::string scheduleText;
    std::string failure;                 // why the level does not compile
};

// The schedule file kept beside a level file.
std::string SchedulePath(const std::string &levelPath);

// Returns false only when the text does not compile.
bool CheckLevel(const std::string &file, const std::string &text, const std::string &scheduleText,
                const CheckOptions &options, LevelCheck *check);

// How hard a level is for a person: the taps a minute its schedule asks for,
// over the frames it plays (20 a second). 0 when the schedule does not win.
double TapsPerMinute(const LevelCheck &check);

// A Markdown table of the checks, one row per level.
std::string ReportTable(const std::vector<LevelCheck> &checks);
