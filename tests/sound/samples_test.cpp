/*
 * Checks the ADPCM decoder on short byte strings, then the loader that reads sound resources from
 * an archive and turns them into samples. Each loader test writes its own archive, installs a
 * headless device and starts the sound manager, because nothing loads without sound output. A
 * resource is an 8-byte header, byte count and loop control, followed by the codes, and each code
 * byte decodes to two samples. A loaded sample belongs to the caller and is given back with Free,
 * or through FreeSounds for the sndr table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless/waveout.h"
#include "resources/resources.h"
#include "sound/samples.h"
#include "sound/sndmgr.h"
#include "support/support.h"

namespace {

std::vector<int16_t> Decode(const std::vector<uint8_t> &bytes) {
    // The decoder writes two samples per byte and is told only the input size, so the output must
    // already have this room.
    std::vector<int16_t> pcm(2 * bytes.size());
    adpcm2pcm(pcm.data(), bytes.data(), uint32_t(bytes.size()));
    return pcm;
}

std::vector<uint8_t> Repeat(uint8_t byte, size_t count, std::vector<uint8_t> after = {}) {
    std::vector<uint8_t> bytes(count, byte);
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

struct DecodeCase {
    const char *name;
    std::vector<uint8_t> input;
    std::vector<int16_t> lastSamples;   // the end of the output
};

// The values fit a change of ((2 * code + 1) * step + 4) / 8. Code 7 at step 127 gives 1909 / 8 =
// 238, then at step 304 it gives 4564 / 8 = 570, which adds up to 808. Bit 3 of the code is the
// sign.
TEST(Adpcm, DecodesTheStandardTables) {
    const DecodeCase cases[] = {
        {"zero codes keep the lowest step", {0x00}, {16, 32}},
        {"code 8 is the negative of code 0", {0x88}, {-16, -32}},
        {"code 7 grows the step 127, 304, 729", {0x77}, {238, 808}},
        {"the low nibble plays first", {0x07, 0x0F}, {238, 276, -236, -154}},
        // A run of the largest code pins the predictor at the top; the next
        // code 8 falls by exactly (24576 + 4) / 8, so the step stopped at 24576.
        {"the predictor and the step stop at their highest", Repeat(0x77, 20, {0x08}),
         {32767, 32767, 32767 - 3072, 32767 - 3072 + 2760}},
        {"the predictor stops at -32768", Repeat(0xFF, 20), {-32768, -32768}},
    };
    for (const DecodeCase &c : cases) {
        std::vector<int16_t> pcm = Decode(c.input);
        // Without this check a short output would put the start of the tail before the vector's
        // beginning.
        ASSERT_GE(pcm.size(), c.lastSamples.size()) << c.name;
        std::vector<int16_t> tail(pcm.end() - long(c.lastSamples.size()), pcm.end());
        EXPECT_EQ(tail, c.lastSamples) << c.name;
    }
}

// The first run leaves both predictor and step far from their starting values, so any state kept
// between calls would change the second.
TEST(Adpcm, EachSoundStartsAfresh) {
    std::vector<int16_t> first = Decode({0x77, 0x77});
    std::vector<int16_t> again = Decode({0x77, 0x77});
    EXPECT_EQ(first, again);
}

TEST(Adpcm, LimitClampsBothWays) {
    struct {
        int32_t value, expected;
    } const cases[] = {{5, 10}, {25, 20}, {15, 15}, {10, 10}, {20, 20}};
    for (const auto &c : cases) EXPECT_EQ(limit(c.value, 10, 20), c.expected) << c.value;
}

// The count n is written as given and need not match the codes, which lets a test build resources
// whose header promises more or less than they hold.
std::vector<uint8_t> SoundResource(uint32_t n, int32_t loopControl, std::vector<uint8_t> codes) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &n, 4);
    std::memcpy(bytes.data() + 4, &loopControl, 4);
    bytes.insert(bytes.end(), codes.begin(), codes.end());
    return bytes;
}

// An archive of sounds in a fresh directory, and a sound output to load them for.
class SoundLoading : public ::testing::Test {
protected:
    // The archive must exist before the program starts in its directory, and the device before
    // InitSndMgr, which looks for sound output.
    void Start(const std::vector<ArchiveEntry> &entries, uint32_t devices = 1) {
        WriteTestArchive(dir_.path(), entries);
        StartHeadlessIn(dir_);
        HeadlessAudioInstall(devices);
        InitSndMgr();
    }
    void TearDown() override {
        ::testing::internal::CaptureStderr();   // the shut-down line
        // The manager closes its streams while the device is still installed; only then is the
        // device removed.
        CloseSndMgr();
        ::testing::internal::GetCapturedStderr();
        HeadlessAudioRemove();
        ResetArchive();
    }
    SampleRecord *Load(uint16_t id) { return LoadCompressedSoundHead(RscType("sndr"), id); }

    TempDir dir_;
};

struct LoadCase {
    const char *name;
    std::vector<uint8_t> resource;
    std::vector<int16_t> expected;   // empty: no sample
};

// The loader decodes the smaller of N and the bytes after the header: N = 1000 with one code byte
// gives 2 samples. When that leaves nothing, or the header itself is cut short, the result is null
// and not an empty sample.
TEST_F(SoundLoading, DecodesWhatTheResourceHolds) {
    const LoadCase cases[] = {
        {"N bytes", SoundResource(2, -1, {0x07, 0x0F}), {238, 276, -236, -154}},
        {"N shorter than the data", SoundResource(1, -1, {0x07, 0x0F}), {238, 276}},
        {"N past the data decodes only what is there", SoundResource(1000, -1, {0x07}),
         {238, 276}},
        {"an N near 2^32", SoundResource(0xFFFFFFFF, -1, {0x00}),
         {16, 32}},
        {"N of 0", SoundResource(0, -1, {0x07}), {}},
        {"no codes at all", SoundResource(5, -1, {}), {}},
        {"shorter than its header", {1, 0, 0, 0, 0xFF}, {}},
    };
    std::vector<ArchiveEntry> entries;
    for (size_t i = 0; i < std::size(cases); i++) {
        entries.push_back({"sndr", uint16_t(i), cases[i].resource});
    }
    Start(entries);
    for (size_t i = 0; i < std::size(cases); i++) {
        SampleRecord *sample = Load(uint16_t(i));
        if (cases[i].expected.empty()) {
            EXPECT_EQ(sample, nullptr) << cases[i].name;
            // There is no sample to compare or free in this case.
            continue;
        }
        ASSERT_NE(sample, nullptr) << cases[i].name;
        std::vector<int16_t> pcm(SampleData(sample), SampleData(sample) + sample->count);
        EXPECT_EQ(pcm, cases[i].expected) << cases[i].name;
        Free(sample);
    }
}

// The extreme values would show any scaling or sign change on the way. The count is in samples, so
// 3 code bytes give 6.
TEST_F(SoundLoading, CopiesTheLoopControlBitForBit) {
    const int32_t loops[] = {0, -1, 1, -123456789, INT32_MIN, INT32_MAX};
    std::vector<ArchiveEntry> entries;
    for (size_t i = 0; i < std::size(loops); i++) {
        entries.push_back({"sndr", uint16_t(i), SoundResource(3, loops[i], {1, 2, 3})});
    }
    Start(entries);
    for (size_t i = 0; i < std::size(loops); i++) {
        SampleRecord *sample = Load(uint16_t(i));
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->loopControl, loops[i]);
        EXPECT_EQ(sample->count, 6);
        Free(sample);
    }
}

// The first lookup has the right type but an absent id, the second a type the archive does not
// hold.
TEST_F(SoundLoading, MissingResourceGivesNull) {
    Start({{"sndr", 0, SoundResource(1, 0, {0})}});
    EXPECT_EQ(Load(1), nullptr);
    EXPECT_EQ(LoadCompressedSoundHead(RscType("zik_"), 0), nullptr);
}

// The resource itself is valid, so null can only come from the missing device.
TEST_F(SoundLoading, NothingLoadsWithoutSoundOutput) {
    Start({{"sndr", 0, SoundResource(1, 0, {0})}}, 0);
    ASSERT_EQ(SoundAvailable(), 0);
    EXPECT_EQ(Load(0), nullptr);
}

// Id 2 is left out to show that a gap gives a null entry and does not end the loading. The
// different lengths, 2, 4 and 6 samples, show that each sound lands at the index of its id.
TEST_F(SoundLoading, LoadSoundsFillsTheTableAndFreeSoundsEmptiesIt) {
    Start({{"sndr", 0, SoundResource(1, -1, {0x00})},
           {"sndr", 1, SoundResource(2, -1, {0x00, 0x00})},
           {"sndr", 3, SoundResource(3, 0, {0x00, 0x00, 0x00})},
           {"sndr", 4, SoundResource(4, 0, {0x00, 0x00, 0x00, 0x00})}});
    LoadSounds();
    ASSERT_NE(sndr[0], nullptr);
    ASSERT_NE(sndr[1], nullptr);
    EXPECT_EQ(sndr[2], nullptr);
    ASSERT_NE(sndr[3], nullptr);
    EXPECT_EQ(sndr[0]->count, 2);
    EXPECT_EQ(sndr[1]->count, 4);
    EXPECT_EQ(sndr[3]->count, 6);
    FreeSounds();
    for (SampleRecord *sample : sndr) EXPECT_EQ(sample, nullptr);
    FreeSounds();   // an empty table stays empty
}

}  // namespace
