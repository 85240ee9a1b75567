// The mixer's way out: six wave-output streams, each with a ring of three
// buffers of which two are queued while the third waits, freshly mixed, for the
// next buffer to finish. The streams start 20 ms apart, so their requests for
// new sound are spread out, on a thread of the platform's, so that the wait
// keeps off start-up.
#include "sound/sndmgr.h"

#include <stdio.h>
#include <string.h>

#include "platform/SDLinterface.h"
#include "platform/device.h"
#include "sound/audiointerface.h"

enum { STREAM_START_GAP_MS = 20 };

WAVEFORMATEX waveformat;
HWAVEOUT sound[SND_STREAMS];
WAVEHDR WaveBuffer[SND_STREAMS * SND_STREAM_BUFFERS];
int16_t Buff[SND_STREAMS * SND_STREAM_BUFFERS][SND_BUFFER_SAMPLES];
int32_t CurrentBuff[SND_STREAMS];

static ChannelRecord channels[MIXER_CHANNELS];

static void SetFormat(void) {
    waveformat = WAVEFORMATEX();
    waveformat.wFormatTag = WAVE_FORMAT_PCM;
    waveformat.nChannels = 1;
    waveformat.nSamplesPerSec = SND_RATE;
    waveformat.nAvgBytesPerSec = 2 * SND_RATE;
    waveformat.nBlockAlign = 2;
    waveformat.wBitsPerSample = 16;
}

// The first device that takes the stream; the count is asked again each time.
static HWAVEOUT OpenStream(void) {
    for (uint32_t device = 0; device < waveOutGetNumDevs(); device++) {
        HWAVEOUT handle = 0;
        if (waveOutOpen(&handle, device, &waveformat, AudioCallBack, 0, CALLBACK_FUNCTION) ==
            MMSYSERR_NOERROR) {
            return handle;
        }
    }
    return 0;
}

static int PrepareBuffers(int32_t stream) {
    for (int32_t b = 0; b < SND_STREAM_BUFFERS; b++) {
        int32_t i = SND_STREAM_BUFFERS * stream + b;
        memset(Buff[i], 0, sizeof Buff[i]);
        WaveBuffer[i] = WAVEHDR();
        WaveBuffer[i].lpData = reinterpret_cast<char *>(Buff[i]);
        WaveBuffer[i].dwBufferLength = sizeof Buff[i];
        WaveBuffer[i].dwFlags = WHDR_DONE;
        if (waveOutPrepareHeader(sound[stream], &WaveBuffer[i], sizeof(WAVEHDR)) != 0) return 0;
    }
    return 1;
}

static void StartStreams(void) {
    for (int32_t s = 0; s < SND_STREAMS; s++) {
        // Set before the stream can finish a buffer, not after: the callback reads it.
        CurrentBuff[s] = 2;
        waveOutWrite(sound[s], &WaveBuffer[SND_STREAM_BUFFERS * s], sizeof(WAVEHDR));
        waveOutWrite(sound[s], &WaveBuffer[SND_STREAM_BUFFERS * s + 1], sizeof(WAVEHDR));
        SysTaskDelay(STREAM_START_GAP_MS);
    }
}

void InitSndMgr(void) {
    SetFormat();
    InitAudio(SND_RATE, 0);
    for (HWAVEOUT &handle : sound) handle = 0;
    if (waveOutGetNumDevs() == 0) return;
    for (HWAVEOUT &handle : sound) handle = OpenStream();
    for (int32_t s = 0; s < SND_STREAMS; s++) {
        if (PrepareBuffers(s)) continue;
        CloseSndMgr();
        return;
    }
    InitAudio(SND_RATE, channels);
    DeviceStartAside(StartStreams);
}

void SndMgrWaitStarted(void) { DeviceWaitAside(); }

static int32_t StreamOf(HWAVEOUT handle) {
    if (!handle) return -1;
    for (int32_t s = 0; s < SND_STREAMS; s++) {
        if (sound[s] == handle) return s;
    }
    return -1;
}

// One buffer of the stream has played: queue the one mixed last time, then mix
// new sound into the one just finished, which plays after the two now queued.
void AudioCallBack(HWAVEOUT handle, uint32_t message, uintptr_t, uintptr_t, uintptr_t) {
    if (message != WOM_DONE) return;
    int32_t s = StreamOf(handle);
    if (s < 0) return;
    int32_t first = SND_STREAM_BUFFERS * s;
    waveOutWrite(handle, &WaveBuffer[first + CurrentBuff[s]], sizeof(WAVEHDR));
    CurrentBuff[s] = (CurrentBuff[s] + 1) % SND_STREAM_BUFFERS;
    OS5StreamCallback(audioChanels, s + 1, Buff[first + CurrentBuff[s]], SND_BUFFER_SAMPLES);
}

void CloseSndMgr(void) {
    fputs("close snd mgr", stderr);
    StderrLineOpen = 1;
    SndMgrWaitStarted();
    StopSound();
    for (int32_t s = 0; s < SND_STREAMS; s++) {
        if (!sound[s]) continue;
        for (int32_t b = 0; b < SND_STREAM_BUFFERS; b++) {
            WAVEHDR *header = &WaveBuffer[SND_STREAM_BUFFERS * s + b];
            if (header->lpData) waveOutUnprepareHeader(sound[s], header, sizeof(WAVEHDR));
        }
        waveOutClose(sound[s]);
    }
}

int32_t SoundAvailable(void) { return sound[0] != 0; }
