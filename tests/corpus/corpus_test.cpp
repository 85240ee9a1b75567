// Every kept input replayed through its harness: each must keep the loader's
// promises (a broken one aborts the program) and give the outcome written
// beside it. The seeds, the real assets among them, must load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fuzz/harness.h"
#include "support/support.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What a target reads, in place of its bytes (pointers among them), so that
// the test's name stays the same from build to build. Found through the
// target's own namespace.
static void PrintTo(const FuzzTarget &target, std::ostream *out) {
    *out << target.inputs << " inputs";
    if (target.largestInput) *out << " of at most " << target.largestInput << " bytes";
}

namespace {

Bytes ReadAll(const fs::path &path) { return ReadBytes(path.string()); }

std::vector<fs::path> FilesIn(const fs::path &dir, const std::string &extension) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(dir, error))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Replay(FuzzHarness harness, const Bytes &bytes) { return harness(bytes.data(), bytes.size()); }

bool IsVariant(const FuzzTarget &target) { return target.name != target.inputs; }

// A variant passes over inputs beyond its bound; a target never does.
bool Beyond(const FuzzTarget &target, const std::string &outcome) {
    return IsVariant(target) && outcome.rfind("beyond ", 0) == 0;
}

class Corpus : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(Corpus, EveryKeptInputGivesItsOutcome) {
    std::vector<fs::path> files = FilesIn(fs::path(VANTOREL_CORPUS_DIR) / GetParam().inputs, ".hex");
    ASSERT_FALSE(files.empty()) << "no kept inputs for " << GetParam().name;
    int within = 0;
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.filename().string());
        Bytes text = ReadAll(file);
        CorpusCase kept = ParseCorpusText(std::string(text.begin(), text.end()));
        ASSERT_EQ(kept.error, "");
        std::string outcome = Replay(GetParam().harness, kept.bytes);
        ASSERT_NE(kept.expect, "") << "no \"# expect:\" line; the harness says: " << outcome;
        if (Beyond(GetParam(), outcome)) continue;
        EXPECT_EQ(outcome, kept.expect);
        within++;
    }
    // A variant whose bound left out every kept input would check nothing.
    EXPECT_GT(within, 0);
}

// What each target's real assets must come to: the game's own files load.
std::string AcceptedPrefix(const std::string &target) {
    static const std::pair<const char *, const char *> Prefixes[] = {
        {"gif", "bitmap "}, {"font", "font selected"}, {"sound", "sample of "},
        {"pack", "pack of "}, {"prc", "open, "},       {"archive", ""},
        {"prefs", "state "}, {"progress", "level "},
    };
    for (const auto &p : Prefixes)
        if (target == p.first) return p.second;
    return "";
}

TEST_P(Corpus, EverySeedKeepsThePromises) {
    std::vector<fs::path> seeds = FilesIn(fs::path(VANTOREL_SEEDS_DIR) / GetParam().inputs, "");
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << GetParam().name;
    for (const fs::path &seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        std::string outcome = Replay(GetParam().harness, ReadAll(seed));
        // Seeds made from the game's own files must be accepted.
        if (seed.filename().string().rfind("asset-", 0) == 0 && !Beyond(GetParam(), outcome)) {
            EXPECT_EQ(outcome.rfind(AcceptedPrefix(GetParam().inputs), 0), 0u) << outcome;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Corpus, ::testing::ValuesIn(FuzzTargets()),
                         [](const auto &info) { return std::string(info.param.name); });

// Every prefix of a whole file: each is read, accepted or refused, never beyond its end.
void EveryPrefix(FuzzHarness harness, const Bytes &file, const std::vector<std::string> &outcomes) {
    for (size_t length = 0; length <= file.size(); length++) {
        SCOPED_TRACE(length);
        std::string outcome = Replay(harness, Bytes(file.begin(), file.begin() + long(length)));
        bool known = std::any_of(outcomes.begin(), outcomes.end(),
                                 [&](const std::string &p) { return outcome.rfind(p, 0) == 0; });
        EXPECT_TRUE(known) << outcome;
    }
}

Bytes KeptBytes(const char *target, const char *name) {
    Bytes text = ReadAll(fs::path(VANTOREL_CORPUS_DIR) / target / name);
    return ParseCorpusText(std::string(text.begin(), text.end())).bytes;
}

TEST(CorpusPrefixes, GifTruncatedAtEveryOffset) {
    Bytes file = KeptBytes("gif", "valid-2x2.hex");
    ASSERT_FALSE(file.empty());
    EveryPrefix(FuzzGif, file, {"no bitmap", "bitmap 2x2, last "});
}

TEST(CorpusPrefixes, PackTruncatedAtEveryOffset) {
    std::vector<fs::path> packs = FilesIn(fs::path(VANTOREL_SEEDS_DIR) / "prc", ".pdb");
    // Every pack the build makes is an asset seed; one of them is enough here.
    ASSERT_FALSE(packs.empty());
    EveryPrefix(FuzzPrc, ReadAll(packs.front()), {"rejected, error ", "open, "});
}

TEST(CorpusText, BytesTextRepeatsAndExpectation) {
    CorpusCase kept = ParseCorpusText("# a case\n# expect: no bitmap\n47 49 \"F8\" 00*3 # tail\n");
    EXPECT_EQ(kept.error, "");
    EXPECT_EQ(kept.expect, "no bitmap");
    EXPECT_EQ(kept.bytes, (Bytes{0x47, 0x49, 'F', '8', 0, 0, 0}));
    for (const char *bad : {"4", "zz", "00*", "00*x", "\"open"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(ParseCorpusText(bad).error, "");
    }
}

}  // namespace
