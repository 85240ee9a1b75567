// Scores of the packs, the saved game record and progress, the high-score export.
#include <string.h>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/Show.h"
#include "game/main.h"
#include "platform/SDLinterface.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"

static const uint32_t PREF_CREATOR = RscType("RNPD");

enum {
    RECORD_GAME = 0,
    RECORD_SCORES = 1,
    GAME_RECORD_SIZE = 988,
    GAME_RECORD_VERSION = 7,
    LAST_VERSION_WITHOUT_SCORES = 3,
    VERSION_SIZE = 2,
    SCORE_RECORD_SIZE = SCORE_SLOTS * 4,
    EXPORT_SIZE = 62,
    MAX_SCORE = 65535,
    LAST_PACK = MAX_PACKS - 1,
    // The longest level lasts 255 x 40 frames; no car or crash point gets
    // further from the board than that drive, so anything beyond is damage
    // (and would overflow the position arithmetic).
    LONGEST_LEVEL_FRAMES = 255 * 40,
    POSITION_REACH = LONGEST_LEVEL_FRAMES * CAR_SPEED + BOARD_COLUMNS * CELL_SIZE,
};

// ---- score entries ----------------------------------------------------------
// An entry is the score's two bytes and two check bytes, mixed with a key of its
// slot and stored byte-reversed. Keys differ per slot, so an entry copied into
// another slot almost never passes its check.
static constexpr uint32_t ScoreKeys[5] = {0x6B1D42E7u, 0x3AC95F10u, 0xD4702B8Eu,
                                          0x91E6C53Bu, 0x0F58A9D6u};
static const uint32_t SLOT_STEP = 0x9E3779B9u;

static constexpr uint32_t SlotKey(int32_t slot) {
    return ScoreKeys[slot % 5] + SLOT_STEP * uint32_t(slot);
}

static constexpr uint32_t CheckBytes(uint32_t score) {
    uint32_t low = score & 0xFF, high = score >> 8;
    uint32_t first = (low * 7 + high * 13 + 0xA5) & 0xFF;
    uint32_t second = (low ^ ((high << 3) | (high >> 5)) ^ 0x3C) & 0xFF;
    return first | second << 8;
}

static constexpr uint32_t ScrambleScore(int32_t slot, uint32_t score) {
    return __builtin_bswap32((score | CheckBytes(score) << 16) ^ SlotKey(slot));
}

// The score held by an entry, or -1 when its check bytes do not match.
static constexpr int32_t UnscrambleScore(int32_t slot, uint32_t entry) {
    uint32_t word = __builtin_bswap32(entry) ^ SlotKey(slot);
    uint32_t score = word & 0xFFFF;
    return (word >> 16) == CheckBytes(score) ? int32_t(score) : -1;
}

static constexpr int FreshEntriesFailCheck() {
    for (int32_t slot = 0; slot < SCORE_SLOTS; slot++)
        if (UnscrambleScore(slot, 0) >= 0) return 0;
    return 1;
}
static_assert(FreshEntriesFailCheck(), "a table of zero bytes must read as no scores");

static uint32_t *PackScores(void) { return &ScoreTable[s.pack * SCORE_SLOTS]; }

void PutScore(int32_t slot, uint32_t score) {
    PackScores()[slot] = ScrambleScore(slot, score > MAX_SCORE ? uint32_t(MAX_SCORE) : score);
}

uint32_t GetScore(int32_t slot) {
    int32_t score = UnscrambleScore(slot, PackScores()[slot]);
    return score < 0 ? 0 : uint32_t(score);
}

int32_t isHiscore(uint32_t score) {
    if (score == 0) return 0;
    uint32_t table[SCORE_SLOTS];
    for (int32_t i = 0; i < SCORE_SLOTS; i++) table[i] = GetScore(i);
    int32_t rank = 0;
    while (rank < SCORE_SLOTS && table[rank] >= score) rank++;
    if (rank == SCORE_SLOTS) return 0;
    memmove(&table[rank + 1], &table[rank], size_t(SCORE_SLOTS - 1 - rank) * sizeof table[0]);
    table[rank] = score;
    for (int32_t i = rank; i < SCORE_SLOTS; i++) PutScore(i, table[i]);
    MarkMilestone();
    return rank + 1;
}

