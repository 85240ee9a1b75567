// How the 240 x 320 device screen stands on the display: scaled by a whole
// number, each device pixel a square block, at an offset. A window is the
// scaled screen alone; full screen centres it on a black background.
#pragma once
#include <stdint.h>

enum {
    MAX_WINDOW_ZOOM = 4,
    WINDOW_SCREEN_SHARE = 85,   // percent of the screen's height a window may take
};

struct DisplayView {
    int32_t zoom;
    int32_t left, top;            // display pixels of device pixel (0, 0)
    int32_t width, height;        // the whole display
};

// The largest zoom up to MAX_WINDOW_ZOOM whose window fits in
// WINDOW_SCREEN_SHARE of the screen's height; 1 when none does.
int32_t DefaultWindowZoom(int32_t screenHeight);
DisplayView WindowView(int32_t zoom);
// The largest whole multiple that fits the screen, centred; at least 1.
DisplayView FullScreenView(int32_t screenWidth, int32_t screenHeight);

// Display pixel to device pixel. Returns 0, leaving the point alone, when it
// lies outside the scaled screen.
int DisplayToDevice(const DisplayView &view, int32_t *x, int32_t *y);
// The same, with a point outside moved to the nearest device pixel.
void DisplayToNearestDevice(const DisplayView &view, int32_t *x, int32_t *y);

// Where a 32-bit display pixel keeps its three 8-bit channels.
struct ChannelShifts {
    int32_t red, green, blue;
};

// A device colour on a 32-bit display: each channel widened to 8 bits by
// repeating its top bits, so white stays white.
uint32_t WideColour(uint16_t colour, const ChannelShifts &shifts);

// Scales a rectangle of the device screen (device pixels, inside the screen)
// into display pixels with a row pitch of displayPitch pixels: onto a display
// of the device's own 16-bit colours, or onto a 32-bit one.
void ScaleToDisplay(const DisplayView &view, const uint16_t *device, uint16_t *display,
                    int32_t displayPitch, int32_t x, int32_t y, int32_t width, int32_t height);
void ScaleToDisplay(const DisplayView &view, const uint16_t *device, const ChannelShifts &shifts,
                    uint32_t *display, int32_t displayPitch, int32_t x, int32_t y, int32_t width,
                    int32_t height);
