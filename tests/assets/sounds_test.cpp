// The sounds of the built archive decoded by the game's decoder, and the
// encoder and synthesiser that made them.
#include <gtest/gtest.h>

#include <cmath>

#include "adpcm_encoder.h"
#include "resources/resources.h"
#include "sound/samples.h"
#include "support/built_archive.h"
#include "support/support.h"
#include "synth.h"

namespace {

// Checks sounds in two directions. Built resources are unpacked, decoded and compared with signals
// synthesised afresh from the same effects and score, while the encoder and score parser are
// tested on small inputs made here. DecodeResource strips the eight-byte header before decoding;
// Decode takes bare codes. Both yield two samples per byte, so lengths are compared after rounding
// up to an even count. The helpers only record failures, so tests assert on sizes before indexing
// or comparing samples.
struct Resource {
    int32_t loopControl = 0;
    std::vector<int16_t> decoded;
};

// The header is two little-endian 32-bit values, the code byte count and then the loop control.
// Input that is too short or has a wrong count gives no samples, which the callers' size checks
// catch.
Resource DecodeResource(const std::vector<uint8_t> &bytes) {
    Resource resource;
    if (bytes.size() < 8) return resource;
    // The top byte is widened before its shift because 0x80 or more shifted by 24 would not fit a
    // signed int.
    uint32_t count = uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    resource.loopControl = int32_t(uint32_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24));
    EXPECT_EQ(count, bytes.size() - 8);
    if (count != bytes.size() - 8) return resource;
    resource.decoded.resize(2 * size_t(count));
    adpcm2pcm(resource.decoded.data(), bytes.data() + 8, count);
    return resource;
}

std::vector<int16_t> Decode(const std::vector<uint8_t> &codes) {
    std::vector<int16_t> decoded(2 * codes.size());
    adpcm2pcm(decoded.data(), codes.data(), uint32_t(codes.size()));
    return decoded;
}

// Decibels of signal power over error power; 20 means the error has a hundredth of the power. The
// decoded side may be one padding sample longer but never shorter, as the loop indexes it by the
// signal's length. An exact match divides by zero and gives infinity, which still passes a
// minimum.
double SignalToNoise(const std::vector<int16_t> &signal, const std::vector<int16_t> &decoded) {
    double power = 0, noise = 0;
    for (size_t i = 0; i < signal.size(); i++) {
        power += double(signal[i]) * signal[i];
        noise += double(decoded[i] - signal[i]) * (decoded[i] - signal[i]);
    }
    return 10 * std::log10(power / noise);
}

Score MenuScore() {
    Score score;
    std::string error;
    EXPECT_TRUE(ParseScore(ReadText(std::string(VANTOREL_SOURCE_DIR) + "/assets/sounds/menu.score"), "menu.score",
                           &score, &error))
        << error;
    return score;
}

}   // namespace

TEST(BuiltSounds, DecodeCloseToWhatWasSynthesised) {
    UseBuiltArchive();
    Score menu = MenuScore();
    ASSERT_FALSE(menu.voices.empty());
    const struct {
        const char *type;
        uint16_t id;
        std::vector<int16_t> signal;
        int32_t loopControl;
    } sounds[] = {
        {"sndr", 0, SynthesiseEffect(0), -1}, {"sndr", 1, SynthesiseEffect(1), -1},
        {"sndr", 2, SynthesiseEffect(2), -1}, {"sndr", 3, SynthesiseEffect(3), -1},
        {"zik_", 0, RenderScore(menu), 0},
    };
    for (const auto &sound : sounds) {
        SCOPED_TRACE(std::string(sound.type) + " " + std::to_string(sound.id));
        Resource resource = DecodeResource(BuiltResource(RscType(sound.type[0] == 's' ? "sndr" : "zik_"), sound.id));
        EXPECT_EQ(resource.loopControl, sound.loopControl);
        // An odd signal gains one sample from the padded last byte: 5 samples become 3 bytes and
        // decode to 6.
        ASSERT_EQ(resource.decoded.size(), (sound.signal.size() + 1) / 2 * 2);
        EXPECT_GE(SignalToNoise(sound.signal, resource.decoded), 20.0);
    }
}

TEST(BuiltSounds, TheMusicLoopsWithoutAJump) {
    UseBuiltArchive();
    Resource music = DecodeResource(BuiltResource(RscType("zik_"), 0));
    ASSERT_FALSE(music.decoded.empty());
    double seconds = double(music.decoded.size()) / SAMPLE_RATE;
    EXPECT_GE(seconds, 10.0);
    EXPECT_LE(seconds, 30.0);
    int peak = 0;
    // Widening to int first keeps the absolute value of -32768 representable.
    for (int16_t sample : music.decoded) peak = std::max(peak, std::abs(int(sample)));
    // The step from the last sample back to the first is as small as a quiet sample.
    EXPECT_LT(std::abs(music.decoded.back() - music.decoded.front()), peak / 50);
}

