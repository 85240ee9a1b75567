// The resource archive: index.bin lists where each resource lies in data.bin.
#include <stdlib.h>
#include <string.h>

#include "platform/SDLinterface.h"
#include "resources/archive.h"

// Entry i of the four tables describes one resource, and the first nbres entries are valid. The
// first lookup fills them and opens the data file. GetSizeAndSeek leaves ImageF at the start of
// the content and DmGetResource reads on from there, so nothing may move the stream in between.
// The lock functions keep such blocks as handle and data pairs until UnlockRsc frees them.
uint32_t ResID[MAX_RESOURCES];
uint16_t ResN[MAX_RESOURCES];
uint32_t ResPos[MAX_RESOURCES];
uint32_t ResSize[MAX_RESOURCES];
int32_t nbres;
FILE *ImageF;

static uint64_t dataLength;   // bytes in data.bin: no record may reach past them

void *Malloc(size_t size) { return malloc(size); }
void Free(void *block) { free(block); }

// Takes the highest byte first: 34 12 (hex) with count 2 gives 0x12, then 0x1234. The result holds
// at most four bytes.
static uint32_t GetLE(const uint8_t *bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = (value << 8) | bytes[i];
    return value;
}

static void ReadIndex(FILE *index) {
    uint8_t record[INDEX_RECORD_SIZE];
    nbres = 0;
    // A partial record at the end of the file stops the loop and is dropped.
    while (fread(record, 1, sizeof record, index) == sizeof record) {
        if (nbres == MAX_RESOURCES) {
            SayLine("index.bin holds more than %d resources: the rest are ignored; build or install the "
                    "game again",
                    MAX_RESOURCES);
            break;
        }
        ResID[nbres] = GetLE(record, 4);
        ResN[nbres] = uint16_t(GetLE(record + 4, 2));
        ResPos[nbres] = GetLE(record + 6, 4);
        ResSize[nbres] = GetLE(record + 10, 4);
        nbres++;
    }
}

// On failure dataLength stays 0, so no record with content passes the bounds check in
// GetSizeAndSeek.
static void OpenData(void) {
    char path[256];
    if (ImageF || !ArchivePath(path, sizeof path, "data.bin")) return;
    ImageF = fopen(path, "rb");
    if (!ImageF || fseek(ImageF, 0, SEEK_END) != 0) return;
    long end = ftell(ImageF);
    dataLength = end > 0 ? uint64_t(end) : 0;
}

static void LoadIndex(void) {
    char path[256];
    if (!ArchivePath(path, sizeof path, "index.bin")) return;
    FILE *index = fopen(path, "rb");
    if (!index) return;
    ReadIndex(index);
    fclose(index);
    OpenData();
}

// A zero nbres makes the next lookup read the index again, and a null ImageF lets OpenData open
// the file anew.
void ResetArchive(void) {
    if (ImageF) fclose(ImageF);
    ImageF = 0;
    nbres = 0;
    dataLength = 0;
}

// The first matching record decides, even when it proves unusable. The end is summed in 64 bits:
// position 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass.
uint32_t GetSizeAndSeek(uint32_t type, uint16_t id) {
    if (nbres == 0) LoadIndex();
    for (int32_t i = 0; i < nbres; i++) {
        if (ResID[i] != type || ResN[i] != id) continue;
        // A record reaching past data.bin, or without data.bin, counts as missing.
        if (!ImageF || uint64_t(ResPos[i]) + ResSize[i] > dataLength) return 0;
        if (fseek(ImageF, long(ResPos[i]), SEEK_SET) != 0) return 0;
        return ResSize[i];
    }
    return 0;
}

uint8_t *DmGetResource(uint32_t type, uint16_t id) {
    uint32_t length = GetSizeAndSeek(type, id);
    // An empty resource is thus treated like a missing one.
    if (length == 0) return 0;
    uint8_t *block = static_cast<uint8_t *>(Malloc(size_t(length) + 4));
    if (!block)
        FatalError("out of memory reading a resource of %u bytes: close other programs and start the game "
                   "again",
                   unsigned(length));
    memcpy(block, &length, 4);
    if (fread(block + 4, 1, length, ImageF) != length) {
        Free(block);
        return 0;
    }
    return block;
}

// Returns 1 even when resources are missing; their pairs hold nulls, so callers must test data.
int LockRscStart(LockedResource *pairs, uint16_t firstId, uint16_t count, uint32_t type) {
    for (uint16_t i = 0; i < count; i++) {
        uint8_t *block = DmGetResource(type, uint16_t(firstId + i));
        pairs[i].handle = block;
        pairs[i].data = block ? block + 4 : 0;
    }
    return 1;
}

int LockOneRsc(LockedResource *pair, uint16_t id, uint32_t type) {
    uint8_t *block = DmGetResource(type, id);
    pair->handle = block;
    if (!block) return 0;
    pair->data = block + 4;
    return 1;
}

void UnlockRsc(LockedResource *pairs, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        if (!pairs[i].data) continue;
        // The data pointer lies four bytes inside the handle's block, so the handle is what gets
        // freed.
        if (pairs[i].handle) {
            Free(pairs[i].handle);
            pairs[i].handle = 0;
            pairs[i].data = 0;
        } else {
            Free(pairs[i].data);
        }
    }
}
