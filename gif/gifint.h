// The GIF decoder's single global state, shared by the header reader, the LZW
// decoder and the resource front end. One image is decoded at a time.
#pragma once
#include <stdint.h>

enum {
    GIF_MAP_ENTRIES = 512,        // tcmap: every 9-bit pixel value has an entry
    GIF_WORK_TRIPLES = 256,       // red, green, blue triples of the largest table
    GIF_SCAN_LIMIT = 1024,        // the separator scan stops at this position
    GIF_DESCRIPTOR_SIZE = 10,     // separator, left, top, width, height, packed
    GIF_SCREEN_SIZE = 13,         // signature and logical screen descriptor
    LZW_TABLE_ENTRIES = 4096,     // 12-bit codes
    LZW_STACK_ENTRIES = 4096,
    LZW_BUFFER_SIZE = 280,        // two carried bytes and one 255-byte sub-block
};

// Pixels of an image the decoder will make a bitmap for: 16 MiB of RGB565.
constexpr uint64_t GIF_MAX_PIXEL_BYTES = 16u << 20;

// Drawn for every pixel value that names no palette entry: damaged codes, and
// what is left of the image when its data ends early.
constexpr uint16_t GIF_FILL_COLOUR = 0x0000;

// ---- the image source -----------------------------------------------------
extern uint8_t *ImageH;           // the resource block: length word, then the data
extern const uint8_t *Image_;     // the first byte of the GIF data
extern uint32_t ImagePtrSize;     // bytes of GIF data
extern uint32_t PtrPos;           // read position, an offset from Image_

// Copies up to count bytes from the read position and advances past them. Bytes
// beyond the data are not read: the rest of destination is zeroed and the
// result is the number of bytes actually copied.
uint32_t Fread(void *destination, uint32_t count);

// ---- header results, from InitGIF until FreeGIF ---------------------------
struct PaletteEntry {
    uint8_t index, red, green, blue;
};

extern uint16_t w, h;
extern uint32_t lace;             // 0x40 when interlaced
extern uint32_t mapmax;           // palette entries in use, 2 to 256
extern uint16_t *ColorTable;      // entry count, then the entries `map`
extern PaletteEntry *map;
extern uint16_t *tcmap;           // GIF_MAP_ENTRIES RGB565 values
extern const uint32_t colors[8];  // bit 0 red, bit 1 green, bit 2 blue

enum { GIF_READY = 0, GIF_BAD_SIGNATURE = 1, GIF_NO_IMAGE = 2 };

int32_t InitGIF(uint16_t *width, uint16_t *height);
int32_t doGIF(uint16_t *pixels);
void FreeGIF(void);

// Decodes every row of the image whose LZW data (minimum code size first)
// starts at data + position and ends at data + length.
void _doGIF(uint16_t *pixels, uint16_t width, uint16_t height, const uint16_t *colourMap,
            uint16_t *stack, uint16_t *table, uint32_t interlace, const uint8_t *data,
            uint32_t position, uint32_t length);
