// Practice runs: the schedule shown, the level handed over, the last try
// replayed, and the rings that mark the taps to come.
#include "game/Show.h"

#include <string.h>

#include "game/FrmMain.h"
#include "game/Step.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "resources/schedules.h"

int32_t ShowMode;

static GameState Kept;            // s when practice began
static LevelSchedule Taps;        // what the run taps
static int32_t NextTap;           // the first of Taps not yet landed

// The player's own last try, from its level's start.
static LevelSchedule LastTry;
static int32_t LastTryPack = -1, LastTryLevel = -1;
static int32_t Recording;         // the try's taps are all in LastTry
static int32_t PendingCell = STEP_NO_CELL, PendingFrame;   // the frame's tap, as the pen gave it
static int32_t Marking;           // rings were drawn before the frame

// The answer for the level and schedule last asked about: a level's play
// through is done once, not at every redraw of the screen offering it.
static struct {
    int32_t wins;
    uint8_t level[LEVEL_DATA_SIZE];
    LevelSchedule schedule;
} Checked;
static LevelSchedule Asked;
static uint8_t Tried[LEVEL_DATA_SIZE];   // the level being made, as "try" began

int ShowPractising(void) { return ShowMode != ShowOff; }

// Plays the level on a record of its own by the rules alone.
static int ScheduleWins(const uint8_t *level, const LevelSchedule &schedule) {
    static GameState game;
    game = GameState();
    StepLoadLevel(&game, level);
    StepReport report;
    int32_t next = 0;
    do {
        int32_t frame = StepFramesPlayed(&game), column = STEP_NO_CELL, row = STEP_NO_CELL;
        if (next < schedule.count && schedule.taps[next].frame == frame) {
            column = schedule.taps[next].cell % BOARD_COLUMNS;
            row = schedule.taps[next].cell / BOARD_COLUMNS;
            next++;
        }
        StepFrame(&game, column, row, &report);
    } while (report.ending == StepGoesOn);
    return report.ending == StepWon;
}

static int SameAsChecked(const uint8_t *level) {
    if (memcmp(level, Checked.level, LEVEL_DATA_SIZE) != 0 || Asked.count != Checked.schedule.count) return 0;
    for (int32_t i = 0; i < Asked.count; i++) {
        const ScheduledTap &asked = Asked.taps[i], &checked = Checked.schedule.taps[i];
        if (asked.frame != checked.frame || asked.cell != checked.cell) return 0;
    }
    return 1;
}

int ShowCanShow(void) {
    const uint8_t *level = SelectedLevelData();
    if (!level || !ScheduleOfLevel(s.pack, Level[s.pack], &Asked)) return 0;
    if (!SameAsChecked(level)) {
        memcpy(Checked.level, level, LEVEL_DATA_SIZE);
        Checked.schedule = Asked;
        Checked.wins = ScheduleWins(level, Asked);
    }
    return Checked.wins;
}

int ShowCanReplay(void) {
    return Recording && LastTryPack == s.pack && LastTryLevel == Level[s.pack] && SelectedLevelData();
}

static void Begin(int32_t mode) {
    if (ShowMode == ShowOff) Kept = s;
    ShowMode = mode;
    s.score = 0;
    s.state = LevelStart;
}

void ShowStart(int32_t mode) {
    if (mode == ShowShown ? !ShowCanShow() : !ShowCanReplay()) return;
    if (mode == ShowShown) Taps = Checked.schedule;
    if (mode == ShowReplay) Taps = LastTry;
    Begin(mode);
}

void ShowLeave(void) { ShowMode = ShowOff; }

void ShowTry(const uint8_t *level) {
    memcpy(Tried, level, LEVEL_DATA_SIZE);
    Begin(ShowTried);
}

int ShowTrying(void) { return ShowMode == ShowTried; }

const uint8_t *ShowLevelData(void) { return ShowTrying() ? Tried : SelectedLevelData(); }

void ShowLevelStarts(void) {
    NextTap = 0;
    PendingCell = STEP_NO_CELL;
    if (ShowPractising()) return;
    LastTry.count = 0;
    LastTryPack = s.pack;
    LastTryLevel = Level[s.pack];
    Recording = 1;
}

// The run's tap landing in this frame, if any; taps of frames gone by are passed.
static const ScheduledTap *TapOfFrame(int32_t frame) {
    while (NextTap < Taps.count && Taps.taps[NextTap].frame < frame) NextTap++;
    return NextTap < Taps.count && Taps.taps[NextTap].frame == frame ? &Taps.taps[NextTap] : 0;
}

// Marks for redrawing the cells of the rings drawn after this frame and of
// those drawn before it, which go.
static void MarkRingCells(int32_t frame) {
    for (int32_t i = NextTap; i < Taps.count && Taps.taps[i].frame <= frame + SHOW_MARK_FRAMES; i++)
        AddRect(Taps.taps[i].cell % BOARD_COLUMNS, Taps.taps[i].cell / BOARD_COLUMNS);
}

static int MarksTaps(void) { return ShowMode == ShowShown || ShowMode == ShowReplay; }

void ShowChooseTap(int32_t *column, int32_t *row) {
    int32_t frame = StepFramesPlayed(&s);
    PendingFrame = frame;
    PendingCell = *column == STEP_NO_CELL ? STEP_NO_CELL : *row * BOARD_COLUMNS + *column;
    Marking = MarksTaps();
    if (ShowMode == ShowShown && *column != STEP_NO_CELL) ShowMode = ShowTakenOver;
    if (!MarksTaps()) return;
    const ScheduledTap *tap = TapOfFrame(frame);
    *column = *row = STEP_NO_CELL;
    if (!tap) return;
    *column = tap->cell % BOARD_COLUMNS;
    *row = tap->cell / BOARD_COLUMNS;
}

void ShowFramePlayed(int32_t switched) {
    // After the step: a cell marked before it would be redrawn as it was.
    if (Marking) MarkRingCells(PendingFrame);
    Marking = 0;
    if (ShowPractising() || !Recording || !switched || PendingCell == STEP_NO_CELL) return;
    if (LastTry.count == MAX_SCHEDULE_TAPS) {
        Recording = 0;   // too long a try to keep
        return;
    }
    LastTry.taps[LastTry.count++] = {uint16_t(PendingFrame), uint8_t(PendingCell)};
}

enum { RING_SMALLEST = 4, RING_EDGE = 1 };

void ShowDrawMarks(void) {
    if (!MarksTaps() || s.state != Playing || Pause != 0) return;
    int32_t frame = StepFramesPlayed(&s);
    for (int32_t i = NextTap; i < Taps.count; i++) {
        int32_t ahead = Taps.taps[i].frame - frame;
        if (ahead >= SHOW_MARK_FRAMES) break;
        if (ahead < 0) continue;
        int32_t x = CELL_SIZE * (Taps.taps[i].cell % BOARD_COLUMNS);
        int32_t y = TOP_BAR_HEIGHT + CELL_SIZE * (Taps.taps[i].cell / BOARD_COLUMNS);
        int32_t radius = RING_SMALLEST + ahead;
        Ring(x, y, CELL_SIZE, radius + RING_EDGE, 2 * RING_EDGE + 2, 0);
        Ring(x, y, CELL_SIZE, radius, 2, 0xFFFF);
    }
}

GameState *ShowSavedGame(void) { return ShowPractising() ? &Kept : &s; }
