// The game's window on an X desktop, where SDL 1.2 leaves things out: the icon
// today's desktops read, the window's place on the screen, and another running
// copy's window brought to the front. Each does nothing off X.
#pragma once
#include <stdint.h>

// _NET_WM_ICON on SDL's outer window: RGB565 pixels, those equal to the first
// transparent.
void WindowSetNetIcon(const uint16_t *pixels, int32_t width, int32_t height);
// _NET_WM_PID on SDL's outer window: another copy finds the window by it.
void WindowMarkProcess(void);
// Where the window's frame stands on the screen; 0 when it cannot be told.
int WindowPlace(int32_t *x, int32_t *y);
// Asks for the window's frame at that place.
void WindowMoveTo(int32_t x, int32_t y);
// Finds a window of the process pid (_NET_WM_PID) and asks the window manager
// to bring it to the front (_NET_ACTIVE_WINDOW); 1 when one was found.
int WindowRaiseProcess(int32_t pid);
