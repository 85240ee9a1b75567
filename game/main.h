// The application: launch, the main loop, the stop, scores and saved progress.
#pragma once
#include <stdint.h>

uint32_t PilotMain(uint16_t launchCode);
int32_t StartApplication(void);
void StopApplication(void);
void EventLoop(void);
