// The 32-channel mixer. The game drives the channels from its thread; the wave
// output mixes buffers from its own. One lock keeps the two apart.
#pragma once
#include <stdint.h>

struct SampleRecord;

struct ChannelRecord {
    const int16_t *data;   // first PCM sample of the record played; null = idle
    int32_t position;      // 24.8 fixed point, in samples
    int32_t length;        // sample count << 8
    int32_t loop;          // loop control << 8
    int32_t step;          // (frequency << 8) / Freq
    int32_t volume;        // 256 = unity
    int32_t owner;         // output stream 1..6 mixing it; 0 = none yet
};

enum {
    MIXER_CHANNELS = 32,
    MAX_VOLUME = 32,   // GetVol's scale; more makes the mixer wrap
};

extern ChannelRecord *audioChanels;
extern int32_t Freq;
extern int32_t Volume;

void InitAudio(int32_t rate, ChannelRecord *table);
void StartSample(int32_t channel, SampleRecord *sample, int32_t volume, int32_t frequency);
void SetSample(int32_t channel, SampleRecord *sample, int32_t volume, int32_t frequency);
void StopSample(int32_t channel);
void StopSound(void);
int32_t PlaySample(int32_t first, int32_t last, SampleRecord *sample, int32_t volume,
                   int32_t frequency, int32_t steal);
void SetChanelVol(int32_t channel, int32_t volume);
void SetChanelFreq(int32_t channel, int32_t frequency);
int32_t GetVol(void);
void SetVol(int32_t value);
int32_t OS5StreamCallback(ChannelRecord *table, int32_t stream, int16_t *buffer, int32_t count);
