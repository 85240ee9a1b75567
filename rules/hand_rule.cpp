/*
 * Measures how much timing error a recorded schedule tolerates, by playing altered copies of it
 * against the recording and counting which still win. MeasureHand gathers the figures and
 * HandProblems words the shortfalls from them without playing anything, so both need the same
 * rule. The altered copies come from Shifted, which keeps taps in frame order with the moved ones
 * on free frames, as play looks only at the next tap and wants its exact frame. HoldWarning stands
 * apart: it drops taps instead of moving them.
 */
#include "rules/hand_rule.h"

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

#include "game/Step.h"

namespace {

bool Wins(const Recording &game, const Schedule &schedule) { return game.Play(schedule).ending == Ending::Won; }

// Stops at the first move that loses, so wins further out don't count: a tap that wins when moved
// by 1, 2 and 4 frames but not 3 gives 2.
int Moves(const Recording &game, size_t tap, int direction, int cap) {
    int by = 0;
    while (by < cap && Wins(game, MovedAlone(game.schedule(), tap, direction * (by + 1)))) by++;
    return by;
}

}  // namespace

// Both vectors need one entry per tap of the schedule.
Schedule Shifted(const Schedule &schedule, const std::vector<int> &offsets, const std::vector<bool> &moved) {
    std::set<int> taken;
    for (size_t i = 0; i < schedule.size(); i++)
        if (!moved[i]) taken.insert(schedule[i].frame);
    Schedule shifted = schedule;
    for (size_t i = 0; i < schedule.size(); i++) {
        if (!moved[i]) continue;
        // With taps at 10 and 12, moving the first alone by 2 finds 12 taken and lands on 13,
        // behind the tap that stayed.
        int frame = std::max(0, schedule[i].frame + offsets[i]);
        while (taken.count(frame)) frame++;
        taken.insert(frame);
        shifted[i].frame = frame;
    }
    // A moved tap may have passed another. Left out of order, a tap whose frame had gone by would
    // never match, and would hold back every tap after it.
    std::stable_sort(shifted.begin(), shifted.end(), [](const Tap &a, const Tap &b) { return a.frame < b.frame; });
    return shifted;
}

Schedule MovedAlone(const Schedule &schedule, size_t tap, int by) {
    std::vector<int> offsets(schedule.size(), 0);
    std::vector<bool> moved(schedule.size(), false);
    offsets[tap] = by;
    moved[tap] = true;
    return Shifted(schedule, offsets, moved);
}

TapSlack SlackOf(const Recording &game, size_t tap, int cap) {
    return {Moves(game, tap, -1, cap), Moves(game, tap, 1, cap)};
}

int JitterWins(const Recording &game, int jitter, int games, unsigned seed) {
    std::mt19937 random(seed);
    const size_t taps = game.schedule().size();
    const std::vector<bool> all(taps, true);
    int won = 0;
    for (int i = 0; i < games; i++) {
        std::vector<int> offsets(taps);
        // A jitter of 2 takes the remainder by 5, 0 to 4, and shifts it to -2 to 2. The same seed
        // repeats the same draws, so figures can be compared between runs.
        for (int &offset : offsets) offset = int(random() % unsigned(2 * jitter + 1)) - jitter;
        won += Wins(game, Shifted(game.schedule(), offsets, all));
    }
    return won;
}

int ShortestGap(const Schedule &schedule) {
    int gap = 0;
    for (size_t i = 1; i < schedule.size(); i++) {
        const int between = schedule[i].frame - schedule[i - 1].frame;
        // 0 stands for no gap yet, which works because taps in a schedule fall on rising frames,
        // at least 1 apart.
        if (gap == 0 || between < gap) gap = between;
    }
    return gap;
}

int BusiestWindow(const Schedule &schedule) {
    int busiest = 0;
    size_t first = 0;
    // Slides a window that ends at each tap in turn. Taps at 0 and 99 share a window, those at 0
    // and 100 don't: for 0, 50, 99, 100 the busiest holds 3.
    for (size_t last = 0; last < schedule.size(); last++) {
        while (schedule[last].frame - schedule[first].frame >= kHandWindowFrames) first++;
        busiest = std::max(busiest, int(last - first + 1));
    }
    return busiest;
}

