// The pack builder: the bytes it writes, what it refuses, and the sample packs
// the build makes with it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/GameState.h"
#include "level_text.h"
#include "pack_image.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"
#include "resources/schedules.h"
#include "rules/routes.h"
#include "support/support.h"

namespace {

// A winnable level and the tap schedule that wins it, from the sample packs.
std::string SampleFile(const std::string &name) {
    std::vector<uint8_t> bytes =
        ReadBytes(std::string(VANTOREL_SOURCE_DIR) + "/assets/packs/switchbacks/" + name);
    return std::string(bytes.begin(), bytes.end());
}
// Both are read while the program's globals are set up, before any test runs. Tests that need a
// damaged level or schedule change a copy.
const std::string GoodLevel = SampleFile("01-figure-of-eight.lvl");
const std::string GoodTaps = SampleFile("01-figure-of-eight.taps");

// Its cars run off the right edge of the board.
const char *const UnwinnableLevel =
    "time 20\n"
    "cars 0 3 40\n"
    "board\n"
    "b---------\n"
    "..........\n..........\n..........\n..........\n..........\n..........\n..........\n"
    "..........\n";

// A ring without a crossing: nothing for the player to do.
const char *const IdleLevel =
    "time 20\n"
    "cars 0 3 40\n"
    "board\n"
    "rb---7....\n"
    "|....|....\n"
    "L----J....\n"
    "..........\n..........\n..........\n..........\n..........\n..........\n";

// EXPECT is used because gtest's ASSERT macros need a function returning void. A text that fails
// to compile therefore marks the test as failed, and the caller still goes on with the bytes it
// gets.
LevelBytes Compile(const std::string &text) {
    CompiledLevel level;
    LevelError error;
    EXPECT_TRUE(CompileLevel(text, "test", &level, &error)) << error.Describe();
    return level.bytes;
}

// Two lower-case digits for each byte, high half first, so 0x4b gives "4b". This is the form in
// which palm_pdb.pl lists names and data, and it keeps a failed comparison readable.
std::string Hex(const uint8_t *bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

TEST(PackImage, HoldsTheNameAndTheLevelsInOrder) {
    LevelBytes first = Compile(GoodLevel);
    LevelBytes second = first;
    // The two levels differ in this one byte, which is enough to show if their order were swapped.
    second[LEVEL_TIME] = 33;
    std::vector<uint8_t> image = PackImage("Two of a kind", {first, second});
    // The stream reads straight from the vector's memory, so image has to stay alive and unchanged
    // until the database is closed.
    FILE *stream = fmemopen(image.data(), image.size(), "rb");
    PrcDatabase *database = prcfpopen(stream, 0);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(prc_errno, PRC_OK);
    EXPECT_STREQ(database->header.name, "Two of a kind");
    EXPECT_EQ(database->header.attributes & PRC_ATTR_RESOURCE, PRC_ATTR_RESOURCE);
    // One name and two levels.
    EXPECT_EQ(database->header.count, 3);
    PrcEntry *name = prcgetresource(database, RscType("name"), 0);
    ASSERT_NE(name, nullptr);
    // The name has 13 characters, and a length of 14 takes in the zero byte that the resource must
    // carry as well.
    EXPECT_EQ(std::string(static_cast<char *>(name->data), name->size), std::string("Two of a kind", 14));
    for (uint16_t id = 0; id < 2; id++) {
        PrcEntry *level = prcgetresource(database, RscType("lvl_"), id);
        ASSERT_NE(level, nullptr);
        const LevelBytes &expected = id == 0 ? first : second;
        EXPECT_EQ(Hex(static_cast<uint8_t *>(level->data), level->size),
                  Hex(expected.data(), expected.size()));
    }
    prcclose(database);
}

TEST(PackImage, PalmPdbReadsWhatWeWrite) {
    TempDir dir;
    LevelBytes level = Compile(GoodLevel);
    WriteBytes(dir.file("pack.pdb"), PackImage("Peer checked", {level}));
    std::string script = std::string(VANTOREL_SOURCE_DIR) + "/tests/prc/palm_pdb.pl";
    std::string listing = CommandOutput("perl " + script + " list " + dir.file("pack.pdb"));
    std::string nameHex = Hex(reinterpret_cast<const uint8_t *>("Peer checked"), 12);
    // Types are listed as the hex of their four ASCII letters: 6e616d65 is "name" and 6c766c5f is
    // "lvl_". The "00" after the name is its closing zero byte.
    EXPECT_EQ(listing, "header " + nameHex + " 1 1 5472636b 5674726c 0 0 0 0\n" +
                           "resource 6e616d65 0 " + nameHex + "00\n" +
                           "resource 6c766c5f 0 " + Hex(level.data(), level.size()) + "\n");
}

// What the game reads of a pack: its name, its levels and their bytes.
struct PackAsRead {
    std::string name;
    std::vector<std::string> levels;
    int32_t checksum;
    // Lets two readings be compared whole with one EXPECT_EQ.
    bool operator==(const PackAsRead &other) const {
        return name == other.name && levels == other.levels && checksum == other.checksum;
    }
};

// Puts the image as the sole pack into a fresh game folder and catalogues it, so it becomes pack 1
// after the default pack 0. Everything is copied out before ReleasePacks, since the catalogue's
// pointers do not outlast it. The schedule of the pack's first level goes to the caller's object.
PackAsRead ReadByTheGame(const std::vector<uint8_t> &image, LevelSchedule *first) {
    TempDir game;
    StartHeadlessIn(game);
    WriteBytes(game.file("TrackPacks/pack.pdb"), image);
    memset(&s, 0, sizeof s);
    EXPECT_EQ(SearchDBPACKS(), 1);
    PackAsRead pack = {PackName[1], {}, PackCheckSum};
    for (int32_t i = 0; i < NBLEVELS[1]; i++) pack.levels.push_back(Hex(Lvl_[1][i].data, LEVEL_DATA_SIZE));
    ScheduleOfLevel(1, 0, first);
    ReleasePacks();
    return pack;
}

// Schedules come after every level, of a type the pack reader passes over: the
// game reads the same pack from the bytes with them as without them.
TEST(PackImage, SchedulesLeaveThePackAsTheGameReadsIt) {
    LevelBytes first = Compile(GoodLevel), second = first;
    second[LEVEL_TIME] = 33;
    // Two taps after the version byte: frame 142 on cell 26 and frame 191 on cell 23, seven bytes
    // in all.
    const std::vector<uint8_t> taps = {SCHEDULE_VERSION, 142, 0, 26, 191, 0, 23};
    std::vector<uint8_t> plain = PackImage("Kept", {first, second});
    // The second level's schedule is empty and gets no resource of its own. That is why the image
    // may grow by just one resource item and the seven bytes of the first schedule.
    std::vector<uint8_t> kept = PackImage("Kept", {first, second}, {taps, {}});
    ASSERT_EQ(kept.size(), plain.size() + PRC_RESOURCE_ITEM_SIZE + taps.size());

    static LevelSchedule none, shown;
    PackAsRead withoutSchedules = ReadByTheGame(plain, &none);
    PackAsRead withSchedules = ReadByTheGame(kept, &shown);
    EXPECT_EQ(withSchedules, withoutSchedules);
    EXPECT_EQ(withSchedules.levels.size(), 2u);
    EXPECT_EQ(none.count, 0);
    // The checks below read taps[1], so a wrong count has to end the test here.
    ASSERT_EQ(shown.count, 2);
    EXPECT_EQ(shown.taps[1].frame, 191);
    EXPECT_EQ(shown.taps[1].cell, 23);

    TempDir dir;
    WriteBytes(dir.file("pack.pdb"), kept);
    std::string script = std::string(VANTOREL_SOURCE_DIR) + "/tests/prc/palm_pdb.pl";
    std::string listing = CommandOutput("perl " + script + " list " + dir.file("pack.pdb"));
    // Searching for both lines as one string also proves their order: the schedule follows
    // directly after the last level.
    EXPECT_NE(listing.find("resource 6c766c5f 1 " + Hex(second.data(), second.size()) + "\n" +
                           "resource 7461705f 0 " + Hex(taps.data(), taps.size()) + "\n"),
              std::string::npos)
        << listing;
}

TEST(PackImage, NamesThatCanBeShown) {
    // An empty answer from PackNameProblem means the name is accepted. The limit lies between 31
    // and 32 characters, and both a control character and bytes above ASCII, here a two-byte UTF-8
    // letter, are refused.
    const struct {
        std::string name;
        bool good;
    } cases[] = {
        {"Rush Hour", true},
        {std::string(31, 'x'), true},
        {std::string(32, 'x'), false},
        {"", false},
        {"tab\there", false},
        {"caf\xc3\xa9", false},
        {"~!@#$%^&*() 0123456789", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PackNameProblem(c.name).empty(), c.good) << c.name;
    }
}

// The exit status is -1 when the builder did not end by exiting, for instance when a signal
// stopped it.
struct RunResult {
    int status;
    std::string messages;
};

// Runs the real pack builder through the shell on files in a folder of the test's own, then looks
// at its exit status, its messages and the output file.
class Builder : public testing::Test {
protected:
    // The level as NAME.lvl, and its schedule as NAME.taps when one is given.
    std::string WriteLevel(const std::string &name, const std::string &text,
                           const std::string &taps = "") {
        WriteBytes(dir.file(name + ".lvl"), std::vector<uint8_t>(text.begin(), text.end()));
        if (!taps.empty()) WriteBytes(dir.file(name + ".taps"), std::vector<uint8_t>(taps.begin(), taps.end()));
        return dir.file(name + ".lvl");
    }
    // The arguments go to the shell as they are, so a caller has to quote a name that contains a
    // space. Error output is joined to standard output, and one string holds whatever the builder
    // says.
    RunResult Build(const std::string &arguments) {
        std::string command = std::string(VANTOREL_PACKBUILD) + " --archive " + VANTOREL_BUILD_DIR +
                              " " + arguments + " 2>&1";
        std::string messages;
        FILE *pipe = popen(command.c_str(), "r");
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) messages.append(buffer, got);
        // The pipe is read to its end first. Closing it earlier could cut off a builder that is
        // still writing and change the status it ends with.
        int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, messages};
    }
    std::string Output() const { return dir.file("out.pdb"); }
    TempDir dir;
};

