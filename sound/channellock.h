// The one lock between the game's channel operations and the mixer: the mixer
// holds it for a whole buffer, so it never sees half of a start, change or stop.
#pragma once
#include <mutex>

extern std::mutex ChannelLock;
