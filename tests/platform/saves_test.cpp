// Where the saves go: the data folder from the environment, the choice between
// the program's folder and the data folder, the lock against a second running
// copy, the writer's leftovers and a save that cannot be written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/SDLinterface.h"
#include "platform/device.h"
#include "platform/headless/headless.h"
#include "support/support.h"

namespace {

// Sets or unsets an environment variable for the life of the object.
class Environment {
public:
    // The old value is copied into old_ because a later setenv or unsetenv may invalidate the
    // pointer that getenv returned. had_ keeps an unset variable apart from one set to an empty
    // text, so the destructor can restore either.
    Environment(const char *name, const char *value) : name_(name) {
        const char *old = getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        Set(value);
    }
    ~Environment() { Set(had_ ? old_.c_str() : nullptr); }

private:
    void Set(const char *value) {
        if (value) setenv(name_, value, 1);
        else unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *name_;
    bool had_;
    std::string old_;
};

TEST(DataFolder, FromXdgDataHomeElseFromHome) {
    // An empty or relative XDG_DATA_HOME counts as unset and HOME takes over. When HOME is missing
    // or relative too, the answer is an empty text, which ChooseSaveDirectory is later given as
    // "no data folder known".
    const struct {
        const char *xdg, *home, *expected;
    } cases[] = {
        {"/x/data", "/home/p", "/x/data/vantorel/"},
        {nullptr, "/home/p", "/home/p/.local/share/vantorel/"},
        {"", "/home/p", "/home/p/.local/share/vantorel/"},
        {"relative/data", "/home/p", "/home/p/.local/share/vantorel/"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const auto &c : cases) {
        // Both variables are set afresh in each round and restored at its end, so no case sees the
        // values of the one before.
        Environment xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_STREQ(UserDataDirectory(), c.expected)
            << "XDG_DATA_HOME " << (c.xdg ? c.xdg : "unset") << ", HOME " << (c.home ? c.home : "unset");
    }
}

struct FolderCase {
    const char *what;
    // systemLayout makes ChooseFolders name base/share as the archive's folder. With dataKnown
    // false, ChooseSaveDirectory gets an empty text instead of the data folder's path.
    bool systemLayout, programWritable, homeWritable, dataKnown;
    // Names the folder that holds a pref0.prf before the choice is made. It sways the choice only
    // where neither folder can be written.
    const char *savedIn;   // "program", "data" or "" before the start
    const char *saves;   // "program", "data"
    bool writable;
};

// The program in base/program, the player's home in base/home, the system's
// data folder base/share: the folder chosen, whether it can be written and
// whether the data folder's TrackPacks exists. Chosen from base/elsewhere,
// which holds saves of its own: the current folder is never one of saves.
std::string ChooseFolders(const FolderCase &c, const std::string &base) {
    // A failure comes back as text that matches no expected answer, so the comparison in the test
    // fails and shows the reason.
    if (chdir((base + "/elsewhere").c_str()) != 0) return "<cannot go elsewhere>";
    // Takes the path of the program itself, not of its folder; no such file needs to exist here.
    // It comes before ChooseSaveDirectory, which is told only the data folder and so relies on the
    // program's folder being set already.
    SetProgramDirectories((base + "/program/vantorel").c_str());
    if (c.systemLayout) FindArchiveDirectory((base + "/share/").c_str());
    const std::string data = base + "/home/.local/share/vantorel/";
    ChooseSaveDirectory(c.dataKnown ? data.c_str() : "");
    std::string saves = SaveDirectory;
    // The two expected folders are shortened to the words used in the case table. Another folder
    // would stay a full path and show up in the failure message.
    if (saves == base + "/program/") saves = "program";
    if (saves == data) saves = "data";
    struct stat info;
    // Looked up in the data folder whatever was chosen, so a pack folder made there while the
    // program's folder is in use shows as well.
    bool packs = stat((data + "TrackPacks").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return saves + " " + std::to_string(SavesWritable) + (packs ? " with TrackPacks" : "");
}

TEST(SaveFolder, BesideAWritableSelfContainedProgramElseInTheDataFolder) {
    // A writable folder wins over one that merely holds saves: the first case has its saves in the
    // data folder and still gets "program". With nothing writable, a self-contained program
    // follows existing saves and otherwise stays with its own folder, while the system layout
    // takes the data folder if one is known.
    const FolderCase cases[] = {
        {"self-contained, writable", false, true, true, true, "data", "program", true},
        {"self-contained, read-only", false, false, true, true, "program", "data", true},
        {"system layout, its folder writable", true, true, true, true, "program", "data", true},
        {"system layout", true, false, true, true, "", "data", true},
        {"self-contained, nothing writable", false, false, false, true, "", "program", false},
        {"nothing writable, saves beside the program", false, false, false, true, "program", "program", false},
        {"nothing writable, saves in the data folder", false, false, false, true, "data", "data", false},
        {"system layout, nothing writable", true, false, false, true, "program", "data", false},
        {"read-only, no data folder known", false, false, true, false, "", "program", false},
        {"system layout, nothing writable, no data folder known", true, false, false, false, "", "program", false},
    };
    for (const FolderCase &c : cases) {
        TempDir base;
        // Opens the base folder for passing through, since the choice is made with the rights of
        // an unprivileged user.
        chmod(base.path().c_str(), 0755);
        for (const char *folder : {"program", "home", "share", "elsewhere"}) mkdir(base.file(folder).c_str(), 0755);
        // A decoy save in the folder that ChooseFolders makes the current one; a lookup by
        // relative path would find it.
        WriteBytes(base.file("elsewhere/pref0.prf"), {7});
        WriteTestArchive(base.file("share"), {{"test", 1, {1}}});
        const std::string data = base.file("home/.local/share/vantorel");
        if (std::string(c.savedIn) == "program") WriteBytes(base.file("program/pref0.prf"), {7});
        if (std::string(c.savedIn) == "data") {
            std::filesystem::create_directories(data);
            WriteBytes(data + "/pref0.prf", {7});
        }
        // The modes are set last, after the files are in place. 0777 is needed for "writable"
        // because the unprivileged user may not own the folder, and chmod, unlike mkdir, is not
        // cut down by the umask.
        chmod(base.file("program").c_str(), c.programWritable ? 0777 : 0555);
        // The inner folders exist only when the case put saves in the data folder; for the others
        // chmod fails without harm, and the choice itself has to create the path, as in
        // "self-contained, read-only".
        for (const std::string &home : {base.file("home"), base.file("home/.local"),
                                        base.file("home/.local/share"), data})
            chmod(home.c_str(), c.homeWritable ? 0777 : 0555);
        // For example "data 1 with TrackPacks" for a writable data folder, "data 0" for one that
        // can only be read, and "program 1" with no pack folder made in the data folder.
        std::string expected = std::string(c.saves) + " " + (c.writable ? "1" : "0");
        if (c.writable && std::string(c.saves) == "data") expected += " with TrackPacks";
        EXPECT_EQ(AsUnprivileged([&] { return ChooseFolders(c, base.path()); }), expected) << c.what;
        std::system(("chmod -R u+w '" + base.path() + "'").c_str());   // so it can go
    }
}

// Each test starts with dir as the save folder but not yet locked. The lock belongs to this
// process, so TearDown must move it to the second folder before the next test runs.
class Lock : public ::testing::Test {
protected:
    void SetUp() override { StartHeadlessIn(dir); }
    void TearDown() override {
        StartHeadlessIn(elsewhere);
        LockSaveDirectory();   // lets go of the test's lock
    }
    // 1 when a new open file can take the lock: nobody holds it.
    bool Free() const {
        // A flock lock belongs to one opening of the file, so this fresh descriptor conflicts even
        // with a lock held by the same process. Without O_CREAT a missing lock file answers false
        // rather than being made by the question.
        int fd = open(dir.file("vantorel.lock").c_str(), O_RDWR);
        if (fd < 0) return false;
        bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closing also gives back the lock the probe may just have taken.
        close(fd);
        return free;
    }
    // LockSaveDirectory's answer in a child process on the same folder.
    static int LockInAChild() {
        // Empties the output buffers before the fork, so that the child holds no copy of pending
        // text that could be printed twice.
        fflush(nullptr);
        pid_t child = fork();
        // The answer travels as the exit status. _exit skips destructors and the test framework's
        // own ending, which belong to the parent.
        if (child == 0) _exit(LockSaveDirectory());
        int status = 0;
        waitpid(child, &status, 0);
        // A child that died of a signal gives -1, which matches neither answer of
        // LockSaveDirectory.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    TempDir dir, elsewhere;
};

TEST_F(Lock, HeldWhileTheProgramRunsAndRefusedToASecond) {
    ASSERT_EQ(SavesWritable, 1);
    EXPECT_EQ(LockSaveDirectory(), 1);
    EXPECT_FALSE(Free()) << "the lock is held";
    EXPECT_EQ(LockInAChild(), 0) << "a second program on the same saves is refused";
    EXPECT_EQ(ReadText(dir.file("vantorel.lock")), std::to_string(getpid()) + "\n") << "the holder's id";
    // Choosing a folder and locking it are two steps; the old lock is checked after the second.
    StartHeadlessIn(elsewhere);
    EXPECT_EQ(LockSaveDirectory(), 1);
    EXPECT_TRUE(Free()) << "choosing another folder lets go of the first";
}

TEST_F(Lock, AKilledHolderDoesNotBlockTheNextStart) {
    // The child writes only after its attempt to lock, so the parent's read waits until the lock
    // is settled and no sleep is needed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        char answer = char('0' + LockSaveDirectory());
        if (write(ready[1], &answer, 1) != 1) _exit(1);
        // Keeps the child, and with it the lock, alive until the signal arrives.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, '1');
    EXPECT_FALSE(Free()) << "the child holds the lock";
    EXPECT_EQ(LockSaveDirectory(), 0);
    EXPECT_EQ(LockHolder, child) << "a second copy reads the holder's id";
    // SIGKILL cannot be caught, so no code of the child gets to unlock; the system drops the lock
    // when it closes the dead process's files. The wait that follows ensures this has happened
    // before the lock is tried again.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(FileExists(dir.file("vantorel.lock"))) << "the file stays behind";
    EXPECT_EQ(LockSaveDirectory(), 1);
}

// The start of the program as a player who can write only where any user can:
// "status N" of OpenSaveDirectory in a process of its own, and what it said.
std::string OpenAsPlayer(const std::string &program, const std::string &data) {
    return AsUnprivileged([&] {
        int said[2];
        if (pipe(said) != 0) return std::string("<no pipe>");
        pid_t child = fork();
        if (child == 0) {
            // Standard error is redirected before the start, so messages from both calls reach the
            // pipe.
            dup2(said[1], 2);
            HeadlessStart(program.c_str());
            OpenSaveDirectory(data.c_str());
            // Reached only when OpenSaveDirectory returns. A refusal ends the process inside that
            // call with status 1, so the status tells the two apart.
            _exit(0);
        }
        // The parent's own writing end must go, or the read would never see the end of the pipe.
        // Reading comes before waitpid so that a child with much to say cannot block on a full
        // pipe.
        close(said[1]);
        const std::string text = ReadToEnd(said[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return "status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " + text;
    });
}

// A lock that cannot be taken keeps the game out as a held one does, and the
// other copy's temporary files stay where they are.
TEST(LockRefused, WhenTheLockFileCannotBeOpened) {
    const struct {
        const char *what;
        std::function<void(const std::string &lock)> make;
        const char *reason;
    } cases[] = {
        {"another player's lock, mode 0600",
         [](const std::string &lock) {
             // The file belongs to the user running the test, so mode 0600 shuts out the
             // unprivileged player who then tries to open it.
             WriteBytes(lock, {});
             chmod(lock.c_str(), 0600);
         },
         "Permission denied"},
        {"a folder named vantorel.lock", [](const std::string &lock) { mkdir(lock.c_str(), 0777); },
         "Is a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.reason) == "Permission denied" && geteuid() != 0)
            GTEST_SKIP() << "another player's file needs a second user: run as root";
        TempDir dir;
        chmod(dir.path().c_str(), 0777);   // a folder every player may write in
        mkdir(dir.file("TrackPacks").c_str(), 0777);
        c.make(dir.file("vantorel.lock"));
        // The name has the very form that FileRemoveLeftovers deletes, so its survival shows that
        // no clearing took place without the lock.
        WriteBytes(dir.file(".pref0.prf.Ab3dE1"), {1});
        const std::string said = OpenAsPlayer(dir.path(), "");
        // rfind with position 0 matches only at the start, so this checks the beginning of the
        // message; the system's reason is looked for separately.
        EXPECT_EQ(said.rfind("status 1: vantorel: the saves in " + dir.path() + "/ cannot be locked", 0), 0u)
            << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_TRUE(FileExists(dir.file(".pref0.prf.Ab3dE1"))) << "another copy's temporary file went";
    }
}

// A self-contained folder that became read-only: its saves are copied into the
// data folder where it lacks them, said once; nothing is overwritten or removed.
TEST(SavesMove, IntoTheDataFolderWhenTheProgramsFolderBecameReadOnly) {
    TempDir base;
    chmod(base.path().c_str(), 0755);
    const std::string program = base.file("program"), data = base.file("data");
    for (const std::string &folder : {program, program + "/TrackPacks", data}) mkdir(folder.c_str(), 0755);
    // pref1.prf also exists in the data folder and must lose to it, the two .sav files lie one
    // folder deeper, and notes.txt is no save and must stay behind.
    const std::map<std::string, std::vector<uint8_t>> beside = {
        {"pref0.prf", {1, 2}}, {"pref1.prf", {3}}, {"ZRHISCORES.BIN", {4}},
        {"TrackPacks/rings.sav", {5}}, {"TrackPacks/loops.sav", {6}}, {"TrackPacks/notes.txt", {7}},
    };
    for (const auto &[name, bytes] : beside) WriteBytes(program + "/" + name, bytes);
    WriteBytes(data + "/pref1.prf", {9, 9});   // the data folder's own: kept
    chmod(program.c_str(), 0555);
    chmod((program + "/TrackPacks").c_str(), 0555);
    chmod(data.c_str(), 0777);

    const std::string said = OpenAsPlayer(program, data + "/");
    EXPECT_EQ(said, "status 0: vantorel: the program's folder " + program + "/ cannot be written: its saves are "
                    "copied to " + data + "/ and kept there from now on\n");
    // The packs' saves arrive directly in the data folder, without the TrackPacks part of their
    // path.
    const std::map<std::string, std::vector<uint8_t>> expected = {
        {"pref0.prf", {1, 2}}, {"pref1.prf", {9, 9}}, {"ZRHISCORES.BIN", {4}}, {"rings.sav", {5}}, {"loops.sav", {6}},
    };
    for (const auto &[name, bytes] : expected) EXPECT_EQ(ReadBytes(data + "/" + name), bytes) << name;
    EXPECT_FALSE(FileExists(data + "/notes.txt"));
    for (const auto &[name, bytes] : beside) EXPECT_EQ(ReadBytes(program + "/" + name), bytes) << "original " << name;
    // The second start finds each save already present, so nothing follows the status.
    EXPECT_EQ(OpenAsPlayer(program, data + "/"), "status 0: ") << "said once: nothing is lacking any more";
    // Write permission comes back so that the temporary folder can be emptied by a user other than
    // root.
    chmod(program.c_str(), 0755);
    chmod((program + "/TrackPacks").c_str(), 0755);
}

TEST(Leftovers, OnlyTheTemporaryFilesOfTheGamesSavesGo) {
    TempDir dir;
    // A leftover is a dot, the name of a save, another dot and exactly six letters or digits. The
    // character after "pref" need not be a digit.
    const std::vector<std::string> leftovers = {".pref0.prf.Ab3dE1", ".ZRHISCORES.BIN.x1y2z3",
                                                ".rings.sav.QQQQQQ", ".prefa.prf.000000"};
    // Near misses, each off in one respect: five or seven characters at the end, a hyphen among
    // the six, no leading dot, lower case for the score file, or nothing before ".sav".
    const std::vector<std::string> kept = {
        "pref0.prf",         ".pref0.prf",         ".pref0.prf.Ab3dE",   ".pref0.prf.Ab3dE1x",
        ".notes.txt.Ab3dE1", ".config.hidden",     "rings.sav.Ab3dE1",   ".pref0.prf.Ab-dE1",
        ".ZRHISCORES.BIN",   ".zrhiscores.bin.x1y2z3", ".sav.Ab3dE1", "rings.pdb",
    };
    for (const auto &name : leftovers) WriteBytes(dir.file(name), {1});
    for (const auto &name : kept) WriteBytes(dir.file(name), {2});
    FileRemoveLeftovers((dir.path() + "/").c_str());
    for (const auto &name : leftovers) EXPECT_FALSE(FileExists(dir.file(name))) << name;
    for (const auto &name : kept) EXPECT_TRUE(FileExists(dir.file(name))) << name;
}

TEST(StoreSave, AFailedSaveIsSaidAndCounted) {
    TempDir dir;
    StartHeadlessIn(dir);
    EXPECT_EQ(SavesLost, 0);
    EXPECT_EQ(StoreSave(dir.file("kept.sav").c_str(), "ab", 2), 1);
    EXPECT_EQ(ReadBytes(dir.file("kept.sav")), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(SavesLost, 0);

    // The folder "gone" is never made, so the write fails for root as well, which a read-only
    // folder would not ensure.
    const std::string lost = dir.file("gone/lost.sav");
    testing::internal::CaptureStderr();
    EXPECT_EQ(StoreSave(lost.c_str(), "ab", 2), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SavesLost, 1);
    EXPECT_EQ(said, "vantorel: could not save " + lost +
                        ": No such file or directory; free some space or let the folder be written, and the "
                        "next save tries again\n");
    StartHeadlessIn(dir);
    EXPECT_EQ(SavesLost, 0) << "counted afresh for each start";
}

}  // namespace
