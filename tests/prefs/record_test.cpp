// The saved game record, the score record and the export file: their bytes,
// and what a start makes of a record.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "game/GameState.h"
#include "game/main.h"
#include "prefs_fixture.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"

using SavedRecord = PrefsTest;

// Every field a value of its own, negative where the field is signed, so a
// field written at the wrong place, width or sign shows.
static void FillEveryField() {
    // These counts don't limit the loops below: each array is filled to its capacity, because the
    // layout test compares every slot and not just the slots in use.
    s.state = Playing;
    s.carCount = 30;
    s.depotCount = 10;
    s.crashCount = 20;
    for (int i = 0; i < MAX_CARS; i++) {
        s.carX[i] = -1000 - i;
        s.carY[i] = 2000 + 3 * i;
        // Direction and kind add up to 3, so they differ at every index (0 and 3, 1 and 2, and so
        // on) and swapping the two arrays would show in each slot.
        s.carDir[i] = i % 4;
        s.carKind[i] = 3 - i % 4;
    }
    for (int i = 0; i < MAX_DEPOTS; i++) {
        s.depotCol[i] = i;
        s.depotRow[i] = 8 - i % 9;
        // Kind and direction are one step apart modulo 4, so they never agree for the same depot:
        // depot 0 gets 1 and 2, depot 2 gets 3 and 0.
        s.depotKind[i] = (i + 1) % 4;
        s.depotDir[i] = (i + 2) % 4;
    }
    for (int k = 0; k < CAR_KINDS; k++) {
        s.wavesLeft[k] = 10 + k;
        s.waveInterval[k] = 200 + k;
        s.waveTimer[k] = 300 + k;
    }
    for (int i = 0; i < MAX_CRASHES; i++) {
        s.crashX[i] = -5 * i - 1;
        s.crashY[i] = 7 * i + 1;
    }
    for (int i = 0; i < BOARD_CELLS; i++) s.board[i] = uint8_t(i % 6);
    // Above 32767, so the value fits the record's two bytes only as an unsigned number.
    s.score = 54321;
    s.timeLimit = 2550;
    s.timeLeft = 9999;
    s.startVolume = 32;
    s.pack = 7;
    // Progress, pack checksum and volume live outside s while the program runs. SavePref has to
    // collect them, so the matching fields of s are left alone here.
    Level[0] = 11;
    maxLevel[0] = 13;
    PackCheckSum = -123456789;
    SetVol(20);
}

