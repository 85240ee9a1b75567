// The channel operations the game calls from its own thread. Each takes the
// channel lock, so the mixer sees every change whole.
#include "sound/audiointerface.h"

#include "sound/channellock.h"
#include "sound/samples.h"

ChannelRecord *audioChanels;
int32_t Freq;
int32_t Volume = 256;
std::mutex ChannelLock;

typedef std::lock_guard<std::mutex> ChannelGuard;

void InitAudio(int32_t rate, ChannelRecord *table) {
    ChannelGuard guard(ChannelLock);
    Freq = rate;
    audioChanels = table;
    if (!table) return;
    for (int32_t i = 0; i < MIXER_CHANNELS; i++) table[i] = ChannelRecord();
}

static int32_t StepFor(int32_t frequency) { return (frequency << 8) / Freq; }

// The loop control in 24.8, kept where the mixer can use it without reading
// outside the sample: any negative value stays negative (play once), and a
// repeat point past the end counts as the end itself.
static int32_t LoopFor(const SampleRecord *sample) {
    int32_t control = sample->loopControl;
    if (control < -0x7fffff) control = -0x7fffff;
    if (control > sample->count) control = sample->count;
    return control * 256;
}

// A sample without a first PCM sample has nothing to play.
static bool Playable(const SampleRecord *sample) { return sample && sample->count > 0; }

static void Start(ChannelRecord *channel, SampleRecord *sample, int32_t volume,
                  int32_t frequency) {
    channel->position = 0;
    channel->owner = 0;
    channel->data = SampleData(sample);
    channel->loop = LoopFor(sample);
    channel->length = sample->count << 8;
    channel->volume = volume;
    channel->step = StepFor(frequency);
}

void StartSample(int32_t channel, SampleRecord *sample, int32_t volume, int32_t frequency) {
    ChannelGuard guard(ChannelLock);
    if (!audioChanels || !Playable(sample)) return;
    Start(&audioChanels[channel], sample, volume, frequency);
}

// Called every frame for a sound that should go on: the same sample keeps its
// position, and only volume and rate follow the call.
void SetSample(int32_t channel, SampleRecord *sample, int32_t volume, int32_t frequency) {
    ChannelGuard guard(ChannelLock);
    if (!audioChanels || !Playable(sample)) return;
    ChannelRecord *record = &audioChanels[channel];
    if (record->data != SampleData(sample)) Start(record, sample, volume, frequency);
    record->volume = volume;
    record->step = StepFor(frequency);
}

static void Stop(ChannelRecord *channel) {
    channel->position = 0;
    channel->data = 0;
}

void StopSample(int32_t channel) {
    ChannelGuard guard(ChannelLock);
    if (audioChanels) Stop(&audioChanels[channel]);
}

void StopSound(void) {
    ChannelGuard guard(ChannelLock);
    if (!audioChanels) return;
    for (int32_t i = 0; i < MIXER_CHANNELS; i++) Stop(&audioChanels[i]);
}

// The first idle channel of the range; else, when stealing, the quietest, with
// channel last winning a tie it is part of and the lowest number winning others.
static int32_t ChooseChannel(int32_t first, int32_t last, int32_t steal) {
    for (int32_t i = first; i <= last; i++) {
        if (!audioChanels[i].data) return i;
    }
    if (!steal) return -1;
    int32_t chosen = last;
    for (int32_t i = first; i < last; i++) {
        if (audioChanels[i].volume < audioChanels[chosen].volume) chosen = i;
    }
    return chosen;
}

int32_t PlaySample(int32_t first, int32_t last, SampleRecord *sample, int32_t volume,
                   int32_t frequency, int32_t steal) {
    ChannelGuard guard(ChannelLock);
    if (!audioChanels || !Playable(sample)) return -1;
    int32_t channel = ChooseChannel(first, last, steal);
    if (channel >= 0) Start(&audioChanels[channel], sample, volume, frequency);
    return channel;
}

void SetChanelVol(int32_t channel, int32_t volume) {
    ChannelGuard guard(ChannelLock);
    if (audioChanels) audioChanels[channel].volume = volume;
}

void SetChanelFreq(int32_t channel, int32_t frequency) {
    ChannelGuard guard(ChannelLock);
    if (audioChanels) audioChanels[channel].step = StepFor(frequency);
}

// Only the game's thread writes Volume, so reading it here needs no lock.
int32_t GetVol(void) { return Volume / 8; }

void SetVol(int32_t value) {
    ChannelGuard guard(ChannelLock);
    Volume = value * 8;
}
