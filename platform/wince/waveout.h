// The wave-output stand-in's inside: the streams and their queues live here, the
// device under them in the backend. The backend's device pulls the summed
// streams with WaveOutMix from its own thread; the completions it causes reach
// the streams' callbacks on that thread.
#pragma once
#include <stdint.h>

#include "platform/wince/wince.h"

enum {
    WAVE_RATE = 8000,   // the one rate the stand-in plays, the sound manager's; others are refused
    WAVE_MAX_STREAMS = 16,
    WAVERR_BADFORMAT = 32,
    WAVERR_STILLPLAYING = 33,
    WAVERR_UNPREPARED = 34,
    MMSYSERR_ALLOCATED = 4,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_INVALFLAG = 10,
    MMSYSERR_INVALPARAM = 11,
};

// ---- provided by the backend ----------------------------------------------------
uint32_t WaveDeviceCount(void);   // 0 when there is no way to play sound
void WaveDeviceStart(void);       // the first stream opened: start pulling
void WaveDeviceStop(void);        // the last stream closed: stop pulling

// ---- for the backend's device ----------------------------------------------------
// Fills out with the next count samples of every open stream, summed and clamped.
// Each buffer that has played out is reported WOM_DONE before the mix goes on, so
// a buffer queued from the callback follows without a gap.
void WaveOutMix(int16_t *out, int32_t count);

// The headers queued on a stream, in playing order; returns how many (at most max).
int32_t WaveOutQueued(HWAVEOUT handle, WAVEHDR **headers, int32_t max);
