// Yamaha ADPCM: 4-bit codes, two to a byte, the earlier sample in the low nibble.
#pragma once
#include <cstdint>
#include <vector>

// The decoder's state between two codes.
struct AdpcmState {
    int32_t predictor = 0;
    int32_t step = 127;
};

// One decoder step: the sample that code gives, the state moved on.
int16_t AdpcmDecodeStep(AdpcmState &state, uint8_t code);

// At every sample the code whose decoded sample lies closest to the signal,
// the decoder's state following each chosen code. An odd sample count is
// padded with a repeat of the last sample.
std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t> &pcm);

// The sound resource: code byte count, loop control (negative: plays once;
// 0: repeats from its start), then the codes; words little-endian.
std::vector<uint8_t> SoundResource(const std::vector<uint8_t> &codes, int32_t loopControl);
