// The program's directories, the preference store, atomic writes and the
// directory search and path stand-ins.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/SDLinterface.h"
#include "platform/device.h"
#include "platform/wince/wince.h"
#include "sound/sndmgr.h"
#include "support/support.h"

namespace {

// Keeps the low byte of each unit and stops at the first zero unit, so it undoes Wide only because
// the conversion stores one byte per unit.
std::string Narrow(const uint16_t *wide) {
    std::string narrow;
    for (; *wide; wide++) narrow.push_back(char(*wide));
    return narrow;
}

// The extra element holds the terminator, which a source length of -1 makes the conversion copy
// too. One unit per byte of text is therefore exactly enough.
std::vector<uint16_t> Wide(const std::string &text) {
    std::vector<uint16_t> wide(text.size() + 1);
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), int(wide.size()));
    return wide;
}

TEST(Directories, FromTheExecutablePath) {
    TempDir dir;
    std::string exe = dir.path() + "/bin/vantorel";
    // Only the directory is made, not the executable: the path's text is all that is used, but bin
    // must exist before TrackPacks can be made inside it.
    mkdir((dir.path() + "/bin").c_str(), 0755);
    SetProgramDirectories(exe.c_str());
    EXPECT_EQ(std::string(LocalDirectory), dir.path() + "/bin/");
    EXPECT_EQ(Narrow(PackDirectory), dir.path() + "/bin/TrackPacks");
    struct stat info;
    EXPECT_EQ(stat((dir.path() + "/bin/TrackPacks").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    SetProgramDirectories(exe.c_str());   // already there: fine

    SetProgramDirectories("vantorel");   // no directory at all
    EXPECT_EQ(std::string(LocalDirectory), "");
    EXPECT_EQ(Narrow(PackDirectory), "TrackPacks");
    // With a bare program name TrackPacks lands in the working directory, outside the TempDir, so
    // it is removed by hand. rmdir deletes it only if it is empty.
    rmdir("TrackPacks");
}

TEST(Directories, PathsSurviveTheWideRoundTrip) {
    // The accented letter takes two bytes and the euro sign three, so this 11-byte name passes
    // only if bytes above 0x7F survive both conversions.
    const std::string name = "caf\xc3\xa9 \xe2\x82\xac/x";   // UTF-8 bytes
    std::vector<uint16_t> wide = Wide(name);
    EXPECT_EQ(Narrow(wide.data()), name);
    uint16_t small[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, small, 4), 0);   // does not fit
    // The count returned includes the terminator: three letters and a zero fill the four units
    // exactly, where the six letters above would need seven.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 4), 4);
}

class Files : public ::testing::Test {
protected:
    void SetUp() override { StartHeadlessIn(dir); }
    TempDir dir;
};

TEST_F(Files, PreferenceRecordsRoundTrip) {
    std::vector<uint8_t> record(988);
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating (index 37
    // gives 259, stored as 3), so a shifted or dropped byte shows up.
    for (size_t i = 0; i < record.size(); i++) record[i] = uint8_t(i * 7);
    PrefSetAppPreferences(0, 0, 1, record.data(), uint16_t(record.size()), 1);
    EXPECT_EQ(ReadBytes(dir.file("pref0.prf")), record);

    std::vector<uint8_t> back(988, 0);
    uint16_t size = 988;
    EXPECT_EQ(PrefGetAppPreferences(0, 0, back.data(), &size, 1), 1);
    EXPECT_EQ(size, 988);
    EXPECT_EQ(back, record);

    // The record's id appears in the file name as a hexadecimal digit, so 10 becomes "a".
    PrefSetAppPreferences(0, 10, 1, record.data(), 40, 1);
    EXPECT_EQ(ReadBytes(dir.file("prefa.prf")).size(), 40u);
    PrefSetAppPreferences(0, 0, 1, record.data(), 40, 1);   // a shorter record replaces the file
    EXPECT_EQ(ReadBytes(dir.file("pref0.prf")).size(), 40u);
}

TEST_F(Files, ReadingHonoursTheCapacityAndTheFileLength) {
    WriteBytes(dir.file("pref1.prf"), {1, 2, 3, 4, 5, 6});
    std::vector<uint8_t> buffer(4, 0xEE);
    // The size goes in as the buffer's capacity and comes back as the file's length. A result
    // above the capacity, here 6 against 4, tells the caller the record was cut; the 0xEE filler
    // shows which bytes were written.
    uint16_t size = 4;
    EXPECT_EQ(PrefGetAppPreferences(0, 1, buffer.data(), &size, 1), 1);
    EXPECT_EQ(size, 6);   // the file's full length
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 4}));

    WriteBytes(dir.file("pref1.prf"), {9, 8});
    buffer.assign(4, 0xEE);
    size = 4;
    EXPECT_EQ(PrefGetAppPreferences(0, 1, buffer.data(), &size, 1), 1);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{9, 8, 0xEE, 0xEE}));

    // A missing record returns 0 and touches neither size nor buffer, so values the caller put
    // there beforehand remain.
    size = 4;
    EXPECT_EQ(PrefGetAppPreferences(0, 2, buffer.data(), &size, 1), 0);   // no pref2.prf
    EXPECT_EQ(size, 4);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{9, 8, 0xEE, 0xEE}));
}

