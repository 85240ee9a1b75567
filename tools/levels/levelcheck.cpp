// vantorel-levelcheck [--search] [--archive DIR] [--doc FILE] LEVEL...
// Checks each level: its routes, a replay of the tap schedule kept beside it
// (LEVEL with .taps for .lvl), a game with no tap at all, and the time left
// over. --search looks for a new schedule where the kept one is missing, stale
// or loses, and writes it. --doc puts the report between the marker lines of
// FILE. The exit status is 1 when any level fails.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "checker.h"
#include "tool_files.h"

namespace {

const char kDocStart[] = "<!-- level report -->";
const char kDocEnd[] = "<!-- end of level report -->";

bool UpdateDoc(const std::string &path, const std::string &report) {
    std::string doc;
    if (!ReadFileText(path, &doc)) return false;
    size_t start = doc.find(kDocStart), end = doc.find(kDocEnd);
    if (start == std::string::npos || end == std::string::npos || end < start) return false;
    start += std::strlen(kDocStart);
    return WriteFileText(path, doc.substr(0, start) + "\n" + report + doc.substr(end));
}

}  // namespace

int main(int argc, char **argv) {
    bool search = false;
    std::string archive = ProgramDirectory(argv[0]), doc;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--search") {
            search = true;
        } else if ((arg == "--archive" || arg == "--doc") && i + 1 < argc) {
            (arg == "--archive" ? archive : doc) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "usage: %s [--search] [--archive DIR] [--doc FILE] LEVEL...\n", argv[0]);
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
        if (!CheckLevel(file, text, scheduleText, search, &check)) {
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
    if (!doc.empty() && !UpdateDoc(doc, report)) {
        std::fprintf(stderr, "%s: cannot update (needs the lines %s and %s)\n", doc.c_str(), kDocStart, kDocEnd);
        return 1;
    }
    return allGood ? 0 : 1;
}
