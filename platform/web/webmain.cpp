// The program entry in the page: the game's folder in the page's file system,
// the screen as a buffer of the platform's own, its strips, then the game.
#include <sys/stat.h>

#include "game/main.h"
#include "platform/SDLinterface.h"
#include "platform/device.h"
#include "platform/web/web.h"

static uint16_t screenPixels[DEVICE_WIDTH * DEVICE_HEIGHT];

int main(void) {
    // The page's file system starts with a mask that leaves new files no
    // permission at all; the game's saves want the mask a desktop session gives.
    umask(022);
    // The page puts the archive, the packs and the saves in this folder.
    SetProgramDirectories("/vantorel/vantorel");
    rVIDEO_BASE = screenPixels;
    VIDEO_BASE = screenPixels + TOP_STRIP_ROWS * DEVICE_WIDTH;
    uint16_t error;
    WinDisplay = WinCreateOffscreenWindow(DEVICE_WIDTH, DEVICE_HEIGHT, 0, &error);
    WinCurrent = WinDisplay;
    PaintStrips();
    PilotMain(1);
    web_ended();
    return 0;
}
