// What the platforms with threads and a lasting file system share: work aside
// on a thread of its own, and files that are kept once written (the page has
// its own of both in platform/web/).
#include <system_error>
#include <thread>

#include "platform/device.h"

// On the heap, so a program that exits while it runs does not stop in the
// destructor of a thread still joinable.
static std::thread *worker;

void DeviceStartAside(void (*work)(void)) {
    DeviceWaitAside();
    try {
        worker = new std::thread(work);
    } catch (const std::system_error &) {
        work();
    }
}

void DeviceWaitAside(void) {
    if (!worker) return;
    worker->join();
    delete worker;
    worker = nullptr;
}

int DeviceKeepFile(const char *, const void *, size_t) { return 1; }
