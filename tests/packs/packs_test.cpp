// Track-pack discovery, the catalogue, progress files and the release at stop,
// over pack files written into a fresh TrackPacks folder.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/main.h"
#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"
#include "platform/wince/wince.h"
#include "prc/pdb_bytes.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"
#include "support/support.h"

using namespace pdb;

namespace {

int Sh(const std::string &command) { return std::system(command.c_str()); }

// The seed times 17 is cut to one byte: id 2 gives 34 and id 16 gives 272, cut to 16. As 17 is
// odd, the ids used here give different values, so a level taken from the wrong id shows up in a
// comparison.
Bytes LevelBytes(int seed, size_t size = LEVEL_DATA_SIZE) { return Filler(size, uint8_t(seed * 17)); }

// Adds the closing zero byte that a name resource normally carries. Tests for names without it use
// Text directly.
Bytes NameBytes(const std::string &name) { return Text(name) + Bytes{0}; }

// A pack named name with levels of the given ids, each a whole level.
Bytes PackBytes(const std::string &name, const std::vector<uint16_t> &levelIds) {
    std::vector<Resource> resources = {{"name", 0, NameBytes(name)}};
    for (uint16_t id : levelIds) resources.push_back({"lvl_", id, LevelBytes(id)});
    return ResourceDatabase(resources);
}

// Ids from 0 without a gap, the run that the catalogue counts as a pack's levels.
std::vector<uint16_t> Ids(int count) {
    std::vector<uint16_t> ids;
    for (int i = 0; i < count; i++) ids.push_back(uint16_t(i));
    return ids;
}

// Builds a progress file byte by byte: two 16-bit numbers and then 32-bit scores, each with its
// low byte first. Unlocked 3 and selected 2 become 3 0 2 0, and ten scores bring the file to 4 +
// 40 = 44 bytes.
Bytes Progress(uint16_t unlocked, uint16_t selected, const std::vector<uint32_t> &scores) {
    Bytes bytes;
    for (uint32_t v : {uint32_t(unlocked), uint32_t(selected)})
        for (int i = 0; i < 2; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    for (uint32_t v : scores)
        for (int i = 0; i < 4; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    return bytes;
}

// Copies one pack's part of the flat score table. With ten slots to a pack, pack 2 owns entries 20
// to 29.
std::vector<uint32_t> PackScores(int pack) {
    return std::vector<uint32_t>(&ScoreTable[pack * SCORE_SLOTS],
                                 &ScoreTable[(pack + 1) * SCORE_SLOTS]);
}

// Gives each test a fresh game folder and a zeroed game state. A test adds its pack files first
// and then calls SearchDBPACKS, because a file added later is not seen until the next search.
class Packs : public testing::Test {
protected:
    void SetUp() override {
        StartHeadlessIn(dir);
        memset(&s, 0, sizeof s);
    }
    // Releasing writes progress files into the folder, so it has to come before dir is removed.
    // Several tests have already released by themselves, and the second call must then do no harm.
    void TearDown() override { ReleasePacks(); }

    std::string PackFile(const std::string &file) const { return dir.file("TrackPacks/" + file); }
    void AddFile(const std::string &file, const Bytes &bytes) const {
        WriteBytes(PackFile(file), bytes);
    }
    // The levels get ids 0 to levels - 1; with 0 the pack has a name and nothing else.
    void AddPack(const std::string &file, const std::string &name, int levels = 1) const {
        AddFile(file, PackBytes(name, Ids(levels)));
    }
    TempDir dir;
};

TEST_F(Packs, OnlyTheDefaultPackWithoutPackFiles) {
    AddFile("readme.txt", Text("not a pack"));
    // The search returns the number of packs it found, while NBPACKS also counts the default pack.
    // The two therefore differ by one throughout these tests.
    EXPECT_EQ(SearchDBPACKS(), 0);
    EXPECT_EQ(NBPACKS, 1);
    EXPECT_STREQ(PackName[0], "default");
    EXPECT_EQ(PackCheckSum, 0);
}

TEST_F(Packs, NoTrackPacksFolderMeansNoPacks) {
    // This succeeds just when the folder exists and is empty, as it is after the start.
    ASSERT_EQ(rmdir(dir.file("TrackPacks").c_str()), 0);
    EXPECT_EQ(SearchDBPACKS(), 0);
    EXPECT_EQ(NBPACKS, 1);
    EXPECT_EQ(PackCheckSum, 0);
}

TEST_F(Packs, PacksAreTakenInNameOrderWithTheirLevels) {
    // The file that sorts second is written first, so the order has to come from sorting. The
    // other two files show that the extension may be in capitals and must be the last one.
    AddPack("b.pdb", "Second", 3);
    AddPack("a.PDB", "First", 2);
    AddFile("c.pdb.bak", PackBytes("Not a pack file", Ids(1)));
    EXPECT_EQ(SearchDBPACKS(), 2);
    ASSERT_EQ(NBPACKS, 3);
    EXPECT_STREQ(PackName[1], "First");
    EXPECT_STREQ(PackName[2], "Second");
    EXPECT_EQ(NBLEVELS[1], 2);
    EXPECT_EQ(NBLEVELS[2], 3);
    ASSERT_NE(Lvl_[2][2].data, nullptr);
    EXPECT_EQ(Bytes(Lvl_[2][2].data, Lvl_[2][2].data + LEVEL_DATA_SIZE), LevelBytes(2));
    // A level's handle is the database entry itself, not a copy, so it is good as long as the pack
    // stays open.
    EXPECT_EQ(Lvl_[2][2].handle, prcgetresource(PackDb[2], RscType("lvl_"), 2));
}

TEST_F(Packs, TwentyNinePacksAreTakenAndTheRestIgnored) {
    // Files p00 to p30 make 31 packs. Number 0 belongs to the default pack, so numbers 1 to 29 go
    // to p00 to p28, and the last two files are left out.
    for (int i = 0; i < 31; i++) {
        char file[16];
        snprintf(file, sizeof file, "p%02d.pdb", i);
        AddPack(file, file);
    }
    EXPECT_EQ(SearchDBPACKS(), MAX_PACKS - 1);
    EXPECT_EQ(NBPACKS, MAX_PACKS);
    EXPECT_STREQ(PackName[MAX_PACKS - 1], "p28.pdb");
}

// A file that is no pack leaves no gap in the numbering: c.pdb is third by name and still becomes
// pack 1.
TEST_F(Packs, FilesThatAreNotPacksTakeNoNumber) {
    AddFile("a.pdb", Text("just some text, far too short for a database"));
    AddFile("b.pdb", ResourceDatabase({{"lvl_", 0, LevelBytes(0)}}));   // no name
    AddPack("c.pdb", "Real");
    testing::internal::CaptureStderr();   // the reader reports the damaged file
    EXPECT_EQ(SearchDBPACKS(), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(PackName[1], "Real");
}

// What the page asks before it keeps a pack a player adds.
TEST_F(Packs, PackLevelCountIsWhatTheCatalogueWouldTake) {
    Bytes real = PackBytes("Real", Ids(2));
    // The two cut files show the difference between a damaged header, which leaves no pack at all,
    // and a damaged last level, which leaves the whole levels before it. Losing 40 bytes from the
    // end spoils level 1 and keeps level 0.
    const struct {
        const char *what;
        Bytes bytes;
        int32_t levels;
    } cases[] = {
        {"text", Text("just some text, far too short for a database"), 0},
        {"nothing", {}, 0},
        {"no name", ResourceDatabase({{"lvl_", 0, LevelBytes(0)}}), 0},
        {"cut in its header", Bytes(real.begin(), real.begin() + 60), 0},
        {"cut in its last level", Bytes(real.begin(), real.end() - 40), 1},
        {"whole", real, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AddFile("x.pdb", c.bytes);
        testing::internal::CaptureStderr();   // the reader reports the damaged file
        EXPECT_EQ(PackLevelCount(PackFile("x.pdb").c_str()), c.levels);
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(PackLevelCount(PackFile("missing.pdb").c_str()), 0);
    // The last case left the whole pack in x.pdb, so a real search must now find one pack with two
    // levels.
    EXPECT_EQ(SearchDBPACKS(), 1) << "counting leaves the catalogue as it was";
    EXPECT_EQ(NBLEVELS[1], 2);
}

// Paths hold 260 characters with their terminator, as on the handheld.
TEST_F(Packs, PackWhosePathPassesThePathLimitIsSkipped) {
    std::string directory = dir.file("TrackPacks/");
    // The subtraction below is done on unsigned sizes and would wrap round to a huge length if the
    // folder's path were longer than MAX_PATH.
    ASSERT_LT(directory.size(), 100u);
    // The folder and the x characters fill MAX_PATH exactly and the extension adds four more, so
    // the path is too long even without its terminator.
    std::string longName = std::string(MAX_PATH - directory.size(), 'x') + ".pdb";
    AddPack(longName, "too long a path");
    AddPack("short.pdb", "short");
    EXPECT_EQ(SearchDBPACKS(), 1);
    EXPECT_STREQ(PackName[1], "short");
}

// The expected count holds for PackLevelCount and for the catalogue alike, so the two cannot drift
// apart.
struct LevelRunCase {
    const char *what;
    std::vector<Resource> levels;
    int32_t count;
};

TEST_F(Packs, LevelsAreTheRunOfWholeLevelsFromIdZero) {
    std::vector<Resource> thirtyOne;
    for (uint16_t id = 0; id < 31; id++) thirtyOne.push_back({"lvl_", id, LevelBytes(id)});
    // Counting starts at id 0 and stops at the first id that is missing or too short, even if
    // whole levels follow: with a short level 1, level 2 is lost as well. Extra bytes do no harm,
    // as the 120-byte level shows.
    const LevelRunCase cases[] = {
        {"ids 0, 1, 3", {{"lvl_", 0, LevelBytes(0)}, {"lvl_", 1, LevelBytes(1)}, {"lvl_", 3, LevelBytes(3)}}, 2},
        {"no level 0", {{"lvl_", 1, LevelBytes(1)}}, 0},
        {"level 1 is one byte short",
         {{"lvl_", 0, LevelBytes(0)}, {"lvl_", 1, LevelBytes(1, 98)}, {"lvl_", 2, LevelBytes(2)}}, 1},
        {"level 0 is empty", {{"lvl_", 0, {}}, {"lvl_", 1, LevelBytes(1)}}, 0},
        {"a longer level counts", {{"lvl_", 0, LevelBytes(0, 120)}}, 1},
        {"31 levels keep the first 30", thirtyOne, MAX_LEVELS},
    };
    for (const LevelRunCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Resource> resources = {{"name", 0, NameBytes("levels")}};
        resources.insert(resources.end(), c.levels.begin(), c.levels.end());
        AddFile("levels.pdb", ResourceDatabase(resources));
        EXPECT_EQ(PackLevelCount(PackFile("levels.pdb").c_str()), c.count);
        SearchDBPACKS();
        ASSERT_EQ(NBPACKS, 2);
        EXPECT_EQ(NBLEVELS[1], c.count);
        // Looks at each slot, including those past the count, so a pointer left from the case
        // before would be noticed.
        for (int l = 0; l < MAX_LEVELS; l++) {
            EXPECT_EQ(Lvl_[1][l].data != nullptr, l < c.count) << "level " << l;
        }
        // Without this the next case would search while the old packs were still open.
        ReleasePacks();
    }
}

struct NameCase {
    const char *what;
    Bytes content;
    const char *name;
};

TEST_F(Packs, NamesAreTextEvenWithoutTheirZeroByte) {
    // The name ends at its first zero byte or at the end of the resource, whichever comes first.
    // An empty name resource still makes a pack, unlike a missing one.
    const NameCase cases[] = {
        {"ended by a zero byte", NameBytes("Hills"), "Hills"},
        {"without a zero byte", Text("Valleys"), "Valleys"},
        {"zero byte inside", Text("ab") + Bytes{0} + Text("cd"), "ab"},
        {"empty", {}, ""},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        AddFile("named.pdb", ResourceDatabase({{"name", 0, c.content}, {"lvl_", 0, LevelBytes(0)}}));
        SearchDBPACKS();
        ASSERT_EQ(NBPACKS, 2);
        EXPECT_STREQ(PackName[1], c.name);
        ReleasePacks();
    }
}

TEST_F(Packs, ChecksumOfOnePackNamedAb) {
    AddPack("ab.pdb", "ab");
    SearchDBPACKS();
    // With 'a' as 97 and 'b' as 98, each letter is multiplied by its place in the name: 1 + 97 +
    // 196 = 294. Other tests here use 294 as the checksum of this same pack list, so a change to
    // the formula has to reach them too.
    EXPECT_EQ(PackCheckSum, 1 + 1 * 97 + 2 * 98);
}

TEST_F(Packs, ChecksumChangesWhenTwoPacksTradePlaces) {
    AddPack("1.pdb", "ab");
    AddPack("2.pdb", "cd");
    SearchDBPACKS();
    int32_t before = PackCheckSum;
    ReleasePacks();
    // With 1.pdb renamed to 3.pdb the pack "cd" comes first. The two names are the same as before,
    // so a changed checksum can come from their order alone.
    ASSERT_EQ(rename(PackFile("1.pdb").c_str(), PackFile("3.pdb").c_str()), 0);
    SearchDBPACKS();
    ASSERT_STREQ(PackName[1], "cd");
    EXPECT_NE(PackCheckSum, before);
}

struct SavedGameCase {
    const char *what;
    int16_t pack;
    bool sameChecksum;
    bool kept;
};

// A saved game in a track pack is kept if its pack number is in the list and the checksum still
// matches. The default pack does not depend on the list, so a different checksum does not matter
// to it.
TEST_F(Packs, SavedGameInAChangedPackListIsAbandoned) {
    const SavedGameCase cases[] = {
        {"track pack, list changed", 1, false, false},
        {"track pack, same list", 1, true, true},
        {"default pack, list changed", 0, false, true},
        {"pack number beyond the list", 2, true, false},
        {"negative pack number", -1, true, false},
    };
    AddPack("ab.pdb", "ab", 4);
    for (const SavedGameCase &c : cases) {
        SCOPED_TRACE(c.what);
        memset(&s, 0, sizeof s);
        s.state = Playing;
        // Not zero, so that the reset to level 0 can be seen when the game is abandoned.
        s.defaultLevel = 3;
        s.pack = c.pack;
        // 294 is the checksum of a list holding just the pack "ab"; 7 is any number that differs
        // from it.
        s.packCheckSum = c.sameChecksum ? 294 : 7;
        SearchDBPACKS();
        EXPECT_EQ(s.state, Playing) << "the game's own to change";
        // Has to come after the search, which sets the PackCheckSum and NBPACKS that the saved
        // game is measured against.
        CheckSavedPack();
        ASSERT_EQ(PackCheckSum, 294);
        EXPECT_EQ(s.state, c.kept ? Playing : MenuStart);
        EXPECT_EQ(s.defaultLevel, c.kept ? 3 : 0);
        EXPECT_EQ(s.pack, c.kept ? c.pack : 0);
        ReleasePacks();
    }
}

TEST_F(Packs, ProgressFileIsThePackFileEndingInSav) {
    AddPack("X.PDB", "upper case");
    SearchDBPACKS();
    ASSERT_NE(SaveFile[1], nullptr);
    // The extension is replaced, not added to, and the rest of the name keeps its case.
    EXPECT_EQ(std::string(SaveFile[1]), PackFile("X.sav"));
    ReleasePacks();
    // Release writes the file even though there was none before: two 16-bit numbers and ten 32-bit
    // scores make 44 bytes.
    EXPECT_EQ(ReadBytes(PackFile("X.sav")).size(), 44u);
}

// Names that differ only in case would share one progress file where case is
// ignored ("x.PDB" and "x.pdb" even here): the first in name order is taken,
// each other one passed over with one line saying which.
TEST_F(Packs, NamesDifferingOnlyInCaseAreTakenOnce) {
    // Capitals sort before small letters, so the order is X.pdb, x.PDB, x.pdb and then y.pdb. The
    // first takes the name and the next two are reported.
    AddPack("x.pdb", "lower");
    AddPack("x.PDB", "upper extension");
    AddPack("X.pdb", "upper name");
    AddPack("y.pdb", "other");
    testing::internal::CaptureStderr();
    SearchDBPACKS();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(NBPACKS, 3);
    EXPECT_STREQ(PackName[1], "upper name");
    EXPECT_STREQ(PackName[2], "other");
    // Two line ends mean one line for each file passed over and no other output.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    for (const char *passedOver : {"x.PDB", "x.pdb"})
        EXPECT_NE(said.find(PackFile(passedOver) + " is passed over"), std::string::npos) << said;
    ReleasePacks();
    EXPECT_TRUE(FileExists(PackFile("X.sav")));
    EXPECT_FALSE(FileExists(PackFile("x.sav"))) << "no progress written for a pack passed over";
}

// Packs are looked for beside the program, beside the archive and in the data
// folder, in that order, a name found again later passed over. Progress lies
// beside a pack where the game may write, else in the data folder.
TEST(PackFolders, ProgramArchiveAndDataFolderInThatOrder) {
    // Packs are ordered by folder first and by file name within a folder, so "m-program" comes
    // before "A-data". Case is ignored when names are compared across folders: in the system
    // layout the program's b.pdb shuts out B.pdb, and the shared a.pdb shuts out A.PDB.
    const struct {
        const char *what;
        bool systemLayout;
        std::vector<std::string> names, progress, passedOver;
    } cases[] = {
        {"self-contained: the archive is the program's",
         false,
         {"b-program", "m-program", "A-data", "c-data"},
         {"program/TrackPacks/b.sav", "program/TrackPacks/m.sav", "data/TrackPacks/A.sav",
          "data/TrackPacks/c.sav"},
         {"data/TrackPacks/m.pdb"}},
        {"system layout: only the data folder is written",
         true,
         {"b-program", "m-program", "a-share", "c-data"},
         {"data/b.sav", "data/m.sav", "data/a.sav", "data/TrackPacks/c.sav"},
         {"share/TrackPacks/B.pdb", "data/TrackPacks/A.PDB", "data/TrackPacks/m.pdb"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir base;
        const std::vector<std::pair<std::string, std::string>> files = {
            {"program/TrackPacks/b.pdb", "b-program"}, {"program/TrackPacks/m.pdb", "m-program"},
            {"share/TrackPacks/a.pdb", "a-share"},     {"share/TrackPacks/B.pdb", "B-share"},
            {"data/TrackPacks/c.pdb", "c-data"},       {"data/TrackPacks/A.PDB", "A-data"},
            {"data/TrackPacks/m.pdb", "m-data"},
        };
        for (const char *folder : {"program", "share", "data"})
            ASSERT_TRUE(std::filesystem::create_directories(base.file(folder) + "/TrackPacks"));
        // Puts an archive into the share folder, so that the system layout has a directory to find
        // there.
        WriteTestArchive(base.file("share"), {{"test", 1, {1}}});
        for (const auto &[file, name] : files) WriteBytes(base.file(file), PackBytes(name, Ids(2)));

        // Forgets the archive directory of the case before, which would otherwise still decide
        // where packs are looked for.
        ResetArchive();
        HeadlessStart(base.file("program").c_str());
        // The start comes first and the layout's own folders are set after it, before the search
        // makes use of them.
        if (c.systemLayout) FindArchiveDirectory((base.file("share") + "/").c_str());
        ChooseSaveDirectory((base.file("data") + "/").c_str());
        memset(&s, 0, sizeof s);
        testing::internal::CaptureStderr();
        SearchDBPACKS();
        const std::string said = testing::internal::GetCapturedStderr();
        std::vector<std::string> names, progress;
        for (int32_t p = 1; p < NBPACKS; p++) {
            names.push_back(PackName[p]);
            // Cuts off the temporary folder and its slash, so that paths can be compared with the
            // short ones in the table.
            progress.push_back(SaveFile[p] ? std::string(SaveFile[p]).substr(base.path().size() + 1) : "");
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(size_t(std::count(said.begin(), said.end(), '\n')), c.passedOver.size()) << said;
        for (const std::string &file : c.passedOver)
            EXPECT_NE(said.find(base.file(file) + " is passed over"), std::string::npos) << said;
        ReleasePacks();
        // Checks that the files really were written at the places SaveFile had named.
        for (const std::string &file : c.progress)
            EXPECT_EQ(ReadBytes(base.file(file)).size(), 44u) << file;
    }
    // Leaves no trace of the temporary archive for tests that run later in the same process.
    ResetArchive();
}

// Where a pack's progress lies when its folder cannot be written: in the data
// folder; where nothing can be written, read with the saves.
TEST(PackFolders, ProgressBesideThePackOrInTheDataFolder) {
    // Each case describes which folders can be written and expects one path for the progress file.
    // The path is shortened: "data" stands for the data folder under home, and other paths are
    // relative to the temporary folder.
    const struct {
        const char *what;
        bool systemLayout;
        const char *packIn;   // "program", "share" or "data"
        bool programWritable, homeWritable, dataKnown;
        const char *savedIn;  // where pref0.prf lies before the start, if anywhere
        const char *progress;
    } cases[] = {
        {"writable copy", false, "program", true, true, true, "", "program/TrackPacks/x.sav"},
        {"read-only copy", false, "program", false, true, true, "", "data/x.sav"},
        {"system layout, beside the archive", true, "share", false, true, true, "", "data/x.sav"},
        {"system layout, in the data folder", true, "data", false, true, true, "", "data/TrackPacks/x.sav"},
        {"nothing writable, saves beside the program", false, "program", false, false, true, "program",
         "program/TrackPacks/x.sav"},
        {"nothing writable, saves in the data folder", false, "program", false, false, true, "data",
         "data/x.sav"},
        {"read-only copy, no data folder known", false, "program", false, true, false, "",
         "program/TrackPacks/x.sav"},
    };
    for (const auto &c : cases) {
        TempDir base;
        const std::string data = base.file("home/.local/share/vantorel");
        for (const std::string &folder : {base.file("program"), base.file("share"), data})
            std::filesystem::create_directories(folder + "/TrackPacks");
        WriteTestArchive(base.file("share"), {{"test", 1, {1}}});
        const std::string packs = std::string(c.packIn) == "data" ? data : base.file(c.packIn);
        WriteBytes(packs + "/TrackPacks/x.pdb", PackBytes("x", Ids(1)));
        // When nothing can be written, the place of an existing pref0.prf decides where progress
        // is read, as the two "nothing writable" cases show. The file has to exist before write
        // access is taken away.
        if (c.savedIn[0]) WriteBytes((std::string(c.savedIn) == "data" ? data : base.file("program")) + "/pref0.prf", {7});
        // Takes write access from the whole tree but keeps files readable and folders open to
        // other users. The next two lines give it back where the case asks for it, so this order
        // matters.
        Sh("chmod -R a+rX,a-w '" + base.path() + "'");
        if (c.programWritable) Sh("chmod -R a+w '" + base.file("program") + "'");
        if (c.homeWritable) Sh("chmod -R a+w '" + base.file("home") + "'");
        // Runs without root's rights, because root can write whatever the permission bits say and
        // the read-only cases would then mean nothing.
        const std::string progress = AsUnprivileged([&] {
            HeadlessStart(base.file("program").c_str(), c.dataKnown ? (data + "/").c_str() : "");
            if (c.systemLayout) {
                FindArchiveDirectory((base.file("share") + "/").c_str());
                ChooseSaveDirectory((data + "/").c_str());
            }
            memset(&s, 0, sizeof s);
            SearchDBPACKS();
            std::string path = NBPACKS == 2 && SaveFile[1] ? SaveFile[1] : "<none>";
            if (path.compare(0, data.size(), data) == 0) return "data" + path.substr(data.size());
            return path.substr(base.path().size() + 1);
        });
        EXPECT_EQ(progress, c.progress) << c.what;
        Sh("chmod -R u+w '" + base.path() + "'");   // so it can go
    }
}

// pulledBack tells whether the selected level itself had to be lowered. Lowering just the unlocked
// level does not count.
struct ProgressCase {
    const char *what;
    Bytes file;
    uint16_t unlocked, selected;
    std::vector<uint32_t> scores;
    bool pulledBack;
};

TEST_F(Packs, ProgressFilesAreReadAsFarAsTheyGo) {
    // The last score consists of carriage return and line feed bytes, which reading or writing in
    // text mode could change.
    std::vector<uint32_t> scores = {0xA1B2C3D4, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A0D0A0D};
    std::vector<uint32_t> zero(SCORE_SLOTS, 0);
    std::vector<uint32_t> firstTwo = {0xA1B2C3D4, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes whole = Progress(3, 2, scores);
    // A number counts once its bytes are complete. Three bytes give the unlocked level but not the
    // selected one, and 14 bytes hold the first four, two scores and half a third. With five
    // levels the last index is 4, so 9 and 7 both become 4, while 1 and 3 become 1 and 1.
    const ProgressCase cases[] = {
        {"no file", {}, 0, 0, zero, false},
        {"two bytes", Bytes(whole.begin(), whole.begin() + 2), 3, 0, zero, false},
        {"three bytes", Bytes(whole.begin(), whole.begin() + 3), 3, 0, zero, false},
        {"two scores and a half", Bytes(whole.begin(), whole.begin() + 14), 3, 2, firstTwo, false},
        {"whole, with line-end bytes in it", whole, 3, 2, scores, false},
        {"longer than whole", whole + Bytes{1, 2, 3}, 3, 2, scores, false},
        {"levels beyond the pack pulled back", Progress(9, 7, zero), 4, 4, zero, true},
        {"level beyond the unlocked pulled back", Progress(1, 3, zero), 1, 1, zero, true},
        {"unlocked beyond the pack, level kept", Progress(9, 4, zero), 4, 4, zero, false},
    };
    for (const ProgressCase &c : cases) {
        SCOPED_TRACE(c.what);
        AddPack("pack.pdb", "pack", 5);
        // The release at the end of the case before wrote a pack.sav, which would otherwise be
        // read as this case's input.
        unlink(PackFile("pack.sav").c_str());
        if (!c.file.empty()) AddFile("pack.sav", c.file);
        SearchDBPACKS();
        ASSERT_EQ(NBPACKS, 2);
        EXPECT_EQ(maxLevel[1], c.unlocked);
        EXPECT_EQ(Level[1], c.selected);
        EXPECT_EQ(PackScores(1), c.scores);
        EXPECT_EQ(LevelPulledBack[1] != 0, c.pulledBack);
        ReleasePacks();
        EXPECT_EQ(LevelPulledBack[1], 0) << "forgotten with the pack";
    }
}

TEST_F(Packs, PulledBackLevelSendsItsSavedGameToTheMenu) {
    AddPack("ab.pdb", "ab", 2);
    // Two levels end at index 1, so both 5s are lowered to 1.
    AddFile("ab.sav", Progress(5, 5, std::vector<uint32_t>(SCORE_SLOTS, 0)));
    s.state = Playing;
    s.pack = 1;
    // Matches the checksum of the pack "ab", so the saved game is not dropped for a changed list.
    // It goes to the menu because its level was pulled back, and it keeps its pack number.
    s.packCheckSum = 294;
    SearchDBPACKS();
    CheckSavedPack();
    EXPECT_EQ(Level[1], 1);
    EXPECT_EQ(s.pack, 1);
    EXPECT_EQ(s.state, MenuStart);
}

// There is no last level to fall back on here, so both numbers become 0 whatever the file says.
TEST_F(Packs, PackWithoutLevelsHasNoProgress) {
    AddPack("empty.pdb", "empty", 0);
    AddFile("empty.sav", Progress(4, 2, std::vector<uint32_t>(SCORE_SLOTS, 0)));
    SearchDBPACKS();
    EXPECT_EQ(NBLEVELS[1], 0);
    EXPECT_EQ(maxLevel[1], 0);
    EXPECT_EQ(Level[1], 0);
}

TEST_F(Packs, ProgressWrittenAtStopIsReadAtTheNextStart) {
    AddPack("a.pdb", "first", 6);
    AddPack("b.pdb", "second", 6);
    SearchDBPACKS();
    maxLevel[2] = 5;
    Level[2] = 4;
    // The four bytes of each score differ from one another, so a wrong byte order would show. The
    // largest is 0x0a141e28, which still fits in 32 bits.
    for (int i = 0; i < SCORE_SLOTS; i++) ScoreTable[2 * SCORE_SLOTS + i] = 0x01020304u * (i + 1);
    // Copied before the release, so the file is compared with values that no longer depend on the
    // table.
    std::vector<uint32_t> scores = PackScores(2);
    ReleasePacks();

    EXPECT_EQ(ReadBytes(PackFile("b.sav")), Progress(5, 4, scores));
    EXPECT_EQ(ReadBytes(PackFile("a.sav")), Progress(0, 0, std::vector<uint32_t>(SCORE_SLOTS, 0)));
    // After the release just the default pack is left, and pointers into the closed databases are
    // cleared so that nothing can follow them.
    EXPECT_EQ(NBPACKS, 1);
    EXPECT_EQ(PackName[2], nullptr);
    EXPECT_EQ(Lvl_[2][0].data, nullptr);

    SearchDBPACKS();
    EXPECT_EQ(maxLevel[2], 5);
    EXPECT_EQ(Level[2], 4);
    EXPECT_EQ(PackScores(2), scores);
}

TEST_F(Packs, PackWrittenByPalmPdbIsListed) {
    std::string script = std::string(VANTOREL_SOURCE_DIR) + "/tests/prc/palm_pdb.pl";
    // Here a separate Perl program writes the pack, so the reader is not tested with bytes from
    // this project's own helpers alone.
    ASSERT_EQ(system(("perl " + script + " pack " + PackFile("peer.pdb")).c_str()), 0)
        << "Palm::PDB is missing: scripts/bootstrap.sh installs libpalm-perl";
    SearchDBPACKS();
    ASSERT_EQ(NBPACKS, 2);
    EXPECT_STREQ(PackName[1], "Written by a peer");
    EXPECT_EQ(NBLEVELS[1], 3);
}

TEST(PackResources, LockOneFindsTheEntryAndLeavesDataWhenMissing) {
    Bytes bytes = ResourceDatabase({{"lvl_", 4, LevelBytes(4)}});
    FILE *stream = fmemopen(bytes.data(), bytes.size(), "rb");
    PrcDatabase *database = prcfpopen(stream, 0);
    ASSERT_NE(database, nullptr);
    uint8_t marker = 0;
    // Both pointers start at a marker, so a field that was left alone can be told from one that
    // was set to null.
    LockedResource pair = {&marker, &marker};
    EXPECT_EQ(prcLockOneRsc(database, &pair, 4, RscType("lvl_")), 1);
    EXPECT_EQ(pair.handle, database->entries);
    EXPECT_EQ(pair.data, database->entries->data);
    pair = {&marker, &marker};
    EXPECT_EQ(prcLockOneRsc(database, &pair, 5, RscType("lvl_")), 0);
    EXPECT_EQ(pair.handle, nullptr);
    // A missing resource clears the handle but leaves data as it was. Callers therefore have to go
    // by the return value or the handle, not by data.
    EXPECT_EQ(pair.data, &marker);
    prcclose(database);
}

TEST(PackResources, WideToNarrowKeepsTheLowByte) {
    // The high byte is dropped: 0x0141 becomes 0x41, the letter 'A'. Copying stops at the first
    // zero, so the 'y' after it does not appear.
    const struct {
        std::vector<uint16_t> wide;
        std::string narrow;
    } cases[] = {
        {{0}, ""},
        {{'/', 'p', '.', 'p', 'd', 'b', 0}, "/p.pdb"},
        {{0x00E9, 0x00FF, 0}, "\xE9\xFF"},
        {{0x0141, 'x', 0, 'y', 0}, "Ax"},
    };
    for (const auto &c : cases) {
        char narrow[16];
        // Fills the buffer with something other than zero, so the terminator found below must have
        // been written by WToChar.
        memset(narrow, 'Z', sizeof narrow);
        // This compares addresses, not text: the function returns the buffer it was given.
        EXPECT_EQ(WToChar(narrow, c.wide.data()), narrow);
        EXPECT_EQ(std::string(narrow), c.narrow);
    }
}

}  // namespace