TEST_F(Builder, BuildsAPackTheGameLists) {
    std::string one = WriteLevel("one", GoodLevel, GoodTaps), two = WriteLevel("two", GoodLevel, GoodTaps);
    RunResult result = Build("\"Built pack\" " + Output() + " " + one + " " + two);
    ASSERT_EQ(result.status, 0) << result.messages;
    // A build without problems says nothing at all.
    EXPECT_EQ(result.messages, "");

    TempDir game;
    StartHeadlessIn(game);
    WriteBytes(game.file("TrackPacks/built.pdb"), ReadBytes(Output()));
    memset(&s, 0, sizeof s);
    ASSERT_EQ(SearchDBPACKS(), 1);
    EXPECT_STREQ(PackName[1], "Built pack");
    EXPECT_EQ(NBLEVELS[1], 2);
    // Each level carries the schedule kept beside it.
    static LevelSchedule stored;
    for (int32_t level = 0; level < 2; level++) {
        ASSERT_TRUE(ScheduleOfLevel(1, level, &stored));
        EXPECT_GT(stored.count, 0);
        std::string taps;
        for (int32_t i = 0; i < stored.count; i++)
            taps += std::to_string(stored.taps[i].frame) + " " + std::to_string(stored.taps[i].cell % 10) + " " +
                    std::to_string(stored.taps[i].cell / 10) + "\n";
        // The stored taps are turned back into "frame column row" lines, so frame 142 on cell 26
        // reads "142 6 2". Searching for them as one block leaves room for the comment and "level"
        // lines that come before the taps in the file.
        EXPECT_NE(GoodTaps.find(taps), std::string::npos) << taps;
    }
    ReleasePacks();
}