TEST_F(SavedRecord, GameRecordLaysOutEveryFieldInPlace) {
    FillEveryField();
    SavePref();
    const Bytes r = ReadFile("pref0.prf");
    ASSERT_EQ(r.size(), size_t(GAME_RECORD_BYTES));

    // The expected values are literals and not read back from s, so a save that changed a field in
    // memory as well as on disk would still be caught. The reserved rows demand zeros in the
    // two-byte gaps at 2, 14, 970 and 982.
    const struct {
        const char *name;
        size_t offset;
        int width;
        uint32_t value;
    } scalars[] = {
        {"version", AT_VERSION, 2, 7},          {"reserved", 2, 2, 0},
        {"state", AT_STATE, 4, Playing},        {"defaultLevel", AT_DEFAULT_LEVEL, 4, 11},
        {"defaultMaxLevel", AT_DEFAULT_MAX_LEVEL, 2, 13},
        {"reserved", 14, 2, 0},                 {"carCount", AT_CAR_COUNT, 4, 30},
        {"depotCount", AT_DEPOT_COUNT, 4, 10},  {"crashCount", AT_CRASH_COUNT, 4, 20},
        {"score", AT_SCORE, 2, 54321},          {"timeLimit", AT_TIME_LIMIT, 2, 2550},
        {"reserved", 970, 2, 0},                {"timeLeft", AT_TIME_LEFT, 4, 9999},
        {"startVolume", AT_START_VOLUME, 2, 32}, {"volume", AT_VOLUME, 2, 20},
        {"pack", AT_PACK, 2, 7},                {"reserved", 982, 2, 0},
        {"packCheckSum", AT_PACK_CHECKSUM, 4, uint32_t(-123456789)},
    };
    // GetLE gives the bytes as an unsigned number, so a negative field is compared in its two's
    // complement form: the checksum -123456789 must read as 4171510507.
    for (const auto &f : scalars)
        EXPECT_EQ(GetLE(r, f.offset, f.width), f.value) << f.name << " at " << f.offset;

    const struct {
        const char *name;
        size_t offset;
        const int32_t *values;
        int count;
    } arrays[] = {
        {"carX", AT_CAR_X, s.carX, MAX_CARS},
        {"carY", AT_CAR_Y, s.carY, MAX_CARS},
        {"carDir", AT_CAR_DIR, s.carDir, MAX_CARS},
        {"carKind", AT_CAR_KIND, s.carKind, MAX_CARS},
        {"depotCol", AT_DEPOT_COL, s.depotCol, MAX_DEPOTS},
        {"depotRow", AT_DEPOT_ROW, s.depotRow, MAX_DEPOTS},
        {"depotKind", AT_DEPOT_KIND, s.depotKind, MAX_DEPOTS},
        {"depotDir", AT_DEPOT_DIR, s.depotDir, MAX_DEPOTS},
        {"wavesLeft", AT_WAVES_LEFT, s.wavesLeft, CAR_KINDS},
        {"waveInterval", AT_WAVE_INTERVAL, s.waveInterval, CAR_KINDS},
        {"waveTimer", AT_WAVE_TIMER, s.waveTimer, CAR_KINDS},
        {"crashX", AT_CRASH_X, s.crashX, MAX_CRASHES},
        {"crashY", AT_CRASH_Y, s.crashY, MAX_CRASHES},
    };
    // Every array element takes four bytes whatever its range, so element 3 sits 12 bytes after
    // the array's offset. The cast compares bit patterns: carX[0], -1000, must read as 4294966296.
    for (const auto &a : arrays)
        for (int i = 0; i < a.count; i++)
            EXPECT_EQ(GetLE(r, a.offset + 4 * i, 4), uint32_t(a.values[i])) << a.name << "[" << i << "]";

    // Board cells are the exception to the four-byte elements: one byte each, with cell i directly
    // at AT_BOARD + i.
    for (int i = 0; i < BOARD_CELLS; i++) EXPECT_EQ(r[AT_BOARD + i], s.board[i]) << "board " << i;
}

// SavePref changes the running game as well as the disk. Code that compares a game with its saved
// copy must therefore take the copy after the save, or these four fields may differ.
TEST_F(SavedRecord, SavingCopiesProgressVolumeAndChecksumIntoTheGame) {
    FillEveryField();
    SavePref();
    EXPECT_EQ(s.defaultLevel, 11);
    EXPECT_EQ(s.defaultMaxLevel, 13);
    EXPECT_EQ(s.volume, 20);
    EXPECT_EQ(s.packCheckSum, -123456789);
}

TEST_F(SavedRecord, ScoreRecordAndExportHoldTheDefaultPacksEntries) {
    // PutScore writes to the table of the pack in s.pack, so these entries have to go in before
    // the pack is switched to 2 below.
    for (int32_t i = 0; i < SCORE_SLOTS; i++) PutScore(i, 1000 - 50 * i);
    s.pack = 2;
    PutScore(0, 9999);  // another pack's table stays out of both files
    SavePref();

    const Bytes scores = ReadFile("pref1.prf");
    ASSERT_EQ(scores.size(), size_t(SCORE_RECORD_BYTES));
    // The file holds the raw table entries, not the scores that GetScore would return, so the
    // comparison is with ScoreTable itself.
    for (int i = 0; i < SCORE_SLOTS; i++) EXPECT_EQ(GetLE(scores, 4 * i, 4), ScoreTable[i]);

    const Bytes exported = ReadFile("ZRHISCORES.BIN");
    ASSERT_EQ(exported.size(), size_t(EXPORT_BYTES));
    EXPECT_EQ(std::string(exported.begin(), exported.begin() + 6), "#ZRHst");
    // The export is a 6-byte tag, 16 bytes of identifiers and then a byte-for-byte copy of the
    // score record, which is why the copy starts at 22.
    EXPECT_TRUE(std::equal(scores.begin(), scores.end(), exported.begin() + 22));
}

