// A resource archive: the input is a 16-bit little-endian index length, the
// index.bin bytes, then the data.bin bytes. Every resource the index names is
// fetched and compared with what the two files really hold; when the pictures
// the game cannot start without decode, every resource is loaded and released.
// The lighter variant stops before the load.
#include <string.h>

#include "fuzz/harness.h"
#include "game/GameState.h"
#include "gif/giflib.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/samples.h"
#include "sound/sndmgr.h"

struct IndexedResource {
    uint32_t type;
    uint16_t id;
    uint32_t position, length;
};

static std::vector<IndexedResource> ParseIndex(const uint8_t *index, size_t size) {
    std::vector<IndexedResource> records;
    for (size_t at = 0; at + INDEX_RECORD_SIZE <= size && records.size() < MAX_RESOURCES;
         at += INDEX_RECORD_SIZE)
        records.push_back({LittleEndian(index + at, 4), uint16_t(LittleEndian(index + at + 4, 2)),
                           LittleEndian(index + at + 6, 4), LittleEndian(index + at + 10, 4)});
    return records;
}

// A lookup finds the first record of its type and id; it must give exactly
// the bytes that record names, or nothing when they are not all in data.bin.
static int CheckLookups(const std::vector<IndexedResource> &records, const uint8_t *data, size_t size) {
    int found = 0;
    for (const IndexedResource &record : records) {
        const IndexedResource *first = &record;
        for (const IndexedResource &r : records) {
            if (r.type == record.type && r.id == record.id) {
                first = &r;
                break;
            }
        }
        uint8_t *block = DmGetResource(record.type, record.id);
        bool inside = uint64_t(first->position) + first->length <= size;
        FUZZ_CHECK((block != nullptr) == (first->length > 0 && inside));
        if (!block) continue;
        FUZZ_CHECK(ResourceLength(block) == first->length);
        FUZZ_CHECK(memcmp(block + 4, data + first->position, first->length) == 0);
        Free(block);
        found++;
    }
    FUZZ_CHECK(nbres >= 0 && nbres <= MAX_RESOURCES);
    return found;
}

// From the header alone, as decoding them all again at the load would be.
static bool Decodes(const char (&type)[5], uint16_t id) {
    uint16_t width, height;
    return GifRscSize(RscType(type), id, &width, &height) != 0;
}

// Without these the program stops at start-up, by design, naming what is missing.
static bool CanStart(void) {
    if (!Decodes("imag", 0)) return false;
    for (uint16_t kind = 0; kind < 4; kind++)
        if (!Decodes("cars", kind)) return false;
    return true;
}

static void LoadAndRelease(void) {
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;
    InitResources();
    FUZZ_CHECK(Images[0] != nullptr);
    for (BitmapRecord *car : Cars) FUZZ_CHECK(car != nullptr);
    for (int32_t i = 0; i < NBLEVELS[0]; i++) {
        const LockedResource &level = Lvl_[0][i];
        if (level.data) FUZZ_CHECK(ResourceLength(static_cast<uint8_t *>(level.handle)) >= LEVEL_DATA_SIZE);
    }
    for (SampleRecord *sample : sndr) FUZZ_CHECK(!sample || sample->count > 0);
    ReleaseResources();
}

// The lookups checked; then, when the game can start from the archive and
// load is set, everything loaded and released.
static std::string Open(const uint8_t *data, size_t size, bool load) {
    FuzzStartSound();
    FuzzReleaseGame();
    size_t indexSize = size >= 2 ? LittleEndian(data, 2) : 0;
    const uint8_t *index = data + (size >= 2 ? 2 : size);
    size_t rest = size - size_t(index - data);
    if (indexSize > rest) indexSize = rest;
    FuzzWriteFile("index.bin", index, indexSize);
    FuzzWriteFile("data.bin", index + indexSize, rest - indexSize);
    ResetArchive();
    std::vector<IndexedResource> records = ParseIndex(index, indexSize);
    int found = CheckLookups(records, index + indexSize, rest - indexSize);
    bool starts = !records.empty() && CanStart();
    if (starts && load) LoadAndRelease();
    return std::to_string(found) + " of " + std::to_string(records.size()) + " found" +
           (starts ? ", game loads" : "");
}

std::string FuzzArchive(const uint8_t *data, size_t size) { return Open(data, size, true); }

std::string FuzzArchiveIndex(const uint8_t *data, size_t size) { return Open(data, size, false); }
