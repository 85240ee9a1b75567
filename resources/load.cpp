// Loading every picture, level, font and sound the game uses, once at start,
// and releasing them at stop. Pictures seen in several orientations are turned
// here, before they get their transparent colour: the run-encoded transparent
// form cannot be turned.
#include <string.h>

#include "game/GameState.h"
#include "gif/giflib.h"
#include "platform/SDLinterface.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/samples.h"

BitmapRecord *BG[BG_ENTRIES];
BitmapRecord *Images[IMAGE_ENTRIES];
BitmapRecord *Cars[CAR_ENTRIES];

enum {
    TILE_ENTRIES = 99,   // BG entries the loading and the release cover
    EXPLOSION_TURNS = 4,
    TURNS = 4,
};

void RotateImage90(void *dst, const void *src, int32_t width, int32_t height) {
    uint8_t *out = static_cast<uint8_t *>(dst);
    const uint8_t *in = static_cast<const uint8_t *>(src);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            // Source row y becomes destination column height - 1 - y.
            size_t to = (size_t(x) * size_t(height) + size_t(height - 1 - y)) * 2;
            memcpy(out + to, in + (size_t(y) * size_t(width) + size_t(x)) * 2, 2);
        }
    }
}

void RotateImage180(void *dst, const void *src, int32_t width, int32_t height) {
    uint8_t *out = static_cast<uint8_t *>(dst);
    const uint8_t *in = static_cast<const uint8_t *>(src);
    size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; i++) memcpy(out + (count - 1 - i) * 2, in + i * 2, 2);
}

static BitmapRecord *Rotated(BitmapRecord *bitmap, int quarterTurns) {
    if (!bitmap) return 0;
    int32_t width, height;
    _BmpGetDimensions(bitmap, &width, &height);
    int sideways = quarterTurns == 1;
    BitmapRecord *turned = _BmpCreate(sideways ? height : width, sideways ? width : height);
    if (!turned) return 0;
    if (sideways)
        RotateImage90(_BmpGetBits(turned), _BmpGetBits(bitmap), width, height);
    else
        RotateImage180(_BmpGetBits(turned), _BmpGetBits(bitmap), width, height);
    return turned;
}

BitmapRecord *RotateBitmap90(BitmapRecord *bitmap) { return Rotated(bitmap, 1); }
BitmapRecord *RotateBitmap180(BitmapRecord *bitmap) { return Rotated(bitmap, 2); }

// The first pixel of a plain bitmap, stored little-endian. A picture without
// pixels has none; its key colour does not matter, as nothing of it is drawn.
static uint16_t TopLeftPixel(BitmapRecord *bitmap) {
    if (bitmap->width == 0 || bitmap->height == 0) return 0;
    const uint8_t *pixels = reinterpret_cast<const uint8_t *>(_BmpGetBits(bitmap));
    return uint16_t(pixels[0] | (pixels[1] << 8));
}

static void MakeTransparent(BitmapRecord **entry, uint16_t colour) {
    if (*entry) *entry = _BmpSetTransparentValue(*entry, colour);
}

static void MakeTransparentByOwnCorner(BitmapRecord **entry) {
    if (*entry) MakeTransparent(entry, TopLeftPixel(*entry));
}

// Entries first + 1 .. first + count - 1 become successive quarter turns of entry first.
static void FillTurns(BitmapRecord **table, int first, int count) {
    for (int i = first + 1; i < first + count; i++) table[i] = RotateBitmap90(table[i - 1]);
}

static BitmapRecord *LoadGif(uint32_t type, uint16_t id) { return BmpCreateFromGifRsc(type, id); }

// Without an archive nothing can be shown: say which files are missing.
static void RequireArchive(void) {
    GetSizeAndSeek(RscType("imag"), 0);   // reads the index on first use
    if (nbres == 0 || !ImageF)
        FatalError("cannot start: the resource archive (index.bin and data.bin in %s) is "
                   "missing or empty; build or install the game again",
                   ArchiveDirectory);
}

