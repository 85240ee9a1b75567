// A small world for the game's tests: an archive of plain pictures, a test
// font and levels written in the test, the headless platform, and helpers that
// feed real device events through the event translation to the game.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "support/boards.h"
#include "support/support.h"

// Colours of the test pictures, chosen to survive RGB565 exactly.
struct Rgb {
    uint8_t r, g, b;
};
uint16_t To565(Rgb colour);

constexpr Rgb KeyColour = {255, 0, 255};   // every picture's top-left pixel

// A GIF of width x height in one body colour inside a one-pixel border, with
// one marker pixel at (markX, markY) so turns can be told apart.
std::vector<uint8_t> MakeGif(int width, int height, Rgb body, Rgb border = KeyColour,
                             int markX = -1, int markY = -1, Rgb mark = {0, 0, 0});

// A font that writes each character's code: every glyph is 8 pixels wide and
// 2 rows tall; row 0 shows bit j of the code in pixel j (first ink for 1,
// second ink for 0), row 1 is the third ink. Texts drawn with it can be read
// back from the pixels.
enum { GLYPH_WIDTH = 8 };
std::vector<uint8_t> MakeCodeFont(void);
// Reads length characters written at logical (x, y) in the given inks;
// "<no glyph>" marks where the pixels stop looking like text.
std::string ReadText(const uint16_t *window, int x, int y, size_t length, const TextColours &ink);
// Where a centred text of this font starts.
int CentredX(const std::string &text);

// Body colours of the pictures, by resource.
Rgb TileColour(int tileId);   // 'bg__' id
Rgb CarColour(int kind);
Rgb StripColour(int strip);   // a bottom strip's picture, by its 'back' id
// The bottom strip's picture on the screen (StripInPlay...), -1 for none of them.
int ShownStrip(void);
constexpr Rgb ExplosionColour = {255, 255, 0};
constexpr Rgb BoardColour = {0, 128, 0};

std::vector<ArchiveEntry> PictureEntries(void);

class GameTest : public ::testing::Test {
protected:
    TempDir dir;

    // Writes the archive (pictures, fonts, the given default-pack levels,
    // repeated to 18) and loads it as the program would.
    void StartWith(const std::vector<std::vector<uint8_t>> &levels);
    // The same files and a fresh game record, without loading anything: for
    // tests that run the whole program.
    void PrepareWith(const std::vector<std::vector<uint8_t>> &levels);
    void TearDown() override;
    // Releases what a start loaded; a test may start several times.
    void Finish();
    bool started = false;

    // One event through the event translation into the game.
    EventRecord Next(void);
    void PenDown(int x, int y);
    void PenUp(int x, int y);
    void Tap(int x, int y);   // down then up, two events
    void Idle(int events = 1);

    // Runs from the menu into the first frame of play of the selected level.
    void StartSelectedLevel(void);
    // The tap on the bottom strip that starts a level standing ready.
    void TapToStart(void);

    // The pixel at a logical point, on the display and in the off-screen window.
    uint16_t ScreenPixel(int x, int y) const;
    uint16_t OffscreenPixel(int x, int y) const;
};
