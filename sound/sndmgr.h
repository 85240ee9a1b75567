// The wave output: six streams of three 1000-sample buffers fed by the mixer.
#pragma once
#include <stdint.h>

#include "platform/wince/wince.h"

enum {
    SND_STREAMS = 6,
    SND_STREAM_BUFFERS = 3,
    SND_BUFFER_SAMPLES = 1000,   // 125 ms at 8000 Hz
    SND_RATE = 8000,
};

extern WAVEFORMATEX waveformat;
extern HWAVEOUT sound[SND_STREAMS];                                // 0 = not opened
extern WAVEHDR WaveBuffer[SND_STREAMS * SND_STREAM_BUFFERS];       // stream s owns 3s..3s+2
extern int16_t Buff[SND_STREAMS * SND_STREAM_BUFFERS][SND_BUFFER_SAMPLES];
// For stream s, header 3s + CurrentBuff[s] holds the buffer mixed last, not yet queued.
extern int32_t CurrentBuff[SND_STREAMS];

// Returns at once; the streams start one by one on a thread of their own.
void InitSndMgr(void);
// Returns once every stream has started (CloseSndMgr waits for it too).
void SndMgrWaitStarted(void);
void CloseSndMgr(void);
int32_t SoundAvailable(void);
void AudioCallBack(HWAVEOUT handle, uint32_t message, uintptr_t instance, uintptr_t param1,
                   uintptr_t param2);
