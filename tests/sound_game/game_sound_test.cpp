#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/built_archive.h"

extern char **environ;

namespace {

using namespace std::chrono_literals;

// The archive beside the program, with the default pack's levels replaced by
// a quiet board: one car waits for ever in front of a closed crossing, and a
// second crossing off its way is there to be tapped.
enum { TAP_COLUMN = 5, TAP_ROW = 3 };

std::vector<uint8_t> QuietLevel() {
    std::vector<uint8_t> level(LEVEL_DATA_SIZE, 0);
    level[80] = 32 + 1;   // depot of kind 0, cars leave to the right
    level[81] = 3;        // track
    level[82] = 2;        // a crossing closed to cars moving right
    level[TAP_ROW * 10 + TAP_COLUMN] = 1;
    level[90] = 1;        // one wave of kind 0
    level[94] = 100;
    level[98] = 100;      // 200 seconds
    return level;
}

pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv) {
    std::vector<char *> argv;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char **e = environ; *e; e++) envStrings.push_back(*e);
    std::vector<char *> envp;
    for (std::string &entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    return pid;
}

// Waits for a child we started; false when it had not ended by the deadline.
bool WaitFor(pid_t pid, std::chrono::seconds limit, int *status) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// A process we started, stopped when the test leaves it behind.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() {
        if (pid_ <= 0) return;
        int status;
        kill(pid_, SIGTERM);
        if (WaitFor(pid_, std::chrono::seconds(10), &status)) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    bool started() const { return pid_ > 0; }
    bool Wait(std::chrono::seconds limit, int *status) {
        if (pid_ <= 0 || !WaitFor(pid_, limit, status)) return false;
        pid_ = -1;
        return true;
    }

private:
    pid_t pid_;
};

bool CanRun(const char *program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// A private X server on a free display, whose number comes back through a pipe
// the server inherits. It never resets: a reset when its last client leaves
// would refuse or delay the game's connection.
class XServer {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        server_ = std::make_unique<Child>(Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                 "-screen", "0", "240x320x24", "-noreset", "-nolisten", "tcp"},
                                                {}));
        close(fds[1]);
        char number[16] = {};
        ssize_t got = server_->started() ? read(fds[0], number, sizeof number - 1) : -1;
        close(fds[0]);
        if (got <= 0) return false;
        display_ = ":" + std::string(number, strcspn(number, "\n"));
        return true;
    }
    const std::string &display() const { return display_; }

private:
    std::unique_ptr<Child> server_;
    std::string display_;
};

void Xdotool(const std::string &display, std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    pid_t pid = Spawn(args, {"DISPLAY=" + display});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitFor(pid, std::chrono::seconds(30), &status)) << args[1];
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[1];
}

TEST(GameSound, MenuMusicStopsAtLevelStartAndACrossingClicks) {
    if (!CanRun("Xvfb") || !CanRun("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    TempDir dir;
    std::vector<ArchiveEntry> entries = BuiltArchiveWithLevels({QuietLevel()});
    WriteTestArchive(dir.path(), entries);
    std::filesystem::copy_file(VANTOREL_PROGRAM, dir.file("vantorel"));
    std::filesystem::permissions(dir.file("vantorel"), std::filesystem::perms::owner_all);
    std::vector<int16_t> music = DecodedSound(entries, "zik_", 0);
    std::vector<int16_t> click = DecodedSound(entries, "sndr", 0);
    ASSERT_GT(music.size(), 8000u);
    EXPECT_EQ(LittleEndian(FindSound(entries, "zik_", 0)->bytes.data() + 4, 4), 0u)
        << "the music repeats";
    ASSERT_FALSE(click.empty());

    XServer x;
    ASSERT_TRUE(x.Start());
    Child game(Spawn({dir.file("vantorel")},
                     {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
                      "SDL_DISKAUDIOFILE=" + dir.file("mix.raw"),
                      "SDL_DISKAUDIODELAY=64"}));   // 512 samples at 8000 Hz: real time
    ASSERT_TRUE(game.started());
    Xdotool(x.display(), {"search", "--sync", "--name", "Vantorel"});
    std::this_thread::sleep_for(3s);   // the menu, with its music
    auto tap = [&](int deviceX, int deviceY) {
        Xdotool(x.display(), {"search", "--name", "Vantorel", "mousemove", "--window", "%1",
                              std::to_string(deviceX), std::to_string(deviceY), "click", "1"});
    };
    tap(120, 216);   // "play!"
    std::this_thread::sleep_for(1500ms);
    tap(3 * (TAP_COLUMN * 16 + 8) / 2, 3 * (16 + TAP_ROW * 16 + 8) / 2 + 24);
    // The stop drops what is mixed but not yet played: leave the click time to play,
    // with room for a loaded machine whose audio thread falls behind.
    std::this_thread::sleep_for(2500ms);
    Xdotool(x.display(), {"search", "--name", "Vantorel", "windowfocus", "--sync", "%1", "key",
                          "Escape"});
    int status = 0;
    ASSERT_TRUE(game.Wait(std::chrono::seconds(20), &status)) << "the game did not stop on Escape";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<uint8_t> bytes = ReadBytes(dir.file("mix.raw"));
    std::vector<int16_t> heard(bytes.size() / 2);
    memcpy(heard.data(), bytes.data(), 2 * heard.size());

    // The music is alone in the menu, so it is heard sample for sample.
    size_t start = FindRun(heard, RepeatingSlice(music, 0, 4000), 0);
    ASSERT_NE(start, std::string::npos) << "no menu music in " << heard.size() << " samples";
    size_t stop = start;
    while (stop < heard.size() && heard[stop] == music[(stop - start) % music.size()]) stop++;
    EXPECT_GE(stop - start, 4000u);
    ASSERT_LT(stop, heard.size()) << "the music never stopped";
    // Once stopped it does not come back, and the tap's click comes after.
    EXPECT_EQ(FindRun(heard, RepeatingSlice(music, stop - start, 400), stop), std::string::npos);
    size_t clicked = FindRun(heard, click, stop);
    EXPECT_NE(clicked, std::string::npos) << "no crossing click after the music stopped";
}

}  // namespace
