/*
 * Compresses 16-bit samples by running the decoder inside the encoder: each sample is tried
 * against all sixteen codes, and the winner is decoded once more to move the running state on.
 * SoundResource then puts an eight-byte header in front of the packed codes.
 */
#include "adpcm_encoder.h"

#include <cstdlib>

namespace {

const int32_t DIFF[16] = {1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15};
const int32_t SCALE[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                           230, 230, 230, 230, 307, 409, 512, 614};
enum { MIN_STEP = 127, MAX_STEP = 24576 };

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

void Put32(std::vector<uint8_t> &out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

}   // namespace

// From a fresh state, code 7 gives (15 * 127 + 4) / 8 = 238 as the sample and 127 * 614 >> 8 = 304
// as the next step. Code 0 would shrink the step to 114, so the clamp holds it at 127.
int16_t AdpcmDecodeStep(AdpcmState &state, uint8_t code) {
    code &= 0xF;
    // Rounded to nearest, halves away from zero, before the truncating division.
    int32_t difference = DIFF[code] * state.step + (code < 8 ? 4 : -4);
    state.predictor = Clamp(state.predictor + difference / 8, -32768, 32767);
    state.step = Clamp((state.step * SCALE[code]) >> 8, MIN_STEP, MAX_STEP);
    return int16_t(state.predictor);
}

std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t> &pcm) {
    std::vector<int16_t> signal = pcm;
    if (signal.size() % 2) signal.push_back(signal.back());   // never empty here
    std::vector<uint8_t> codes(signal.size() / 2, 0);
    AdpcmState state;
    for (size_t i = 0; i < signal.size(); i++) {
        uint8_t best = 0;
        int32_t bestError = -1;
        for (uint8_t code = 0; code < 16; code++) {
            // A copy, so a rejected code leaves the real state alone.
            AdpcmState trial = state;
            int32_t error = std::abs(AdpcmDecodeStep(trial, code) - int32_t(signal[i]));
            // The strict comparison keeps the lower code on a tie.
            if (bestError < 0 || error < bestError) {
                best = code;
                bestError = error;
            }
        }
        AdpcmDecodeStep(state, best);
        codes[i / 2] |= uint8_t(i % 2 ? best << 4 : best);
    }
    return codes;
}

std::vector<uint8_t> SoundResource(const std::vector<uint8_t> &codes, int32_t loopControl) {
    std::vector<uint8_t> out;
    Put32(out, uint32_t(codes.size()));
    Put32(out, uint32_t(loopControl));
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}