HandFigures MeasureHand(const Recording &game, const HandRule &rule) {
    const Schedule &schedule = game.schedule();
    HandFigures figures;
    figures.gap = ShortestGap(schedule);
    figures.busiest = BusiestWindow(schedule);
    // Starts at the cap, so a schedule without taps reports full slack.
    figures.leastSlack = kSlackShown;
    for (size_t i = 0; i < schedule.size(); i++) {
        figures.slack.push_back(SlackOf(game, i, kSlackShown));
        figures.leastSlack = std::min({figures.leastSlack, figures.slack.back().earlier, figures.slack.back().later});
    }
    figures.jitterWon = JitterWins(game, rule.jitter, kJitterGames);
    return figures;
}

std::vector<std::string> HandProblems(const HandFigures &figures, const HandRule &rule) {
    std::vector<std::string> problems;
    // A gap of 0 means fewer than two taps, which is no problem.
    if (figures.gap > 0 && figures.gap < rule.minGap)
        problems.push_back("two taps only " + std::to_string(figures.gap) + " frames apart (a hand needs " +
                           std::to_string(rule.minGap) + ")");
    if (figures.busiest > rule.maxTapsInWindow)
        problems.push_back(std::to_string(figures.busiest) + " taps within " + std::to_string(kHandWindowFrames) +
                           " frames (a hand makes " + std::to_string(rule.maxTapsInWindow) + ")");
    std::string tight;
    for (size_t i = 0; i < figures.slack.size(); i++) {
        const TapSlack &slack = figures.slack[i];
        if (slack.earlier >= rule.soloSlack && slack.later >= rule.soloSlack) continue;
        tight += (tight.empty() ? "" : ", ") + std::string("tap ") + std::to_string(i + 1) + " (-" +
                 std::to_string(slack.earlier) + " +" + std::to_string(slack.later) + ")";
    }
    if (!tight.empty())
        problems.push_back("taps that cannot move " + std::to_string(rule.soloSlack) + " frames alone: " + tight);
    // Multiplied out to avoid rounding: at 90% of 200 games, 180 wins pass and 179 fall short.
    if (figures.jitterWon * 100 < rule.minWonPercent * kJitterGames)
        problems.push_back("won " + std::to_string(figures.jitterWon) + " of " + std::to_string(kJitterGames) +
                           " games with every tap moved up to " + std::to_string(rule.jitter) + " frames (" +
                           std::to_string(rule.minWonPercent) + "% needed)");
    return problems;
}

namespace {

using WaitingCar = std::tuple<int, int, int, int>;   // x, y, direction, kind

// A car is known by its place, direction and kind, not its index, so one that stands still remains
// the same member from frame to frame.
std::set<WaitingCar> WaitingCars(const GameState &game) {
    std::set<WaitingCar> cars;
    for (int i = 0; i < game.carCount; i++)
        if (StepWaitsAt(&game, i) != STEP_NO_CELL) cars.insert({game.carX[i], game.carY[i], game.carDir[i], game.carKind[i]});
    return cars;
}

}  // namespace

int HoldWarning(const Recording &game) {
    int warning = -1;
    // Empty at first, so cars already waiting at frame 0 count as newcomers.
    std::set<WaitingCar> before;
    for (int frame = 0; frame < game.frames(); frame++) {
        std::set<WaitingCar> now = WaitingCars(game.frame(frame));
        const bool newcomer = std::any_of(now.begin(), now.end(), [&](const WaitingCar &car) { return !before.count(car); });
        before = std::move(now);
        if (!newcomer) continue;
        // Records are taken at the start of a frame, so a tap in this very frame is still to come
        // and is dropped too. Replay can start here because the taps before it are the kept ones.
        Schedule tapsBefore;
        for (const Tap &tap : game.schedule())
            if (tap.frame < frame) tapsBefore.push_back(tap);
        const PlayResult untouched = game.Replay(tapsBefore, frame);
        // The result counts frames from the level's start: a car that comes to wait at 240 with a
        // crash after 300 gives 60. Running out of time gives no warning.
        if (untouched.ending == Ending::Crash && (warning < 0 || untouched.frames - frame < warning))
            warning = untouched.frames - frame;
    }
    return warning;
}
