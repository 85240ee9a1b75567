// Mixing one 1000-sample buffer with all 32 channels playing, each at its own
// rate and volume: the work the output thread does at every buffer completion.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sound/audiointerface.h"
#include "sound/samples.h"
#include "sound/sndmgr.h"

namespace {

// A second's sample, mixed a sound manager's buffer at a time.
enum { SAMPLE_LENGTH = SND_RATE, BUFFER_SAMPLES = SND_BUFFER_SAMPLES };

void MixBufferOf32Channels(benchmark::State &state) {
    std::vector<int32_t> words(2 + SAMPLE_LENGTH / 2);
    SampleRecord *sample = reinterpret_cast<SampleRecord *>(words.data());
    sample->count = SAMPLE_LENGTH;
    sample->loopControl = 0;
    std::mt19937 noise(1);
    for (int32_t i = 0; i < SAMPLE_LENGTH; i++) SampleData(sample)[i] = int16_t(noise());

    ChannelRecord table[MIXER_CHANNELS];
    InitAudio(SND_RATE, table);
    for (int32_t i = 0; i < MIXER_CHANNELS; i++) StartSample(i, sample, 32 + 4 * i, 4000 + 250 * i);
    int16_t buffer[BUFFER_SAMPLES];
    for (auto _ : state) {
        OS5StreamCallback(table, 1, buffer, BUFFER_SAMPLES);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BUFFER_SAMPLES);
    state.counters["per_output_sample"] = benchmark::Counter(
        double(state.iterations()) * BUFFER_SAMPLES,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    InitAudio(SND_RATE, nullptr);
}
BENCHMARK(MixBufferOf32Channels);

}  // namespace

BENCHMARK_MAIN();