TEST_F(SavedRecord, ExportIdentifiersHoldNoUserOrHostName) {
    SavePref();
    const Bytes exported = ReadFile("ZRHISCORES.BIN");
    ASSERT_EQ(exported.size(), size_t(EXPORT_BYTES));
    const std::string identifiers(exported.begin() + 6, exported.begin() + 22);
    char host[256] = {};
    // gethostname need not terminate a name it had to cut short. The zeroed buffer and the size
    // less one keep a terminator in place.
    gethostname(host, sizeof host - 1);
    const char *names[] = {getenv("USER"), getenv("LOGNAME"), host};
    for (const char *name : names) {
        // getenv returns null for an unset variable. Names of one or two letters are passed over
        // because they could turn up among the 16 bytes by chance.
        if (name && strlen(name) >= 3) {
            EXPECT_EQ(identifiers.find(name), std::string::npos) << name;
        }
    }
}

TEST_F(SavedRecord, ExportThatCannotBeWrittenLeavesTheRecordsWritten) {
    // A directory of the same name makes opening the export for writing fail for every user,
    // including root, whom file permissions would not stop.
    ASSERT_EQ(mkdir(dir_.file("ZRHISCORES.BIN").c_str(), 0755), 0);
    PutScore(0, 640);
    SavePref();
    EXPECT_EQ(ReadFile("pref0.prf").size(), size_t(GAME_RECORD_BYTES));
    EXPECT_EQ(ReadFile("pref1.prf").size(), size_t(SCORE_RECORD_BYTES));
    // Both copies in memory are cleared, so the 640 read below can only have come from the score
    // record on disk.
    s = GameState{};
    ScoreTable[0] = 0;
    LoadPref();
    EXPECT_EQ(GetScore(0), 640u);
}

TEST_F(SavedRecord, ShorterRecordOnDiskIsReplacedWhole) {
    // Filler bytes of the old file left standing past the end of the new record would show up in
    // the size.
    WriteFile("pref0.prf", Bytes(2000, 0xEE));
    SavePref();
    EXPECT_EQ(ReadFile("pref0.prf").size(), size_t(GAME_RECORD_BYTES));
}

using Restore = PrefsTest;

TEST_F(Restore, GameInPlayComesBackWhole) {
    SetUpGameInPlay();
    s.pack = 0;
    // LoadPref keeps the two volume fields only if this value equals the mixer's volume at that
    // moment. Otherwise it overwrites both, and the comparison with the saved game would fail.
    s.startVolume = 32;
    Level[0] = 5;
    maxLevel[0] = 6;
    SavePref();
    // Copied after the save, because SavePref itself fills in the progress, volume and checksum
    // fields of s.
    const GameState saved = s;

    s = GameState{};
    Level[0] = maxLevel[0] = 0;
    LoadPref();
    EXPECT_EQ(GameDifferences(s, saved), "");
    EXPECT_EQ(Level[0], 5);
    EXPECT_EQ(maxLevel[0], 6);
}

TEST_F(Restore, OnlyPlayAndTheLevelSummarySurviveAStop) {
    // LevelDoneWait turns into NextLevel, while LevelDone and a saved NextLevel both fall back to
    // the menu. 12345 stands for a number that is no state at all and must be handled the same
    // way.
    const struct {
        int32_t saved, restored;
    } cases[] = {
        {Playing, Playing},         {LevelDoneWait, NextLevel}, {LevelDone, MenuStart},
        {MenuInput, MenuStart},     {MenuDraw, MenuStart},      {LevelStart, MenuStart},
        {Crash, MenuStart},         {CrashWait, MenuStart},     {GameOver, MenuStart},
        {TryAgain, MenuStart},      {NextLevel, MenuStart},     {PackDoneWait, MenuStart},
        {12345, MenuStart},
    };
    for (const auto &c : cases) {
        s = GameState{};
        SetUpGameInPlay();
        s.state = c.saved;
        SavePref();
        s = GameState{};
        LoadPref();
        EXPECT_EQ(s.state, c.restored) << "saved in state " << c.saved;
        // Only the screen is replaced: the score that SetUpGameInPlay set survives even when the
        // state falls back to the menu.
        EXPECT_EQ(s.score, 1234) << "saved in state " << c.saved;
    }
}

