// The bytes of a track pack: a Palm resource database holding the pack's
// display name as 'name' 0, its levels as 'lvl_' 0, 1, 2, ... and, after them,
// each level's winning schedule as 'tap_' of the level's id where it has one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "level_text.h"

constexpr int kMaxPackLevels = 30;        // a catalogue row holds 30 levels
constexpr size_t kMaxPackNameLength = 31; // the database name's 32 bytes, with its zero

// Empty when the name can be a pack's name, else why not.
std::string PackNameProblem(const std::string &name);

// schedules[i] holds level i's schedule resource, empty for none; missing
// entries are none too.
std::vector<uint8_t> PackImage(const std::string &name, const std::vector<LevelBytes> &levels,
                               const std::vector<std::vector<uint8_t>> &schedules = {});
