// What the folders include, directly or through the project's headers: the GIF
// decoder, the sound code and the database reader reach nothing of the game and
// not the resource loading, the level rules reach of the game only its record
// and frame step, and only the platform sees SDL's own headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.h"

namespace fs = std::filesystem;

namespace {

// Checks who may include what by reading the source text itself, without compiling.
// IncludeProblems lists the sources under a root, gives each a room by its folder, and lets
// IncludeWalk follow its includes depth first, carrying the chain of headers so far. A header is
// judged by the room of the file the walk started from, not by the folder the header lies in. One
// test runs this over the real tree, the other over a small planted tree whose problems are known.
struct Include {
    std::string name;
    bool angled;   // <name>: never one of the project's files
};

// The #include lines of a source text.
std::vector<Include> IncludesOf(const std::string &text) {
    // Works line by line with no preprocessor, so an include inside an inactive #if counts too.
    // Blanks around the # are allowed; a line that starts with // is passed over, since its first
    // character is not #.
    std::vector<Include> includes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (line[at] != '<' && line[at] != '"')) continue;
        // The closing mark has to match the opening one, and whatever follows it, such as a
        // trailing comment, is dropped.
        size_t end = line.find(line[at] == '<' ? '>' : '"', at + 1);
        if (end == std::string::npos) continue;
        includes.push_back({line.substr(at + 1, end - at - 1), line[at] == '<'});
    }
    return includes;
}

bool IsSource(const fs::path &path) { return path.extension() == ".cpp" || path.extension() == ".h"; }

bool IsSdlHeader(const std::string &name) {
    // Matches the start of the name as written, so "platform/SDLinterface.h" is not taken for one
    // of SDL's headers.
    return name == "SDL.h" || name.rfind("SDL_", 0) == 0 || name.rfind("SDL/", 0) == 0;
}

bool MayNotReachFromLowRooms(const std::string &header) {
    // Only resources.h itself is barred from resources/: a low room may still include
    // resources/archive.h, as the planted sound/mixer.cpp does.
    return header.rfind("game/", 0) == 0 || header == "resources/resources.h";
}

// The level rules stand on the game record and the frame step alone, so the
// tools and the game's screens share them.
bool MayNotReachFromRules(const std::string &header) {
    // Both headers are allowed but still walked, so another game header that Step.h came to
    // include would be reported for every rules file reaching it.
    if (header == "game/GameState.h" || header == "game/Step.h") return false;
    return header.rfind("rules/", 0) != 0;
}

// OPEN_ROOM has no limits of its own; the SDL check applies in all three.
enum Room { OPEN_ROOM, LOW_ROOM, RULES_ROOM };

// The includes a file reaches through the project's own headers.
class IncludeWalk {
public:
    explicit IncludeWalk(fs::path root) : root_(std::move(root)) {}

    // Each problem as "file: include" or "file: header > ... > include".
    std::vector<std::string> Problems(const std::string &file, Room room) {
        problems_.clear();
        // Starts afresh for each file: a header already walked for one file must be walked again
        // for the next, or the later file's problems would go missing.
        seen_.clear();
        Walk(file, file, room);
        return problems_;
    }

private:
    // The project file a quoted include names, seen from file; empty when none.
    std::string Resolve(const std::string &file, const std::string &name) const {
        // The root is tried before the including file's own folder. From resources/prc/bad.cpp,
        // "../resources.h" first normalises to a path that starts with ".." and is refused as
        // outside the tree, then to resources/resources.h, which is found.
        for (const fs::path &candidate : {fs::path(name), fs::path(file).parent_path() / name}) {
            std::string normal = candidate.lexically_normal().generic_string();
            if (normal.rfind("..", 0) != 0 && fs::is_regular_file(root_ / normal)) return normal;
        }
        return "";
    }

    void Walk(const std::string &file, const std::string &chain, Room room) {
        // Stops headers that include each other, like the planted gifint.h and giflib.h, from
        // recursing forever. Each file is expanded once per walk, but the room checks below come
        // before the recursive call, so a barred header reached from two files is reported with
        // both chains.
        if (!seen_.insert(file).second) return;
        for (const Include &include : IncludesOf(ReadText((root_ / file).string()))) {
            std::string header = include.angled ? "" : Resolve(file, include.name);
            std::string reached = chain + (header.empty() ? ": " + include.name : " > " + header);
            // A name that is no project file ends the chain here; only SDL's headers matter among
            // these, whether angled or quoted.
            if (header.empty()) {
                if (IsSdlHeader(include.name)) problems_.push_back(reached + " (SDL outside platform/)");
                continue;
            }
            if (room == LOW_ROOM && MayNotReachFromLowRooms(header))
                problems_.push_back(reached + " (the game or its loading from a low room)");
            if (room == RULES_ROOM && MayNotReachFromRules(header))
                problems_.push_back(reached + " (more than the record and the step from the rules)");
            // Goes on even below a header just reported, so one bad include can bring further
            // problems with longer chains.
            Walk(header, reached, room);
        }
    }

    fs::path root_;
    std::set<std::string> seen_;
    std::vector<std::string> problems_;
};

// Callers pass the folder with its closing slash, so that "gif/" does not also match a folder such
// as "gifs/".
bool Under(const std::string &file, const char *folder) { return file.rfind(folder, 0) == 0; }

