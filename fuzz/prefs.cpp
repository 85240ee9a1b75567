// The two preference records as the program finds them at start: the input is
// a 16-bit little-endian length, that many bytes of record 0 (the game), then
// record 1 (the scores). They are restored, the pack list is searched as at
// start-up, and the game then runs a few dozen events from whatever screen the
// records restored, with taps taken from the input.
#include "fuzz/harness.h"
#include "game/GameState.h"
#include "game/main.h"
#include "resources/resources.h"

enum { EVENTS_AFTER_RESTORE = 60 };

// The records restored as at start, and the pack list searched.
static std::string Restore(const uint8_t *data, size_t size) {
    FuzzLoadGame();
    FuzzResetGame();
    if (size >= 2) {
        size_t first = size_t(data[0] | data[1] << 8);
        if (first > size - 2) first = size - 2;
        FuzzWriteFile("pref0.prf", data + 2, first);
        FuzzWriteFile("pref1.prf", data + 2 + first, size - 2 - first);
    } else {
        FuzzRemoveFile("pref0.prf");
        FuzzRemoveFile("pref1.prf");
    }
    LoadPref();
    ReleasePacks();
    SearchDBPACKS();
    CheckSavedPack();
    FuzzCheckGameState();
    FUZZ_CHECK(Level[0] < NBLEVELS[0] && Level[0] <= maxLevel[0]);
    return "state " + std::to_string(s.state) + ", level " + std::to_string(Level[0]) + " of " +
           std::to_string(maxLevel[0] + 1);
}

std::string FuzzPrefs(const uint8_t *data, size_t size) {
    std::string summary = Restore(data, size);
    FuzzRunEvents(EVENTS_AFTER_RESTORE, data, size);
    FuzzResetGame();
    return summary;
}

std::string FuzzPrefsRestore(const uint8_t *data, size_t size) {
    std::string summary = Restore(data, size);
    FuzzResetGame();
    return summary;
}
