// The game and the level checker on one set of rules: every default and sample
// level, read by the game from its archive and track packs with its kept
// schedule, is the level the checker compiles from its text, its routes are
// the ones the checker passes, and the game's own schedule wins it by the
// frame step as the checker's replay does, frame for frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "checker.h"
#include "game/GameState.h"
#include "levels_fixture.h"
#include "resources/archive.h"
#include "resources/resources.h"
#include "resources/schedules.h"
#include "rules/games.h"
#include "rules/routes.h"
#include "support/built_archive.h"
#include "support/support.h"

namespace fs = std::filesystem;

namespace {

struct LevelSource {
    std::string file;
    bool beginner;
};

// The level files of each pack the game found, by the pack's name.
std::vector<LevelSource> SourcesOf(int32_t pack) {
    std::vector<LevelSource> sources;
    if (pack == 0) {
        const std::vector<std::string> files = DefaultLevelFiles();
        for (size_t i = 0; i < files.size(); i++) sources.push_back({files[i], int(i) < kBeginnerLevels});
        return sources;
    }
    for (const auto &entry : fs::directory_iterator(VANTOREL_SOURCE_DIR "/assets/packs")) {
        std::string name = ReadText((entry.path() / "name").string());
        name = name.substr(0, name.find('\n'));
        if (name != PackName[pack]) continue;
        for (const std::string &file : PackLevelFiles())
            if (fs::path(file).parent_path() == entry.path()) sources.push_back({file, false});
    }
    return sources;
}

Schedule GameSchedule(int32_t pack, int32_t level) {
    static LevelSchedule stored;
    EXPECT_TRUE(ScheduleOfLevel(pack, level, &stored));
    Schedule schedule;
    for (int32_t i = 0; i < stored.count; i++)
        schedule.push_back({stored.taps[i].frame, stored.taps[i].cell % BOARD_COLUMNS, stored.taps[i].cell / BOARD_COLUMNS});
    return schedule;
}

void ExpectAgreement(int32_t pack, int32_t index, const LevelSource &source) {
    SCOPED_TRACE(source.file);
    LevelBytes game;
    std::copy(Lvl_[pack][index].data, Lvl_[pack][index].data + LEVEL_DATA_SIZE, game.begin());
    const Schedule gameSchedule = GameSchedule(pack, index);

    CheckOptions options;
    options.hand = source.beginner ? kBeginnerHand : kPlayerHand;
    LevelCheck check;
    ASSERT_TRUE(CheckLevel(source.file, ReadText(source.file), ReadText(SchedulePath(source.file)), options, &check));
    EXPECT_EQ(game, check.level.bytes);
    for (const std::string &problem : check.problems) ADD_FAILURE() << problem;

    EXPECT_TRUE(RouteProblems(game).empty());
    const std::vector<Route> routes = TraceRoutes(game);
    EXPECT_FALSE(routes.empty());
    for (const Route &route : routes) EXPECT_TRUE(route.delivered) << route.problem;

    EXPECT_EQ(gameSchedule, check.schedule);
    const PlayResult played = PlayLevel(game, gameSchedule);
    EXPECT_EQ(played.ending, Ending::Won);
    EXPECT_TRUE(check.won);
    EXPECT_EQ(played.ending, check.play.ending);
    EXPECT_EQ(played.frames, check.play.frames);
    EXPECT_EQ(played.framesLeft, check.play.framesLeft);
}

TEST(RulesAgreement, TheGameAndTheCheckerAgreeOnEveryDefaultAndSampleLevel) {
    TempDir dir;
    CopyBuiltArchive(dir.path());
    fs::create_directories(dir.file("TrackPacks"));
    for (const auto &entry : fs::directory_iterator(VANTOREL_BUILD_DIR "/TrackPacks"))
        fs::copy_file(entry.path(), dir.file("TrackPacks/" + entry.path().filename().string()));
    StartHeadlessIn(dir);
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;
    ASSERT_EQ(InitResources(), 0);
    ASSERT_GT(NBPACKS, 2);

    int levels = 0;
    for (int32_t pack = 0; pack < NBPACKS; pack++) {
        const std::vector<LevelSource> sources = SourcesOf(pack);
        ASSERT_EQ(int32_t(sources.size()), NBLEVELS[pack]) << PackName[pack];
        for (int32_t level = 0; level < NBLEVELS[pack]; level++) ExpectAgreement(pack, level, sources[size_t(level)]);
        levels += NBLEVELS[pack];
    }
    EXPECT_EQ(size_t(levels), DefaultLevelFiles().size() + PackLevelFiles().size());
    ReleaseResources();
    ResetArchive();
}

}  // namespace
