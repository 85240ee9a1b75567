/*
 * Feeds made-up events to the main screen and releases what it holds; TBmp is zeroed so that a
 * second release does not delete it again.
 */
#include "support/screens.h"

#include "game/FrmMain.h"
#include "platform/video.h"
#include "resources/resources.h"

void ScreenEvent(uint16_t kind, int x, int y) {
    EventRecord event = {};
    event.kind = kind;
    event.penX = int16_t(x);
    event.penY = int16_t(y);
    FrmMainKeys(&event);
    FrmMainEvent(&event);
}

void ReleaseScreens() {
    if (TBmp) _BmpDelete(TBmp);
    TBmp = 0;
    Free(snd);
    snd = 0;
    FrmMainClose();
    ReleaseResources();
}
