/*
 * Judges a level and prints the verdicts as a table. CheckLevel compiles the text, plays it with
 * no tap and with a reacting player, then replays the kept schedule and, if asked, searches for a
 * better one. What the steps find gathers in one LevelCheck, which later steps and ReportTable
 * read. A level that loses is reported through its problems rather than by stopping, so it still
 * gets a row.
 */
#include "checker.h"

#include <cstdio>

#include "game/GameState.h"
#include "rules/routes.h"
#include "rules/search.h"

namespace {

// Wider searches, tried in turn until one finds a schedule for the hand.
constexpr SearchOptions kSearches[] = {{300, 12, 4}, {1000, 24, 8}};

int TimeLimitFrames(const CompiledLevel &level) { return level.bytes[LEVEL_TIME] * 40; }

// Returns true only when the kept schedule parses, names these level bytes and wins. The first
// test that fails adds one problem and skips the rest. check->level must already be compiled.
bool ReplayKept(const std::string &scheduleText, LevelCheck *check) {
    Schedule schedule;
    uint32_t hash = 0;
    std::string error;
    if (scheduleText.empty()) {
        check->problems.push_back("no tap schedule beside the level");
        return false;
    }
    if (!ScheduleFromText(scheduleText, &schedule, &hash, &error)) {
        check->problems.push_back("tap schedule: " + error);
        return false;
    }
    // Compared before playing: taps found for other bytes could still win by chance, and a loss
    // would be blamed on the taps.
    if (hash != LevelHash(check->level.bytes)) {
        check->problems.push_back("the tap schedule was found for another version of the level");
        return false;
    }
    // Stored before the ending is judged, so a losing schedule still shows its taps in the report.
    check->schedule = schedule;
    check->play = PlayLevel(check->level.bytes, schedule);
    if (check->play.ending != Ending::Won) {
        check->problems.push_back(std::string("the tap schedule ends in ") + EndingName(check->play.ending));
        return false;
    }
    return true;
}

// Looks for a schedule for the hand; takes it when the kept one does not win
// or the new one meets the hand's figures.
void Search(const HandRule &rule, LevelCheck *check) {
    for (const SearchOptions &options : kSearches) {
        SearchResult result = SearchSchedule(check->level.bytes, rule, options);
        if (!result.won) continue;
        const bool meets = HandProblems(result.hand, rule).empty();
        // A win that asks too much of the hand is taken only while there is no win at all. With no
        // kept win, such a schedule from the first search is held as a fallback, and the second
        // search replaces it only by meeting the hand's figures.
        if (check->won && !meets) continue;
        check->won = check->searched = true;
        check->schedule = result.schedule;
        check->play = result.play;
        check->hand = result.hand;
        check->scheduleText = ScheduleToText(result.schedule, LevelHash(check->level.bytes),
                                             "winning taps of " + check->file + ": frame column row");
        if (meets) return;
    }
}

// The least warning a waiting car gives, in the schedule's game, the reacting
// player's and the one with no tap.
int HoldWarningOf(const LevelCheck &check, const Schedule &reactingTaps) {
    int least = -1;
    // The null pointer stands for the game with no tap. Its cast gives the list a single element
    // type, which the loop needs.
    for (const Schedule *taps : {&check.schedule, &reactingTaps, static_cast<const Schedule *>(nullptr)}) {
        const Recording game(check.level.bytes, taps ? *taps : Schedule{});
        const int warning = HoldWarning(game);
        // A negative warning must not count as the least: -1, 90 and 70 give 70.
        if (warning >= 0 && (least < 0 || warning < least)) least = warning;
    }
    return least;
}

}  // namespace

std::string SchedulePath(const std::string &levelPath) {
    const std::string suffix = ".lvl";
    // The size is tested first because the subtraction would wrap on a shorter name. "a.lvl" gives
    // "a.taps", while "a.txt" keeps its ending and gives "a.txt.taps".
    if (levelPath.size() >= suffix.size() && levelPath.compare(levelPath.size() - suffix.size(), suffix.size(), suffix) == 0)
        return levelPath.substr(0, levelPath.size() - suffix.size()) + ".taps";
    return levelPath + ".taps";
}

