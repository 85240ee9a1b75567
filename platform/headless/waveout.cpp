// The headless wave-output device: zero devices by default; a test can install
// one whose thread plays on request.
#include "platform/headless/waveout.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/wince/waveout.h"

static uint32_t deviceCount;   // touched only from the test's thread

// On the heap while installed, so a program that ends without removing the
// device (a fatal error, say) does not stop in the destructors of a thread
// still waiting for work.
struct Player {
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    int32_t requested = 0;   // samples still to play; 0 = idle
    int16_t *out = nullptr;
    int stopping = 0;
};
static Player *player;

static void PlayRequests(Player *p) {
    std::vector<int16_t> scratch;
    std::unique_lock<std::mutex> lock(p->lock);
    for (;;) {
        p->changed.wait(lock, [p] { return p->requested > 0 || p->stopping; });
        if (p->stopping) return;
        int16_t *out = p->out;
        if (!out) {
            scratch.resize(size_t(p->requested));
            out = scratch.data();
        }
        int32_t count = p->requested;
        lock.unlock();
        WaveOutMix(out, count);
        lock.lock();
        p->requested = 0;
        p->changed.notify_all();
    }
}

void HeadlessAudioInstall(uint32_t devices) {
    HeadlessAudioRemove();
    player = new Player;
    player->thread = std::thread(PlayRequests, player);
    deviceCount = devices;
}

void HeadlessAudioRemove(void) {
    deviceCount = 0;
    if (!player) return;
    {
        std::lock_guard<std::mutex> lock(player->lock);
        player->stopping = 1;
    }
    player->changed.notify_all();
    player->thread.join();
    delete player;
    player = nullptr;
}

void HeadlessAudioPlay(int32_t count, int16_t *out) {
    if (count <= 0 || !player) return;
    std::unique_lock<std::mutex> lock(player->lock);
    player->out = out;
    player->requested = count;
    player->changed.notify_all();
    player->changed.wait(lock, [] { return player->requested == 0; });
}

uint32_t WaveDeviceCount(void) { return deviceCount; }
void WaveDeviceStart(void) {}
void WaveDeviceStop(void) {}
