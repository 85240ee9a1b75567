// A level played first through the game's own code on the headless platform,
// from the menu as a person would reach it, with the kept schedule: what the
// real window must show at each step, and when.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "play.h"
#include "screen_match.h"

// The device point a tap touches, and what the screen shows once the game
// has taken it.
struct MenuStep {
    int deviceX, deviceY;
    std::vector<Picture> shows;
};

struct TapSight {
    Tap tap;
    int deviceX, deviceY;
    std::array<Picture, 2> crossing;   // the cell as open left-right, as open up-down
    int opens;                         // 0 or 1: the way it is open after the tap
};

struct Rehearsal {
    std::string levelName;           // "level 3 of Rush Hour"
    std::vector<Picture> menu;       // the first menu page
    std::vector<MenuStep> steps;     // from the first page to the level in play: the last starts it
    Picture board;                   // the board as play begins
    std::vector<Picture> timeBar;    // a row through the time bar, by its width
    std::vector<int> barAfter;       // the time bar's width after each frame
    std::vector<bool> moves;         // whether each frame changes what the screen shows
    std::vector<TapSight> taps;      // those before the win
    int afterTheWin = 0;             // the schedule's taps left for frames after it
    int wonInFrame = -1;
    Picture summary;                 // the title line of the level summary
};

// The pack's index by its name ("" for the default pack); -1 when the game
// found no such pack in folder.
struct Choice {
    std::string pack;   // a track pack's name, or "" for the default pack
    int level;          // from 1
};

// "level 3 of Rush Hour", "level 1 of the default pack".
std::string LevelName(const Choice &choice);

// Plays the game in folder (its archive, track packs and saves) headless, on a
// copy of the folder so nothing there changes. False with a message when the
// level cannot be reached or the schedule does not win it.
bool Rehearse(const std::string &folder, const Choice &choice, const Schedule &schedule, uint32_t levelHash,
              Rehearsal *rehearsal, std::string *error);

// Starts the game in folder headless and, at its menu, unlocks the chosen
// level as if the levels before it had been won; the game's own stop then
// saves the progress there.
bool Unlock(const std::string &folder, const Choice &choice, std::string *error);
