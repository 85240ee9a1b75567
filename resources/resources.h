// The track-pack and level catalogue, and the loading of everything the game
// draws and plays into the tables of loaded resources.
#pragma once
#include <stdint.h>

#include "resources/archive.h"

struct BitmapRecord;
struct PrcDatabase;
struct PrcEntry;

// ---- the pack and level catalogue ---------------------------------------------
enum {
    // Sizes every pack-indexed array below, so a valid pack index runs from 0 to 29 in all of
    // them.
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
extern uint8_t LevelPulledBack[MAX_PACKS];   // 1: the progress named a level past the last
// Flat, not a row per pack: 30 packs of 10 slots make 300 entries, so a pack index alone does not
// address a score.
extern uint32_t ScoreTable[MAX_PACKS * SCORE_SLOTS];
extern int32_t PackCheckSum;

// The packs in the TrackPacks folders, their levels and progress; the count.
int SearchDBPACKS(void);
void ReleasePacks(void);
// Writes the pack's progress file as the stop does; nothing for the default
// pack, whose progress is in the preference records, or a pack without one.
void SavePackProgress(int32_t pack);
// How many whole levels the pack file at path holds, as the catalogue would
// take them; 0 when it is no pack.
int32_t PackLevelCount(const char *path);
char *WToChar(char *dst, const uint16_t *src);
int prcLockOneRsc(PrcDatabase *database, LockedResource *pair, uint16_t id, uint32_t type);
void prcUnlockRsc(LockedResource *pairs, int32_t count);
void prcdestroyresource(PrcEntry *entry);

// ---- loaded pictures ------------------------------------------------------------
enum { BG_ENTRIES = 100, IMAGE_ENTRIES = 10, CAR_ENTRIES = 16 };

extern BitmapRecord *BG[BG_ENTRIES];
extern BitmapRecord *Images[IMAGE_ENTRIES];
extern BitmapRecord *Cars[CAR_ENTRIES];

int InitResources(void);
int ReleaseResources(void);
BitmapRecord *RotateBitmap90(BitmapRecord *bitmap);
BitmapRecord *RotateBitmap180(BitmapRecord *bitmap);
// A quarter turn swaps the sides: a 240 x 24 picture comes out 24 x 240, with the same number of
// pixels.
void RotateImage90(void *dst, const void *src, int32_t width, int32_t height);
void RotateImage180(void *dst, const void *src, int32_t width, int32_t height);
