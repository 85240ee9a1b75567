// The resource archive, the tables of loaded resources, the track-pack catalogue
// and the loading of everything the game draws and plays.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct BitmapRecord;
struct PrcDatabase;
struct PrcEntry;

// A four-character resource type, the first character in the most significant byte.
constexpr uint32_t RscType(const char (&name)[5]) {
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
           (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// ---- allocation ---------------------------------------------------------------
void *Malloc(size_t size);
void Free(void *block);

// ---- the archive: index.bin and data.bin beside the executable ----------------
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

// ---- the pack and level catalogue ---------------------------------------------
enum {
    MAX_PACKS = 30,
    MAX_LEVELS = 30,
    SCORE_SLOTS = 10,
    LEVEL_DATA_SIZE = 99,
    DEFAULT_PACK_LEVELS = 18,
};

extern int32_t NBPACKS;
extern const char *PackName[MAX_PACKS];
extern int32_t NBLEVELS[MAX_PACKS];
extern PrcDatabase *PackDb[MAX_PACKS];
extern char *SaveFile[MAX_PACKS];
extern LockedResource Lvl_[MAX_PACKS][MAX_LEVELS];
extern uint16_t maxLevel[MAX_PACKS];
extern uint16_t Level[MAX_PACKS];
extern uint32_t ScoreTable[MAX_PACKS * SCORE_SLOTS];
extern int32_t PackCheckSum;

int SearchDBPACKS(void);
void ReleasePacks(void);
char *WToChar(char *dst, const uint16_t *src);
int prcLockOneRsc(PrcDatabase *database, LockedResource *pair, uint16_t id, uint32_t type);
void prcUnlockRsc(LockedResource *pairs, int32_t count);
void prcdestroyresource(PrcEntry *entry);

// ---- loaded pictures and fonts --------------------------------------------------
enum { BG_ENTRIES = 100, IMAGE_ENTRIES = 10, CAR_ENTRIES = 16 };

extern BitmapRecord *BG[BG_ENTRIES];
extern BitmapRecord *Images[IMAGE_ENTRIES];
extern BitmapRecord *Cars[CAR_ENTRIES];
extern LockedResource Fonts[2];

int InitResources(void);
int ReleaseResources(void);
BitmapRecord *RotateBitmap90(BitmapRecord *bitmap);
BitmapRecord *RotateBitmap180(BitmapRecord *bitmap);
void RotateImage90(void *dst, const void *src, int32_t width, int32_t height);
void RotateImage180(void *dst, const void *src, int32_t width, int32_t height);
