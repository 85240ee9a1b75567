// The real program under Xvfb, tapped with xdotool, its sound written to a file
// by SDL's disk driver in real time; each step waits until the file holds what
// the last one should have made heard.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/boards.h"
#include "support/built_archive.h"
#include "support/process.h"
#include "support/support.h"
#include "support/xsession.h"

namespace {

using namespace std::chrono_literals;

// The archive beside the program, with the default pack's levels replaced by
// a quiet board: one car waits for ever in front of a closed crossing, and a
// second crossing off its way is there to be tapped.
enum { TAP_COLUMN = 5, TAP_ROW = 3 };

std::vector<uint8_t> QuietLevel() {
    LevelText level;
    level.rows = {"....................", "....................", "....................",
                  "..........h.........", "....................", "....................",
                  "....................", "....................", "0>-.v..............."};
    level.waves[0] = 1;
    level.intervals[0] = 100;
    level.time = 100;   // 200 seconds
    return LevelBytes(level);
}

bool CanRun(const char *program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(RunProgram(args), 0) << args[1];
}

std::vector<int16_t> Heard(const std::string &path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<int16_t> heard(bytes.size() / 2);
    memcpy(heard.data(), bytes.data(), 2 * heard.size());
    return heard;
}

// The first run of the repeating music in heard, and where it stops matching.
struct MusicRun {
    size_t start = std::string::npos, stop = std::string::npos;
};

MusicRun FindMusic(const std::vector<int16_t> &heard, const std::vector<int16_t> &music) {
    MusicRun run;
    run.start = FindRun(heard, RepeatingSlice(music, 0, 4000), 0);
    if (run.start == std::string::npos) return run;
    run.stop = run.start;
    while (run.stop < heard.size() && heard[run.stop] == music[(run.stop - run.start) % music.size()]) run.stop++;
    return run;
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

    XSession x;
    ASSERT_TRUE(x.Started());
    std::string mix = dir.file("mix.raw");
    Child game;
    ASSERT_TRUE(game.Start({dir.file("vantorel")},
                           {{"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mix,
                             "SDL_DISKAUDIODELAY=64"},   // 512 samples at 8000 Hz: real time
                            "", ""}));
    Xdotool({"search", "--sync", "--name", "Vantorel"});
    auto tap = [&](int deviceX, int deviceY) {
        Xdotool({"search", "--name", "Vantorel", "mousemove", "--window", "%1", std::to_string(deviceX),
                 std::to_string(deviceY), "click", "1"});
    };
    // Each wait has room for a loaded machine whose audio thread falls behind;
    // a wait that runs out leaves the failure to the checks below.
    const auto limit = 30s;
    WaitUntil([&] { return FindMusic(Heard(mix), music).start != std::string::npos; }, limit);
    tap(120, 216);   // "play!"
    WaitUntil([&] { std::vector<int16_t> heard = Heard(mix);
                    return FindMusic(heard, music).stop < heard.size(); }, limit);
    tap(120, 300);   // the bottom strip starts the level standing ready
    tap(3 * (TAP_COLUMN * 16 + 8) / 2, 3 * (16 + TAP_ROW * 16 + 8) / 2 + 24);
    // The stop drops what is mixed but not yet played: wait until the click has played.
    WaitUntil([&] { std::vector<int16_t> heard = Heard(mix);
                    MusicRun run = FindMusic(heard, music);
                    return run.stop < heard.size() && FindRun(heard, click, run.stop) != std::string::npos; },
              limit);
    Xdotool({"search", "--name", "Vantorel", "windowfocus", "--sync", "%1", "key", "Escape"});
    ASSERT_TRUE(game.Wait(20s)) << "the game did not stop on Escape";
    EXPECT_EQ(game.Status(), 0);

    std::vector<int16_t> heard = Heard(mix);
    MusicRun run = FindMusic(heard, music);
    size_t start = run.start, stop = run.stop;

    // The music is alone in the menu, so it is heard sample for sample.
    ASSERT_NE(start, std::string::npos) << "no menu music in " << heard.size() << " samples";
    EXPECT_GE(stop - start, 4000u);
    ASSERT_LT(stop, heard.size()) << "the music never stopped";
    // Once stopped it does not come back, and the tap's click comes after.
    EXPECT_EQ(FindRun(heard, RepeatingSlice(music, stop - start, 400), stop), std::string::npos);
    size_t clicked = FindRun(heard, click, stop);
    EXPECT_NE(clicked, std::string::npos) << "no crossing click after the music stopped";
}

}  // namespace
