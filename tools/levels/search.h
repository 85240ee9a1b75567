// A beam search for a tap schedule that wins a level. Every few frames each
// kept game either goes on untouched or has one of its crossings tapped; the
// games that crash or run out of time are dropped, the rest ranked by the cars
// delivered and the way the others have come along their routes.
#pragma once
#include <cstdint>

#include "play.h"

struct SearchOptions {
    int beamWidth = 300;   // games kept from one step to the next
    int stepFrames = 4;    // frames between two chances to tap
};

struct SearchResult {
    bool won = false;
    Schedule schedule;
    PlayResult play;           // the won game, when won
    int64_t framesPlayed = 0;  // by the whole search
};

SearchResult SearchSchedule(const LevelBytes &level, const SearchOptions &options);
