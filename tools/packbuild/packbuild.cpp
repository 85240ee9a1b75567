// vantorel-packbuild [--allow-unwinnable] NAME OUT.pdb LEVEL.txt...
// Builds a track pack from level texts, in the order given. A level that does
// not compile is refused with its file, line and column; one whose cars cannot
// all be delivered is refused too, unless --allow-unwinnable is given. Nothing
// is written unless every level passes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level_text.h"
#include "pack_image.h"
#include "routes.h"

namespace {

struct Options {
    bool allowUnwinnable = false;
    std::string name, output;
    std::vector<std::string> levels;
};

bool ParseArguments(int argc, char **argv, Options *options) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--allow-unwinnable") == 0) {
            options->allowUnwinnable = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return false;
        } else {
            plain.push_back(argv[i]);
        }
    }
    if (plain.size() < 3) return false;
    options->name = plain[0];
    options->output = plain[1];
    options->levels.assign(plain.begin() + 2, plain.end());
    return true;
}

bool ReadText(const std::string &path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool LoadLevel(const std::string &path, bool allowUnwinnable, LevelBytes *bytes) {
    std::string text;
    if (!ReadText(path, &text)) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    Level level;
    LevelError error;
    if (!CompileLevel(text, path, &level, &error)) {
        std::fprintf(stderr, "%s\n", error.Describe().c_str());
        return false;
    }
    std::vector<std::string> problems = RouteProblems(level.bytes);
    const char *verdict = allowUnwinnable ? "warning" : "cannot be won";
    for (const std::string &problem : problems)
        std::fprintf(stderr, "%s: %s: %s\n", path.c_str(), verdict, problem.c_str());
    if (!problems.empty() && !allowUnwinnable) return false;
    *bytes = level.bytes;
    return true;
}

// Through a temporary file and a rename, so a failed build leaves no pack behind.
bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::string temporary = path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--allow-unwinnable] NAME OUT.pdb LEVEL.txt...\n", argv[0]);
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
    std::vector<LevelBytes> levels;
    bool good = true;
    for (const std::string &path : options.levels) {
        LevelBytes bytes{};
        good = LoadLevel(path, options.allowUnwinnable, &bytes) && good;
        levels.push_back(bytes);
    }
    if (!good) return 1;
    if (!WriteFile(options.output, PackImage(options.name, levels))) {
        std::fprintf(stderr, "%s: cannot write\n", options.output.c_str());
        return 1;
    }
    return 0;
}
