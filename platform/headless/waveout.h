// The headless platform's wave output: no device unless a test installs one.
// The test device plays on its own thread, only when asked to, so a test decides
// exactly which buffers finish, and the completions come from a thread that is
// not the test's, as on a real device.
#pragma once
#include <stdint.h>

// Installs the test device, reported as `devices` devices (1 or more).
void HeadlessAudioInstall(uint32_t devices);
// Stops the device thread; waveOutGetNumDevs reports 0 again.
void HeadlessAudioRemove(void);
// The device thread plays `count` samples of every open stream (reporting each
// buffer played out) into out, which may be null; returns when it is done.
void HeadlessAudioPlay(int32_t count, int16_t *out);
