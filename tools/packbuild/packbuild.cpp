// vantorel-packbuild [--allow-unwinnable] [--archive DIR] NAME OUT.pdb LEVEL...
// Builds a track pack from level texts, in the order given. Every level goes
// through the level checker: it must compile (else its file, line and column
// are named) and be won by the tap schedule kept beside it (LEVEL.taps for
// LEVEL.lvl) or, without one, by a schedule the checker's search finds, with
// the checker's other rules met; the schedule that won is stored beside the
// level. A level that fails is refused, unless
// --allow-unwinnable is given: then its problems are only reported. Nothing
// is written unless every level passes. DIR holds the resource archive the
// levels are played on (index.bin, data.bin); the default is the builder's
// own folder.
#include <cstdio>
#include <string>
#include <vector>

#include "checker.h"
#include "pack_image.h"
#include "schedule_bytes.h"
#include "tool_files.h"

namespace {

struct Options {
    bool allowUnwinnable = false;
    std::string archive;
    std::string name, output;
    std::vector<std::string> levels;
};

bool ParseArguments(int argc, char **argv, Options *options) {
    options->archive = ProgramDirectory(argv[0]);
    std::vector<std::string> plain;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--allow-unwinnable") {
            options->allowUnwinnable = true;
        } else if (arg == "--archive" && i + 1 < argc) {
            options->archive = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return false;
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() < 3) return false;
    options->name = plain[0];
    options->output = plain[1];
    options->levels.assign(plain.begin() + 2, plain.end());
    return true;
}

// The game the levels are played on, for as long as the build runs; the
// checker plays it on a copy of the archive in a folder of its own.
class PlayedGame {
public:
    explicit PlayedGame(const std::string &archive) : started_(PlayStart(archive)) {}
    ~PlayedGame() {
        if (started_) PlayStop();
    }
    bool started() const { return started_; }

private:
    bool started_;
};

// Reports the check; true when the level may go into the pack.
bool Judge(const std::string &path, const LevelCheck &check, bool allowUnwinnable) {
    const char *verdict = allowUnwinnable ? "warning" : "refused";
    for (const std::string &problem : check.problems)
        std::fprintf(stderr, "%s: %s: %s\n", path.c_str(), verdict, problem.c_str());
    if (check.searched && check.problems.empty())
        std::fprintf(stderr, "%s: no kept tap schedule wins it; the search found one "
                             "(vantorel-levelcheck --search keeps it beside the level)\n",
                     path.c_str());
    return check.problems.empty() || allowUnwinnable;
}

// The schedule the checker saw win goes into the pack beside the level.
bool LoadLevel(const std::string &path, bool allowUnwinnable, LevelBytes *bytes,
               std::vector<uint8_t> *stored) {
    std::string text, schedule;
    if (!ReadFileText(path, &text)) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    ReadFileText(SchedulePath(path), &schedule);   // none is a schedule to search for
    LevelCheck check;
    CheckOptions options;
    options.search = true;
    if (!CheckLevel(path, text, schedule, options, &check)) {
        std::fprintf(stderr, "%s\n", check.failure.c_str());
        return false;
    }
    *bytes = check.level.bytes;
    std::string error;
    if (check.won) *stored = ScheduleBytes(check.schedule, &error);
    if (!error.empty()) std::fprintf(stderr, "%s: the schedule is not stored: %s\n", path.c_str(), error.c_str());
    return Judge(path, check, allowUnwinnable);
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: %s [--allow-unwinnable] [--archive DIR] NAME OUT.pdb LEVEL...\n",
                     argv[0]);
        return 2;
    }
    std::string nameProblem = PackNameProblem(options.name);
    if (!nameProblem.empty()) {
        std::fprintf(stderr, "%s\n", nameProblem.c_str());
        return 1;
    }
    if (options.levels.size() > size_t(kMaxPackLevels)) {
        std::fprintf(stderr, "%zu levels given, a pack holds at most %d\n", options.levels.size(),
                     kMaxPackLevels);
        return 1;
    }
    PlayedGame game(options.archive);
    if (!game.started()) {
        std::fprintf(stderr, "%s: no resource archive (index.bin, data.bin) to play the levels on\n",
                     options.archive.c_str());
        return 1;
    }
    std::vector<LevelBytes> levels;
    std::vector<std::vector<uint8_t>> schedules;
    bool good = true;
    for (const std::string &path : options.levels) {
        LevelBytes bytes{};
        std::vector<uint8_t> schedule;
        good = LoadLevel(path, options.allowUnwinnable, &bytes, &schedule) && good;
        levels.push_back(bytes);
        schedules.push_back(schedule);
    }
    if (!good) return 1;
    if (!WriteFileBytes(options.output, PackImage(options.name, levels, schedules))) {
        std::fprintf(stderr, "%s: cannot write\n", options.output.c_str());
        return 1;
    }
    return 0;
}
