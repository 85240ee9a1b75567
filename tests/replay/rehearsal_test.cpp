// The rehearsal: the level reached through the menu and played with its kept
// schedule in the game itself, giving what the real window must show and
// when. It must play the same game as the level checker, reach a locked level
// only once the game has saved it unlocked, and refuse a schedule or level
// that cannot be replayed.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "level_text.h"
#include "play.h"
#include "rehearsal.h"
#include "resources/archive.h"
#include "resources/resources.h"
#include "support/support.h"
#include "tool_files.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuild = VANTOREL_BUILD_DIR;
const std::string kAssets = std::string(VANTOREL_SOURCE_DIR) + "/assets";

// The file of a folder whose name starts with the level's two digits.
std::string LevelFile(const std::string &folder, int level, const std::string &ending) {
    char prefix[8];
    snprintf(prefix, sizeof prefix, "%02d-", level);
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ending) return entry.path().string();
    }
    return "";
}

struct Kept {
    CompiledLevel level;
    Schedule schedule;
    uint32_t hash = 0;
};

Kept KeptLevel(const std::string &folder, int number) {
    Kept kept;
    std::string text, problem;
    const std::string lvl = LevelFile(folder, number, ".lvl");
    LevelError error;
    EXPECT_TRUE(ReadFileText(lvl, &text) && CompileLevel(text, lvl, &kept.level, &error)) << lvl;
    EXPECT_TRUE(ReadFileText(LevelFile(folder, number, ".taps"), &text) &&
                ScheduleFromText(text, &kept.schedule, &kept.hash, &problem))
        << problem;
    return kept;
}

// The tool plays one game a process; here each game starts from the state a
// new process has.
void AsIfStartedAfresh() {
    s = GameState{};
    for (int pack = 0; pack < MAX_PACKS; pack++) Level[pack] = maxLevel[pack] = 0;
    option = 0;
    ResetArchive();
}

// A game folder as a player has it after the build: the archive and the packs.
class Rehearsing : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *name : {"index.bin", "data.bin"}) fs::copy_file(kBuild + "/" + name, game.file(name));
        fs::create_directory(game.file("TrackPacks"));
        for (const auto &entry : fs::directory_iterator(kBuild + "/TrackPacks"))
            if (entry.path().extension() == ".pdb")
                fs::copy_file(entry.path(), game.file("TrackPacks/" + entry.path().filename().string()));
    }

    bool Rehearse(const Choice &choice, const Kept &kept) {
        AsIfStartedAfresh();
        return ::Rehearse(game.path(), choice, kept.schedule, kept.hash, &rehearsal, &error);
    }

    bool Unlock(const Choice &choice) {
        AsIfStartedAfresh();
        return ::Unlock(game.path(), choice, &error);
    }

    TempDir game;
    Rehearsal rehearsal;
    std::string error;
};

TEST_F(Rehearsing, PlaysTheFirstLevelAsTheCheckerDoes) {
    const Kept kept = KeptLevel(kAssets + "/levels", 1);
    ASSERT_TRUE(Rehearse({"", 1}, kept)) << error;
    EXPECT_EQ(rehearsal.steps.size(), 2u) << "from a first start, \"play!\" alone, then the tap that starts the level";

    AsIfStartedAfresh();
    ASSERT_TRUE(PlayStart(kBuild));
    const PlayResult checked = PlayLevel(kept.level.bytes, kept.schedule);
    PlayStop();
    EXPECT_EQ(checked.ending, Ending::Won);
    EXPECT_EQ(rehearsal.wonInFrame + 1, checked.frames);

    // The time bar after each frame, by the game's own rule from the level's time.
    const int limit = 10 * kept.level.bytes[98];
    ASSERT_EQ(rehearsal.barAfter.size(), size_t(checked.frames));
    for (int frame = 0; frame < checked.frames; frame++)
        ASSERT_EQ(rehearsal.barAfter[size_t(frame)], ((4 * limit - frame - 1) * 8 + 7) / limit) << "frame " << frame;
    ASSERT_EQ(rehearsal.timeBar.size(), 33u);
    ASSERT_EQ(rehearsal.moves.size(), size_t(checked.frames));
    EXPECT_TRUE(rehearsal.moves[0]) << "the first frame shortens the time bar";
    EXPECT_FALSE(rehearsal.moves[1]) << "the first cars stand hidden under their depots";
}

