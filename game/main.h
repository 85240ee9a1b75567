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
void CheckSavedPack(void);   // after the pack search
