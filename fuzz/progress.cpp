// A pack's progress file beside a sample pack: read by the pack search, pulled
// back to the pack's levels, and written again at release.
#include <string.h>


#include "fuzz/harness.h"
#include "game/GameState.h"
#include "resources/resources.h"
#include "tool_files.h"

enum { PROGRESS_BYTES = 44, SAMPLE_PACK_LEVELS = 3 };

static const char PACK_FILE[] = "TrackPacks/progress.pdb";
static const char PROGRESS_FILE[] = "TrackPacks/progress.sav";

// A pack of three plain levels: a big-endian Palm resource database.
static void WriteSamplePack(void) {
    std::vector<uint8_t> pack(78, 0);
    memcpy(pack.data(), "progress", 8);
    pack[33] = 1;   // attributes: a resource database
    auto put16 = [&](size_t at, uint32_t v) { pack[at] = uint8_t(v >> 8); pack[at + 1] = uint8_t(v); };
    int entries = 1 + SAMPLE_PACK_LEVELS;
    put16(76, uint32_t(entries));
    size_t content = 78 + 10 * size_t(entries) + 2;
    const char *name = "progress";
    std::vector<std::vector<uint8_t>> bodies = {std::vector<uint8_t>(name, name + 9)};
    for (int i = 0; i < SAMPLE_PACK_LEVELS; i++) bodies.push_back(std::vector<uint8_t>(LEVEL_DATA_SIZE, 0));
    for (int i = 0; i < entries; i++) {
        const char *type = i == 0 ? "name" : "lvl_";
        pack.insert(pack.end(), type, type + 4);
        uint16_t id = uint16_t(i == 0 ? 0 : i - 1);
        pack.push_back(uint8_t(id >> 8));
        pack.push_back(uint8_t(id));
        for (int b = 3; b >= 0; b--) pack.push_back(uint8_t(content >> (8 * b)));
        content += bodies[size_t(i)].size();
    }
    pack.insert(pack.end(), 2, 0);
    for (const auto &body : bodies) pack.insert(pack.end(), body.begin(), body.end());
    FuzzWriteFile(PACK_FILE, pack.data(), pack.size());
}

// What was read must be what the file held, as far as it held it, pulled back
// to the pack's last level.
static void CheckRead(const uint8_t *data, size_t size) {
    FUZZ_CHECK(NBPACKS == 2 && NBLEVELS[1] == SAMPLE_PACK_LEVELS);
    FUZZ_CHECK(maxLevel[1] < SAMPLE_PACK_LEVELS && Level[1] <= maxLevel[1]);
    if (size >= 2) {
        uint32_t stored = LittleEndian(data, 2);
        FUZZ_CHECK(maxLevel[1] == (stored < SAMPLE_PACK_LEVELS ? stored : SAMPLE_PACK_LEVELS - 1));
    }
    for (int i = 0; i < SCORE_SLOTS; i++) {
        uint32_t score = ScoreTable[SCORE_SLOTS + i];
        size_t at = 4 + 4 * size_t(i);
        FUZZ_CHECK(score == (at + 4 <= size ? LittleEndian(data + at, 4) : 0));
    }
}

// The file written at release is whole and says what the catalogue held.
static void CheckWritten(uint16_t max, uint16_t level, const uint32_t *scores) {
    std::vector<uint8_t> bytes;
    ReadFileBytes(FuzzDirectory() + "/" + PROGRESS_FILE, &bytes);
    FUZZ_CHECK(bytes.size() == PROGRESS_BYTES);
    FUZZ_CHECK(LittleEndian(&bytes[0], 2) == max && LittleEndian(&bytes[2], 2) == level);
    for (int i = 0; i < SCORE_SLOTS; i++) FUZZ_CHECK(LittleEndian(&bytes[4 + 4 * size_t(i)], 4) == scores[i]);
}

std::string FuzzProgress(const uint8_t *data, size_t size) {
    FuzzDirectory();
    WriteSamplePack();
    FuzzWriteFile(PROGRESS_FILE, data, size);
    s.pack = 0;
    SearchDBPACKS();
    CheckRead(data, size);
    uint16_t max = maxLevel[1], level = Level[1];
    uint32_t scores[SCORE_SLOTS];
    memcpy(scores, &ScoreTable[SCORE_SLOTS], sizeof scores);
    ReleasePacks();
    CheckWritten(max, level, scores);
    // Other harnesses of the same program expect TrackPacks as they left it.
    FuzzRemoveFile(PACK_FILE);
    FuzzRemoveFile(PROGRESS_FILE);
    return "level " + std::to_string(level) + " of " + std::to_string(max + 1);
}
