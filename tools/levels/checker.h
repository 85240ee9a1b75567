// The level checker as a library: compile, trace the routes, replay or search
// a winning tap schedule, play without a tap, and judge the time limit.
#pragma once
#include <string>
#include <vector>

#include "play.h"

// A level's time limit must leave this share of it unused when the checker's
// schedule wins, so that a player slower than the search still can.
constexpr int kMinSlackPercent = 15;

struct LevelCheck {
    std::string file;
    CompiledLevel level;
    std::vector<std::string> problems;   // empty when the level is good
    bool won = false;                    // by the schedule
    Schedule schedule;
    PlayResult play;                     // the schedule's game
    PlayResult untapped;                 // the game with no tap
    PlayResult reacting;                 // the game of a player who only reacts
    bool searched = false;               // the schedule is new: scheduleText holds it
    std::string scheduleText;
    std::string failure;                 // why the level does not compile
};

// The schedule file kept beside a level file.
std::string SchedulePath(const std::string &levelPath);

// Needs PlayStart. Returns false only when the text does not compile.
bool CheckLevel(const std::string &file, const std::string &text, const std::string &scheduleText,
                bool search, LevelCheck *check);

// A Markdown table of the checks, one row per level.
std::string ReportTable(const std::vector<LevelCheck> &checks);
