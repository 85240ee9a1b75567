// The application: launch, the main loop, the stop, scores and saved progress.
#pragma once
#include <stdint.h>

uint32_t PilotMain(uint16_t launchCode);
int32_t StartApplication(void);
void StopApplication(void);
void EventLoop(void);

// Scores of the current pack, and the saved game and progress.
void PutScore(int32_t slot, uint32_t score);
uint32_t GetScore(int32_t slot);
int32_t isHiscore(uint32_t score);
void SavePref(void);
void LoadPref(void);
// Everything a stop saves of the progress: the preference records, the
// high-score export and the current pack's progress file.
void SaveProgress(void);
// A milestone (a level completed or lost, a score entered in the table, a
// changed choice of pack, level or volume): the progress is saved once the
// event is handled, never inside a frame of play.
void MarkMilestone(void);
void CheckSavedPack(void);   // after the pack search