TEST(AdpcmEncoder, FindsTheCodesOfAnyDecodableSignal) {
    // Codes chosen to wander without touching the predictor's limits, where
    // different codes would give the same sample: large codes only while the
    // step is small, and always back towards zero.
    std::vector<uint8_t> codes;
    // This state follows the decoder through the codes, so each new code can be chosen from the
    // current step and predictor.
    AdpcmState state;
    uint32_t seed = 12345;
    for (int i = 0; i < 4000; i++) {
        // Fixed seed and wrapping 32-bit arithmetic give the same codes on every run. The upper
        // bits are used because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        uint8_t magnitude = uint8_t((seed >> 16) % (state.step < 2000 ? 8 : 4));
        // Bit 8 is the sign, set while the predictor is above zero to pull it down.
        uint8_t code = uint8_t(magnitude | (state.predictor > 0 ? 8 : 0));
        AdpcmDecodeStep(state, code);
        // The first code of a pair fills the low four bits of a new byte, the second its high
        // four.
        if (i % 2)
            codes.back() |= uint8_t(code << 4);
        else
            codes.push_back(code);
    }
    EXPECT_EQ(EncodeAdpcm(Decode(codes)), codes);
}

TEST(AdpcmEncoder, PadsAnOddSampleAndKeepsAnEmptySignalEmpty) {
    EXPECT_TRUE(EncodeAdpcm({}).empty());
    std::vector<uint8_t> codes = EncodeAdpcm({16, 32, 48});
    ASSERT_EQ(codes.size(), 2u);
    std::vector<int16_t> decoded = Decode(codes);
    // Three samples take two bytes, or four codes; the fourth decoded sample is padding and is
    // left out.
    EXPECT_EQ(std::vector<int16_t>(decoded.begin(), decoded.begin() + 3), (std::vector<int16_t>{16, 32, 48}));
}

TEST(AdpcmEncoder, ResourceHeaderCountsBytesAndKeepsTheLoopControl) {
    std::vector<uint8_t> resource = SoundResource({0x12, 0x34, 0x56}, -1);
    // The count 3 comes first, then -1 as four 0xFF bytes, low byte first.
    EXPECT_EQ(resource, (std::vector<uint8_t>{3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56}));
}

TEST(Score, AFourForty) {
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore("tempo 60\nvoice v sine 0.5 100\nnotes v A4:2\n", "a.score", &score, &error)) << error;
    std::vector<int16_t> pcm = RenderScore(score);
    // At tempo 60 a beat lasts one second, so A4:2 fills two.
    ASSERT_EQ(pcm.size(), size_t(2 * SAMPLE_RATE));
    int rising = 0;   // upward zero crossings over the middle second
    // One second of samples makes the count equal the frequency in hertz; a crossing at either
    // edge may shift it by one, hence the tolerance.
    for (size_t i = SAMPLE_RATE / 2; i < SAMPLE_RATE * 3 / 2; i++) rising += pcm[i - 1] < 0 && pcm[i] >= 0;
    EXPECT_NEAR(rising, 440, 1);
}

TEST(Score, MistakesAreReportedWithTheirLine) {
    // Some mistakes show only once the whole text is read, yet name an earlier line: voices of 1
    // and 2 beats are reported at the second voice's declaration, and a voice without notes at its
    // own.
    const struct {
        const char *text;
        const char *where;
    } cases[] = {
        {"tempo 0\n", "s:1:"},
        {"voice v buzz 0.5 1\n", "s:1:"},
        {"voice v sine 1.5 1\n", "s:1:"},
        {"voice v sine 0.5 1\nnotes w C4:1\n", "s:2:"},
        {"voice v sine 0.5 1\nnotes v H4:1\n", "s:2:"},
        {"voice v sine 0.5 1\nnotes v C4:0\n", "s:2:"},
        {"voice v sine 0.5 1\nnotes v C4\n", "s:2:"},
        {"voice v sine 0.5 1\n\nfanfare\n", "s:3:"},
        {"voice v sine 0.5 1\nvoice w sine 0.5 1\nnotes v C4:1\nnotes w C4:2\n", "s:2:"},
        {"voice v sine 0.5 1\nvoice v soft 0.5 1\n", "s:2:"},
        {"tempo 90\nvoice v sine 0.5 1\n\n", "s:2:"},
        {"# nothing\n", "s:1:"},
    };
    for (const auto &c : cases) {
        Score score;
        std::string error;
        EXPECT_FALSE(ParseScore(c.text, "s", &score, &error)) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " gave " << error;
    }
}
