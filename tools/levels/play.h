// The headless game for the tools that play through the game's screens, and
// the schedule file; the games on records are the rules' (rules/games.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level_text.h"
#include "rules/games.h"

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

// The logical pen position of a tap on a cell: its centre.
int TapPenX(const Tap &tap);
int TapPenY(const Tap &tap);

// Frames of play so far in the game's own record s, for the tools that play
// through the game.
int PlayedFrames();
// A schedule file: "frame column row" per line, '#' comments, and a line
// "level HASH" naming the level bytes it was found for.
std::string ScheduleToText(const Schedule &schedule, uint32_t levelHash, const std::string &comment);
bool ScheduleFromText(const std::string &text, Schedule *schedule, uint32_t *levelHash, std::string *error);
uint32_t LevelHash(const LevelBytes &level);   // FNV-1a of the 99 bytes
