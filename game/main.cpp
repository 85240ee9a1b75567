// The application's life: launch, the main loop, the stop.
#include "game/main.h"

#include <string.h>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/sndmgr.h"

uint32_t PilotMain(uint16_t launchCode) {
    if (launchCode != 1) return 0;
    int32_t error = StartApplication();
    if (error != 0) return uint32_t(error);
    EventLoop();
    StopApplication();
    return 0;
}

int32_t StartApplication(void) {
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;   // LoadPref checks the saved level against it
    InitSndMgr();
    LoadPref();                           // needs the sound manager for the volume
    return TestVideo() != 0 ? 1 : 0;
}

static int milestonePending;

void MarkMilestone(void) { milestonePending = 1; }

void SaveProgress(void) {
    SavePref();
    SavePackProgress(s.pack);
}

// Where nothing can be written the start said so and the stop names what was
// lost: a milestone then saves nothing.
static void SaveAfterMilestone(void) {
    if (!milestonePending || (s.state == Playing && Pause == 0)) return;
    milestonePending = 0;
    if (SavesWritable) SaveProgress();
}

// The game as the last whole event left it: a platform that must end the
// program inside a frame saves this, not a frame half played.
static GameState wholeGame;
static uint16_t wholeLevel[MAX_PACKS], wholeMaxLevel[MAX_PACKS];
static uint32_t wholeScores[MAX_PACKS * SCORE_SLOTS];

static void KeepWholeFrame(void) {
    wholeGame = s;
    memcpy(wholeLevel, Level, sizeof Level);
    memcpy(wholeMaxLevel, maxLevel, sizeof maxLevel);
    memcpy(wholeScores, ScoreTable, sizeof ScoreTable);
}

// Saved as a stop saves it, with what its last frame earned counted.
static void SaveWholeFrame(void) {
    s = wholeGame;
    memcpy(Level, wholeLevel, sizeof Level);
    memcpy(maxLevel, wholeMaxLevel, sizeof maxLevel);
    memcpy(ScoreTable, wholeScores, sizeof ScoreTable);
    FrmMainSettleStop();
    if (SavesWritable) SaveProgress();
}

void StopApplication(void) {
    CloseSndMgr();
    SavePref();
    ReleaseResources();
    if (snd) {
        Free(snd);
        snd = 0;
    }
}

// The screens that stand still until a tap or a key; every other state goes
// on at once, play and a crash's explosions at the pace Delay keeps.
static int WaitsForInput(void) {
    switch (s.state) {
    case MenuInput:
    case TryAgain:
    case LevelDoneWait:
    case PackDoneWait:
    case EditorInput: return 1;
    case Playing: return Pause == PauseWaiting || Pause == PauseHelp || (Pause == PauseReady && Offscreen);
    default: return 0;
    }
}

static int32_t CurrentActivity(void) {
    switch (s.state) {
    case MenuStart:
    case MenuDraw:
    case MenuInput:
    case PackDoneStart:
    case PackDoneDraw:
    case PackDoneWait:
    case EditorStart:
    case EditorInput: return ActivityMenu;
    case Playing: return Pause == PauseOff ? ActivityPlaying : ActivityLevel;
    default: return ActivityLevel;
    }
}

static int32_t notedActivity;

static void NoteActivity(void) {
    int32_t activity = CurrentActivity();
    if (activity == notedActivity) return;
    notedActivity = activity;
    SysNoteActivity(activity);
}

void EventLoop(void) {
    InitResources();
    milestonePending = 0;   // what the start restored is what is saved
    CheckSavedPack();
    FrmMainResumePaused();
    FrmMainInit();
    KeepWholeFrame();
    SetLastSave(SaveWholeFrame);
    notedActivity = -1;   // a platform started again knows nothing yet
    EventRecord event;
    do {
        NoteActivity();
        EvtGetEvent(&event, WaitsForInput() ? EVT_WAIT_FOREVER : 0);
        FrmMainKeys(&event);
        FrmMainEvent(&event);
        SaveAfterMilestone();
        KeepWholeFrame();
    } while (event.kind != EventAppStop);
    FrmMainSettleStop();
    EvtGetEvent(&event, 2);
}
