// Compressed sounds, expanded to 16-bit PCM once when they are loaded.
#pragma once
#include <stdint.h>

// One heap block, freed whole with Free.
struct SampleRecord {
    int32_t count;         // PCM samples
    int32_t loopControl;   // negative: plays once; 0: repeats from its start
    // count 16-bit samples follow
};

static inline int16_t *SampleData(SampleRecord *sample) {
    return reinterpret_cast<int16_t *>(sample + 1);
}

extern SampleRecord *sndr[4];

SampleRecord *LoadCompressedSoundHead(uint32_t type, uint16_t id);
void adpcm2pcm(int16_t *output, const uint8_t *input, uint32_t count);
int32_t limit(int32_t value, int32_t low, int32_t high);
void LoadSounds(void);
void FreeSounds(void);
