// A level's kept winning schedule: resource 'tap_' of the level's own id,
// beside the level's 'lvl_' in the archive (the default pack) or in its track
// pack. Readers that do not know the type pass over it, so a pack holding
// schedules reads as it did without them.
//
// Bytes: a version byte (1), then one tap per 3 bytes: the frames of play
// before the one it falls in (16 bits, little-endian), and the cell tapped
// (row * 10 + column). Frames rise strictly: one tap a frame at most.
#pragma once
#include <stdint.h>

enum {
    SCHEDULE_VERSION = 1,
    SCHEDULE_HEADER_SIZE = 1,
    SCHEDULE_TAP_SIZE = 3,
    // A hand taps at most twice a second; the longest level lasts 510 s.
    MAX_SCHEDULE_TAPS = 1024,
};

struct ScheduledTap {
    uint16_t frame;
    uint8_t cell;
};

struct LevelSchedule {
    int32_t count;
    ScheduledTap taps[MAX_SCHEDULE_TAPS];
};

extern const uint32_t SCHEDULE_TYPE;

// 1 when the bytes are a schedule, decoded into *schedule; 0 for a wrong
// version or length, a cell off the board, frames that do not rise, or more
// taps than a schedule holds.
int ScheduleDecode(const uint8_t *bytes, uint32_t length, LevelSchedule *schedule);

// The kept schedule of a level of a pack in the catalogue: 1 when it has one
// that decodes, else 0 with no tap.
int ScheduleOfLevel(int32_t pack, int32_t level, LevelSchedule *schedule);