// ---- record 0: the game record, little-endian field by field ---------------
enum Transfer { ToRecord, FromRecord };

static void Word16(uint8_t *at, uint16_t *value, Transfer way) {
    if (way == ToRecord) {
        at[0] = uint8_t(*value);
        at[1] = uint8_t(*value >> 8);
    } else {
        *value = uint16_t(at[0] | at[1] << 8);
    }
}

static void Words32(uint8_t *at, int32_t *values, int32_t count, Transfer way) {
    for (int32_t i = 0; i < count; i++, at += 4) {
        uint32_t v = uint32_t(values[i]);
        if (way == ToRecord) {
            for (int b = 0; b < 4; b++) at[b] = uint8_t(v >> (8 * b));
        } else {
            values[i] = int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                uint32_t(at[3]) << 24);
        }
    }
}

// One layout for both directions, so saving and loading cannot drift apart.
// Reserved fields stay zero in a record buffer that starts zeroed.
static void TransferGame(uint8_t *record, GameState *game, Transfer way) {
    Words32(record + 4, &game->state, 1, way);
    Words32(record + 8, &game->defaultLevel, 1, way);
    Word16(record + 12, &game->defaultMaxLevel, way);
    Words32(record + 16, &game->carCount, 1, way);
    Words32(record + 20, &game->depotCount, 1, way);
    Words32(record + 24, game->carX, MAX_CARS, way);
    Words32(record + 144, game->carY, MAX_CARS, way);
    Words32(record + 264, game->carDir, MAX_CARS, way);
    Words32(record + 384, game->carKind, MAX_CARS, way);
    Words32(record + 504, game->depotCol, MAX_DEPOTS, way);
    Words32(record + 544, game->depotRow, MAX_DEPOTS, way);
    Words32(record + 584, game->depotKind, MAX_DEPOTS, way);
    Words32(record + 624, game->depotDir, MAX_DEPOTS, way);
    Words32(record + 664, game->wavesLeft, CAR_KINDS, way);
    Words32(record + 680, game->waveInterval, CAR_KINDS, way);
    Words32(record + 696, game->waveTimer, CAR_KINDS, way);
    Words32(record + 712, &game->crashCount, 1, way);
    Words32(record + 716, game->crashX, MAX_CRASHES, way);
    Words32(record + 796, game->crashY, MAX_CRASHES, way);
    if (way == ToRecord)
        memcpy(record + 876, game->board, BOARD_CELLS);
    else
        memcpy(game->board, record + 876, BOARD_CELLS);
    Word16(record + 966, &game->score, way);
    Word16(record + 968, &game->timeLimit, way);
    Words32(record + 972, &game->timeLeft, 1, way);
    Word16(record + 976, &game->startVolume, way);
    Word16(record + 978, &game->volume, way);
    Word16(record + 980, reinterpret_cast<uint16_t *>(&game->pack), way);
    Words32(record + 984, &game->packCheckSum, 1, way);
}

static void TransferScores(uint8_t *record, Transfer way) {
    Words32(record, reinterpret_cast<int32_t *>(&ScoreTable[0]), SCORE_SLOTS, way);
}

// ---- the checks of a restored record -----------------------------------------
static int InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

static int PositionsValid(const int32_t *x, const int32_t *y, int32_t count) {
    for (int32_t i = 0; i < count; i++)
        if (!InRange(x[i], -POSITION_REACH, POSITION_REACH) ||
            !InRange(y[i], -POSITION_REACH, POSITION_REACH))
            return 0;
    return 1;
}

