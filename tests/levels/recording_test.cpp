// A game played on from a kept recording where a schedule parts from the kept
// one, and back on the kept records where the games meet again, is the game
// played from the start.
#include <gtest/gtest.h>

#include <cstring>

#include "checker.h"
#include "levels_fixture.h"
#include "rules/games.h"
#include "support/support.h"

namespace {

Schedule KeptSchedule(const std::string &file) {
    // A failed check here only marks the test, since ASSERT cannot leave a function that returns a
    // value: the schedule goes back to the caller as it stands. The hash is read but not compared.
    Schedule schedule;
    uint32_t hash = 0;
    std::string error;
    EXPECT_TRUE(ScheduleFromText(ReadText(SchedulePath(file)), &schedule, &hash, &error)) << error;
    return schedule;
}

void ExpectSameGame(const Recording &resumed, const Recording &fresh) {
    EXPECT_EQ(resumed.result().ending, fresh.result().ending);
    EXPECT_EQ(resumed.result().frames, fresh.result().frames);
    EXPECT_EQ(resumed.result().framesLeft, fresh.result().framesLeft);
    // The counts must agree first, because the loop reads both recordings up to the fresh one's
    // length. A mismatch leaves only this helper; the caller goes on with its own checks.
    ASSERT_EQ(resumed.frames(), fresh.frames());
    // States are compared as raw bytes, so a difference in any field stops the loop at the first
    // frame where the games part.
    for (int frame = 0; frame < fresh.frames(); frame++)
        ASSERT_EQ(std::memcmp(&resumed.frame(frame), &fresh.frame(frame), sizeof(GameState)), 0) << "frame " << frame;
}

TEST(Recording, GamesResumedFromAKeptOneAreTheGamesPlayedFromTheStart) {
    const std::string file = DefaultLevelFiles()[8];
    CompiledLevel level;
    LevelError error;
    ASSERT_TRUE(CompileLevel(ReadText(file), file, &level, &error)) << error.Describe();
    const Schedule kept = KeptSchedule(file);
    // With five taps or more, the first, middle and last cases touch different taps: five give the
    // indexes 0, 2 and 4.
    ASSERT_GT(kept.size(), 4u);
    const Recording base(level.bytes, kept);
    ASSERT_EQ(base.result().ending, Ending::Won);

    auto moved = [&](size_t tap, int by) {
        Schedule schedule = kept;
        schedule[tap].frame += by;
        return schedule;
    };
    auto dropped = [&](size_t tap) {
        Schedule schedule = kept;
        schedule.erase(schedule.begin() + long(tap));
        return schedule;
    };
    // The new tap goes to the end of the list, on the cell of the last kept tap, so its frame has
    // to come after that one's to keep the order.
    auto added = [&](int frame) {
        Schedule schedule = kept;
        schedule.push_back({frame, kept.back().column, kept.back().row});
        return schedule;
    };
    const struct {
        const char *what;
        Schedule schedule;
    } cases[] = {
        {"the same", kept},
        {"no tap", {}},
        {"the first tap a frame early", moved(0, -1)},
        {"the first tap a frame late", moved(0, 1)},
        {"a middle tap two frames late", moved(kept.size() / 2, 2)},
        {"the last tap a frame late", moved(kept.size() - 1, 1)},
        {"the first tap dropped", dropped(0)},
        {"the last tap dropped", dropped(kept.size() - 1)},
        {"a tap after the last", added(kept.back().frame + 30)},
        {"a tap past the end of the game", added(base.result().frames + 100)},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        const Recording fresh(level.bytes, test.schedule);
        ExpectSameGame(Recording(base, test.schedule), fresh);
        // Play hands back a result without frames, so only the ending and the two counts can be
        // compared.
        const PlayResult played = base.Play(test.schedule);
        EXPECT_EQ(played.ending, fresh.result().ending);
        EXPECT_EQ(played.frames, fresh.result().frames);
        EXPECT_EQ(played.framesLeft, fresh.result().framesLeft);
    }
}

}  // namespace
