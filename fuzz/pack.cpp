// A track-pack file dropped into TrackPacks: found by the pack search, then each
// of its levels started and played for a while with taps taken from the file.
#include <string.h>

#include <functional>

#include "fuzz/harness.h"
#include "game/FrmMain.h"
#include "game/GameState.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"

enum { FRAMES_PER_LEVEL = 240 };

static const char PACK_FILE[] = "TrackPacks/fuzz.pdb";
static const char PROGRESS_FILE[] = "TrackPacks/fuzz.sav";

static void CheckCatalogue(void) {
    FUZZ_CHECK(NBPACKS == 1 || NBPACKS == 2);
    if (NBPACKS == 1) return;
    // The name is shown as text: it must end inside its block.
    FUZZ_CHECK(PackName[1] != nullptr && strlen(PackName[1]) < 65536);
    FUZZ_CHECK(NBLEVELS[1] >= 0 && NBLEVELS[1] <= MAX_LEVELS);
    for (int32_t i = 0; i < NBLEVELS[1]; i++) {
        const PrcEntry *entry = static_cast<const PrcEntry *>(Lvl_[1][i].handle);
        FUZZ_CHECK(entry != nullptr && Lvl_[1][i].data == entry->data);
        FUZZ_CHECK(entry->size >= LEVEL_DATA_SIZE);
    }
    FUZZ_CHECK(maxLevel[1] <= (NBLEVELS[1] > 0 ? NBLEVELS[1] - 1 : 0));
    FUZZ_CHECK(Level[1] <= maxLevel[1]);
}

static void PlayLevels(const uint8_t *data, size_t size) {
    for (int32_t level = 0; level < NBLEVELS[1]; level++) {
        FuzzReleaseScreens();
        s.pack = 1;
        Level[1] = maxLevel[1] = uint16_t(level);
        s.state = LevelStart;
        Pause = 0;
        size_t from = size ? (size_t(level) * 37) % size : 0;
        FuzzRunEvents(FRAMES_PER_LEVEL, data + from, size - from);
    }
    FuzzResetGame();
}

// Each level started as the game starts one: its board, depots, waves and
// clock taken into the game state, nothing drawn.
static void StartLevels(void) {
    for (int32_t level = 0; level < NBLEVELS[1]; level++) {
        s.pack = 1;
        Level[1] = maxLevel[1] = uint16_t(level);
        EventRecord event = {};
        FUZZ_CHECK(FrmMainLevelStart(&event) == EndWithUpdate && s.state == Playing);
        FuzzCheckGameState();
    }
    FuzzResetGame();
}

// The pack found by the pack search, then its levels handed to levels().
static std::string Discover(const uint8_t *data, size_t size, const std::function<void()> &levels) {
    FuzzLoadGame();
    FuzzRemoveFile(PROGRESS_FILE);
    FuzzWriteFile(PACK_FILE, data, size);
    FuzzResetGame();
    SearchDBPACKS();
    CheckCatalogue();
    std::string summary = NBPACKS == 1 ? "no pack" : "pack of " + std::to_string(NBLEVELS[1]) + " levels";
    if (NBPACKS == 2) levels();
    ReleasePacks();
    FuzzRemoveFile(PACK_FILE);
    return summary;
}

std::string FuzzPack(const uint8_t *data, size_t size) {
    return Discover(data, size, [=] { PlayLevels(data, size); });
}

std::string FuzzPackLevels(const uint8_t *data, size_t size) { return Discover(data, size, StartLevels); }
