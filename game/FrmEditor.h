// The editor's screen: the board being made, the palette of tiles, the
// settings page, undo and "try", reached from the main menu's "make" page.
#pragma once
#include <stdint.h>

#include "game/FrmMain.h"

HandlerEnd FrmEditorStart(EventRecord *event);
HandlerEnd FrmEditorInput(EventRecord *event);
// A try has ended (won, crashed, time's up, or left from its pause): the
// editor again, saying how it went.
HandlerEnd FrmEditorTryEnded(EventRecord *event);
// The keys of the editor: the arrows move a cursor over the screen's cells,
// Return or Space taps there; U or Backspace undo, S the settings, T try.
void FrmEditorKeys(EventRecord *event);

// The level being made, a new one before the editor was first opened.
const uint8_t *FrmEditorLevel(void);
