#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <cstring>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "platform/wince/waveout.h"
#include "tool_files.h"

namespace {

// What a stream's callback saw: its buffers in the order they finished, and
// whether any completion came on the test's own thread.
struct Completions {
    std::mutex lock;
    std::vector<WAVEHDR *> done;
    bool onTestThread = false;
    std::thread::id testThread = std::this_thread::get_id();
};

void Record(HWAVEOUT, uint32_t message, uintptr_t instance, uintptr_t header, uintptr_t) {
    if (message != WOM_DONE) return;
    Completions *seen = reinterpret_cast<Completions *>(instance);
    std::lock_guard<std::mutex> guard(seen->lock);
    seen->done.push_back(reinterpret_cast<WAVEHDR *>(header));
    if (std::this_thread::get_id() == seen->testThread) seen->onTestThread = true;
}

const WAVEFORMATEX kFormat = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

// A stream of buffers, each of one constant value.
struct Stream {
    HWAVEOUT handle = nullptr;
    Completions seen;
    std::vector<std::vector<int16_t>> data;
    std::vector<WAVEHDR> headers;

    Stream(const std::vector<int16_t> &values, size_t samples)
        : headers(values.size(), WAVEHDR()) {
        EXPECT_EQ(waveOutOpen(&handle, 0, &kFormat, Record, reinterpret_cast<uintptr_t>(&seen),
                              CALLBACK_FUNCTION),
                  0u);
        for (int16_t value : values) data.emplace_back(samples, value);
        for (size_t i = 0; i < values.size(); i++) {
            headers[i].lpData = reinterpret_cast<char *>(data[i].data());
            headers[i].dwBufferLength = uint32_t(2 * samples);
            EXPECT_EQ(waveOutPrepareHeader(handle, &headers[i], sizeof(WAVEHDR)), 0u);
        }
    }
    void QueueAll() {
        for (WAVEHDR &header : headers) EXPECT_EQ(waveOutWrite(handle, &header, sizeof header), 0u);
    }
    // Waits for the device; the deadline only keeps a broken device from hanging the run.
    bool WaitForAll() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> guard(seen.lock);
                if (seen.done.size() == headers.size()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

// SDL's disk driver writes what the device plays into a file.
class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantorel-audio-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        file_ = pattern;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);   // no need to wait in real time
    }
    void TearDown() override { unlink(file_.c_str()); }
    // The device's output from its first sound on, once every stream is closed.
    std::vector<int16_t> Heard() {
        std::vector<uint8_t> bytes;
        ReadFileBytes(file_, &bytes);
        std::vector<int16_t> samples(bytes.size() / 2);
        memcpy(samples.data(), bytes.data(), 2 * samples.size());
        size_t first = 0;
        while (first < samples.size() && samples[first] == 0) first++;
        return std::vector<int16_t>(samples.begin() + long(first), samples.end());
    }
    static std::vector<int16_t> Runs(std::vector<std::pair<int16_t, size_t>> runs) {
        std::vector<int16_t> samples;
        for (auto [value, count] : runs) samples.insert(samples.end(), count, value);
        return samples;
    }

    std::string file_;
};

TEST_F(DiskAudio, QueuedBuffersPlayBackToBackAndReportFromTheAudioThread) {
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    // The device writes a buffer to the file after mixing it, so the last
    // buffer's end may not be written when the stream closes: 4 follows to
    // see 1, 2 and 3 written whole.
    Stream stream({1, 2, 3, 4}, 1000);
    stream.QueueAll();
    ASSERT_TRUE(stream.WaitForAll());
    EXPECT_EQ(waveOutClose(stream.handle), 0u);
    std::vector<WAVEHDR *> expected = {&stream.headers[0], &stream.headers[1], &stream.headers[2],
                                       &stream.headers[3]};
    EXPECT_EQ(stream.seen.done, expected);
    EXPECT_FALSE(stream.seen.onTestThread);
    for (const WAVEHDR &header : stream.headers) {
        EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), uint32_t(WHDR_DONE));
    }
    std::vector<int16_t> heard = Heard();
    ASSERT_GT(heard.size(), 3000u);
    heard.resize(3001);
    EXPECT_EQ(heard, Runs({{1, 1000}, {2, 1000}, {3, 1000}, {4, 1}}));
}

// A long buffer on one stream and a short one queued just after it on another:
// the short one starts at most one device buffer later, so it lies wholly
// inside the long one and every one of its samples is heard summed.
TEST_F(DiskAudio, StreamsAreSummedWithAClamp) {
    struct {
        int16_t longValue, shortValue, sum;
    } const cases[] = {
        {1000, -300, 700},
        {30000, 30000, 32767},
        {-20000, -20000, -32768},
    };
    // In real time: the long buffer then plays for 375 ms, long after the short one
    // is queued, however slowly this thread runs. Flat out, a slow run found the
    // long buffer played through before the short one came.
    setenv("SDL_DISKAUDIODELAY", "64", 1);
    for (const auto &c : cases) {
        ASSERT_EQ(waveOutGetNumDevs(), 1u);
        Stream along({c.longValue, 7}, 3000);   // 7 follows, as above
        Stream over({c.shortValue}, 1000);
        along.QueueAll();
        over.QueueAll();
        ASSERT_TRUE(along.WaitForAll());
        ASSERT_TRUE(over.WaitForAll());
        EXPECT_EQ(waveOutClose(along.handle), 0u);
        EXPECT_EQ(waveOutClose(over.handle), 0u);
        std::vector<int16_t> heard = Heard();
        ASSERT_GE(heard.size(), 3000u);
        heard.resize(3000);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), c.sum), 1000) << c.sum;
        EXPECT_EQ(std::count(heard.begin(), heard.end(), c.longValue), 2000) << c.sum;
    }
}

TEST(NoAudio, NoDeviceMeansNoStreams) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    HWAVEOUT handle = nullptr;
    EXPECT_EQ(waveOutOpen(&handle, 0, &kFormat, Record, 0, CALLBACK_FUNCTION),
              uint32_t(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(handle, nullptr);
}

}  // namespace
