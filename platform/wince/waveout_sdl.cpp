// The wave-output device on SDL's audio: 8000 Hz, 16-bit mono, opened when the
// program first asks how many devices there are. SDL converts to what the
// hardware plays.
#include <SDL.h>

#include "platform/wince/waveout.h"

enum { DEVICE_BUFFER_SAMPLES = 512 };   // 64 ms; a stream keeps 250 ms queued

static int deviceOpen;   // touched only from the program's thread

static void FillDevice(void *, Uint8 *stream, int length) {
    WaveOutMix(reinterpret_cast<int16_t *>(stream), length / 2);
}

uint32_t WaveDeviceCount(void) {
    if (deviceOpen) return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec wanted = SDL_AudioSpec();
    wanted.freq = WAVE_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = DEVICE_BUFFER_SAMPLES;
    wanted.callback = FillDevice;
    if (SDL_OpenAudio(&wanted, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    deviceOpen = 1;
    return 1;
}

void WaveDeviceStart(void) {
    if (deviceOpen) SDL_PauseAudio(0);
}

void WaveDeviceStop(void) {
    if (!deviceOpen) return;
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = 0;
}
