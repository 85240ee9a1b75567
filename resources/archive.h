// The resource archive (index.bin and data.bin beside the executable), its
// resource blocks and locks, and the program's allocation calls. A leaf: the
// decoder, the mixer and the database reader need this and nothing of the game.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// A four-character resource type, the first character in the most significant byte.
constexpr uint32_t RscType(const char (&name)[5]) {
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
           (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// ---- allocation ---------------------------------------------------------------
void *Malloc(size_t size);
void Free(void *block);

// ---- the archive ----------------------------------------------------------------
enum {
    MAX_RESOURCES = 100,       // slots in the index tables
    INDEX_RECORD_SIZE = 14,    // type 4, id 2, position 4, length 4
};

extern uint32_t ResID[MAX_RESOURCES];
extern uint16_t ResN[MAX_RESOURCES];
extern uint32_t ResPos[MAX_RESOURCES];
extern uint32_t ResSize[MAX_RESOURCES];
extern int32_t nbres;
extern FILE *ImageF;

// A resource block: a 32-bit length L, then the L bytes. The caller frees it.
uint8_t *DmGetResource(uint32_t type, uint16_t id);
uint32_t GetSizeAndSeek(uint32_t type, uint16_t id);
static inline uint32_t ResourceLength(const uint8_t *block) {
    uint32_t length;
    __builtin_memcpy(&length, block, 4);
    return length;
}

// Forgets the loaded index and closes data.bin, so tests can swap archives.
void ResetArchive(void);

struct LockedResource {
    void *handle;    // the owning allocation, or null
    uint8_t *data;   // the content
};

int LockRscStart(LockedResource *pairs, uint16_t firstId, uint16_t count, uint32_t type);
int LockOneRsc(LockedResource *pair, uint16_t id, uint32_t type);
void UnlockRsc(LockedResource *pairs, int32_t count);