static int CarsValid(const GameState &game) {
    if (!InRange(game.carCount, 0, MAX_CARS)) return 0;
    for (int32_t i = 0; i < game.carCount; i++)
        if (!InRange(game.carKind[i], 0, CAR_KINDS - 1) || !InRange(game.carDir[i], 0, 3))
            return 0;
    return PositionsValid(game.carX, game.carY, game.carCount);
}

static int DepotsValid(const GameState &game) {
    if (!InRange(game.depotCount, 0, MAX_DEPOTS)) return 0;
    for (int32_t i = 0; i < game.depotCount; i++)
        if (!InRange(game.depotKind[i], 0, CAR_KINDS - 1) || !InRange(game.depotDir[i], 0, 3) ||
            !InRange(game.depotCol[i], 0, BOARD_COLUMNS - 1) ||
            !InRange(game.depotRow[i], 0, BOARD_ROWS - 1))
            return 0;
    return 1;
}

static int BoardValid(const GameState &game) {
    for (int32_t i = 0; i < BOARD_CELLS; i++)
        if (!TileHasMeaning(game.board[i])) return 0;
    return 1;
}

// The clock counts down from four times the limit and play ends when it
// reaches 0: a limit of 0 divides by zero, a clock at 0 or below never ends.
static int ClockValid(const GameState &game) {
    if (game.state != Playing) return 1;
    return game.timeLimit > 0 && InRange(game.timeLeft, 1, 4 * int32_t(game.timeLimit));
}

static int GameValid(const GameState &game) {
    return CarsValid(game) && DepotsValid(game) && InRange(game.crashCount, 0, MAX_CRASHES) &&
           PositionsValid(game.crashX, game.crashY, game.crashCount) && BoardValid(game) &&
           ClockValid(game) && InRange(game.pack, 0, LAST_PACK);
}

// Back to the main menu in the default pack; progress and volume stay.
static void DropGame(void) {
    GameState kept = {};
    kept.defaultLevel = s.defaultLevel;
    kept.defaultMaxLevel = s.defaultMaxLevel;
    kept.startVolume = s.startVolume;
    kept.volume = s.volume;
    s = kept;
}

// Only play and the level summary survive a stop; the summary already counted
// its bonus, so it resumes at the next level.
static void RestoreScreen(void) {
    if (s.state == Playing) return;
    s.state = s.state == LevelDoneWait ? NextLevel : MenuStart;
}

static void TakeOverStartUpVolume(void) {
    s.startVolume = s.volume = uint16_t(GetVol());
}

// The recorded volume holds only while the start-up volume is the one it was
// chosen against, and only when the arrows could have chosen it.
static void RestoreVolume(void) {
    if (s.startVolume == GetVol() && VolumeReachable(s.volume))
        SetVol(s.volume);
    else
        TakeOverStartUpVolume();
}

static void TakeOverOtherVersion(void) {
    s.pack = 0;
    s.state = MenuStart;
    TakeOverStartUpVolume();
    s.packCheckSum = 0;
}

// A saved level beyond the unlocked or the existing ones is pulled back.
static void PullBackLevel(void) {
    if (s.defaultLevel < 0) {
        s.defaultLevel = 0;
        s.state = MenuStart;
    }
    if (s.defaultLevel > s.defaultMaxLevel) {
        s.defaultLevel = s.defaultMaxLevel;
        s.state = MenuStart;
    }
    if (s.defaultLevel >= NBLEVELS[0]) {
        s.defaultLevel = NBLEVELS[0] > 0 ? NBLEVELS[0] - 1 : 0;
        s.state = MenuStart;
    }
}

static const int32_t NO_VERSION = -1;

// What a start makes of a game record of size bytes: the game resumed, taken
// over from another version, or dropped when damaged.
static void RestoreGame(uint8_t *record, uint16_t size, int32_t version) {
    GameState restored = {};
    TransferGame(record, &restored, FromRecord);
    s = restored;
    int current = version == GAME_RECORD_VERSION;
    if (version == NO_VERSION || (current && size != GAME_RECORD_SIZE) || !GameValid(s)) {
        DropGame();
        TakeOverStartUpVolume();
    } else if (current) {
        RestoreScreen();
        RestoreVolume();
    } else {
        TakeOverOtherVersion();
    }
}

