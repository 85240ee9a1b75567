// The page has one thread: work aside runs to its end at once (its waits still
// give the browser its turn). A thread started any other way fails the
// page's link (nothread.cpp).
#include "platform/device.h"

void DeviceStartAside(void (*work)(void)) { work(); }
void DeviceWaitAside(void) {}
