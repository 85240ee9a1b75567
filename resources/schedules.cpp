// The kept schedules of levels, read from the archive or a track pack.
#include "resources/schedules.h"

#include "game/GameState.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"

const uint32_t SCHEDULE_TYPE = RscType("tap_");

// Comparing with the last kept tap alone is enough, because taps are added one by one in stored
// order. The first tap may fall in any frame, 0 included.
static int TapFits(const ScheduledTap &tap, const LevelSchedule &schedule) {
    if (tap.cell >= BOARD_CELLS) return 0;
    return schedule.count == 0 || tap.frame > schedule.taps[schedule.count - 1].frame;
}

int ScheduleDecode(const uint8_t *bytes, uint32_t length, LevelSchedule *schedule) {
    schedule->count = 0;
    if (length < SCHEDULE_HEADER_SIZE || bytes[0] != SCHEDULE_VERSION) return 0;
    // Subtracted only after the length check, as the unsigned difference would wrap below 0. A
    // length of 7 leaves 6 bytes, so two taps; a length of 1 is a valid schedule without taps.
    uint32_t tapBytes = length - SCHEDULE_HEADER_SIZE;
    if (tapBytes % SCHEDULE_TAP_SIZE != 0 || tapBytes / SCHEDULE_TAP_SIZE > MAX_SCHEDULE_TAPS) return 0;
    for (const uint8_t *at = bytes + SCHEDULE_HEADER_SIZE; at < bytes + length; at += SCHEDULE_TAP_SIZE) {
        ScheduledTap tap = {uint16_t(at[0] | (at[1] << 8)), at[2]};
        if (!TapFits(tap, *schedule)) {
            // Disowns the taps already written, so a refused schedule never shows its first part.
            schedule->count = 0;
            return 0;
        }
        schedule->taps[schedule->count++] = tap;
    }
    return 1;
}

// The default pack's schedules are in the archive, a block of our own.
static int ArchivedSchedule(int32_t level, LevelSchedule *schedule) {
    uint8_t *block = DmGetResource(SCHEDULE_TYPE, uint16_t(level));
    if (!block) return 0;
    // The schedule's bytes begin 4 bytes into the block. Decoding copies the taps out, so the
    // block can be freed before returning.
    int decoded = ScheduleDecode(block + 4, ResourceLength(block), schedule);
    Free(block);
    return decoded;
}

// A track pack's schedules stay in its open database, which owns them.
static int PackedSchedule(int32_t pack, int32_t level, LevelSchedule *schedule) {
    PrcEntry *entry = PackDb[pack] ? prcgetresource(PackDb[pack], SCHEDULE_TYPE, uint16_t(level)) : 0;
    if (!entry || !entry->data) return 0;
    return ScheduleDecode(static_cast<const uint8_t *>(entry->data), entry->size, schedule);
}

int ScheduleOfLevel(int32_t pack, int32_t level, LevelSchedule *schedule) {
    schedule->count = 0;
    // The pack is tested first because it indexes NBLEVELS here and PackDb later.
    if (pack < 0 || pack >= NBPACKS || level < 0 || level >= NBLEVELS[pack]) return 0;
    return pack == 0 ? ArchivedSchedule(level, schedule) : PackedSchedule(pack, level, schedule);
}
