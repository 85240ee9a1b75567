// GIF header reading: signature, screen descriptor, colour tables and the image
// descriptor, the palette converted once to RGB565; and the decode's tables.
#include <string.h>

#include "gif/gifint.h"
#include "resources/archive.h"

uint16_t w, h;
uint32_t lace;
uint32_t mapmax;
uint16_t *ColorTable;
PaletteEntry *map;
uint16_t *tcmap;
const uint32_t colors[8] = {0, 7, 1, 2, 4, 3, 5, 6};

enum {
    SCREEN_PACKED = 10,        // packed byte of the logical screen descriptor
    DESCRIPTOR_PACKED = 9,     // packed byte of the image descriptor
    HAS_COLOUR_TABLE = 0x80,   // in either packed byte
    INTERLACED = 0x40,
    IMAGE_SEPARATOR = 0x2C,
    COLOR_TABLE_HEADER = 2,    // the entry count in front of the entries
};

static bool SignatureAccepted(const uint8_t *signature) {
    return memcmp(signature, "mquad", 5) == 0 || memcmp(signature, "GIF87a", 6) == 0 ||
           memcmp(signature, "GIF89a", 6) == 0;
}

// Groups of eight: black, white, red, green, blue, yellow, magenta, cyan, each
// group darker than the one before; the last group at level 4.
static void DefaultPalette(uint8_t *rgb) {
    for (uint32_t i = 0; i < GIF_WORK_TRIPLES; i++) {
        uint8_t level = i < 248 ? uint8_t(~i & 0xF8) : 4;
        uint32_t mask = colors[i & 7];
        rgb[3 * i] = mask & 1 ? level : 0;
        rgb[3 * i + 1] = mask & 2 ? level : 0;
        rgb[3 * i + 2] = mask & 4 ? level : 0;
    }
}

// A fresh zero-filled record with room for this many entries.
static bool AllocateColorTable(uint32_t entries) {
    Free(ColorTable);
    size_t size = COLOR_TABLE_HEADER + entries * sizeof(PaletteEntry);
    ColorTable = static_cast<uint16_t *>(Malloc(size));
    map = 0;
    if (!ColorTable) return false;
    memset(ColorTable, 0, size);
    map = reinterpret_cast<PaletteEntry *>(reinterpret_cast<uint8_t *>(ColorTable) +
                                           COLOR_TABLE_HEADER);
    return true;
}

static uint16_t Rgb565(uint8_t red, uint8_t green, uint8_t blue) {
    return uint16_t(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

// Entries past the palette get the fill colour, so no pixel value below
// GIF_MAP_ENTRIES reads an undefined colour.
static bool ConvertPalette(const uint8_t *rgb) {
    tcmap = static_cast<uint16_t *>(Malloc(GIF_MAP_ENTRIES * sizeof(uint16_t)));
    if (!tcmap) return false;
    for (uint32_t i = 0; i < mapmax; i++) {
        const uint8_t *triple = rgb + 3 * i;
        map[i] = PaletteEntry{uint8_t(i), triple[0], triple[1], triple[2]};
        tcmap[i] = Rgb565(triple[0], triple[1], triple[2]);
    }
    for (uint32_t i = mapmax; i < GIF_MAP_ENTRIES; i++) tcmap[i] = GIF_FILL_COLOUR;
    return true;
}

// Extension blocks are not parsed: the image is found by its separator byte,
// searched no further than GIF_SCAN_LIMIT.
static void ScanForSeparator(void) {
    while (PtrPos < ImagePtrSize && Image_[PtrPos] != IMAGE_SEPARATOR && PtrPos < GIF_SCAN_LIMIT)
        PtrPos++;
}

int32_t InitGIF(uint16_t *width, uint16_t *height) {
    uint8_t screen[GIF_SCREEN_SIZE];
    if (Fread(screen, sizeof screen) != sizeof screen || !SignatureAccepted(screen))
        return GIF_BAD_SIGNATURE;
    uint8_t packed = screen[SCREEN_PACKED];
    mapmax = 2u << (packed & 7);
    if (!AllocateColorTable(mapmax)) return GIF_NO_IMAGE;

    // A table cut short by the end of the data leaves zeros; the descriptor
    // read below then fails, so they are never used.
    uint8_t rgb[GIF_WORK_TRIPLES * 3];
    if (packed & HAS_COLOUR_TABLE)
        Fread(rgb, mapmax * 3);
    else
        DefaultPalette(rgb);

    ScanForSeparator();
    uint8_t descriptor[GIF_DESCRIPTOR_SIZE];
    if (Fread(descriptor, sizeof descriptor) != sizeof descriptor ||
        descriptor[0] != IMAGE_SEPARATOR)
        return GIF_NO_IMAGE;
    w = uint16_t(descriptor[5] | (descriptor[6] << 8));
    h = uint16_t(descriptor[7] | (descriptor[8] << 8));
    uint8_t imagePacked = descriptor[DESCRIPTOR_PACKED];
    lace = imagePacked & INTERLACED;

    if (imagePacked & HAS_COLOUR_TABLE) {
        uint32_t globalEntries = mapmax;
        mapmax = 1u << ((imagePacked & 7) + 1);
        if (mapmax > globalEntries && !AllocateColorTable(mapmax)) return GIF_NO_IMAGE;
        // Cut short, the rest of the table is zeros and the image data is empty.
        Fread(rgb, mapmax * 3);
    }
    if (!ConvertPalette(rgb)) return GIF_NO_IMAGE;

    *width = w;
    *height = h;
    ColorTable[0] = uint16_t(mapmax);
    return GIF_READY;
}

int32_t doGIF(uint16_t *pixels) {
    uint16_t *stack = static_cast<uint16_t *>(Malloc(LZW_STACK_ENTRIES * sizeof(uint16_t)));
    uint16_t *table =
        stack ? static_cast<uint16_t *>(Malloc(2 * LZW_TABLE_ENTRIES * sizeof(uint16_t))) : 0;
    if (!table) {
        Free(stack);
        return 1;
    }
    _doGIF(pixels, w, h, tcmap, stack, table, lace, Image_, PtrPos, ImagePtrSize);
    Free(table);
    Free(stack);
    return 0;
}

void FreeGIF(void) {
    Free(tcmap);
    Free(ColorTable);
    tcmap = 0;
    ColorTable = 0;
    map = 0;
}
