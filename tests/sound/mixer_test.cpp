/*
 * Fills a channel table through the calls that start, change and stop sounds, then pulls buffers
 * from the stream callback and compares them sample by sample. Positions, steps and volumes are
 * fixed-point numbers with 8 fractional bits, so 256 stands for one whole sample or for unity
 * volume. InitAudio decides which table the channel calls work on, and the fixture hands it one of
 * its own, so a test can read a channel's fields straight after a call. The master Volume is a
 * global that outlives a test, so the fixture sets it again each time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sound/audiointerface.h"
#include "test_samples.h"

namespace {

// A mixer over a table of its own, at the output rate, at unity volume.
class Mixer : public ::testing::Test {
protected:
    // InitAudio comes before any channel call, because those calls work on the table it was given
    // last.
    void SetUp() override {
        InitAudio(8000, table_);
        Volume = 256;
    }
    // The table is a member and dies with the fixture, so it is detached before a later call could
    // write into freed memory.
    void TearDown() override { InitAudio(8000, nullptr); }

    // Streams count from 1, because an owner of 0 marks a channel that no stream has taken yet.
    std::vector<int16_t> Mix(int32_t count, int32_t stream = 1) {
        std::vector<int16_t> buffer(size_t(count), 12345);   // must be cleared first
        EXPECT_EQ(OS5StreamCallback(table_, stream, buffer.data(), count), 1);
        return buffer;
    }
    ChannelRecord &Channel(int32_t i) { return table_[i]; }

    ChannelRecord table_[MIXER_CHANNELS];
};

// The step is frequency * 256 / 8000. At 4000 Hz that is 128, so two outputs pass before the
// position reaches the next sample, and each ramp value is heard twice.
TEST_F(Mixer, StepFollowsTheFrequency) {
    struct {
        int32_t frequency, step;
        std::vector<int16_t> output;
    } const cases[] = {
        {8000, 256, {0, 1, 2, 3, 4, 5}},
        {4000, 128, {0, 0, 1, 1, 2, 2}},
        {16000, 512, {0, 2, 4, 6, 8, 10}},
    };
    TestSample ramp = TestSample::Ramp(100, -1);
    for (const auto &c : cases) {
        // Starting puts the position back to 0, so each case begins at the top of the ramp
        // although the channel is still playing the last one.
        StartSample(0, ramp.record(), 256, c.frequency);
        EXPECT_EQ(Channel(0).step, c.step) << c.frequency;
        EXPECT_EQ(Mix(6), c.output) << c.frequency;
    }
}

// -1001 * 64 / 256 is -250.25, which must become -250; an arithmetic shift would give -251. In the
// three-voice case -40000 is clamped to -32767 after the second channel, and the third lifts it to
// -12767. One clamp after the last channel would give -20000 instead.
TEST_F(Mixer, ScalesAddsAndClampsEachChannel) {
    struct Voice {
        int16_t value;
        int32_t volume;
    };
    struct {
        const char *name;
        std::vector<Voice> voices;   // on channels 0, 1, ...
        int16_t expected;
    } const cases[] = {
        {"unity", {{1000, 256}}, 1000},
        {"a quarter", {{1000, 64}}, 250},
        {"a quarter truncates toward zero", {{-1001, 64}}, -250},
        {"the sum stops at 32767", {{20000, 256}, {20000, 256}}, 32767},
        {"the sum stops at -32767, not -32768", {{-20000, 256}, {-20000, 256}}, -32767},
        {"the clamp comes at each channel", {{-20000, 256}, {-20000, 256}, {20000, 256}}, -12767},
        {"a silent channel adds nothing", {{1000, 256}, {30000, 0}}, 1000},
    };
    std::vector<TestSample> samples;
    for (const auto &c : cases) {
        samples.clear();
        for (size_t i = 0; i < c.voices.size(); i++) {
            samples.push_back(TestSample::Constant(c.voices[i].value, 10, 0));
        }
        // Voices start only once the vector is complete, so it no longer grows while channels
        // point at sample data.
        for (size_t i = 0; i < c.voices.size(); i++) {
            StartSample(int32_t(i), samples[i].record(), c.voices[i].volume, 8000);
        }
        EXPECT_EQ(Mix(4), std::vector<int16_t>(4, c.expected)) << c.name;
        // The next case may use fewer channels, and samples.clear() frees the data these ones
        // point to, so they must be idle first.
        StopSound();
    }
}

// For 1000 outputs both voices sound, 7 + 1 = 8; the other 500 hold only the hum's 1. The ended
// channel goes idle by itself, with data null and position 0, while its neighbour plays on.
TEST_F(Mixer, OneShotEndsInsideTheBuffer) {
    TestSample shot = TestSample::Constant(7, 1000, -1);
    TestSample hum = TestSample::Constant(1, 10, 0);
    StartSample(3, shot.record(), 256, 8000);
    StartSample(4, hum.record(), 256, 8000);
    std::vector<int16_t> out = Mix(1500);
    std::vector<int16_t> expected(1000, 8);
    expected.resize(1500, 1);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(Channel(3).data, nullptr);
    EXPECT_EQ(Channel(3).position, 0);
    EXPECT_NE(Channel(4).data, nullptr);
}

// After 667 steps the position is 667 * 384 = 256128, past the length of 1000 * 256 = 256000. The
// 128 left over carries into the next pass; a restart at 0 would lose half a sample here.
TEST_F(Mixer, RepeatingSampleKeepsTheOvershoot) {
    TestSample ramp = TestSample::Ramp(1000, 0);
    StartSample(0, ramp.record(), 256, 12000);
    ASSERT_EQ(Channel(0).step, 384);
    std::vector<int16_t> first = Mix(667);
    EXPECT_EQ(first.back(), 999);     // read at 666 * 384 = 255744
    EXPECT_EQ(Channel(0).position, 128);   // 256128 - 256000
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{0, 2}));   // at 128, then 512
}

// A repeat point counts whole samples and is valid only below the sample count, here 0 to 9.
// INT32_MAX * 256 does not fit in 32 bits, so the last case also covers a point that cannot simply
// be scaled.
TEST_F(Mixer, PositiveLoopRepeatsFromItsPoint) {
    struct {
        const char *name;
        int32_t loopControl;
        std::vector<int16_t> output;
    } const cases[] = {
        {"from sample 6", 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 7, 8, 9, 6, 7}},
        {"from the last sample", 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9}},
        {"at the end means from the start", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5}},
        {"far past the end means from the start", INT32_MAX,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        TestSample ramp = TestSample::Ramp(10, c.loopControl);
        StartSample(0, ramp.record(), 256, 8000);
        EXPECT_EQ(Mix(16), c.output) << c.name;
        StopSample(0);
    }
}

// The length is 3 * 256 = 768 and one step is 2048. Taking the length off once leaves 1280, still
// past the end, so the overshoot is dropped. With loop control 2 the position becomes 512, which
// reads sample 2 again.
TEST_F(Mixer, StepsLargerThanTheSampleNeverReadOutside) {
    struct {
        int32_t loopControl;
        std::vector<int16_t> output;
    } const cases[] = {
        {0, {0, 0, 0}},   // an overshoot past a whole sample restarts at 0
        {2, {0, 2, 2}},   // ... or at the repeat point
    };
    for (const auto &c : cases) {
        TestSample ramp = TestSample::Ramp(3, c.loopControl);
        StartSample(0, ramp.record(), 256, 8000 * 8);   // 8 samples a step
        EXPECT_EQ(Mix(3), c.output) << c.loopControl;
        StopSample(0);
    }
}

// The master volume is applied to the clamped sum as sum * Volume / 256, truncated toward zero: -3
// * 128 / 256 gives -1. At 512 the result 40000 wraps to 40000 - 65536 = -25536.
TEST_F(Mixer, MasterVolumeScalesWithoutClamp) {
    struct {
        int32_t volume;
        int16_t in, out;
    } const cases[] = {
        {256, 32767, 32767}, {256, -32767, -32767}, {128, -3, -1},
        {128, 1001, 500},    {0, 1000, 0},
        {512, 20000, -25536},   // 40000 kept to 16 bits
    };
    for (const auto &c : cases) {
        TestSample sample = TestSample::Constant(c.in, 4, 0);
        StartSample(0, sample.record(), 256, 8000);
        // Set after the start on purpose: the master volume counts when the buffer is mixed, not
        // when the sound begins.
        Volume = c.volume;
        EXPECT_EQ(Mix(2), std::vector<int16_t>(2, c.out)) << c.volume << " " << c.in;
        StopSample(0);
    }
}

// Repeating SetSample with the same sample changes volume and step but leaves position and owner,
// so the music does not jump.
TEST_F(Mixer, SetSampleKeepsTheSameSampleAndRestartsAnother) {
    TestSample music = TestSample::Ramp(1000, 0);
    TestSample other = TestSample::Ramp(1000, 0);
    SetSample(0, music.record(), 256, 8000);
    Mix(100);
    SetSample(0, music.record(), 64, 4000);   // as the game does every frame
    EXPECT_EQ(Channel(0).position, 100 << 8);
    EXPECT_EQ(Channel(0).owner, 1);
    EXPECT_EQ(Channel(0).volume, 64);
    EXPECT_EQ(Channel(0).step, 128);
    // Both ramps hold the same values, so a restart here shows that samples are told apart by
    // address and not by content.
    SetSample(0, other.record(), 256, 8000);
    EXPECT_EQ(Channel(0).data, other.data());
    EXPECT_EQ(Channel(0).position, 0);
    EXPECT_EQ(Channel(0).owner, 0);
}

// A negative loop control is scaled like any other and keeps its sign, which is what marks a
// one-shot.
TEST_F(Mixer, StartingFillsTheChannel) {
    TestSample sample = TestSample::Ramp(50, -3);
    StartSample(9, sample.record(), 200, 16000);
    const ChannelRecord &c = Channel(9);
    EXPECT_EQ(c.data, sample.data());
    EXPECT_EQ(c.position, 0);
    EXPECT_EQ(c.length, 50 << 8);
    EXPECT_EQ(c.loop, -3 * 256);
    EXPECT_EQ(c.step, 512);
    EXPECT_EQ(c.volume, 200);
    EXPECT_EQ(c.owner, 0);
}

// Channels 0 to 16 are searched, both ends included. Idle ones win; otherwise stealing begins with
// the last channel and moves only to a strictly quieter one, which explains the ties. Channels
// above 16 are idle here, yet the first case still gives -1.
TEST_F(Mixer, PlaySampleChoosesAChannel) {
    struct {
        const char *name;
        std::vector<int32_t> idle;                        // channels left idle in 0..16
        std::vector<std::pair<int32_t, int32_t>> volumes;   // others play at 256
        int32_t steal, expected;
    } const cases[] = {
        {"all busy, no steal", {}, {}, 0, -1},
        {"the only idle channel", {5}, {}, 0, 5},
        {"the first idle channel", {12, 4, 9}, {}, 0, 4},
        {"an idle channel before any steal", {16}, {{3, 1}}, 1, 16},
        {"the quietest, lowest number first", {}, {{3, 64}, {7, 64}}, 1, 3},
        {"a tie of all goes to the last", {}, {}, 1, 16},
        {"a tie with the last goes to the last", {}, {{2, 64}, {16, 64}}, 1, 16},
        {"quieter than the last", {}, {{16, 64}, {11, 10}}, 1, 11},
    };
    TestSample busy = TestSample::Constant(1, 10, 0);
    TestSample sound = TestSample::Constant(2, 10, -1);
    for (const auto &c : cases) {
        StopSound();
        for (int32_t i = 0; i <= 16; i++) StartSample(i, busy.record(), 256, 8000);
        for (int32_t i : c.idle) StopSample(i);
        for (auto [channel, volume] : c.volumes) SetChanelVol(channel, volume);
        // The copy lets the loop below check that no channel but the chosen one got other data.
        // When -1 is expected, that covers the whole table.
        std::vector<ChannelRecord> before(table_, table_ + MIXER_CHANNELS);

        EXPECT_EQ(PlaySample(0, 16, sound.record(), 256, 8000, c.steal), c.expected) << c.name;
        for (int32_t i = 0; i < MIXER_CHANNELS; i++) {
            const void *expectedData = i == c.expected ? sound.data() : before[size_t(i)].data;
            EXPECT_EQ(Channel(i).data, expectedData) << c.name << " channel " << i;
        }
    }
}

// Two streams mixing one channel would play it at double speed, so a stream skips channels that
// another one owns.
TEST_F(Mixer, ChannelBelongsToTheFirstStreamThatMixesIt) {
    TestSample sample = TestSample::Constant(100, 1000, 0);
    StartSample(2, sample.record(), 256, 8000);
    EXPECT_EQ(Mix(10, 4), std::vector<int16_t>(10, 100));
    EXPECT_EQ(Channel(2).owner, 4);
    EXPECT_EQ(Mix(10, 1), std::vector<int16_t>(10, 0));
    EXPECT_EQ(Channel(2).position, 10 << 8);   // stream 1 did not advance it
    StartSample(2, sample.record(), 256, 8000);   // a restart frees it for any stream
    EXPECT_EQ(Mix(10, 1), std::vector<int16_t>(10, 100));
    EXPECT_EQ(Channel(2).owner, 1);
}

TEST_F(Mixer, StopAndFrequencyChanges) {
    TestSample ramp = TestSample::Ramp(100, 0);
    for (int32_t i = 0; i < MIXER_CHANNELS; i++) StartSample(i, ramp.record(), 1, 8000);
    StopSample(31);
    EXPECT_EQ(Channel(31).data, nullptr);
    EXPECT_NE(Channel(30).data, nullptr);
    SetChanelFreq(30, 2000);
    EXPECT_EQ(Channel(30).step, 64);
    StopSound();
    for (int32_t i = 0; i < MIXER_CHANNELS; i++) EXPECT_EQ(Channel(i).data, nullptr) << i;
    EXPECT_EQ(Mix(3), std::vector<int16_t>(3, 0));
}

TEST_F(Mixer, NothingStartsWithoutTableOrSample) {
    TestSample sample = TestSample::Constant(1, 10, 0);
    // A sample with a count of 0 is refused like a null one, so no channel starts with a length of
    // 0.
    TestSample empty({}, 0);
    EXPECT_EQ(PlaySample(0, 16, nullptr, 256, 8000, 1), -1);
    EXPECT_EQ(PlaySample(0, 16, empty.record(), 256, 8000, 1), -1);
    StartSample(0, nullptr, 256, 8000);
    SetSample(1, nullptr, 256, 8000);
    StartSample(2, empty.record(), 256, 8000);
    for (int32_t i = 0; i < 3; i++) EXPECT_EQ(Channel(i).data, nullptr);

    InitAudio(8000, nullptr);   // as when there is no sound output
    EXPECT_EQ(PlaySample(0, 16, sample.record(), 256, 8000, 1), -1);
    StartSample(0, sample.record(), 256, 8000);
    SetSample(0, sample.record(), 256, 8000);
    SetChanelVol(0, 5);
    SetChanelFreq(0, 5);
    StopSample(0);
    StopSound();
    // The table is read directly here: had a call still reached it after the detach, the volume
    // would be 5.
    EXPECT_EQ(Channel(0).data, nullptr);
    EXPECT_EQ(Channel(0).volume, 0);
}

TEST_F(Mixer, InitAudioMakesEveryChannelIdle) {
    TestSample sample = TestSample::Constant(1, 10, 0);
    for (int32_t i = 0; i < MIXER_CHANNELS; i++) StartSample(i, sample.record(), 256, 8000);
    InitAudio(8000, table_);
    for (int32_t i = 0; i < MIXER_CHANNELS; i++) EXPECT_EQ(Channel(i).data, nullptr) << i;
}

// SetVol multiplies by 8, so the game's 32 becomes unity, 256. GetVol divides by 8 again, and 7 /
// 8 gives 0.
TEST(MasterVolume, GameScaleIsAnEighth) {
    struct {
        int32_t set, volume, get;
    } const cases[] = {{32, 256, 32}, {3, 24, 3}, {0, 0, 0}, {16, 128, 16}};
    for (const auto &c : cases) {
        SetVol(c.set);
        EXPECT_EQ(Volume, c.volume) << c.set;
        EXPECT_EQ(GetVol(), c.get) << c.set;
    }
    Volume = 7;   // set otherwise than through SetVol: truncated
    EXPECT_EQ(GetVol(), 0);
    // Puts the global back to unity for whatever runs next.
    SetVol(32);
}

}  // namespace
