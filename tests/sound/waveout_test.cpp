// The wave-output stand-in's own rules, on the headless test device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/waveout.h"
#include "platform/wince/waveout.h"

namespace {

// These tests look at return codes, header flags and played samples, so the callback has nothing
// to do.
void Ignore(HWAVEOUT, uint32_t, uintptr_t, uintptr_t, uintptr_t) {}

// Mono, 8000 samples a second, 16 bits: a block is 2 bytes and a second 16000.
const WAVEFORMATEX kFormat = {WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

// Open keeps its handle in handle_ so that TearDown can close it. A test that closes the stream
// itself must set handle_ back to null.
class WaveOutStandIn : public ::testing::Test {
protected:
    void SetUp() override { HeadlessAudioInstall(1); }
    void TearDown() override {
        if (handle_) waveOutClose(handle_);
        HeadlessAudioRemove();
    }
    HWAVEOUT Open() {
        EXPECT_EQ(waveOutOpen(&handle_, 0, &kFormat, Ignore, 0, CALLBACK_FUNCTION), 0u);
        return handle_;
    }
    // The header points into data_, 200 bytes for 100 samples, and starts with no flags set. Once
    // written it sits in the device queue by address, so the caller's copy has to stay in place
    // until it is done.
    WAVEHDR Header() {
        WAVEHDR header = WAVEHDR();
        header.lpData = reinterpret_cast<char *>(data_.data());
        header.dwBufferLength = uint32_t(2 * data_.size());
        return header;
    }

    HWAVEOUT handle_ = nullptr;
    std::vector<int16_t> data_ = std::vector<int16_t>(100, 1);
};

TEST_F(WaveOutStandIn, OpensOnlyWhatItCanPlay) {
    // Changes one field of a playable format, so a refusal can only be due to that field.
    auto with = [](auto change) {
        WAVEFORMATEX format = kFormat;
        change(format);
        return format;
    };
    struct {
        const char *name;
        WAVEFORMATEX format;
        uint32_t device, flags, expected;
    } const cases[] = {
        {"stereo", with([](WAVEFORMATEX &f) { f.nChannels = 2; }), 0, CALLBACK_FUNCTION,
         WAVERR_BADFORMAT},
        {"another rate", with([](WAVEFORMATEX &f) { f.nSamplesPerSec = 11025; }), 0,
         CALLBACK_FUNCTION, WAVERR_BADFORMAT},
        {"8-bit", with([](WAVEFORMATEX &f) { f.wBitsPerSample = 8; }), 0, CALLBACK_FUNCTION,
         WAVERR_BADFORMAT},
        {"not PCM", with([](WAVEFORMATEX &f) { f.wFormatTag = 2; }), 0, CALLBACK_FUNCTION,
         WAVERR_BADFORMAT},
        {"no such device", kFormat, 1, CALLBACK_FUNCTION, MMSYSERR_BADDEVICEID},
        {"no callback function", kFormat, 0, 0, MMSYSERR_INVALFLAG},
    };
    for (const auto &c : cases) {
        HWAVEOUT handle = nullptr;
        EXPECT_EQ(waveOutOpen(&handle, c.device, &c.format, Ignore, 0, c.flags), c.expected)
            << c.name;
        // A failed open must leave the caller's handle as it was.
        EXPECT_EQ(handle, nullptr) << c.name;
    }
}

TEST_F(WaveOutStandIn, RunsOutOfStreams) {
    std::vector<HWAVEOUT> handles(WAVE_MAX_STREAMS);
    for (HWAVEOUT &handle : handles) {
        ASSERT_EQ(waveOutOpen(&handle, 0, &kFormat, Ignore, 0, CALLBACK_FUNCTION), 0u);
    }
    HWAVEOUT oneMore = nullptr;
    EXPECT_EQ(waveOutOpen(&oneMore, 0, &kFormat, Ignore, 0, CALLBACK_FUNCTION),
              uint32_t(MMSYSERR_ALLOCATED));
    // Frees a place in the middle, to show that any closed stream makes room and not only the last
    // one opened.
    EXPECT_EQ(waveOutClose(handles[3]), 0u);
    EXPECT_EQ(waveOutOpen(&oneMore, 0, &kFormat, Ignore, 0, CALLBACK_FUNCTION), 0u);
    // Takes the closed handle's place, so the loop below closes each open stream exactly once.
    handles[3] = oneMore;
    for (HWAVEOUT handle : handles) EXPECT_EQ(waveOutClose(handle), 0u);
}

// Follows one header from unprepared to prepared, queued, done and unprepared again, trying at
// each stage a call that is not allowed there.
TEST_F(WaveOutStandIn, HeadersFollowTheirLife) {
    HWAVEOUT handle = Open();
    WAVEHDR header = Header();
    EXPECT_EQ(waveOutWrite(handle, &header, sizeof header), uint32_t(WAVERR_UNPREPARED));
    EXPECT_EQ(waveOutPrepareHeader(handle, &header, sizeof header - 1), uint32_t(MMSYSERR_INVALPARAM));
    ASSERT_EQ(waveOutPrepareHeader(handle, &header, sizeof header), 0u);
    ASSERT_EQ(waveOutWrite(handle, &header, sizeof header), 0u);
    EXPECT_EQ(header.dwFlags & WHDR_INQUEUE, uint32_t(WHDR_INQUEUE));
    EXPECT_EQ(waveOutWrite(handle, &header, sizeof header), uint32_t(WAVERR_STILLPLAYING))
        << "a queued header queued again would corrupt the queue";
    EXPECT_EQ(waveOutUnprepareHeader(handle, &header, sizeof header), uint32_t(WAVERR_STILLPLAYING));
    // 50 samples more than were queued, so the rest must come out as silence.
    std::vector<int16_t> out(150);
    HeadlessAudioPlay(int32_t(out.size()), out.data());
    std::vector<int16_t> expected(100, 1);
    expected.resize(150, 0);
    EXPECT_EQ(out, expected);
    // Masking both bits checks two things at once: done is set and in-queue is cleared.
    EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), uint32_t(WHDR_DONE));
    EXPECT_EQ(waveOutUnprepareHeader(handle, &header, sizeof header), 0u);
    EXPECT_EQ(header.dwFlags & WHDR_PREPARED, 0u);
}

TEST_F(WaveOutStandIn, AClosedStreamTakesNothing) {
    HWAVEOUT handle = Open();
    WAVEHDR header = Header();
    ASSERT_EQ(waveOutPrepareHeader(handle, &header, sizeof header), 0u);
    ASSERT_EQ(waveOutWrite(handle, &header, sizeof header), 0u);
    ASSERT_EQ(waveOutClose(handle), 0u);
    // TearDown must not close this handle a second time.
    handle_ = nullptr;
    EXPECT_EQ(header.dwFlags & WHDR_INQUEUE, 0u) << "dropped from the queue";
    // The header is still prepared, so the refusal comes from the closed handle alone.
    EXPECT_EQ(waveOutWrite(handle, &header, sizeof header), uint32_t(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(waveOutClose(handle), uint32_t(MMSYSERR_INVALHANDLE));
    // Filled with 5 so that a device that wrote nothing would be noticed; with no stream open it
    // must write zeros.
    std::vector<int16_t> out(10, 5);
    HeadlessAudioPlay(int32_t(out.size()), out.data());
    EXPECT_EQ(out, std::vector<int16_t>(10, 0));
}

}  // namespace
