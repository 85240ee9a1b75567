// The headless platform: an in-memory 240 x 320 screen, a scripted event queue
// and a virtual clock. SysTaskDelay advances the clock at once, and every read
// of the clock takes a microsecond, so a loop that spins on it still ends.
#pragma once
#include <stdint.h>

#include "platform/device.h"

// Sets up the program directory (directory + "/"), the track-pack folder, the
// folder of saves (a data folder, separator included, is used only when given),
// the display window and the screen, and paints the strips when the archive
// has them. No lock is taken: tests and tools start many times in one process.
void HeadlessStart(const char *directory, const char *dataDirectory = "");

// Queues a raw event, delivered no earlier than virtual tick atTick.
void HeadlessQueueEvent(const DeviceEvent &event, uint32_t atTick = 0);
void HeadlessPenDown(int32_t deviceX, int32_t deviceY, uint32_t atTick = 0);
void HeadlessPenUp(int32_t deviceX, int32_t deviceY, uint32_t atTick = 0);
void HeadlessKeyDown(int32_t sym, uint32_t atTick = 0);
void HeadlessKeyUp(int32_t sym, uint32_t atTick = 0);
// The device point that the event translation maps to a logical point: how a
// driver touches what the game drew there.
int32_t HeadlessDeviceX(int32_t logicalX);
int32_t HeadlessDeviceY(int32_t logicalY);
void HeadlessTap(int32_t logicalX, int32_t logicalY);   // pen down, then up
void HeadlessQuit(void);                                // as closing the window
void HeadlessClearEvents(void);
int HeadlessPendingEvents(void);

// The activity the game noted last (the Activity codes of SDLinterface.h), -1
// before any since the start, and the timeout of the game's last wait for an
// event (DEVICE_WAIT_FOREVER for none).
int32_t HeadlessActivity(void);
uint32_t HeadlessLastWait(void);

// Called whenever the queue is empty and the game waits for an event: a driver
// can queue the next events there (the level checker plays levels this way).
void HeadlessSetIdleHook(void (*hook)(void));

uint16_t *HeadlessScreen(void);                 // 240 x 320 RGB565
uint64_t HeadlessRefreshedPixels(void);         // pixels shown since the start
// The screen areas refreshed since the last clear, oldest first (the first 64).
struct HeadlessRect { int32_t x, y, width, height; };
int HeadlessRefreshCount(void);
HeadlessRect HeadlessRefreshAt(int index);
void HeadlessClearRefreshes(void);
int HeadlessWritePng(const char *path);         // 1 on success