TEST_F(Restore, VolumeComesBackWhileTheStartVolumeIsUnchanged) {
    // A saved volume counts only if the recorded start-up volume equals the current one and the
    // volume is an even number within the mixer's scale. So 10 saved under 32 is heard again at
    // 32, but 10 saved under 24 is dropped, as are 500 and 31. Zero is a valid choice and not a
    // missing value.
    const struct {
        const char *what;
        uint16_t startVolume, volume;
        int32_t atStart;
        int32_t heard, recordedStart, recordedVolume;
    } cases[] = {
        {"same start-up volume", 32, 10, 32, 10, 32, 10},
        {"start-up volume changed", 24, 10, 32, 32, 32, 32},
        {"silence chosen", 32, 0, 32, 0, 32, 0},
        {"beyond the mixer's scale", 32, 500, 32, 32, 32, 32},
        {"odd: off the arrows' steps", 32, 31, 32, 32, 32, 32},
        {"lowest step", 32, 2, 32, 2, 32, 2},
    };
    for (const auto &c : cases) {
        s = GameState{};
        s.startVolume = c.startVolume;
        SavePref();
        // Saving takes the volume from the mixer; set it on disk, where damage comes from.
        Bytes r = ReadFile("pref0.prf");
        PutLE(r, AT_VOLUME, c.volume, 2);
        WriteFile("pref0.prf", r);

        // The mixer has to hold the new run's start-up volume before LoadPref, which compares it
        // with the recorded one. When the saved volume is refused, both fields take this value.
        SetVol(c.atStart);
        s = GameState{};
        LoadPref();
        EXPECT_EQ(GetVol(), c.heard) << c.what;
        EXPECT_EQ(s.startVolume, c.recordedStart) << c.what;
        EXPECT_EQ(s.volume, c.recordedVolume) << c.what;
    }
}

TEST_F(Restore, NoRecordLeavesTheFreshGameWithTheStartUpVolume) {
    // A marker in the raw table: it is still there at the end only if LoadPref neither cleared nor
    // filled the scores.
    ScoreTable[0] = 0x12345678;
    SetVol(24);
    LoadPref();
    GameState fresh = {};
    // Even without a record LoadPref notes the mixer's volume in both fields; these are the only
    // differences from a zeroed game.
    fresh.startVolume = fresh.volume = 24;
    EXPECT_EQ(GameDifferences(s, fresh), "");
    EXPECT_EQ(Level[0], 0);
    EXPECT_EQ(maxLevel[0], 0);
    EXPECT_EQ(ScoreTable[0], 0x12345678u) << "no score record, nothing read";
}

TEST_F(Restore, VolumeChosenInTheFirstRunComesBack) {
    // This load finds no record but notes the start-up volume in s, and SavePref stores it beside
    // the chosen 10. Without that note the second load would find a start-up volume other than 32
    // and refuse the 10.
    LoadPref();
    SetVol(10);
    SavePref();
    s = GameState{};
    SetVol(32);
    LoadPref();
    EXPECT_EQ(GetVol(), 10);
}

