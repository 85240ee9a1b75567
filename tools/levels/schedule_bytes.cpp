/*
 * Packs a schedule for storage as a version byte and three bytes a tap, refusing one that would
 * not fit.
 */
#include "schedule_bytes.h"

#include "resources/schedules.h"

std::vector<uint8_t> ScheduleBytes(const Schedule &schedule, std::string *error) {
    if (schedule.size() > size_t(MAX_SCHEDULE_TAPS)) {
        *error = std::to_string(schedule.size()) + " taps, a stored schedule holds at most " +
                 std::to_string(int(MAX_SCHEDULE_TAPS));
        return {};
    }
    std::vector<uint8_t> bytes = {uint8_t(SCHEDULE_VERSION)};
    for (const Tap &tap : schedule) {
        if (tap.frame > 0xFFFF) {
            *error = "a tap at frame " + std::to_string(tap.frame) + ", past what 16 bits hold";
            return {};
        }
        // Low byte first: frame 300 at column 3, row 2 becomes 44, 1 and 23, ten columns to a row.
        bytes.push_back(uint8_t(tap.frame));
        bytes.push_back(uint8_t(tap.frame >> 8));
        bytes.push_back(uint8_t(tap.row * BOARD_COLUMNS + tap.column));
    }
    return bytes;
}
