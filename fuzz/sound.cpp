// A compressed sound resource: expanded as the game loads its sounds, then
// started on a mixer channel at a volume and pitch taken from its bytes and
// mixed for a few buffers, once and again from its loop point. The lighter
// variant takes short ones only.
#include "fuzz/harness.h"
#include "sound/audiointerface.h"
#include "resources/resources.h"
#include "sound/samples.h"
#include "sound/sndmgr.h"

enum {
    SOUND_HEADER = 8,   // count, loop control
    MIX_BUFFERS = 4,
};

static const uint32_t SOUND_TYPE = RscType("sndr");

static uint32_t Byte(const uint8_t *data, size_t size, size_t at) { return at < size ? data[at] : 0; }

// buffers of length samples each.
static void Mix(SampleRecord *sample, const uint8_t *data, size_t size, int buffers, int length) {
    int32_t volume = int32_t(Byte(data, size, 8) | Byte(data, size, 9) << 8) % 512;
    int32_t frequency = 1 + int32_t(Byte(data, size, 10) | Byte(data, size, 11) << 8);
    StartSample(0, sample, volume, frequency);
    SetSample(1, sample, 256, SND_RATE);
    int16_t buffer[SND_BUFFER_SAMPLES];
    for (int i = 0; i < buffers; i++) OS5StreamCallback(audioChanels, 1, buffer, length);
    StopSample(0);
    StopSample(1);
}

static std::string LoadAndMix(const uint8_t *data, size_t size, int buffers, int length) {
    FuzzStartSound();
    FuzzWriteArchive({{"sndr", 0, data, size}});
    SampleRecord *sample = LoadCompressedSoundHead(SOUND_TYPE, 0);
    if (!sample) return "no sample";
    // Two PCM samples a byte, and only bytes the resource holds.
    FUZZ_CHECK(size > SOUND_HEADER && sample->count > 0 && sample->count % 2 == 0);
    FUZZ_CHECK(uint64_t(sample->count) <= 2 * uint64_t(size - SOUND_HEADER));
    Mix(sample, data, size, buffers, length);
    std::string summary = "sample of " + std::to_string(sample->count);
    Free(sample);
    return summary;
}

std::string FuzzSound(const uint8_t *data, size_t size) {
    return LoadAndMix(data, size, MIX_BUFFERS, SND_BUFFER_SAMPLES);
}

// At the output's rate, one buffer of this length plays a short sound past its end.
enum { SHORT_BUFFER_SAMPLES = 2 * SHORT_SOUND_BYTES };

std::string FuzzSoundShort(const uint8_t *data, size_t size) {
    if (size > SHORT_SOUND_BYTES) return "beyond " + std::to_string(SHORT_SOUND_BYTES) + " bytes";
    return LoadAndMix(data, size, 1, SHORT_BUFFER_SAMPLES);
}
