/*
 * Runs the sound manager over a headless device and checks how its six streams keep their buffers
 * moving. Each stream owns three buffers: two wait in the device queue and CurrentBuff names the
 * third. When a buffer finishes, the callback queues the held one, mixes new sound into the
 * finished one and holds that instead. WaveBuffer and Buff are indexed by stream *
 * SND_STREAM_BUFFERS + buffer, and a channel's owner is the stream index plus 1.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/SDLinterface.h"
#include "platform/headless/waveout.h"
#include "platform/wince/waveout.h"
#include "sound/audiointerface.h"
#include "sound/sndmgr.h"
#include "support/support.h"
#include "test_samples.h"

namespace {

// For streams the test opens itself, so that their messages do not reach the manager.
void IgnoreMessages(HWAVEOUT, uint32_t, uintptr_t, uintptr_t, uintptr_t) {}

// The sound manager over the headless test device, whose thread plays only when
// the test asks it to.
class WaveOutput : public ::testing::Test {
protected:
    // The manager is not started here, because tests choose the number of devices or take up
    // streams before it opens its own.
    void SetUp() override { StartHeadlessIn(dir_); }
    void Start(uint32_t devices = 1) {
        HeadlessAudioInstall(devices);
        InitSndMgr();
        // The tests read queues and CurrentBuff directly, so they must not look before the streams
        // have been started.
        SndMgrWaitStarted();
    }
    void TearDown() override {
        Close();
        HeadlessAudioRemove();
    }
    // Returns what the shut-down writes to stderr, which also keeps that line out of the test
    // output.
    std::string Close() {
        ::testing::internal::CaptureStderr();
        CloseSndMgr();
        return ::testing::internal::GetCapturedStderr();
    }
    // The stream's queued buffers as 0, 1, 2, in playing order.
    static std::vector<int> Queued(int s) {
        WAVEHDR *headers[8];
        int32_t count = WaveOutQueued(sound[s], headers, 8);
        std::vector<int> buffers;
        for (int32_t i = 0; i < count; i++) {
            // The distance from the stream's first header is the buffer number, 0 to 2.
            buffers.push_back(int(headers[i] - &WaveBuffer[SND_STREAM_BUFFERS * s]));
        }
        return buffers;
    }
    static std::vector<int16_t> Buffer(int s, int b) {
        const int16_t *data = Buff[SND_STREAM_BUFFERS * s + b];
        return std::vector<int16_t>(data, data + SND_BUFFER_SAMPLES);
    }
    // Plays exactly one buffer length, so every running stream finishes one buffer per call.
    static std::vector<int16_t> Play() {
        std::vector<int16_t> out(SND_BUFFER_SAMPLES);
        HeadlessAudioPlay(SND_BUFFER_SAMPLES, out.data());
        return out;
    }

    TempDir dir_;
};

const std::vector<int16_t> kSilence(SND_BUFFER_SAMPLES, 0);

TEST_F(WaveOutput, NoDeviceMeansNoSound) {
    Start(0);
    EXPECT_EQ(SoundAvailable(), 0);
    EXPECT_EQ(audioChanels, nullptr);
    for (HWAVEOUT handle : sound) EXPECT_EQ(handle, nullptr);
    TestSample sample = TestSample::Constant(1, 10, 0);
    EXPECT_EQ(PlaySample(0, 16, sample.record(), 256, 8000, 1), -1);
}

// Two buffers per stream are queued at the start and buffer 2 is held back, so CurrentBuff is 2. A
// block is one 16-bit sample, 2 bytes, which makes 8000 * 2 = 16000 bytes a second and 2000 bytes
// for 1000 samples.
TEST_F(WaveOutput, StartsSixStreamsTwoBuffersEach) {
    uint32_t before = TimGetTicks();
    Start();
    uint32_t elapsed = TimGetTicks() - before;
    EXPECT_GE(elapsed, 6u * 20u);   // 20 ms between the streams
    EXPECT_LT(elapsed, 6u * 20u + 5u);
    EXPECT_EQ(SoundAvailable(), 1);
    EXPECT_EQ(waveformat.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(waveformat.nChannels, 1);
    EXPECT_EQ(waveformat.nSamplesPerSec, 8000u);
    EXPECT_EQ(waveformat.nAvgBytesPerSec, 16000u);
    EXPECT_EQ(waveformat.nBlockAlign, 2);
    EXPECT_EQ(waveformat.wBitsPerSample, 16);
    EXPECT_EQ(waveformat.cbSize, 0);
    // A set drops duplicates, so six entries mean six different streams.
    std::set<HWAVEOUT> handles(std::begin(sound), std::end(sound));
    EXPECT_EQ(handles.size(), size_t(SND_STREAMS));
    EXPECT_EQ(handles.count(nullptr), 0u);
    for (int s = 0; s < SND_STREAMS; s++) {
        EXPECT_EQ(Queued(s), (std::vector<int>{0, 1})) << s;
        EXPECT_EQ(CurrentBuff[s], 2) << s;
        for (int b = 0; b < SND_STREAM_BUFFERS; b++) {
            const WAVEHDR &header = WaveBuffer[SND_STREAM_BUFFERS * s + b];
            EXPECT_EQ(header.dwBufferLength, 2000u);
            EXPECT_EQ(Buffer(s, b), kSilence);
        }
    }
    ASSERT_NE(audioChanels, nullptr);
    EXPECT_EQ(Freq, 8000);
    for (int i = 0; i < MIXER_CHANNELS; i++) EXPECT_EQ(audioChanels[i].data, nullptr);
}

// Samples start .. start + count - 1 of a repeating ramp of the given length.
std::vector<int16_t> RampSegment(int start, int count, int length) {
    std::vector<int16_t> values;
    for (int i = 0; i < count; i++) values.push_back(int16_t((start + i) % length));
    return values;
}

// In round 1 buffer 0 finishes, buffer 2 is queued and buffer 0 receives ramp samples 0 to 999,
// leaving 1 and 2 in the queue. Buffer 0 plays again in round 4, so a mix is heard three buffers
// after it was made. Seven rounds take every buffer through at least two completions.
TEST_F(WaveOutput, EachCompletionQueuesOneBufferAndMixesTheFinishedOne) {
    Start();
    TestSample ramp = TestSample::Ramp(1500, 0);
    StartSample(0, ramp.record(), 256, 8000);
    for (int round = 1; round <= 7; round++) {
        std::vector<int16_t> heard = Play();
        int finished = (round - 1) % 3;
        SCOPED_TRACE("completion " + std::to_string(round) + ", buffer " +
                     std::to_string(finished));
        for (int s = 0; s < SND_STREAMS; s++) {
            EXPECT_EQ(Queued(s), (std::vector<int>{(finished + 1) % 3, (finished + 2) % 3}))
                << s;
            EXPECT_EQ(CurrentBuff[s], finished) << s;
        }
        // Stream 0 finished first and took the channel; the others stay silent.
        EXPECT_EQ(Buffer(0, finished), RampSegment((round - 1) * 1000, 1000, 1500));
        for (int s = 1; s < SND_STREAMS; s++) EXPECT_EQ(Buffer(s, finished), kSilence) << s;
        // Three silent buffers play before the first mixed one.
        EXPECT_EQ(heard, round <= 3 ? kSilence : RampSegment((round - 4) * 1000, 1000, 1500));
    }
    EXPECT_EQ(audioChanels[0].owner, 1);
}

// The tone is started without a stream, and stream 3 claims it because its callback runs first.
// The message carries no header, so the callback must find the finished buffer from CurrentBuff:
// after 2 comes 0.
TEST_F(WaveOutput, TheStreamThatFinishesNextTakesTheChannel) {
    Start();
    // 4000 samples outlast the two buffers mixed from it here, so the one-shot does not end during
    // the test.
    TestSample tone = TestSample::Constant(500, 4000, -1);
    PlaySample(0, 16, tone.record(), 256, 8000, 0);
    AudioCallBack(sound[3], WOM_DONE, 0, 0, 0);
    EXPECT_EQ(audioChanels[0].owner, 4);
    EXPECT_EQ(Buffer(3, 0), std::vector<int16_t>(SND_BUFFER_SAMPLES, 500));
    Play();   // every stream finishes a buffer; only stream 3 goes on with the tone
    for (int s = 0; s < SND_STREAMS; s++) {
        // Compares two truths: the newest buffer is silent exactly when the stream is not number
        // 3.
        EXPECT_EQ(Buffer(s, CurrentBuff[s]) == kSilence, s != 3) << s;
    }
}

TEST_F(WaveOutput, OtherMessagesAndStrangersChangeNothing) {
    Start();
    HWAVEOUT stranger = nullptr;
    // The format is the one InitSndMgr filled in, so this has to come after Start.
    ASSERT_EQ(waveOutOpen(&stranger, 0, &waveformat, IgnoreMessages, 0, CALLBACK_FUNCTION), 0u);
    struct {
        const char *name;
        HWAVEOUT handle;
        uint32_t message;
    } const cases[] = {
        {"open", sound[0], WOM_OPEN},
        {"close", sound[2], WOM_CLOSE},
        {"done for a stream not ours", stranger, WOM_DONE},
        {"done for no stream", nullptr, WOM_DONE},
        {"an unknown message", sound[1], 12345},
    };
    for (const auto &c : cases) {
        AudioCallBack(c.handle, c.message, 0, 0, 0);
        for (int s = 0; s < SND_STREAMS; s++) {
            EXPECT_EQ(Queued(s), (std::vector<int>{0, 1})) << c.name << " " << s;
            EXPECT_EQ(CurrentBuff[s], 2) << c.name << " " << s;
        }
    }
    // The manager does not know this stream, so the test has to close it.
    EXPECT_EQ(waveOutClose(stranger), 0u);
}

TEST_F(WaveOutput, StreamsOpenedAndClosedWhileRunningAreIgnored) {
    Start();
    // A stream calling the manager's callback but unknown to it, played and closed.
    HWAVEOUT stranger = nullptr;
    // With the manager's own callback, the open, done and close messages of this stream all reach
    // AudioCallBack with a handle that is not in sound.
    ASSERT_EQ(waveOutOpen(&stranger, 0, &waveformat, AudioCallBack, 0, CALLBACK_FUNCTION), 0u);
    std::vector<int16_t> data(SND_BUFFER_SAMPLES, 7);
    WAVEHDR header = WAVEHDR();
    header.lpData = reinterpret_cast<char *>(data.data());
    header.dwBufferLength = 2000;
    ASSERT_EQ(waveOutPrepareHeader(stranger, &header, sizeof header), 0u);
    ASSERT_EQ(waveOutWrite(stranger, &header, sizeof header), 0u);
    // The six streams are still playing their first silent buffers, so only the stranger's 7 is
    // heard.
    EXPECT_EQ(Play(), std::vector<int16_t>(SND_BUFFER_SAMPLES, 7));
    WAVEHDR *queued[4];
    EXPECT_EQ(WaveOutQueued(stranger, queued, 4), 0);   // not requeued by the manager
    EXPECT_EQ(waveOutUnprepareHeader(stranger, &header, sizeof header), 0u);
    EXPECT_EQ(waveOutClose(stranger), 0u);
    // One Play moved each stream on by one buffer as usual; the stranger's messages added nothing.
    for (int s = 0; s < SND_STREAMS; s++) {
        EXPECT_EQ(Queued(s), (std::vector<int>{1, 2})) << s;
        EXPECT_EQ(CurrentBuff[s], 0) << s;
    }
}

TEST_F(WaveOutput, ShutDownSaysSoAndStopsEverything) {
    Start();
    TestSample tone = TestSample::Constant(500, 4000, 0);
    StartSample(5, tone.record(), 256, 8000);
    Play();
    EXPECT_EQ(Close(), "close snd mgr");
    EXPECT_EQ(audioChanels[5].data, nullptr);
    for (int s = 0; s < SND_STREAMS; s++) {
        // The handles stay in sound after the close, and the device refuses them as invalid.
        EXPECT_EQ(waveOutWrite(sound[s], &WaveBuffer[3 * s], sizeof(WAVEHDR)),
                  uint32_t(MMSYSERR_INVALHANDLE));
    }
    EXPECT_EQ(Play(), kSilence);
    // The single Play left CurrentBuff at 0. Another value would mean that a callback still ran
    // after the shut-down.
    for (int s = 0; s < SND_STREAMS; s++) EXPECT_EQ(CurrentBuff[s], 0) << s;
    // A second close must work too, since TearDown closes once more after this.
    EXPECT_EQ(Close(), "close snd mgr");
}

TEST_F(WaveOutput, AStreamNoDeviceTakesLeavesTheMixerWithoutChannels) {
    // Start is not used here, because the other streams must be opened between installing the
    // device and starting the manager.
    HeadlessAudioInstall(1);
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    // Leaves room for five streams, so the manager's sixth open fails.
    std::vector<HWAVEOUT> others(WAVE_MAX_STREAMS - (SND_STREAMS - 1));
    for (HWAVEOUT &handle : others) {
        ASSERT_EQ(waveOutOpen(&handle, 0, &format, IgnoreMessages, 0, CALLBACK_FUNCTION), 0u);
    }
    ::testing::internal::CaptureStderr();
    InitSndMgr();
    // The failed open makes InitSndMgr run the shut-down itself, which writes this line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "close snd mgr");
    EXPECT_NE(sound[SND_STREAMS - 2], nullptr);
    EXPECT_EQ(sound[SND_STREAMS - 1], nullptr);
    EXPECT_EQ(audioChanels, nullptr);
    // The device is there although the streams failed, so this stays 1; PlaySample gives -1
    // because the mixer has no table.
    EXPECT_EQ(SoundAvailable(), 1);
    TestSample tone = TestSample::Constant(500, 10, 0);
    EXPECT_EQ(PlaySample(0, 16, tone.record(), 256, 8000, 1), -1);
    for (HWAVEOUT handle : others) EXPECT_EQ(waveOutClose(handle), 0u);
}

// The game changes channels while the device thread mixes: every buffer must see
// each change whole, so only the two samples' own values are ever heard, summed
// over the streams (a restarted sound may go on in another stream while a buffer
// of its last start still plays).
TEST_F(WaveOutput, ChannelChangesNeverTearAMix) {
    Start();
    TestSample shortUp = TestSample::Constant(100, 10, -1);
    TestSample longDown = TestSample::Constant(-100, 3000, 0);
    StartSample(0, longDown.record(), 256, 8000);
    std::atomic<bool> done{false};
    std::atomic<int> changes{0};
    std::set<int16_t> heard;
    std::thread listener([&] {
        std::vector<int16_t> out(SND_BUFFER_SAMPLES);
        for (int round = 0; round < 60; round++) {
            // Every round follows a change, however the two threads are scheduled.
            for (int seen = changes; changes == seen;) std::this_thread::yield();
            HeadlessAudioPlay(SND_BUFFER_SAMPLES, out.data());
            // Only the listener touches this set until join, so it needs no lock.
            heard.insert(out.begin(), out.end());
        }
        done = true;
    });
    for (int i = 0; !done; i++) {
        // Of every eight changes only i % 8 == 3 stops the channel; at i % 8 == 7 it plays on into
        // the next start, so both idle and busy channels get restarted.
        switch (i % 4) {
        case 0: StartSample(0, longDown.record(), 256, 8000); break;
        case 1: SetSample(0, shortUp.record(), 256, 16000); break;
        case 2: SetChanelFreq(0, 4000 + i % 8000); break;
        default: if (i % 8 == 3) StopSample(0); break;
        }
        changes++;
    }
    listener.join();
    for (int16_t value : heard) {
        // Both samples play at unity, so each stream adds -100, 0 or 100, and six of them stay
        // within 600. Any other value would come from a half-made change.
        EXPECT_TRUE(value % 100 == 0 && value >= -100 * SND_STREAMS && value <= 100 * SND_STREAMS)
            << value;
    }
    // Silence alone would pass the check above, so at least one real sample value must have been
    // heard.
    EXPECT_TRUE(heard.count(-100) || heard.count(100));
}

}  // namespace
