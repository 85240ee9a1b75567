// vantorel-levelcheck [--search] [--beginners N] [--archive DIR] [--doc FILE [--report NAME]] LEVEL...
// Checks each level: its routes, a replay of the tap schedule kept beside it
// (LEVEL with .taps for .lvl), whether a person's hand can play that schedule,
// a game with no tap at all, and the time left over. --search looks for a new
// schedule where the kept one is missing, stale, loses or asks too much of a
// hand, and writes it. The first N levels given are held to the beginner's
// hand. --doc puts the report between the marker lines of FILE, those of
// --report NAME when given. The exit status is 1 when any level fails.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "checker.h"
#include "tool_files.h"

namespace {

// The marker lines a report goes between, "<!-- level report NAME -->" and
// "<!-- end of level report NAME -->"; without a name, the default pack's.
// Each stands on a line of its own, so the text may name them.
std::string Marker(const char *words, const std::string &name) {
    return std::string("\n<!-- ") + words + (name.empty() ? "" : " " + name) + " -->\n";
}

bool UpdateDoc(const std::string &path, const std::string &name, const std::string &report) {
    const std::string startMarker = Marker("level report", name), endMarker = Marker("end of level report", name);
    std::string doc;
    if (!ReadFileText(path, &doc)) return false;
    size_t start = doc.find(startMarker), end = doc.find(endMarker);
    if (start == std::string::npos || end == std::string::npos || end < start) {
        std::fprintf(stderr, "%s: cannot update (needs the lines %s and %s)\n", path.c_str(),
                     startMarker.substr(1, startMarker.size() - 2).c_str(), endMarker.substr(1, endMarker.size() - 2).c_str());
        return false;
    }
    start += startMarker.size();
    return WriteFileText(path, doc.substr(0, start) + report + doc.substr(end + 1));
}

}  // namespace

int main(int argc, char **argv) {
    CheckOptions options;
    int beginners = 0;
    std::string archive = ProgramDirectory(argv[0]), doc, reportName;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--search") {
            options.search = true;
        } else if (arg == "--beginners" && i + 1 < argc) {
            beginners = std::atoi(argv[++i]);
        } else if ((arg == "--archive" || arg == "--doc" || arg == "--report") && i + 1 < argc) {
            (arg == "--archive" ? archive : arg == "--doc" ? doc : reportName) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "usage: %s [--search] [--beginners N] [--archive DIR] [--doc FILE [--report NAME]] LEVEL...\n", argv[0]);
            return 2;
        }
    }
    if (!PlayStart(archive)) {
        std::fprintf(stderr, "%s: no resource archive (index.bin, data.bin)\n", archive.c_str());
        return 1;
    }
    std::vector<LevelCheck> checks;
    bool allGood = true;
    for (const std::string &file : files) {
        std::string text;
        if (!ReadFileText(file, &text)) {
            std::fprintf(stderr, "%s: cannot read\n", file.c_str());
            return 1;
        }
        LevelCheck check;
        const std::string schedulePath = SchedulePath(file);
        std::string scheduleText;
        ReadFileText(schedulePath, &scheduleText);
        options.hand = int(checks.size()) < beginners ? kBeginnerHand : kPlayerHand;
        if (!CheckLevel(file, text, scheduleText, options, &check)) {
            std::fprintf(stderr, "%s\n", check.failure.c_str());
            return 1;
        }
        if (check.searched && check.won && !WriteFileText(schedulePath, check.scheduleText)) {
            std::fprintf(stderr, "%s: cannot write\n", schedulePath.c_str());
            return 1;
        }
        for (const std::string &problem : check.problems) std::fprintf(stderr, "%s: %s\n", file.c_str(), problem.c_str());
        allGood &= check.problems.empty();
        checks.push_back(check);
    }
    const std::string report = ReportTable(checks);
    std::fputs(report.c_str(), stdout);
    if (!doc.empty() && !UpdateDoc(doc, reportName, report)) return 1;
    return allGood ? 0 : 1;
}
