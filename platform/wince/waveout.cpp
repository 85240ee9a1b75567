// Wave output over one device: up to WAVE_MAX_STREAMS streams, each a queue of
// prepared buffers that plays back to back, summed into the device's samples.
// Two locks: deviceLock is held while the device mixes and reports completions,
// so a stream that waveOutClose has closed is never reported again; queueLock
// guards the queues and flags, and a callback may take it to queue more.
#include "platform/wince/waveout.h"

#include <string.h>

#include <mutex>

struct WaveOutStream {
    int open;
    WaveOutCallback callback;
    uintptr_t instance;
    WAVEHDR *head;      // playing now
    WAVEHDR *tail;      // queued last
    uint32_t played;    // samples of head already played
};

enum { MIX_CHUNK = 256 };

static WaveOutStream streams[WAVE_MAX_STREAMS];
static int32_t openStreams;
static std::mutex deviceLock;
static std::mutex queueLock;

typedef std::lock_guard<std::mutex> Guard;

// Call with queueLock held.
static WaveOutStream *OpenStream(HWAVEOUT handle) {
    for (WaveOutStream &stream : streams) {
        if (&stream == handle) return stream.open ? &stream : 0;
    }
    return 0;
}

static bool FormatSupported(const WAVEFORMATEX *format) {
    return format->wFormatTag == WAVE_FORMAT_PCM && format->nChannels == 1 &&
           format->nSamplesPerSec == WAVE_RATE && format->wBitsPerSample == 16 &&
           format->nBlockAlign == 2 && format->nAvgBytesPerSec == 2 * WAVE_RATE;
}

uint32_t waveOutGetNumDevs(void) { return WaveDeviceCount(); }

// *first tells whether it is the only open stream now.
static WaveOutStream *TakeFreeStream(WaveOutCallback callback, uintptr_t instance, int *first) {
    Guard device(deviceLock);
    Guard queue(queueLock);
    for (WaveOutStream &stream : streams) {
        if (stream.open) continue;
        stream = WaveOutStream();
        stream.open = 1;
        stream.callback = callback;
        stream.instance = instance;
        *first = ++openStreams == 1;
        return &stream;
    }
    return 0;
}

uint32_t waveOutOpen(HWAVEOUT *handle, uint32_t device, const WAVEFORMATEX *format,
                     WaveOutCallback callback, uintptr_t instance, uint32_t flags) {
    if (!handle || !format || !callback) return MMSYSERR_INVALPARAM;
    if (flags != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    if (device >= WaveDeviceCount()) return MMSYSERR_BADDEVICEID;
    if (!FormatSupported(format)) return WAVERR_BADFORMAT;
    int first;
    WaveOutStream *stream = TakeFreeStream(callback, instance, &first);
    if (!stream) return MMSYSERR_ALLOCATED;
    if (first) WaveDeviceStart();
    *handle = stream;
    callback(stream, WOM_OPEN, instance, 0, 0);
    return MMSYSERR_NOERROR;
}

uint32_t waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR *header, uint32_t size) {
    Guard queue(queueLock);
    if (!OpenStream(handle)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutWrite(HWAVEOUT handle, WAVEHDR *header, uint32_t size) {
    Guard queue(queueLock);
    WaveOutStream *stream = OpenStream(handle);
    if (!stream) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~uint32_t(WHDR_DONE)) | WHDR_INQUEUE;
    header->lpNext = 0;
    if (stream->tail) {
        stream->tail->lpNext = header;
    } else {
        stream->head = header;
    }
    stream->tail = header;
    return MMSYSERR_NOERROR;
}

uint32_t waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR *header, uint32_t size) {
    Guard queue(queueLock);
    if (!OpenStream(handle)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~uint32_t(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

// What is still queued is dropped without a completion: the stream is gone.
// Returns 0 for a handle that is not open, 2 when no stream is left open, else 1.
static int CloseStream(HWAVEOUT handle, WaveOutCallback *callback, uintptr_t *instance) {
    Guard device(deviceLock);
    Guard queue(queueLock);
    WaveOutStream *stream = OpenStream(handle);
    if (!stream) return 0;
    for (WAVEHDR *header = stream->head; header; header = header->lpNext) {
        header->dwFlags &= ~uint32_t(WHDR_INQUEUE);
    }
    *callback = stream->callback;
    *instance = stream->instance;
    *stream = WaveOutStream();
    return --openStreams == 0 ? 2 : 1;
}

uint32_t waveOutClose(HWAVEOUT handle) {
    WaveOutCallback callback;
    uintptr_t instance;
    int closed = CloseStream(handle, &callback, &instance);
    if (!closed) return MMSYSERR_INVALHANDLE;
    callback(handle, WOM_CLOSE, instance, 0, 0);
    if (closed == 2) WaveDeviceStop();
    return MMSYSERR_NOERROR;
}

int32_t WaveOutQueued(HWAVEOUT handle, WAVEHDR **headers, int32_t max) {
    Guard queue(queueLock);
    WaveOutStream *stream = OpenStream(handle);
    int32_t count = 0;
    for (WAVEHDR *header = stream ? stream->head : 0; header && count < max;
         header = header->lpNext) {
        headers[count++] = header;
    }
    return count;
}

// Adds what the head buffer still holds, up to count samples, into sum; returns
// how many it added and sets *finished when that played the buffer out.
static uint32_t PlayHead(WaveOutStream *stream, int32_t *sum, uint32_t count,
                         WAVEHDR **finished) {
    WAVEHDR *header = stream->head;
    uint32_t left = header->dwBufferLength / 2 - stream->played;
    uint32_t take = left < count ? left : count;
    const char *bytes = header->lpData + 2 * size_t(stream->played);
    for (uint32_t k = 0; k < take; k++) {
        int16_t sample;
        memcpy(&sample, bytes + 2 * size_t(k), 2);
        sum[k] += sample;
    }
    stream->played += take;
    if (take == left) {
        stream->head = header->lpNext;
        if (!stream->head) stream->tail = 0;
        stream->played = 0;
        header->lpNext = 0;
        header->dwFlags = (header->dwFlags & ~uint32_t(WHDR_INQUEUE)) | WHDR_DONE;
        *finished = header;
    }
    return take;
}

// Call with deviceLock held: the stream stays open throughout.
static void MixStream(WaveOutStream *stream, int32_t *sum, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        WAVEHDR *finished = 0;
        {
            Guard queue(queueLock);
            if (!stream->head) return;
            done += PlayHead(stream, sum + done, count - done, &finished);
        }
        if (finished) {
            stream->callback(stream, WOM_DONE, stream->instance,
                             reinterpret_cast<uintptr_t>(finished), 0);
        }
    }
}

void WaveOutMix(int16_t *out, int32_t count) {
    Guard device(deviceLock);
    int32_t sum[MIX_CHUNK];
    for (int32_t offset = 0; offset < count; offset += MIX_CHUNK) {
        uint32_t chunk = uint32_t(count - offset < MIX_CHUNK ? count - offset : MIX_CHUNK);
        memset(sum, 0, sizeof sum);
        for (WaveOutStream &stream : streams) {
            if (stream.open) MixStream(&stream, sum, chunk);
        }
        for (uint32_t k = 0; k < chunk; k++) {
            int32_t value = sum[k] < -32768 ? -32768 : sum[k] > 32767 ? 32767 : sum[k];
            out[uint32_t(offset) + k] = int16_t(value);
        }
    }
}