TEST_F(Restore, SavedLevelBeyondTheUnlockedOrExistingOnesIsPulledBack) {
    // The level is held between 0 and the lower of the unlocked level and the last existing one:
    // 20 with 25 unlocked and 18 levels becomes 17, and with no levels at all it becomes 0. A game
    // in play goes on only if its level needed no correction.
    const struct {
        int32_t level;
        uint16_t maxLevel;
        int32_t count;
        uint16_t restoredLevel;
        int32_t state;
    } cases[] = {
        {4, 6, 18, 4, Playing},
        {6, 6, 18, 6, Playing},
        {7, 6, 18, 6, MenuStart},
        {20, 25, 18, 17, MenuStart},
        {17, 17, 18, 17, Playing},
        {-3, 6, 18, 0, MenuStart},
        {2, 6, 0, 0, MenuStart},
    };
    for (const auto &c : cases) {
        s = GameState{};
        SetUpGameInPlay();
        SavePref();
        Bytes r = ReadFile("pref0.prf");
        PutLE(r, AT_DEFAULT_LEVEL, uint32_t(c.level), 4);
        PutLE(r, AT_DEFAULT_MAX_LEVEL, c.maxLevel, 2);
        WriteFile("pref0.prf", r);
        // The level count must be in place before LoadPref, which takes the upper limit from it.
        NBLEVELS[0] = c.count;
        LoadPref();
        EXPECT_EQ(Level[0], c.restoredLevel) << "level " << c.level;
        // The unlocked level is not pulled back: 25 stays 25 although only 18 levels exist.
        EXPECT_EQ(maxLevel[0], c.maxLevel) << "level " << c.level;
        EXPECT_EQ(s.state, c.state) << "level " << c.level;
    }
}

using Versions = PrefsTest;

// A record of another version keeps its content but not its pack, screen,
// volume memory or pack checksum; up to version 3 there were no score records.
TEST_F(Versions, OtherVersionIsTakenOverWithItsSelectionsReset) {
    // The current version, 7, is left out. Both neighbours are here, 6 and 8, so newer records are
    // taken over in the same way as older ones, and 3 and 4 mark the border for the scores.
    const struct {
        uint16_t version;
        bool scores;
    } cases[] = {{0, false}, {1, false}, {3, false}, {4, true}, {6, true}, {8, true}, {65535, true}};
    for (const auto &c : cases) {
        memset(ScoreTable, 0, sizeof ScoreTable);
        // Filled before s.pack becomes 3, so that the scores land in the default pack's table,
        // which is the one the score record holds.
        for (int32_t i = 0; i < SCORE_SLOTS; i++) PutScore(i, 500 - i);
        s = GameState{};
        SetUpGameInPlay();
        s.pack = 3;
        s.startVolume = 32;
        Level[0] = 2;
        maxLevel[0] = 4;
        PackCheckSum = 777;
        SetVol(8);
        SavePref();
        Bytes r = ReadFile("pref0.prf");
        // SavePref writes the current version number, so another one can only be put in on disk.
        PutLE(r, AT_VERSION, c.version, 2);
        WriteFile("pref0.prf", r);

        memset(ScoreTable, 0, sizeof ScoreTable);
        // The same as the recorded start-up volume, so a record of the current version would bring
        // back the 8. That 32 is heard below is due to the version alone.
        SetVol(32);
        s = GameState{};
        LoadPref();
        const std::string what = "version " + std::to_string(c.version);
        EXPECT_EQ(s.state, MenuStart) << what;
        EXPECT_EQ(s.pack, 0) << what;
        EXPECT_EQ(s.packCheckSum, 0) << what;
        EXPECT_EQ(s.startVolume, 32) << what;
        EXPECT_EQ(s.volume, 32) << what;
        EXPECT_EQ(GetVol(), 32) << what;
        EXPECT_EQ(s.score, 1234) << what;
        EXPECT_EQ(Level[0], 2) << what;
        EXPECT_EQ(maxLevel[0], 4) << what;
        // GetScore reads the table of s.pack. Setting it again keeps the two score checks on the
        // default pack even if the pack check above has failed.
        s.pack = 0;
        EXPECT_EQ(GetScore(0), c.scores ? 500u : 0u) << what;
        EXPECT_EQ(GetScore(9), c.scores ? 491u : 0u) << what;
    }
}
