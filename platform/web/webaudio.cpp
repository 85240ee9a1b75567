// The wave-output device in the page: Web Audio, at the streams' own 8000 Hz
// (the browser resamples). Nothing plays on a thread of its own: each wait of
// the game first mixes as much as Web Audio wants, so the buffer-done
// messages come on the page's one thread.
#include "platform/device.h"
#include "platform/web/web.h"
#include "platform/wince/waveout.h"

enum { PUMP_CHUNK = 256 };   // samples mixed at a time: 32 ms

static int pulling;

uint32_t WaveDeviceCount(void) { return web_audio_available() ? 1 : 0; }
void WaveDeviceStart(void) { pulling = 1; }
void WaveDeviceStop(void) { pulling = 0; }

uint32_t WebSoundDue(void) {
    int32_t due = pulling ? web_audio_due() : -1;
    return due < 0 ? DEVICE_WAIT_FOREVER : uint32_t(due);
}

void WebPumpSound(void) {
    if (!pulling) return;
    int16_t samples[PUMP_CHUNK];
    for (int32_t wanted = web_audio_wanted(); wanted >= PUMP_CHUNK; wanted -= PUMP_CHUNK) {
        WaveOutMix(samples, PUMP_CHUNK);
        web_audio_play(samples, PUMP_CHUNK);
    }
}
