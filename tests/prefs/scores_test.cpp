// The score table: scrambled entries and the ranking of a finished game.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "game/GameState.h"
#include "game/main.h"
#include "prefs_fixture.h"
#include "resources/resources.h"

using Scores = std::vector<uint32_t>;

// Fills the current pack's table through PutScore. A list shorter than the table throws from at()
// instead of leaving old entries behind.
static void FillTable(const Scores &scores) {
    for (int32_t i = 0; i < SCORE_SLOTS; i++) PutScore(i, scores.at(i));
}

// Reads the current pack's table through GetScore, so a damaged entry appears as 0 and not as its
// raw value.
static Scores ReadTable() {
    Scores scores;
    for (int32_t i = 0; i < SCORE_SLOTS; i++) scores.push_back(GetScore(i));
    return scores;
}

using ScoreEntries = PrefsTest;

TEST_F(ScoreEntries, FreshTableOfEveryPackReadsAsZero) {
    for (int16_t pack = 0; pack < MAX_PACKS; pack++) {
        s.pack = pack;
        EXPECT_EQ(ReadTable(), Scores(SCORE_SLOTS, 0)) << "pack " << pack;
    }
}

TEST_F(ScoreEntries, ScoresReadBackInEverySlot) {
    // Scores stop at 65535 instead of wrapping: 65536 cut to 16 bits would read back as 0.
    const struct {
        uint32_t put, read;
    } cases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 256}, {40000, 40000},
                 {65535, 65535}, {65536, 65535}, {0xFFFFFFFFu, 65535}};
    for (const auto &c : cases) {
        for (int32_t slot = 0; slot < SCORE_SLOTS; slot++) {
            PutScore(slot, c.put);
            EXPECT_EQ(GetScore(slot), c.read) << "score " << c.put << " slot " << slot;
        }
    }
}

TEST_F(ScoreEntries, EntryIsNotThePlainScore) {
    PutScore(0, 1000);
    EXPECT_NE(ScoreTable[0], 1000u);
    // The low half is checked by itself, since a score stored plainly beneath other bits would
    // pass the check above.
    EXPECT_NE(ScoreTable[0] & 0xFFFF, 1000u);
    PutScore(1, 1000);
    EXPECT_NE(ScoreTable[0], ScoreTable[1]) << "the same score looks different in each slot";
}

TEST_F(ScoreEntries, AnySingleFlippedBitMakesTheEntryReadAsZero) {
    for (int32_t slot = 0; slot < SCORE_SLOTS; slot++) {
        PutScore(slot, 4321);
        const uint32_t good = ScoreTable[slot];
        for (int bit = 0; bit < 32; bit++) {
            ScoreTable[slot] = good ^ (1u << bit);
            EXPECT_EQ(GetScore(slot), 0u) << "slot " << slot << " bit " << bit;
        }
        // Putting the good entry back shows that the zeros came from the flipped bit and not from
        // the slot or the score.
        ScoreTable[slot] = good;
        EXPECT_EQ(GetScore(slot), 4321u);
    }
}

TEST_F(ScoreEntries, SlotsAndPacksAreSeparate) {
    s.pack = 2;
    // The last slot of pack 2 is entry 29 of the table, right before pack 3's first, so an index
    // off by one would show in pack 3.
    PutScore(9, 777);
    s.pack = 0;
    EXPECT_EQ(ReadTable(), Scores(SCORE_SLOTS, 0));
    s.pack = 3;
    EXPECT_EQ(ReadTable(), Scores(SCORE_SLOTS, 0));
    s.pack = 2;
    EXPECT_EQ(GetScore(9), 777u);
    EXPECT_EQ(GetScore(8), 0u);
}

using Ranking = PrefsTest;

TEST_F(Ranking, ScoreEntersWhereItBeatsTheTable) {
    const Scores ladder = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    // The rank counts from 1, and 0 means not entered. A score goes below its equals: 60 ties with
    // the fifth and becomes sixth, while 10 ties with the tenth and stays out. Each entry pushes
    // the last score off the table.
    const struct {
        const char *what;
        Scores before;
        uint32_t score;
        int32_t rank;
        Scores after;
    } cases[] = {
        {"empty table", Scores(10, 0), 50, 1, {50, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"zero never enters", Scores(10, 0), 0, 0, Scores(10, 0)},
        {"best of all", ladder, 101, 1, {101, 100, 90, 80, 70, 60, 50, 40, 30, 20}},
        {"equal to the first", ladder, 100, 2, {100, 100, 90, 80, 70, 60, 50, 40, 30, 20}},
        {"equal to the fifth", ladder, 60, 6, {100, 90, 80, 70, 60, 60, 50, 40, 30, 20}},
        {"just above the tenth", ladder, 11, 10, {100, 90, 80, 70, 60, 50, 40, 30, 20, 11}},
        {"equal to the tenth", ladder, 10, 0, ladder},
        {"below the tenth", ladder, 9, 0, ladder},
        {"beyond 16 bits is kept at the top", ladder, 70000, 1,
         {65535, 100, 90, 80, 70, 60, 50, 40, 30, 20}},
        {"a full table of the best", Scores(10, 65535), 65535, 0, Scores(10, 65535)},
    };
    for (const auto &c : cases) {
        FillTable(c.before);
        // isHiscore ranks the score and also inserts it, so the table has to be filled afresh for
        // each case and read only after this call.
        EXPECT_EQ(isHiscore(c.score), c.rank) << c.what;
        EXPECT_EQ(ReadTable(), c.after) << c.what;
    }
}

TEST_F(Ranking, DamagedEntryCountsAsAZeroScore) {
    FillTable({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
    // One flipped bit makes the fourth entry, 70, read as 0. The score 5 beats that zero and takes
    // rank 4, although 60 and others below it are higher. The zero moves down one place and the 10
    // drops out.
    ScoreTable[3] ^= 0x00010000;
    EXPECT_EQ(isHiscore(5), 4);
    EXPECT_EQ(ReadTable(), (Scores{100, 90, 80, 5, 0, 60, 50, 40, 30, 20}));
}

TEST_F(Ranking, OnlyTheCurrentPackChanges) {
    s.pack = 4;
    EXPECT_EQ(isHiscore(300), 1);
    for (int32_t i = 0; i < MAX_PACKS * SCORE_SLOTS; i++) {
        bool pack4 = i >= 4 * SCORE_SLOTS && i < 5 * SCORE_SLOTS;
        // This looks at raw entries. All ten of pack 4 must be non-zero, though nine of them stand
        // for a score of 0, because a written zero is scrambled too; entries of other packs stay
        // untouched at raw zero.
        EXPECT_EQ(ScoreTable[i] != 0, pack4) << "entry " << i;
    }
}
