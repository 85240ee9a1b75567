// Writes the fuzzers' seed folders: the resources of the built archive, the
// built sample packs, preference records of a short real run and a progress
// file (all named asset-...), and every kept case of the corpus folders
// (named corpus-...).
//   vantorel-fuzz-seeds BUILD_DIR CORPUS_DIR SEEDS_DIR
#include <stdio.h>

#include <filesystem>
#include <map>

#include "fuzz/harness.h"
#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "resources/resources.h"
#include "tool_files.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

static Bytes Read(const fs::path &path) {
    Bytes bytes;
    ReadFileBytes(path.string(), &bytes);
    return bytes;
}

// Parent folders are made first, so a caller may name a seed folder that does not exist yet. A
// failed write ends the whole program with status 1, which is why no caller checks for one.
static void Write(const fs::path &path, const Bytes &bytes) {
    fs::create_directories(path.parent_path());
    if (!WriteFileBytes(path.string(), bytes)) {
        fprintf(stderr, "vantorel-fuzz-seeds: cannot write %s\n", path.c_str());
        exit(1);
    }
}

// Appends the lowest byte first: the value 0x1234 with a count of 2 gives 34 12. Bytes above the
// count are dropped without notice, so a length put in two bytes must stay below 65536.
static void PutLE(Bytes &bytes, uint32_t value, int count) {
    for (int i = 0; i < count; i++) bytes.push_back(uint8_t(value >> (8 * i)));
}

// An archive of the pictures the game needs to start, in the archive fuzzer's
// input form: index length, index, data.
static Bytes SmallArchive(const std::vector<ArchiveEntry> &resources) {
    Bytes index, data;
    for (const ArchiveEntry &r : resources) {
        if (r.type != "imag" && r.type != "cars" && !(r.type == "bg__" && r.id < 10)) continue;
        // The type goes in last character first, so "imag" is stored as g, a, m, i. This needs
        // types of four characters.
        for (char c : {r.type[3], r.type[2], r.type[1], r.type[0]}) index.push_back(uint8_t(c));
        PutLE(index, r.id, 2);
        // The offset is the size of the data so far, so it must be taken before this resource's
        // bytes are appended. After a first resource of 300 bytes, the second gets offset 300.
        PutLE(index, uint32_t(data.size()), 4);
        PutLE(index, uint32_t(r.bytes.size()), 4);
        data.insert(data.end(), r.bytes.begin(), r.bytes.end());
    }
    Bytes input;
    // The length counts bytes, not entries: each entry takes 4 + 2 + 4 + 4 = 14, so two resources
    // give 28.
    PutLE(input, uint32_t(index.size()), 2);
    input.insert(input.end(), index.begin(), index.end());
    input.insert(input.end(), data.begin(), data.end());
    return input;
}

static void ArchiveSeeds(const fs::path &build, const fs::path &seeds) {
    static const std::map<std::string, std::string> TargetOfType = {
        {"bg__", "gif"}, {"cars", "gif"}, {"imag", "gif"},   {"back", "gif"},
        {"font", "font"}, {"sndr", "sound"}, {"zik_", "sound"},
    };
    std::vector<ArchiveEntry> resources = ReadBuiltArchive(build.string());
    for (const ArchiveEntry &r : resources) {
        auto target = TargetOfType.find(r.type);
        // A type missing from the map gets no seed of its own.
        if (target != TargetOfType.end())
            Write(seeds / target->second / ("asset-" + r.type + "-" + std::to_string(r.id)), r.bytes);
    }
    Write(seeds / "archive" / "asset-pictures", SmallArchive(resources));
}

static void PackSeeds(const fs::path &build, const fs::path &seeds) {
    std::error_code error;
    // With the error code passed in, a missing TrackPacks folder gives an empty loop instead of an
    // exception.
    for (const auto &entry : fs::directory_iterator(build / "TrackPacks", error)) {
        if (entry.path().extension() != ".pdb") continue;
        Bytes pack = Read(entry.path());
        std::string name = "asset-" + entry.path().filename().string();
        Write(seeds / "pack" / name, pack);
        Write(seeds / "prc" / name, pack);
    }
    Bytes progress;
    // The layout is the one CheckRead in progress.cpp expects: two 16-bit levels, then the scores
    // from byte 4 on. Levels count from zero, so 2 is the last of the sample pack's three. The
    // scores fall by 90: 1000, 910, 820 and so on.
    PutLE(progress, 2, 2);   // furthest level
    PutLE(progress, 1, 2);   // selected level
    for (int i = 0; i < SCORE_SLOTS; i++) PutLE(progress, uint32_t(1000 - 90 * i), 4);
    Write(seeds / "progress" / "asset-three-levels", progress);
}

// The records as the program saves them, in the preference fuzzer's input form.
static Bytes SavedRecords(void) {
    SavePref();
    Bytes game = Read(FuzzDirectory() + "/pref0.prf"), scores = Read(FuzzDirectory() + "/pref1.prf");
    Bytes input;
    // Restore in prefs.cpp splits the input at this length, so it must be the size of record 0
    // alone.
    PutLE(input, uint32_t(game.size()), 2);
    input.insert(input.end(), game.begin(), game.end());
    input.insert(input.end(), scores.begin(), scores.end());
    return input;
}

static void PreferenceSeeds(const fs::path &seeds) {
    FuzzLoadGame();
    s.state = MenuStart;
    FuzzRunEvents(4, nullptr, 0);
    Write(seeds / "prefs" / "asset-menu", SavedRecords());
    s.state = LevelStart;
    // Taps on the board's middle rows while cars are out.
    static const uint8_t Taps[] = {33, 34, 43, 44, 53, 54};
    // One tap is taken every fourth event, so the six go in at events 0 to 20 and the other events
    // run without taps.
    FuzzRunEvents(80, Taps, sizeof Taps);
    Write(seeds / "prefs" / "asset-in-play", SavedRecords());
}

static int CorpusSeeds(const fs::path &corpus, const fs::path &seeds) {
    int failures = 0;
    for (const FuzzTarget &target : FuzzTargets()) {
        if (target.name != target.inputs) continue;   // a variant shares its target's
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(corpus / target.name, error)) {
            if (entry.path().extension() != ".hex") continue;
            Bytes text = Read(entry.path());
            CorpusCase kept = ParseCorpusText(std::string(text.begin(), text.end()));
            // A bad case is reported and counted but does not stop the others; main turns a
            // nonzero count into exit status 1.
            if (!kept.error.empty()) {
                fprintf(stderr, "%s: %s\n", entry.path().c_str(), kept.error.c_str());
                failures++;
                continue;
            }
            Write(seeds / target.name / ("corpus-" + entry.path().stem().string()), kept.bytes);
        }
    }
    return failures;
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: vantorel-fuzz-seeds BUILD_DIR CORPUS_DIR SEEDS_DIR\n");
        return 2;
    }
    fs::path build = argv[1], corpus = argv[2], seeds = argv[3];
    ArchiveSeeds(build, seeds);
    PackSeeds(build, seeds);
    PreferenceSeeds(seeds);
    return CorpusSeeds(corpus, seeds) == 0 ? 0 : 1;
}
