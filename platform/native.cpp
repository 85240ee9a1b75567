// Work aside on a thread of its own, where the platform has threads (the page
// has its own in platform/web/webthread.cpp).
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
