// The page's side of the web platform: functions the page script provides to
// the game (library.js), and the few the platform's own files share.
#pragma once
#include <stdint.h>

extern "C" {
// Milliseconds since the page started the game.
uint32_t web_ticks(void);
// Lets the browser run for ms milliseconds (for ever with DEVICE_WAIT_FOREVER),
// or until the page has an event for the game when forEvent is set. Returns at
// once while the page is stopping the game, so the stop runs to its end
// without waiting.
void web_wait(uint32_t ms, int32_t forEvent);
// Lets the browser run until the clock's next millisecond begins.
void web_wait_tick(void);
// Takes the page's oldest raw event into seven int32: type, gain, state, sym,
// x, y, button.
int32_t web_take_event(int32_t *fields);
// Shows the rectangle of the 240 x 320 RGBA screen at rgba.
void web_show(const uint8_t *rgba, int32_t x, int32_t y, int32_t width, int32_t height);
// 1 when the browser offers Web Audio.
int32_t web_audio_available(void);
// How many samples Web Audio wants now, and the hand-over of count samples.
int32_t web_audio_wanted(void);
void web_audio_play(const int16_t *samples, int32_t count);
// Milliseconds until the mix must be topped up, or -1 while nothing plays.
int32_t web_audio_due(void);
// The game's activity changed (the Activity codes of SDLinterface.h).
void web_activity(int32_t activity);
// The game has ended: its saves are written.
void web_ended(void);
// Keeps the file at path, just written whole, in the browser's storage: 0 when
// kept, WEB_STORAGE_FULL, or WEB_STORAGE_REFUSED for any other reason.
enum { WEB_STORAGE_FULL = 1, WEB_STORAGE_REFUSED = 2 };
int32_t web_keep_file(const char *path, const uint8_t *data, int32_t size);
// The whole levels of the pack file at path (0: no pack), for the page.
int32_t web_pack_levels(const char *path);
}

// Mixes what Web Audio wants from the wave-output streams and hands it over.
void WebPumpSound(void);
// Milliseconds until the sound must be mixed again; DEVICE_WAIT_FOREVER while
// nothing is played.
uint32_t WebSoundDue(void);
