// A tap schedule as the resource the game reads beside a level ('tap_' of the
// level's id, resources/schedules.h): the archive and the pack builder write it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "play.h"

// Empty, with *error set, when the schedule cannot be stored: a frame past
// 16 bits or more taps than the game takes.
std::vector<uint8_t> ScheduleBytes(const Schedule &schedule, std::string *error);