// One run of the builder: what it is given and what it must answer. The field writes tells whether
// an output file must exist afterwards, which is also the case when the builder merely warns.
struct RefusalCase {
    const char *what;
    std::string level, taps;
    std::string options;
    int status;
    std::string message;   // a part of what it says
    bool writes;
};

TEST_F(Builder, RefusesWhatCannotBePlayed) {
    std::string unknownTile = GoodLevel;
    // Replaces the first character of that board row, which is where the expected message's column
    // 1 comes from.
    unknownTile[unknownTile.find("Lb--H")] = '?';
    std::string otherTaps = GoodTaps;
    // Overwrites the eight hash digits after "level ", so the taps are unchanged but claim to
    // belong to another level.
    otherTaps.replace(otherTaps.find("level ") + 6, 8, "00000000");
    const RefusalCase cases[] = {
        {"a tile without meaning", unknownTile, GoodTaps, "", 1, "bad.lvl:10:1: unknown tile '?'", false},
        {"an unknown keyword", "speed 3\n" + GoodLevel, GoodTaps, "", 1, "bad.lvl:1:1: unknown keyword", false},
        {"cars that run off the board", UnwinnableLevel, "", "", 1,
         "bad.lvl: refused: kind 0 from (0, 0) leaves the board", false},
        {"cars that run off the board, allowed", UnwinnableLevel, "", "--allow-unwinnable", 0,
         "bad.lvl: warning: kind 0 from (0, 0) leaves the board", true},
        {"a level won without a tap", IdleLevel, "", "", 1, "bad.lvl: refused: won without a tap", false},
        {"a schedule for another level, searched anew", GoodLevel, otherTaps, "", 0,
         "bad.lvl: no kept tap schedule wins it; the search found one", true},
        {"a name too long to show", GoodLevel, GoodTaps, "", 1, "at most 31", false},
        {"an unknown option", GoodLevel, GoodTaps, "--fast", 2, "unknown option --fast", false},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the files of the one before. WriteLevel leaves an old bad.taps
        // in place when it is given no schedule, and an old out.pdb would pass for one this run
        // had written.
        unlink(Output().c_str());
        unlink(dir.file("bad.taps").c_str());
        std::string bad = WriteLevel("bad", c.level, c.taps);
        // The case whose description contains "name" gets a 40-character pack name. Rewording a
        // description can therefore change what its case tests.
        std::string name = std::string(c.what).find("name") != std::string::npos
                               ? std::string(40, 'n')
                               : std::string("Pack");
        RunResult result = Build(c.options + " " + name + " " + Output() + " " + bad);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.messages.find(c.message), std::string::npos) << result.messages;
        EXPECT_EQ(FileExists(Output()), c.writes);
    }
}

