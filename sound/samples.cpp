// Sound resources: a little-endian count N and loop control, then N bytes of
// Yamaha ADPCM, two 4-bit codes a byte, low nibble first. They are expanded once,
// at load time, so the mixer only scales and adds.
#include "sound/samples.h"

#include "resources/archive.h"
#include "sound/sndmgr.h"

SampleRecord *sndr[4];

enum {
    SOUND_HEADER_SIZE = 8,   // N, loop control
    STEP_START = 127,
    STEP_LOWEST = 127,
    STEP_HIGHEST = 24576,
    // The mixer keeps positions as 24.8 fixed point in 32 bits, so a sample may
    // hold at most 2^23 - 1 PCM samples; longer data is cut there.
    MAX_ADPCM_BYTES = 0x7fffff / 2,
};

static const int32_t diff_lookup[16] = {
    1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15,
};
static const int32_t index_scale[16] = {
    230, 230, 230, 230, 307, 409, 512, 614, 230, 230, 230, 230, 307, 409, 512, 614,
};

int32_t limit(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

static int32_t ReadLE32(const uint8_t *bytes) {
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

void adpcm2pcm(int16_t *output, const uint8_t *input, uint32_t count) {
    int32_t predictor = 0;
    int32_t step = STEP_START;
    for (uint32_t i = 0; i < 2 * count; i++) {
        int32_t code = (i & 1) ? input[i / 2] >> 4 : input[i / 2] & 0x0f;
        // The bias makes the division by 8 round to nearest, halves away from zero.
        int32_t difference = diff_lookup[code] * step + (code < 8 ? 4 : -4);
        predictor = limit(predictor + difference / 8, -32768, 32767);
        step = limit((step * index_scale[code]) >> 8, STEP_LOWEST, STEP_HIGHEST);
        output[i] = int16_t(predictor);
    }
}

// Only the bytes the resource really holds are decoded, whatever N claims.
static uint32_t AdpcmBytes(const uint8_t *block) {
    uint32_t available = ResourceLength(block) - SOUND_HEADER_SIZE;
    uint32_t claimed = uint32_t(ReadLE32(block + 4));
    uint32_t bytes = claimed < available ? claimed : available;
    return bytes < uint32_t(MAX_ADPCM_BYTES) ? bytes : uint32_t(MAX_ADPCM_BYTES);
}

SampleRecord *LoadCompressedSoundHead(uint32_t type, uint16_t id) {
    if (!SoundAvailable()) return 0;
    uint8_t *block = DmGetResource(type, id);
    if (!block) return 0;
    SampleRecord *sample = 0;
    // A resource without its header, or without a single code, gives no sample:
    // the mixer always has a first sample to read.
    uint32_t bytes = ResourceLength(block) < SOUND_HEADER_SIZE ? 0 : AdpcmBytes(block);
    if (bytes > 0) {
        sample = static_cast<SampleRecord *>(Malloc(sizeof(SampleRecord) + 4 * size_t(bytes)));
    }
    if (sample) {
        sample->count = int32_t(2 * bytes);
        sample->loopControl = ReadLE32(block + 8);
        adpcm2pcm(SampleData(sample), block + 4 + SOUND_HEADER_SIZE, bytes);
    }
    Free(block);
    return sample;
}

void LoadSounds(void) {
    for (uint16_t i = 0; i < 4; i++) sndr[i] = LoadCompressedSoundHead(RscType("sndr"), i);
}

void FreeSounds(void) {
    for (SampleRecord *&sample : sndr) {
        if (!sample) continue;
        Free(sample);
        sample = 0;
    }
}
