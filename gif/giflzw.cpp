// The LZW decoder and the row writer: codes from the data sub-blocks become
// pixel values, looked up once each in the colour map and written row by row.
#include <string.h>

#include "gif/gifint.h"

enum {
    LZW_MAX_BITS = 12,        // no code is wider
    CARRIED_BYTES = 2,        // the unread end of the previous sub-block
    END_OF_DATA = -1,
    END_CODE_SEEN = -2,
};

// The row writer's and the reader's own copies of the image.
static uint16_t *lines;
static uint16_t _w, _h;
static const uint16_t *_tcmap;
static const uint8_t *Image;
static uint32_t _PtrPos, _PtrSize;

static uint8_t lzcbuf[LZW_BUFFER_SIZE];
static uint32_t curbit, lastbit, last_byte;
static uint32_t get_done, return_clear;
static uint16_t set_code_size, code_size, clear_code;   // the end code is clear_code + 1
static uint16_t max_code, max_code_size, firstcode, oldcode;
static uint16_t *_table;        // prefixes, then suffixes
static uint16_t *_lwzstack;
static uint16_t lwzsp;
// Set once an entry's prefix is not below the entry itself, which only damaged
// data does: from then on until the next clear, walks watch for loops.
static uint32_t unordered;

static uint16_t *Prefix(void) { return _table; }
static uint16_t *Suffix(void) { return _table + LZW_TABLE_ENTRIES; }

// The end of the data counts as the zero-length sub-block that ends it; a
// sub-block cut short gives only the bytes that are there.
static uint32_t GetDataBlock(uint8_t *buffer) {
    if (_PtrPos >= _PtrSize) return 0;
    uint32_t count = Image[_PtrPos++];
    if (count > _PtrSize - _PtrPos) count = _PtrSize - _PtrPos;
    memcpy(buffer, Image + _PtrPos, count);
    _PtrPos += count;
    return count;
}

static void Refill(void) {
    lzcbuf[0] = lzcbuf[last_byte - 2];
    lzcbuf[1] = lzcbuf[last_byte - 1];
    uint32_t count = GetDataBlock(lzcbuf + CARRIED_BYTES);
    if (count == 0) get_done = 1;
    last_byte = count + CARRIED_BYTES;
    curbit = curbit - lastbit + 8 * CARRIED_BYTES;
    lastbit = last_byte * 8;
}

