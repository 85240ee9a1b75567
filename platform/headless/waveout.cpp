// The headless wave-output device: zero devices by default; a test can install
// one whose thread plays on request.
#include "platform/headless/waveout.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/wince/waveout.h"

static uint32_t deviceCount;   // touched only from the test's thread

static std::thread player;
static std::mutex requestLock;
static std::condition_variable requestChanged;
static int32_t requested;      // samples still to play; 0 = idle
static int16_t *requestOut;
static int stopping;

static void PlayRequests(void) {
    std::vector<int16_t> scratch;
    std::unique_lock<std::mutex> lock(requestLock);
    for (;;) {
        requestChanged.wait(lock, [] { return requested > 0 || stopping; });
        if (stopping) return;
        int16_t *out = requestOut;
        if (!out) {
            scratch.resize(size_t(requested));
            out = scratch.data();
        }
        int32_t count = requested;
        lock.unlock();
        WaveOutMix(out, count);
        lock.lock();
        requested = 0;
        requestChanged.notify_all();
    }
}

void HeadlessAudioInstall(uint32_t devices) {
    HeadlessAudioRemove();
    stopping = 0;
    player = std::thread(PlayRequests);
    deviceCount = devices;
}

void HeadlessAudioRemove(void) {
    deviceCount = 0;
    if (!player.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(requestLock);
        stopping = 1;
    }
    requestChanged.notify_all();
    player.join();
}

void HeadlessAudioPlay(int32_t count, int16_t *out) {
    if (count <= 0 || !player.joinable()) return;
    std::unique_lock<std::mutex> lock(requestLock);
    requestOut = out;
    requested = count;
    requestChanged.notify_all();
    requestChanged.wait(lock, [] { return requested == 0; });
}

uint32_t WaveDeviceCount(void) { return deviceCount; }
void WaveDeviceStart(void) {}
void WaveDeviceStop(void) {}
