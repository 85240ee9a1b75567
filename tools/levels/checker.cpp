#include "checker.h"

#include <cstdio>

#include "game/GameState.h"
#include "routes.h"
#include "search.h"

namespace {

// Wider and finer searches, tried in turn until one wins.
constexpr SearchOptions kSearches[] = {{300, 4}, {1500, 2}};

int TimeLimitFrames(const CompiledLevel &level) { return level.bytes[LEVEL_TIME] * 40; }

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
    if (hash != LevelHash(check->level.bytes)) {
        check->problems.push_back("the tap schedule was found for another version of the level");
        return false;
    }
    check->schedule = schedule;
    check->play = PlayLevel(check->level.bytes, schedule);
    if (check->play.ending != Ending::Won) {
        check->problems.push_back(std::string("the tap schedule ends in ") + EndingName(check->play.ending));
        return false;
    }
    return true;
}

void Search(LevelCheck *check) {
    for (const SearchOptions &options : kSearches) {
        SearchResult result = SearchSchedule(check->level.bytes, options);
        if (!result.won) continue;
        check->searched = true;
        check->schedule = result.schedule;
        check->play = result.play;
        check->scheduleText = ScheduleToText(result.schedule, LevelHash(check->level.bytes),
                                             "winning taps of " + check->file + ": frame column row");
        return;
    }
}

}  // namespace

std::string SchedulePath(const std::string &levelPath) {
    const std::string suffix = ".lvl";
    if (levelPath.size() >= suffix.size() && levelPath.compare(levelPath.size() - suffix.size(), suffix.size(), suffix) == 0)
        return levelPath.substr(0, levelPath.size() - suffix.size()) + ".taps";
    return levelPath + ".taps";
}

bool CheckLevel(const std::string &file, const std::string &text, const std::string &scheduleText,
                bool search, LevelCheck *check) {
    check->file = file;
    LevelError error;
    if (!CompileLevel(text, file, &check->level, &error)) {
        check->failure = error.Describe();
        return false;
    }
    check->problems = RouteProblems(check->level.bytes);
    check->untapped = PlayLevel(check->level.bytes, {});
    if (check->untapped.ending == Ending::Won) check->problems.push_back("won without a tap");
    check->reacting = PlayReacting(check->level.bytes);
    std::vector<std::string> keptProblems;
    std::swap(keptProblems, check->problems);
    check->won = ReplayKept(scheduleText, check);
    if (!check->won && search) {
        check->problems.clear();
        Search(check);
        check->won = check->searched;
        if (!check->won) check->problems.push_back("the search found no winning schedule");
    }
    check->problems.insert(check->problems.begin(), keptProblems.begin(), keptProblems.end());
    if (check->won) {
        const int limit = TimeLimitFrames(check->level);
        if (check->play.framesLeft * 100 < limit * kMinSlackPercent)
            check->problems.push_back("only " + std::to_string(check->play.framesLeft) + " of " +
                                      std::to_string(limit) + " frames left over; the limit needs " +
                                      std::to_string(kMinSlackPercent) + "% slack");
    }
    return true;
}

std::string ReportTable(const std::vector<LevelCheck> &checks) {
    std::string out =
        "| level | title | won | taps | frames played | frames left | limit | won without a tap | "
        "a reacting player | problems | "
        "winning schedule (frame:column,row) |\n"
        "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    int number = 1;
    for (const LevelCheck &check : checks) {
        std::string problems;
        for (const std::string &problem : check.problems) problems += (problems.empty() ? "" : "; ") + problem;
        std::string taps;
        for (const Tap &tap : check.schedule)
            taps += (taps.empty() ? "" : " ") + std::to_string(tap.frame) + ":" + std::to_string(tap.column) +
                    "," + std::to_string(tap.row);
        char row[512];
        std::snprintf(row, sizeof row, "| %d | %s | %s | %d | %d | %d | %d | %s | %s | %s | ", number++,
                      check.level.title.c_str(), check.won ? "yes" : "no", int(check.schedule.size()),
                      check.won ? check.play.frames : 0, check.won ? check.play.framesLeft : 0,
                      TimeLimitFrames(check.level), check.untapped.ending == Ending::Won ? "yes" : "no",
                      EndingName(check.reacting.ending),
                      problems.empty() ? "none" : problems.c_str());
        out += row + taps + " |\n";
    }
    return out;
}