static BitmapRecord *RequireGif(const char (&type)[5], uint16_t id) {
    BitmapRecord *bitmap = LoadGif(RscType(type), id);
    if (!bitmap)
        FatalError("cannot start: picture '%s' %u is missing from the resource archive or "
                   "cannot be decoded; build or install the game again",
                   type, unsigned(id));
    return bitmap;
}

static void LoadTiles(void) {
    static const uint16_t DepotPictures[4] = {50, 54, 64, 68};
    const uint32_t tile = RscType("bg__");
    for (int i = 0; i < TILE_ENTRIES; i++) BG[i] = 0;
    BG[CrossingOpenH] = LoadGif(tile, 1);
    BG[TileStraightH] = LoadGif(tile, 3);
    BG[TileCrossing] = LoadGif(tile, 5);
    BG[CurveBottomRight] = LoadGif(tile, 18);
    FillTurns(BG, CrossingOpenH, 2);
    FillTurns(BG, TileStraightH, 2);
    FillTurns(BG, CurveBottomRight, TURNS);
    for (int kind = 0; kind < 4; kind++) {
        int first = DepotFirst + 4 * kind;
        BG[first] = LoadGif(tile, DepotPictures[kind]);
        FillTurns(BG, first, TURNS);
    }
    for (int i = 0; i < TILE_ENTRIES; i++) MakeTransparentByOwnCorner(&BG[i]);
}

static void LoadImages(void) {
    for (int i = 0; i < IMAGE_ENTRIES; i++) Images[i] = 0;
    Images[0] = RequireGif("imag", 0);
    FillTurns(Images, 0, EXPLOSION_TURNS);
    Images[4] = LoadGif(RscType("imag"), 1);
    Images[5] = LoadGif(RscType("imag"), 3);
    for (int i = 0; i < EXPLOSION_TURNS; i++) MakeTransparentByOwnCorner(&Images[i]);
}

// All four turns of a car share the key colour of the unturned picture.
static void LoadCars(void) {
    for (uint16_t kind = 0; kind < 4; kind++) {
        int first = 4 * kind;
        Cars[first] = RequireGif("cars", kind);
        FillTurns(Cars, first, TURNS);
        uint16_t key = TopLeftPixel(Cars[first]);
        for (int i = first; i < first + TURNS; i++) MakeTransparent(&Cars[i], key);
    }
}

// A description shorter than a whole level is left out, as if missing.
static void LockDefaultLevels(void) {
    LockRscStart(Lvl_[0], 0, uint16_t(NBLEVELS[0]), RscType("lvl_"));
    for (int32_t i = 0; i < NBLEVELS[0]; i++) {
        LockedResource &level = Lvl_[0][i];
        if (!level.data || ResourceLength(static_cast<uint8_t *>(level.handle)) >= LEVEL_DATA_SIZE)
            continue;
        UnlockRsc(&level, 1);
    }
}

int InitResources(void) {
    RequireArchive();
    LoadTiles();
    LoadImages();
    LoadCars();
    LockDefaultLevels();
    SearchDBPACKS();
    LockRscStart(Fonts, 0, 2, RscType("font"));
    LoadFont(0);
    LoadSounds();
    return 0;
}

static void DeleteAll(BitmapRecord **table, int count) {
    for (int i = 0; i < count; i++)
        if (table[i]) _BmpDelete(table[i]);
}

int ReleaseResources(void) {
    DeleteAll(BG, TILE_ENTRIES);
    DeleteAll(Images, IMAGE_ENTRIES);
    DeleteAll(Cars, CAR_ENTRIES);
    UnlockRsc(Lvl_[0], NBLEVELS[0]);
    ReleasePacks();
    UnlockRsc(Fonts, 2);
    FreeSounds();
    return 0;
}
