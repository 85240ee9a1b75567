// The SDL backend's display: the device screen, kept in memory, scaled into a
// window or onto the full screen.
#pragma once
#include <stdint.h>

#include "platform/options.h"
#include "platform/view.h"

// Sets the window's icon, opens the first mode and points the device screen's
// pixels (rVIDEO_BASE) at memory of its own. 1 when a 16-bit display is open.
int DisplayOpen(const ProgramOptions &options);
// Between the window and full screen; the game's screen is shown again whole,
// and the window back where it stood.
void DisplayToggleFullScreen(void);
// The player resized the window: the largest zoom that fits, centred on black.
void DisplayResize(int32_t width, int32_t height);
const DisplayView &DisplayCurrentView(void);
// A device rectangle changed: scale it onto the display and show it.
void DisplayShow(int32_t x, int32_t y, int32_t width, int32_t height);