// The n bits at curbit, least significant first; the buffer has room for the
// four bytes read even at its last valid bit.
static uint32_t BitsAt(uint32_t bit, uint32_t n) {
    uint32_t word;
    memcpy(&word, lzcbuf + bit / 8, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap32(word);
#endif
    return (word >> bit % 8) & ((1u << n) - 1);
}

// The first request and every refill come here: initLWZ leaves no bits, so
// the virtual clear code costs the common path nothing.
static int32_t nextCodeSlow(uint32_t n) {
    if (return_clear) {
        return_clear = 0;
        return clear_code;
    }
    if (get_done) return END_OF_DATA;
    Refill();
    // Short sub-blocks: a code may span several. No code is made of bits that
    // are not in the data.
    while (curbit + n > lastbit) {
        if (get_done) return END_OF_DATA;
        Refill();
    }
    uint32_t code = BitsAt(curbit, n);
    curbit += n;
    return int32_t(code);
}

static inline int32_t nextCode(uint32_t n) {
    if (curbit + n >= lastbit) return nextCodeSlow(n);
    uint32_t code = BitsAt(curbit, n);
    curbit += n;
    return int32_t(code);
}

static void initLWZ(uint16_t s) {
    set_code_size = s;
    // A minimum code size of 12 or more cannot be decoded: its first request
    // gives END_CODE_SEEN, and no data is read at all.
    clear_code = s < LZW_MAX_BITS ? uint16_t(1u << s) : uint16_t(LZW_TABLE_ENTRIES);
    code_size = uint16_t(s + 1);
    max_code_size = uint16_t(2 * clear_code);
    max_code = uint16_t(clear_code + 2);
    last_byte = CARRIED_BYTES;
    curbit = lastbit = 0;
    lwzsp = 0;
    get_done = s >= LZW_MAX_BITS;
    return_clear = 1;
}

static void ClearTable(void) {
    memset(_table, 0, 2 * LZW_TABLE_ENTRIES * sizeof(uint16_t));
    uint16_t *suffix = Suffix();
    for (uint16_t i = 0; i < clear_code; i++) suffix[i] = i;
    max_code = uint16_t(clear_code + 2);
    max_code_size = uint16_t(2 * clear_code);
    code_size = uint16_t(set_code_size + 1);
    lwzsp = 0;
    unordered = 0;
}

static int32_t Restart(void) {
    if (clear_code >= LZW_TABLE_ENTRIES) return END_CODE_SEEN;
    ClearTable();
    int32_t code;
    do code = nextCode(code_size);
    while (code == clear_code);
    if (code < 0) return code;
    firstcode = oldcode = uint16_t(code);
    return code;
}

static void AddEntry(void) {
    if (max_code >= LZW_TABLE_ENTRIES) return;   // full: 12-bit codes until the next clear
    if (oldcode >= max_code) unordered = 1;
    Prefix()[max_code] = oldcode;
    Suffix()[max_code] = firstcode;
    max_code++;
    if (max_code >= max_code_size && max_code_size < LZW_TABLE_ENTRIES) {
        max_code_size = uint16_t(2 * max_code_size);
        code_size++;
    }
}

// Values that name no colour-map entry (END_OF_DATA, END_CODE_SEEN and the
// codes of a damaged table) take the fill colour.
static uint16_t Colour(const uint16_t *colourMap, int32_t value) {
    return uint32_t(value) < GIF_MAP_ENTRIES ? colourMap[value] : GIF_FILL_COLOUR;
}

// Called only with an empty stack. Returns the string's first pixel value and
// leaves the colours of the rest on the stack, looked up during the walk, off
// the chain of prefix loads that sets its pace. The state is worked on in
// locals: the 16-bit globals could alias every store into the table and stack.
static int32_t nextLWZ(void) {
    int32_t read = nextCode(code_size);
    if (read < 0) return read;
    uint32_t code = uint32_t(read);
    const uint32_t clear = clear_code;
    if (code - clear < 2) {   // the clear code or the end code
        if (code == clear) return Restart();
        // The image's data ends here; whatever follows it is not pixels.
        get_done = 1;
        curbit = lastbit;
        return END_CODE_SEEN;
    }
    const uint16_t *prefix = Prefix();
    const uint16_t *suffix = Suffix();
    uint16_t *stack = _lwzstack;
    const uint16_t *colourMap = _tcmap;
    uint32_t sp = 0;
    uint32_t incode = code;
    if (code >= max_code) {
        stack[sp++] = Colour(colourMap, firstcode);
        code = oldcode;
    }
    if (unordered) {
        while (code >= clear) {
            stack[sp++] = Colour(colourMap, suffix[code]);
            // A damaged table: a circular entry or a string longer than the stack.
            if (prefix[code] == code || sp >= LZW_STACK_ENTRIES) {
                lwzsp = uint16_t(sp);
                return int32_t(code);
            }
            code = prefix[code];
        }
    } else {
        // Every prefix lies below its entry (entries never added are zeros), so
        // the walk ends within the table, the stack holding all of it.
        while (code >= clear) {
            stack[sp++] = Colour(colourMap, suffix[code]);
            code = prefix[code];
        }
    }
    firstcode = suffix[code];
    lwzsp = uint16_t(sp);   // the first pixel is returned, not pushed
    AddEntry();
    oldcode = uint16_t(incode);
    return firstcode;
}

// Colours come off the stack in runs; only an empty stack asks for a code.
static void putline(uint32_t y) {
    const uint32_t width = _w;
    uint16_t *row = lines + y * width;
    const uint16_t *colourMap = _tcmap;
    const uint16_t *stack = _lwzstack;
    uint32_t x = 0;
    while (x < width) {
        uint32_t sp = lwzsp;
        if (sp == 0) {
            row[x++] = Colour(colourMap, nextLWZ());
            continue;
        }
        uint32_t run = sp < width - x ? sp : width - x;
        for (uint32_t i = 0; i < run; i++) row[x + i] = stack[sp - 1 - i];
        lwzsp = uint16_t(sp - run);
        x += run;
    }
}

void _doGIF(uint16_t *pixels, uint16_t width, uint16_t height, const uint16_t *colourMap,
            uint16_t *stack, uint16_t *table, uint32_t interlace, const uint8_t *data,
            uint32_t position, uint32_t length) {
    lines = pixels;
    _w = width;
    _h = height;
    _tcmap = colourMap;
    _lwzstack = stack;
    _table = table;
    Image = data;
    _PtrPos = position;
    _PtrSize = length;
    // Without even the code size byte there is no data: every pixel is fill.
    uint16_t minimum = _PtrPos < _PtrSize ? Image[_PtrPos++] : 0;
    initLWZ(minimum);

    if (!interlace) {
        for (uint32_t y = 0; y < _h; y++) putline(y);
        return;
    }
    static const uint8_t passStart[4] = {0, 4, 2, 1};
    static const uint8_t passStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (uint32_t y = passStart[pass]; y < _h; y += passStep[pass]) putline(y);
}