TEST_F(Rehearsing, EachTapSwitchesItsCrossingTheOtherWay) {
    const Kept kept = KeptLevel(kAssets + "/levels", 1);
    ASSERT_TRUE(Rehearse({"", 1}, kept)) << error;
    ASSERT_EQ(rehearsal.taps.size(), kept.schedule.size());
    std::vector<bool> tapped(BOARD_CELLS);
    for (size_t i = 0; i < rehearsal.taps.size(); i++) {
        const TapSight &sight = rehearsal.taps[i];
        const Tap &tap = sight.tap;
        EXPECT_NE(sight.crossing[0].pixels, sight.crossing[1].pixels) << "tap " << i + 1;
        // Before its first tap a crossing looks as the board starts.
        const size_t cell = size_t(tap.row * BOARD_COLUMNS + tap.column);
        if (!tapped[cell]) {
            tapped[cell] = true;
            const Picture &before = sight.crossing[size_t(1 - sight.opens)];
            for (int y = 0; y < before.area.height; y++)
                for (int x = 0; x < before.area.width; x++)
                    ASSERT_EQ(before.pixels[size_t(y * before.area.width + x)],
                              rehearsal.board.pixels[size_t((before.area.y - rehearsal.board.area.y + y) *
                                                                rehearsal.board.area.width +
                                                            before.area.x + x)])
                        << "tap " << i + 1 << " at " << x << "," << y;
        }
        // The next tap on the same cell opens it the other way again.
        for (size_t j = i + 1; j < rehearsal.taps.size(); j++) {
            const Tap &next = rehearsal.taps[j].tap;
            if (next.column != tap.column || next.row != tap.row) continue;
            EXPECT_NE(sight.opens, rehearsal.taps[j].opens) << "taps " << i + 1 << " and " << j + 1;
            break;
        }
    }
}

TEST_F(Rehearsing, LeavesOutTapsAfterTheWin) {
    Kept kept = KeptLevel(kAssets + "/levels", 1);
    ASSERT_TRUE(Rehearse({"", 1}, kept)) << error;
    const int won = rehearsal.wonInFrame;
    EXPECT_EQ(rehearsal.afterTheWin, 0);
    kept.schedule.push_back(Tap{won + 5, kept.schedule.back().column, kept.schedule.back().row});
    ASSERT_TRUE(Rehearse({"", 1}, kept)) << error;
    EXPECT_EQ(rehearsal.wonInFrame, won);
    EXPECT_EQ(rehearsal.afterTheWin, 1);
    EXPECT_EQ(rehearsal.taps.size(), kept.schedule.size() - 1);
}

TEST_F(Rehearsing, ALockedLevelIsReachedOnceTheGameHasSavedItUnlocked) {
    const Kept kept = KeptLevel(kAssets + "/levels", 3);
    EXPECT_FALSE(Rehearse({"", 3}, kept));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;

    ASSERT_TRUE(Unlock({"", 3})) << error;
    EXPECT_TRUE(FileExists(game.file("pref0.prf")));
    ASSERT_TRUE(Rehearse({"", 3}, kept)) << error;
    EXPECT_EQ(rehearsal.steps.size(), 4u) << "the level arrow twice, \"play!\", the tap that starts the level";
}

TEST_F(Rehearsing, ASamplePackIsChosenOnTheOptionsPage) {
    std::string name;
    ASSERT_TRUE(ReadFileText(kAssets + "/packs/switchbacks/name", &name));
    name = name.substr(0, name.find('\n'));
    const Kept kept = KeptLevel(kAssets + "/packs/switchbacks", 2);
    ASSERT_TRUE(Unlock({name, 2})) << error;
    ASSERT_TRUE(Rehearse({name, 2}, kept)) << error;
    // On twice to the options page, the pack arrow once or more, back twice
    // to "play!", the level arrow once, "play!".
    EXPECT_GE(rehearsal.steps.size(), size_t(2 + 1 + 2 + 1 + 1));
    EXPECT_EQ(rehearsal.levelName, "level 2 of " + name);
}

TEST_F(Rehearsing, RefusesWhatCannotBeReplayed) {
    const Kept first = KeptLevel(kAssets + "/levels", 1), second = KeptLevel(kAssets + "/levels", 2);
    ASSERT_TRUE(Unlock({"", 2})) << error;

    Kept wrongLevel = first;
    EXPECT_FALSE(Rehearse({"", 2}, wrongLevel)) << "the first level's schedule on the second";
    EXPECT_NE(error.find("was found for level"), std::string::npos) << error;

    Kept offTrack = first;
    offTrack.schedule.insert(offTrack.schedule.begin(), Tap{1, 0, 0});   // a corner without a crossing
    EXPECT_FALSE(Rehearse({"", 1}, offTrack));
    EXPECT_NE(error.find("no crossing"), std::string::npos) << error;

    Kept losing = first;
    losing.schedule.clear();
    EXPECT_FALSE(Rehearse({"", 1}, losing)) << "a level never won without a tap";
    EXPECT_NE(error.find("in the game itself"), std::string::npos) << error;

    EXPECT_FALSE(Rehearse({"No such pack", 1}, first));
    EXPECT_NE(error.find("No such pack"), std::string::npos) << error;
    EXPECT_FALSE(Rehearse({"", 19}, second));
    EXPECT_NE(error.find("no such level"), std::string::npos) << error;
}

}  // namespace