// Expects a fresh LevelCheck, since searched is set on the way but not cleared.
bool CheckLevel(const std::string &file, const std::string &text, const std::string &scheduleText,
                const CheckOptions &options, LevelCheck *check) {
    check->file = file;
    LevelError error;
    if (!CompileLevel(text, file, &check->level, &error)) {
        check->failure = error.Describe();
        return false;
    }
    check->problems = RouteProblems(check->level.bytes);
    check->untapped = PlayLevel(check->level.bytes, {});
    if (check->untapped.ending == Ending::Won) check->problems.push_back("won without a tap");
    Schedule reactingTaps;
    check->reacting = PlayReacting(check->level.bytes, 0, &reactingTaps);
    check->reactingLate = PlayReacting(check->level.bytes, kReactionFrames);
    std::vector<std::string> keptProblems;
    // Sets the route and no-tap problems aside, so that clearing the replay's complaints after a
    // successful search does not lose them. They go back in front below.
    std::swap(keptProblems, check->problems);
    check->won = ReplayKept(scheduleText, check);
    if (check->won) check->hand = MeasureHand(Recording(check->level.bytes, check->schedule), options.hand);
    if (options.search && (!check->won || !HandProblems(check->hand, options.hand).empty())) {
        Search(options.hand, check);
        if (check->searched) check->problems.clear();
        if (!check->won) check->problems.push_back("the search found no winning schedule");
    }
    check->problems.insert(check->problems.begin(), keptProblems.begin(), keptProblems.end());
    // True even without a win, as the result only tells whether the text compiled. The checks
    // below need a winning game; holdWarning stays -1 without one.
    if (!check->won) return true;
    const int limit = TimeLimitFrames(check->level);
    // Multiplying both sides avoids the rounding of a division. With a limit of 1200 frames, 15%
    // is 180: 179 frames left are reported, 180 pass.
    if (check->play.framesLeft * 100 < limit * kMinSlackPercent)
        check->problems.push_back("only " + std::to_string(check->play.framesLeft) + " of " +
                                  std::to_string(limit) + " frames left over; the limit needs " +
                                  std::to_string(kMinSlackPercent) + "% slack");
    for (const std::string &problem : HandProblems(check->hand, options.hand)) check->problems.push_back(problem);
    check->holdWarning = HoldWarningOf(*check, reactingTaps);
    check->jitter = options.hand.jitter;
    return true;
}

namespace {

std::string Figure(int value, bool known) { return known ? std::to_string(value) : "-"; }

std::string HandColumns(const LevelCheck &check) {
    // Six dashes for the six columns printed below; the counts must agree or the rest of the row
    // shifts.
    if (!check.won) return "- | - | - | - | - | - | ";
    const HandFigures &hand = check.hand;
    char columns[160];
    std::snprintf(columns, sizeof columns, "%.1f | %s | %d | %s%d | %d%% (%d) | %s | ", TapsPerMinute(check),
                  Figure(hand.gap, hand.gap > 0).c_str(), hand.busiest,
                  hand.leastSlack >= kSlackShown ? ">=" : "", hand.leastSlack,
                  hand.jitterWon * 100 / kJitterGames, check.jitter,
                  Figure(check.holdWarning, check.holdWarning >= 0).c_str());
    return columns;
}

}  // namespace

double TapsPerMinute(const LevelCheck &check) {
    if (!check.won || check.play.frames == 0) return 0;
    const int framesAMinute = 60 * FRAMES_PER_SECOND;
    // 12 taps over 600 frames are 24 a minute. The cast keeps the fraction that integer division
    // would drop.
    return double(check.schedule.size()) * framesAMinute / check.play.frames;
}

std::string ReportTable(const std::vector<LevelCheck> &checks) {
    std::string out =
        "| level | title | won | taps | frames played | frames left | limit | difficulty (taps a minute) | "
        "shortest gap | "
        "most taps in 100 frames | least solo slack | won with jitter (J) | warning of a waiting car | "
        "won without a tap | a reacting player | the same, " + std::to_string(kReactionFrames) +
        " frames late | problems | winning schedule (frame:column,row) |\n"
        "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    int number = 1;
    for (const LevelCheck &check : checks) {
        std::string problems;
        for (const std::string &problem : check.problems) problems += (problems.empty() ? "" : "; ") + problem;
        std::string taps;
        for (const Tap &tap : check.schedule)
            taps += (taps.empty() ? "" : " ") + std::to_string(tap.frame) + ":" + std::to_string(tap.column) +
                    "," + std::to_string(tap.row);
        char row[256];
        std::snprintf(row, sizeof row, "| %d | %s | %s | %d | %d | %d | %d | ", number++,
                      check.level.title.c_str(), check.won ? "yes" : "no", int(check.schedule.size()),
                      check.won ? check.play.frames : 0, check.won ? check.play.framesLeft : 0,
                      TimeLimitFrames(check.level));
        // The games without a schedule are shown for lost levels too, as they are played whether
        // or not the schedule wins.
        out += row + HandColumns(check) + (check.untapped.ending == Ending::Won ? "yes" : "no") + " | " +
               EndingName(check.reacting.ending) + " | " + EndingName(check.reactingLate.ending) + " | " +
               (problems.empty() ? "none" : problems) + " | " + taps +
               " |\n";
    }
    return out;
}