TEST_F(Files, FdiropenIsRelativeToTheProgramDirectory) {
    WriteBytes(dir.file("hello.bin"), {42});
    FILE *file = fdiropen("hello.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fgetc(file), 42);
    fclose(file);
    EXPECT_EQ(fdiropen("missing.bin", "rb"), nullptr);
}

TEST_F(Files, AFailedAtomicWriteLeavesTheOldFile) {
    std::string path = dir.file("keep.bin");
    WriteBytes(path, {1, 2, 3});
    EXPECT_EQ(FileWriteAtomic((dir.path() + "/no-such-dir/x.bin").c_str(), "a", 1), 0);
    // A directory in the way of the rename: the write fails and the directory stays.
    std::string blocked = dir.file("blocked");
    mkdir(blocked.c_str(), 0755);
    WriteBytes(blocked + "/inside", {7});
    EXPECT_EQ(FileWriteAtomic(blocked.c_str(), "abcd", 4), 0);
    EXPECT_EQ(ReadBytes(blocked + "/inside"), (std::vector<uint8_t>{7}));
    EXPECT_EQ(FileWriteAtomic(path.c_str(), "abcd", 4), 1);
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
}

// A writer killed at random moments leaves, each time, the old content or the new.
TEST_F(Files, AnInterruptedSaveIsNeverTorn) {
    std::string path = dir.file("pref0.prf");
    // Equal lengths with every byte different: a short file or any mixture of the two matches
    // neither.
    const std::vector<uint8_t> a(988, 'a'), b(988, 'b');
    WriteBytes(path, a);
    for (int round = 0; round < 200; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child must never leave this loop, or it would go on running the tests as a
            // second copy of the process. Only the kill ends it.
            for (;;) {
                FileWriteAtomic(path.c_str(), b.data(), b.size());
                FileWriteAtomic(path.c_str(), a.data(), a.size());
            }
        }
        // The wait runs from 200 to at most 1099 microseconds and differs in each round: round 24
        // waits 1088, round 25 wraps to 225.
        usleep(200 + (round * 37) % 900);
        kill(child, SIGKILL);
        // Waiting until the child is gone ensures nothing is still writing when the file is read,
        // and reaps the process.
        waitpid(child, nullptr, 0);
        std::vector<uint8_t> now = ReadBytes(path);
        ASSERT_TRUE(now == a || now == b) << "torn after round " << round << ": " << now.size();
    }
}

TEST(DirectorySearch, MatchesTheExtensionInAnyCaseSortedByName) {
    TempDir dir;
    for (const char *name : {"b.pdb", "A.PDB", "c.Pdb", "notes.txt", "pdb", "x.pdb.bak"})
        WriteBytes(dir.file(name), {0});
    // Of the six names, "pdb" has no dot and "x.pdb.bak" ends in another extension, so neither
    // matches. b.pdb is written first yet must come second.
    std::vector<uint16_t> pattern = Wide(dir.path() + "/*.pdb");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.data(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The first call already delivers a match, so the list starts with it and the loop adds the
    // rest.
    std::vector<std::string> names{Narrow(found.cFileName)};
    while (FindNextFileW(search, &found)) names.push_back(Narrow(found.cFileName));
    FindClose(search);
    EXPECT_EQ(names, (std::vector<std::string>{"A.PDB", "b.pdb", "c.Pdb"}));

    std::vector<uint16_t> none = Wide(dir.path() + "/*.prc");
    // Finding no match and having no such directory both give INVALID_HANDLE_VALUE, not null, and
    // there is then no search to close.
    EXPECT_EQ(FindFirstFileW(none.data(), &found), INVALID_HANDLE_VALUE);
    std::vector<uint16_t> missing = Wide(dir.path() + "/nowhere/*.pdb");
    EXPECT_EQ(FindFirstFileW(missing.data(), &found), INVALID_HANDLE_VALUE);
}

TEST(StandIns, NoHardwareButtonLibrary) {
    // Spelled out unit by unit because a wide literal has wchar_t elements, which are not 16 bits
    // on every platform.
    const uint16_t gx[] = {'g', 'x', '.', 'd', 'l', 'l', 0};
    EXPECT_EQ(LoadLibraryW(gx), nullptr);
    EXPECT_EQ(FreeLibrary(nullptr), 0);
}

// The message box is one of the program's own lines: it starts a line of its
// own even after the sound manager's closing line, which ends none.
TEST(StandIns, MessageBoxWritesALineOfItsOwnToStandardError) {
    std::vector<uint16_t> text = Wide("Unable to initialise 16 bpp video mode");
    for (int afterAnOpenLine : {0, 1}) {
        testing::internal::CaptureStderr();
        if (afterAnOpenLine) {
            // Both calls sit inside the capture so that the closing line is part of the compared
            // text; the newline expected after it comes from the message box.
            InitSndMgr();
            CloseSndMgr();
        }
        EXPECT_EQ(MessageBoxW(nullptr, text.data(), nullptr, MB_OK), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(afterAnOpenLine ? "close snd mgr\n" : "") +
                      "vantorel: Unable to initialise 16 bpp video mode\n");
    }
}

}  // namespace
