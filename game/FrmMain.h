// The game screen: play, the screens and menus, board drawing, pause and frame timing.
#pragma once
#include <stdint.h>

#include "platform/SDLinterface.h"

struct BitmapRecord;
struct SampleRecord;

extern WindowRecord *Offscreen;
extern BitmapRecord *TBmp;
extern int32_t Pause;
extern uint32_t ticksPerSecond_20;
extern uint32_t lastTime;
extern uint32_t timeWait;
extern int32_t topUpdate;
extern int32_t UpdateRectNB;
extern RectangleRecord UpdateRect[20];
extern int32_t UpdateRectT[90];
extern int32_t option;
extern int32_t isHighScore;
extern SampleRecord *snd;
extern const char *const Menu[5];

void FrmMainInit(void);
void FrmMainEvent(EventRecord *event);
void FrmMainPause(void);
void Delay(void);
void FrmMainRedraw(void);
void FrmMainClose(void);
