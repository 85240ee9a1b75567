// A search for a tap schedule a person can play: a beam search over taps that
// fall only every few frames, as far apart as a hand needs, then each tap
// moved to the middle of the frames in which it alone still wins, until none
// moves. Of the schedules found, the one that best survives taps landing a
// little early or late is kept, the one with fewer taps when two are alike.
#pragma once
#include <cstdint>
#include <memory>

#include "rules/games.h"
#include "rules/hand_rule.h"

struct SearchOptions {
    int beamWidth = 300;     // plans kept from one step to the next
    int winsTried = 12;      // winning plans made robust and compared
    int randomShadows = 4;   // games a plan is played in with its taps spread at random
};

struct SearchResult {
    bool won = false;
    Schedule schedule;
    PlayResult play;           // the won game, when won
    HandFigures hand;          // the schedule's figures, when won
    int64_t framesPlayed = 0;  // by the beam search
};

// The search in slices, for a screen that draws between them: each Run does up
// to `units` pieces of work (one plan of the beam carried a step on, one win
// judged, one trial of an improvement: on the default levels at most 42 ms)
// and says whether the search has ended; the result is the same for any
// slicing. Dropping the search cancels it.
class ScheduleSearch {
public:
    ScheduleSearch(const LevelBytes &level, const HandRule &rule, const SearchOptions &options);
    ~ScheduleSearch();
    ScheduleSearch(const ScheduleSearch &) = delete;
    ScheduleSearch &operator=(const ScheduleSearch &) = delete;

    bool Run(int units);
    bool Done() const;
    int Percent() const;                  // a rough share of the work done, 0 to 100
    const SearchResult &Result() const;   // the best schedule found, once done

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole search at once.
SearchResult SearchSchedule(const LevelBytes &level, const HandRule &rule, const SearchOptions &options);
