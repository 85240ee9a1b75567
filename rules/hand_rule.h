// A schedule judged the way a person has to play it: taps far enough apart,
// none that must land on its frame, and a game still won when every tap lands
// a little early or late.
#pragma once
#include <string>
#include <vector>

#include "rules/games.h"

// What a hand can do, for one group of levels.
struct HandRule {
    int minGap;            // frames between two taps, at least
    int maxTapsInWindow;   // taps in any kHandWindowFrames frames, at most
    int soloSlack;         // frames each tap may move alone, earlier or later
    int jitter;            // every tap moved at once by up to this many frames...
    int minWonPercent;     // ...still wins this share of the games
};

constexpr int kHandWindowFrames = 100;   // five seconds
constexpr int kJitterGames = 200;
constexpr unsigned kJitterSeed = 20261220;
constexpr int kSlackShown = 10;          // solo slack is measured up to this

// The first levels of the default pack, for players still learning the rules.
constexpr HandRule kBeginnerHand = {10, 5, 4, 4, 90};
constexpr HandRule kPlayerHand = {6, 10, 3, 2, 90};

// Frames one tap can move alone, each way, up to a cap.
struct TapSlack {
    int earlier = 0, later = 0;
};

struct HandFigures {
    int gap = 0;       // shortest time between two taps; 0 with fewer than two
    int busiest = 0;   // most taps in any kHandWindowFrames frames
    std::vector<TapSlack> slack;   // per tap, up to kSlackShown
    int leastSlack = 0;            // the smallest of them, either way
    int jitterWon = 0;             // of kJitterGames
};

// The schedule with each tap moved by its offset (a tap lands no earlier than
// frame 0). Taps are placed in order; one that lands on a frame already taken
// slips to the next free one. `moved` marks the taps that move: the others
// keep their frames and are placed first.
Schedule Shifted(const Schedule &schedule, const std::vector<int> &offsets, const std::vector<bool> &moved);
Schedule MovedAlone(const Schedule &schedule, size_t tap, int by);

// The tap's slack each way: moves of 1 up to `cap` frames that all still win.
TapSlack SlackOf(const Recording &game, size_t tap, int cap);

// Games won out of `games`, each with every tap moved by a whole number of
// frames drawn uniformly from -jitter to +jitter, drawn from `seed`.
int JitterWins(const Recording &game, int jitter, int games, unsigned seed = kJitterSeed);

int ShortestGap(const Schedule &schedule);
int BusiestWindow(const Schedule &schedule);

// The recorded game must be won.
HandFigures MeasureHand(const Recording &game, const HandRule &rule);

// Where the figures fall short of the rule, each with its figure.
std::vector<std::string> HandProblems(const HandFigures &figures, const HandRule &rule);

// The warning a waiting car gives: frames from a car's coming to stand in front
// of a closed crossing to the first crash, when nobody taps again. The least
// over every car that comes to wait in the game; -1 when none leads to a crash.
int HoldWarning(const Recording &game);