TEST_F(Builder, RefusesMoreLevelsThanAPackHolds) {
    std::string arguments = "Many " + Output();
    // The bound is included on purpose: with a limit of 30 this writes 31 levels, one too many.
    for (int i = 0; i <= kMaxPackLevels; i++) arguments += " " + WriteLevel("l" + std::to_string(i), GoodLevel, GoodTaps);
    RunResult result = Build(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.messages.find("31 levels given, a pack holds at most 30"), std::string::npos);
    EXPECT_FALSE(FileExists(Output()));
}

TEST_F(Builder, RefusesAMissingLevelFileAndKeepsNoHalfPack) {
    std::string good = WriteLevel("good", GoodLevel, GoodTaps);
    // Stands for a pack from an earlier build. A failed run has to leave these bytes alone and
    // also clean up its temporary file.
    WriteBytes(Output(), {1, 2, 3});
    RunResult result = Build("Pack " + Output() + " " + good + " " + dir.file("missing.lvl"));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.messages.find("missing.lvl: cannot read"), std::string::npos);
    EXPECT_EQ(ReadBytes(Output()), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(FileExists(Output() + ".tmp"));
}

// The packs the build put beside the executable: listed, whole, and every
// level's cars have a way home.
TEST(SamplePacks, AreListedWithSixOrMoreSoundLevels) {
    TempDir game;
    StartHeadlessIn(game);
    for (const char *file : {"rush-hour.pdb", "switchbacks.pdb"}) {
        // The packs are copied because the game writes progress files beside them on release, and
        // the build folder should not collect those.
        std::vector<uint8_t> bytes = ReadBytes(std::string(VANTOREL_BUILD_DIR) + "/TrackPacks/" + file);
        ASSERT_FALSE(bytes.empty()) << file;
        WriteBytes(game.file(std::string("TrackPacks/") + file), bytes);
    }
    memset(&s, 0, sizeof s);
    ASSERT_EQ(SearchDBPACKS(), 2);
    EXPECT_STREQ(PackName[1], "Rush Hour");
    EXPECT_STREQ(PackName[2], "Switchbacks");
    // Pack 0 is the default pack, so the sample packs start at 1, in the order of their file
    // names.
    for (int pack = 1; pack <= 2; pack++) {
        EXPECT_GE(NBLEVELS[pack], 6);
        for (int l = 0; l < NBLEVELS[pack]; l++) {
            SCOPED_TRACE(testing::Message() << PackName[pack] << " level " << l);
            LevelBytes level;
            std::copy(Lvl_[pack][l].data, Lvl_[pack][l].data + LEVEL_DATA_SIZE, level.begin());
            EXPECT_EQ(RouteProblems(level), std::vector<std::string>{});
            // A level that yields no route at all must not pass just because no problem was
            // reported.
            EXPECT_FALSE(TraceRoutes(level).empty());
        }
    }
    ReleasePacks();
}

}  // namespace