static void LoadScores(void) {
    uint8_t record[SCORE_RECORD_SIZE] = {};
    uint16_t size = sizeof record;
    if (PrefGetAppPreferences(PREF_CREATOR, RECORD_SCORES, record, &size, 1))
        TransferScores(record, FromRecord);
}

void LoadPref(void) {
    uint8_t record[GAME_RECORD_SIZE] = {};
    uint16_t size = sizeof record;
    if (PrefGetAppPreferences(PREF_CREATOR, RECORD_GAME, record, &size, 1)) {
        uint16_t stored = 0;
        Word16(record, &stored, FromRecord);
        int32_t version = size >= VERSION_SIZE ? stored : NO_VERSION;
        RestoreGame(record, size, version);
        // Only a record that names an older version says the scores beside it
        // are not of this format; a short or missing one says nothing against them.
        if (version == NO_VERSION || version > LAST_VERSION_WITHOUT_SCORES) LoadScores();
        PullBackLevel();
    } else {
        // Record the start-up volume, or the first run's choice would be
        // taken over at the next start.
        TakeOverStartUpVolume();
        LoadScores();
    }
    maxLevel[0] = s.defaultMaxLevel;
    Level[0] = uint16_t(s.defaultLevel);
}

// A saved game refers to its pack by number and plays the level the pack's
// progress names: when the list changed, the number no longer names a pack, or
// that pack's level was pulled back, the game cannot be resumed.
void CheckSavedPack(void) {
    int packGone = s.pack < 0 || s.pack >= NBPACKS;
    if (s.pack != 0 && (PackCheckSum != s.packCheckSum || packGone)) {
        s.state = MenuStart;
        s.defaultLevel = 0;
        s.pack = 0;
    } else if (LevelPulledBack[s.pack]) {
        s.state = MenuStart;
    }
}

// ---- saving -------------------------------------------------------------------
// The export's identifier fields name only the kind of device and the game's
// creator code: nothing about the player or the machine.
static const char EXPORT_MAGIC[6] = {'#', 'Z', 'R', 'H', 's', 't'};
static const char EXPORT_DEVICE[11] = "linux";
static const char EXPORT_ID[5] = "RNPD";

static void WriteExport(const uint8_t *scores) {
    uint8_t file[EXPORT_SIZE];
    memcpy(file, EXPORT_MAGIC, sizeof EXPORT_MAGIC);
    memcpy(file + 6, EXPORT_DEVICE, sizeof EXPORT_DEVICE);
    memcpy(file + 17, EXPORT_ID, sizeof EXPORT_ID);
    memcpy(file + 22, scores, SCORE_RECORD_SIZE);
    char path[512];
    // A copy of the score record: one that cannot be written costs nothing.
    if (SavePath(path, sizeof path, "ZRHISCORES.BIN")) FileWriteAtomic(path, file, sizeof file);
}

void SavePref(void) {
    GameState *game = ShowSavedGame();   // never a practice run
    game->defaultLevel = Level[0];
    game->defaultMaxLevel = maxLevel[0];
    game->volume = uint16_t(GetVol());
    game->packCheckSum = PackCheckSum;

    uint8_t record[GAME_RECORD_SIZE] = {};
    uint16_t version = GAME_RECORD_VERSION;
    Word16(record, &version, ToRecord);
    TransferGame(record, game, ToRecord);
    PrefSetAppPreferences(PREF_CREATOR, RECORD_GAME, 1, record, sizeof record, 1);

    uint8_t scores[SCORE_RECORD_SIZE];
    TransferScores(scores, ToRecord);
    PrefSetAppPreferences(PREF_CREATOR, RECORD_SCORES, 1, scores, sizeof scores, 1);
    WriteExport(scores);
}
