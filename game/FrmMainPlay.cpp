// Play on the screen: the level loaded into the game record, and each frame
// stepped by the rules, then drawn and sounded from what the step reports.
#include "game/FrmMain.h"

#include "game/GameState.h"
#include "game/Show.h"
#include "game/Step.h"
#include "game/main.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"
#include "sound/samples.h"
#include "sound/sndmgr.h"

enum {
    SoundSwitch = 0,
    SoundCrash = 1,
    SoundRelease = 2,
    SoundDelivered = 3,
    LAST_EFFECT_CHANNEL = 16,   // channel 0 is the music's; effects take 0..16
    RELEASE_CHANNEL = 16,       // + kind: one warning sound per kind
};

static void PlayEffect(int effect) {
    PlaySample(0, LAST_EFFECT_CHANNEL, sndr[effect], 256, SND_RATE, 0);
}

const uint8_t *SelectedLevelData(void) {
    if (s.pack < 0 || s.pack >= NBPACKS) return 0;
    uint16_t level = Level[s.pack];
    if (level >= NBLEVELS[s.pack] || level >= MAX_LEVELS) return 0;
    return Lvl_[s.pack][level].data;
}

uint16_t ScoreBeforeLevel;

// A level resumed in play has delivered what its depots released and its board
// no longer holds.
void FrmMainRestoreScoreBefore(void) {
    const uint8_t *level = SelectedLevelData();
    if (!level || s.state != Playing) return;
    int32_t released = -s.carCount;
    for (int32_t d = 0; d < s.depotCount; d++) {
        int32_t kind = s.depotKind[d];
        released += level[LEVEL_WAVES + kind] - s.wavesLeft[kind];
    }
    ScoreBeforeLevel = uint16_t(s.score - SCORE_PER_CAR * (released > 0 ? released : 0));
}

HandlerEnd FrmMainLevelStart(EventRecord *) {
    StopSample(0);
    isHighScore = 0;
    if (snd) {
        Free(snd);
        snd = 0;
    }
    const uint8_t *level = ShowLevelData();
    if (!level) {
        s.state = MenuStart;
        return EndSameEvent;
    }
    StepLoadLevel(&s, level);
    ShowLevelStarts();
    ScoreBeforeLevel = s.score;
    // A resumed level keeps its pause, and a practice run goes from its
    // start as it was asked; any other waits for the tap that starts it.
    if (Pause != PauseNoWindow && !ShowPractising()) Pause = PauseReady;
    FrmMainClose();   // the first frame draws the level afresh
    return EndWithUpdate;
}

// The board cell under a pen down, or STEP_NO_CELL for any other event and
// for the top bar.
static void TappedCell(const EventRecord *event, int32_t *column, int32_t *row) {
    *column = *row = STEP_NO_CELL;
    if (event->kind != EventPenDown || event->penY <= TOP_BAR_HEIGHT) return;
    *row = (event->penY - TOP_BAR_HEIGHT) / CELL_SIZE;
    *column = event->penX / CELL_SIZE;
}

// The sounds in the order the frame met them: the switch, each delivery, the
// crash, then each kind's warning.
static void Sound(const StepReport &report) {
    if (report.switched) PlayEffect(SoundSwitch);
    for (int32_t i = 0; i < report.delivered; i++) PlayEffect(SoundDelivered);
    if (report.crashed) PlayEffect(SoundCrash);
    for (int k = 0; k < CAR_KINDS; k++)
        if (report.warningKinds & (1 << k)) SetSample(RELEASE_CHANNEL + k, sndr[SoundRelease], 64, SND_RATE);
}

static void Draw(const StepReport &report) {
    for (int32_t i = 0; i < report.markCount; i++)
        AddRect(report.marks[i] % BOARD_COLUMNS, report.marks[i] / BOARD_COLUMNS);
    if (report.delivered) {
        DrawScore();
        topUpdate = 1;
    }
    if (report.timeBarChanged) {
        DrawTimeBar(report.timeBar);
        topUpdate = 1;
    }
}

void FrmMainPlayFrame(EventRecord *event) {
    _WinSetDrawWindow(Offscreen);
    int32_t column, row;
    TappedCell(event, &column, &row);
    ShowChooseTap(&column, &row);
    StepReport report;
    StepFrame(&s, column, row, &report);
    Draw(report);
    ShowFramePlayed(report.switched);
    Sound(report);
    if (report.crashed) timeWait = TimGetTicks();
    if (report.ending == StepTimeUp && !ShowPractising()) isHighScore = isHiscore(s.score);
    Delay();
}
