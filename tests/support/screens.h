// The game's screens driven from a test on the headless platform.
#pragma once
#include <cstdint>

// Hands the screen an event, as the event loop does after the keys have been read.
void ScreenEvent(uint16_t kind, int x = 0, int y = 0);

// Releases what the start loaded and what the screens hold.
void ReleaseScreens();