// Every problem of the tree at root; the platform may include SDL, build
// folders and hidden ones are not the project's sources.
std::vector<std::string> IncludeProblems(const fs::path &root) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = it->path().filename().string();
        // Only folders directly under the root are skipped, so a "build" folder further down is
        // still read. Platform files are not starting points, but they are still walked when
        // another file includes them, which is how tools/shot.cpp is caught reaching SDL through
        // platform/events.h.
        if (it->is_directory() && it.depth() == 0 && (name.rfind("build", 0) == 0 || name[0] == '.' || name == "platform"))
            it.disable_recursion_pending();
        else if (it->is_regular_file() && IsSource(it->path()))
            files.push_back(fs::relative(it->path(), root).generic_string());
    }
    // Directory order is unspecified; sorting keeps the report in a fixed order that the second
    // test can compare as a whole.
    std::sort(files.begin(), files.end());
    IncludeWalk walk(root);
    std::vector<std::string> problems;
    for (const std::string &file : files) {
        Room room = OPEN_ROOM;
        if (Under(file, "gif/") || Under(file, "sound/") || Under(file, "resources/prc/")) room = LOW_ROOM;
        if (Under(file, "rules/")) room = RULES_ROOM;
        for (const std::string &problem : walk.Problems(file, room)) problems.push_back(problem);
    }
    return problems;
}

// One problem to a line, so a failed comparison shows which lines differ.
std::string Lines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text;
}

TEST(Includes, TheTreeKeepsItsRooms) {
    std::vector<std::string> problems = IncludeProblems(VANTOREL_SOURCE_DIR);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST(Includes, EveryKindOfWrongIncludeIsFound) {
    TempDir dir;
    // Allowed cases stand among the wrong ones, such as sound/mixer.cpp and everything under
    // build/, so a check that reports too much fails as well.
    const struct {
        const char *path, *text;
    } files[] = {
        {"game/GameState.h", "#pragma once\n"},
        {"game/play.cpp", "#include \"platform/SDLinterface.h\"\n#include \"resources/resources.h\"\n"},
        {"game/sdl.cpp", "#include <SDL.h>\n"},
        {"resources/resources.h", "#include \"resources/archive.h\"\n"},
        {"resources/archive.h", "#include <stdio.h>\n"},
        {"resources/load.cpp", "#include \"resources/resources.h\"\n"},
        {"resources/prc/open.cpp", "#include \"platform/video.h\"\n"},
        {"resources/prc/bad.cpp", "  #  include \"../resources.h\"  // a relative path\n"},
        {"gif/gifint.h", "#include \"gif/giflib.h\"\n"},
        {"gif/giflib.h", "#include \"gif/gifint.h\"\n#include \"game/GameState.h\"\n"},
        {"gif/giflzw.cpp", "#include \"gif/gifint.h\"\n"},
        {"sound/mixer.cpp", "#include \"resources/archive.h\"\n#include <mutex>\n"},
        {"platform/SDLinterface.h", "#include <stdint.h>\n"},
        {"platform/video.h", "#include \"resources/archive.h\"\n"},
        {"platform/events.h", "#include <SDL/SDL_events.h>\n"},
        {"platform/SDLmain.cpp", "#include <SDL.h>\n#include <SDL_syswm.h>\n"},
        {"tools/shot.cpp", "#include \"platform/events.h\"\n"},
        {"game/Step.h", "#include \"game/GameState.h\"\n"},
        {"game/FrmMain.h", "#pragma once\n"},
        {"rules/games.h", "#include \"game/Step.h\"\n#include <vector>\n"},
        {"rules/search.cpp", "#include \"rules/games.h\"\n#include \"game/FrmMain.h\"\n"},
        {"rules/tools.h", "#include \"tools/levels/play.h\"\n"},
        {"tools/levels/play.h", "#include \"rules/games.h\"\n"},
        {"tests/window.cpp", "#include \"SDL_video.h\"\n"},
        {"build/generated.cpp", "#include <SDL.h>\n"},
    };
    for (const auto &file : files) {
        fs::create_directories(fs::path(dir.file(file.path)).parent_path());
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the walk reads it.
        std::ofstream(dir.file(file.path)) << file.text;
    }
    // In order of the starting file's path. The one include of GameState.h in giflib.h gives three
    // entries, since gifint.h, giflib.h and giflzw.cpp each reach it on a walk of their own.
    const std::vector<std::string> expected = {
        "game/sdl.cpp: SDL.h (SDL outside platform/)",
        "gif/gifint.h > gif/giflib.h > game/GameState.h (the game or its loading from a low room)",
        "gif/giflib.h > game/GameState.h (the game or its loading from a low room)",
        "gif/giflzw.cpp > gif/gifint.h > gif/giflib.h > game/GameState.h (the game or its loading from a low room)",
        "resources/prc/bad.cpp > resources/resources.h (the game or its loading from a low room)",
        "rules/search.cpp > game/FrmMain.h (more than the record and the step from the rules)",
        "rules/tools.h > tools/levels/play.h (more than the record and the step from the rules)",
        "tests/window.cpp: SDL_video.h (SDL outside platform/)",
        "tools/shot.cpp > platform/events.h: SDL/SDL_events.h (SDL outside platform/)",
    };
    EXPECT_EQ(Lines(IncludeProblems(dir.path())), Lines(expected));
}

}  // namespace
