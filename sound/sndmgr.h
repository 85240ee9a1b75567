// The wave output: six streams of three 1000-sample buffers fed by the mixer.
#pragma once
#include <stdint.h>

void InitSndMgr(void);
void CloseSndMgr(void);
int32_t SoundAvailable(void);
