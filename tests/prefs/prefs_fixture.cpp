/*
 * Puts the game's global state into a known condition around each test, and supplies a small game
 * and tools to edit and compare saved data. SetUp starts the headless program in the test's
 * directory and then clears the saved state; TearDown clears it again. SetUpGameInPlay only
 * assigns some fields of the global s, so a test that needs the rest known clears s first. PutLE
 * and GetLE work on record bytes in memory, while GameDifferences compares two loaded states.
 */
#include "prefs_fixture.h"

#include <string.h>

#include <string>

#include "resources/resources.h"
#include "sound/audiointerface.h"

// The saved state as a program start finds it, so whole runs forked from a
// later test start as fresh as the first.
static void ResetToProgramStart() {
    s = GameState{};
    memset(ScoreTable, 0, sizeof ScoreTable);
    memset(Level, 0, sizeof Level);
    memset(maxLevel, 0, sizeof maxLevel);
    memset(NBLEVELS, 0, sizeof NBLEVELS);
    NBPACKS = 1;
    PackCheckSum = 0;
    SetVol(32);
}

void PrefsTest::SetUp() {
    StartHeadlessIn(dir_);
    ResetToProgramStart();
    // Must follow the reset, which zeroes NBLEVELS.
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;
}

void PrefsTest::TearDown() { ResetToProgramStart(); }

void PrefsTest::SetUpGameInPlay() {
    s.state = Playing;
    s.board[0] = DepotTile(1, DirRight);
    s.board[1] = TileStraightH;
    s.board[2] = CrossingOpenV;
    s.board[3] = TileStraightH;
    s.board[4] = CurveBottomLeft;
    // Cell 14 is row 1, column 4 on a board ten cells wide, and has to agree with depotCol[1] and
    // depotRow[1] below.
    s.board[14] = DepotTile(2, DirDown);
    s.depotCount = 2;
    s.depotCol[0] = 0, s.depotRow[0] = 0, s.depotKind[0] = 1, s.depotDir[0] = DirRight;
    s.depotCol[1] = 4, s.depotRow[1] = 1, s.depotKind[1] = 2, s.depotDir[1] = DirDown;
    s.carCount = 2;
    s.carX[0] = 22, s.carY[0] = 0, s.carDir[0] = DirRight, s.carKind[0] = 1;
    s.carX[1] = 64, s.carY[1] = -6, s.carDir[1] = DirDown, s.carKind[1] = 2;
    s.wavesLeft[1] = 3, s.waveInterval[1] = 40, s.waveTimer[1] = 17;
    s.score = 1234;
    s.timeLimit = 300;
    // Stays within four times timeLimit, here 1200, the most a load accepts in play.
    s.timeLeft = 1111;
    s.startVolume = 32;  // the start-up volume of every test
}

// Lowest byte first: 1201 is 0x04B1 and becomes B1 04 00 00 at width 4. Width must not exceed 4,
// the size of value, and at throws when the field runs past the end instead of growing the record.
void PutLE(Bytes &bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; i++) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}

// The result is not sign-extended: FF FF at width 2 gives 65535, not -1.
uint32_t GetLE(const Bytes &bytes, size_t offset, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; i++) value |= uint32_t(bytes.at(offset + i)) << (8 * i);
    return value;
}

namespace {

// Collects the names of the fields in which two games differ.
class Differences {
public:
    template <typename T>
    void Field(const char *name, const T &a, const T &b) {
        if (a != b) Add(name, std::to_string(a) + " / " + std::to_string(b));
    }
    // Arrays pick this overload as the more specialised one, and each element that differs is
    // listed with its index.
    template <typename T, size_t N>
    void Field(const char *name, const T (&a)[N], const T (&b)[N]) {
        for (size_t i = 0; i < N; i++)
            if (a[i] != b[i]) Add(name, "[" + std::to_string(i) + "] " + std::to_string(a[i]) +
                                            " / " + std::to_string(b[i]));
    }
    std::string text;

private:
    void Add(const char *name, const std::string &values) {
        // The name is joined as it stands, so scalar names bring their own trailing space and
        // array names do not: score 1234 / 4321, but carX[0] 22 / 40.
        text += std::string(text.empty() ? "" : ", ") + name + values;
    }
};

}  // namespace

// Field by field: the padding between fields is no part of the game.
std::string GameDifferences(const GameState &a, const GameState &b) {
    // Arrays are compared in full, entries past the live counts included.
    Differences d;
    d.Field("state ", a.state, b.state);
    d.Field("defaultLevel ", a.defaultLevel, b.defaultLevel);
    d.Field("defaultMaxLevel ", a.defaultMaxLevel, b.defaultMaxLevel);
    d.Field("carCount ", a.carCount, b.carCount);
    d.Field("depotCount ", a.depotCount, b.depotCount);
    d.Field("carX", a.carX, b.carX);
    d.Field("carY", a.carY, b.carY);
    d.Field("carDir", a.carDir, b.carDir);
    d.Field("carKind", a.carKind, b.carKind);
    d.Field("depotCol", a.depotCol, b.depotCol);
    d.Field("depotRow", a.depotRow, b.depotRow);
    d.Field("depotKind", a.depotKind, b.depotKind);
    d.Field("depotDir", a.depotDir, b.depotDir);
    d.Field("wavesLeft", a.wavesLeft, b.wavesLeft);
    d.Field("waveInterval", a.waveInterval, b.waveInterval);
    d.Field("waveTimer", a.waveTimer, b.waveTimer);
    d.Field("crashCount ", a.crashCount, b.crashCount);
    d.Field("crashX", a.crashX, b.crashX);
    d.Field("crashY", a.crashY, b.crashY);
    d.Field("board", a.board, b.board);
    d.Field("score ", a.score, b.score);
    d.Field("timeLimit ", a.timeLimit, b.timeLimit);
    d.Field("timeLeft ", a.timeLeft, b.timeLeft);
    d.Field("startVolume ", a.startVolume, b.startVolume);
    d.Field("volume ", a.volume, b.volume);
    d.Field("pack ", a.pack, b.pack);
    d.Field("packCheckSum ", a.packCheckSum, b.packCheckSum);
    return d.text;
}
