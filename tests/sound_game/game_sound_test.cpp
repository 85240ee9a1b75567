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

#include "resources/resources.h"
#include "sound/samples.h"
#include "support/support.h"

extern char **environ;

namespace {

using namespace std::chrono_literals;

// The archive beside the program, with level 1 of the default pack replaced by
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

uint32_t LE(const uint8_t *bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = value << 8 | bytes[i];
    return value;
}

std::vector<ArchiveEntry> BuiltArchiveWithQuietLevel() {
    std::vector<uint8_t> index = ReadBytes(std::string(VANTOREL_BUILD_DIR) + "/index.bin");
    std::vector<uint8_t> data = ReadBytes(std::string(VANTOREL_BUILD_DIR) + "/data.bin");
    std::vector<ArchiveEntry> entries;
    for (size_t at = 0; at + INDEX_RECORD_SIZE <= index.size(); at += INDEX_RECORD_SIZE) {
        uint32_t type = LE(&index[at], 4);
        ArchiveEntry entry;
        for (int shift = 24; shift >= 0; shift -= 8) entry.type.push_back(char(type >> shift));
        entry.id = uint16_t(LE(&index[at + 4], 2));
        uint32_t position = LE(&index[at + 6], 4), length = LE(&index[at + 10], 4);
        if (position + uint64_t(length) > data.size()) continue;
        entry.bytes.assign(data.begin() + position, data.begin() + position + length);
        if (entry.type == "lvl_" && entry.id == 0) continue;
        entries.push_back(entry);
    }
    entries.push_back({"lvl_", 0, QuietLevel()});
    return entries;
}

const ArchiveEntry *Sound(const std::vector<ArchiveEntry> &entries, const char *type, uint16_t id) {
    for (const ArchiveEntry &entry : entries) {
        if (entry.type == type && entry.id == id && entry.bytes.size() >= 8) return &entry;
    }
    return nullptr;
}

std::vector<int16_t> DecodedSound(const std::vector<ArchiveEntry> &entries, const char *type,
                                  uint16_t id) {
    const ArchiveEntry *sound = Sound(entries, type, id);
    if (!sound) return {};
    const std::vector<uint8_t> &bytes = sound->bytes;
    uint32_t count = std::min<uint32_t>(LE(bytes.data(), 4), uint32_t(bytes.size() - 8));
    std::vector<int16_t> pcm(2 * size_t(count));
    adpcm2pcm(pcm.data(), bytes.data() + 8, count);
    return pcm;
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
// the server inherits.
class XServer {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        server_ = std::make_unique<Child>(Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                 "-screen", "0", "240x320x24", "-nolisten", "tcp"},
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

// Where `part` first occurs in `whole` at or after `from`; npos when it does not.
size_t Find(const std::vector<int16_t> &whole, const std::vector<int16_t> &part, size_t from) {
    if (from > whole.size()) return std::string::npos;
    auto at = std::search(whole.begin() + long(from), whole.end(), part.begin(), part.end());
    return at == whole.end() ? std::string::npos : size_t(at - whole.begin());
}

std::vector<int16_t> Slice(const std::vector<int16_t> &pcm, size_t from, size_t count) {
    std::vector<int16_t> part;
    for (size_t i = 0; i < count; i++) part.push_back(pcm[(from + i) % pcm.size()]);
    return part;
}

TEST(GameSound, MenuMusicStopsAtLevelStartAndACrossingClicks) {
    if (!CanRun("Xvfb") || !CanRun("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    TempDir dir;
    std::vector<ArchiveEntry> entries = BuiltArchiveWithQuietLevel();
    WriteTestArchive(dir.path(), entries);
    std::filesystem::copy_file(VANTOREL_PROGRAM, dir.file("vantorel"));
    std::filesystem::permissions(dir.file("vantorel"), std::filesystem::perms::owner_all);
    std::vector<int16_t> music = DecodedSound(entries, "zik_", 0);
    std::vector<int16_t> click = DecodedSound(entries, "sndr", 0);
    ASSERT_GT(music.size(), 8000u);
    EXPECT_EQ(LE(Sound(entries, "zik_", 0)->bytes.data() + 4, 4), 0u) << "the music repeats";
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
    std::this_thread::sleep_for(1500ms);
    Xdotool(x.display(), {"search", "--name", "Vantorel", "windowfocus", "--sync", "%1", "key",
                          "Escape"});
    int status = 0;
    ASSERT_TRUE(game.Wait(std::chrono::seconds(20), &status)) << "the game did not stop on Escape";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<uint8_t> bytes = ReadBytes(dir.file("mix.raw"));
    std::vector<int16_t> heard(bytes.size() / 2);
    memcpy(heard.data(), bytes.data(), 2 * heard.size());

    // The music is alone in the menu, so it is heard sample for sample.
    size_t start = Find(heard, Slice(music, 0, 8000), 0);
    ASSERT_NE(start, std::string::npos) << "no menu music in " << heard.size() << " samples";
    size_t stop = start;
    while (stop < heard.size() && heard[stop] == music[(stop - start) % music.size()]) stop++;
    EXPECT_GE(stop - start, 8000u);
    ASSERT_LT(stop, heard.size()) << "the music never stopped";
    // Once stopped it does not come back, and the tap's click comes after.
    EXPECT_EQ(Find(heard, Slice(music, stop - start, 400), stop), std::string::npos);
    size_t clicked = Find(heard, click, stop);
    EXPECT_NE(clicked, std::string::npos) << "no crossing click after the music stopped";
}

}  // namespace
