/*
 * Builds an archive of plain pictures, code fonts and levels in memory, writes it to the test's
 * directory and runs the game on it without a real display. PrepareWith ends any earlier run,
 * writes the archive and resets the game's globals; StartWith then loads the resources and opens
 * the main form. The pen helpers queue a device event, and Next carries it through the translation
 * into the game. Known colours and glyphs that spell out their character codes let tests read
 * results back from the pixels.
 */
#include "game_fixture.h"

#include <gif_lib.h>


#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"

uint16_t To565(Rgb c) { return RGB_Color(c.r, c.g, c.b); }

// The write callback for giflib: UserData is the vector given to EGifOpen. Returning the full
// count reports success; a smaller number would make the encoder fail.
static int AppendBytes(GifFileType *gif, const GifByteType *bytes, int count) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

std::vector<uint8_t> MakeGif(int width, int height, Rgb body, Rgb border, int markX, int markY,
                             Rgb mark) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, AppendBytes, &error);
    EXPECT_NE(gif, nullptr);
    // The pixel values below index this table: 0 border, 1 body, 2 mark. The fourth entry only
    // fills up the size, as GifMakeMapObject accepts powers of two alone.
    GifColorType colours[4] = {{border.r, border.g, border.b},
                               {body.r, body.g, body.b},
                               {mark.r, mark.g, mark.b},
                               {0, 0, 0}};
    ColorMapObject *map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // The mark wins over the border, so it can sit on an edge; the default position of -1
            // matches no pixel.
            line[size_t(x)] = x == markX && y == markY ? 2 : edge ? 0 : 1;
        }
        EGifPutLine(gif, line.data(), width);
    }
    // Closing writes the GIF's trailer, so the bytes are complete only after this. The encoder
    // keeps its own copy of the colour map, which leaves this one to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// The first 512 bytes are a table of two-byte entries, low byte first, giving each glyph's offset
// from the table's end; entry 0 holds the row count instead. A glyph takes 7 bytes, its width and
// two rows of three, so code 65 starts at 64 * 7 = 448.
std::vector<uint8_t> MakeCodeFont(void) {
    std::vector<uint8_t> font(512, 0);
    font[0] = 2;   // rows
    for (int c = 1; c < 256; c++) {
        uint16_t offset = uint16_t(font.size() - 512);
        font[2 * size_t(c)] = uint8_t(offset);
        font[2 * size_t(c) + 1] = uint8_t(offset >> 8);
        font.push_back(GLYPH_WIDTH);
        // Row 0: bit j of the code in pixel j, first ink for 1, second for 0.
        for (int byte = 0; byte < 2; byte++) {
            uint8_t packed = 0;
            // Four two-bit pixels share a byte, the leftmost in the lowest bits. Code 65 has bits
            // 0 and 6 set, so its two bytes are 0xA9 and 0x9A.
            for (int j = 0; j < 4; j++) packed |= uint8_t(((c >> (4 * byte + j)) & 1 ? 1 : 2) << (2 * j));
            font.push_back(packed);
        }
        font.push_back(0);
        // Row 1: the third ink all along.
        font.insert(font.end(), {0xFF, 0xFF, 0});
    }
    return font;
}

// Undoes MakeCodeFont's pattern: ink 0 is a set bit, ink 1 a clear one, and the row below must be
// ink 2 throughout. Only the starting point is scaled; glyphs advance by 8 device pixels.
std::string ReadText(const uint16_t *window, int x, int y, size_t length, const TextColours &ink) {
    uint16_t one = RGB_Color(ink.ink[0][0], ink.ink[0][1], ink.ink[0][2]);
    uint16_t zero = RGB_Color(ink.ink[1][0], ink.ink[1][1], ink.ink[1][2]);
    uint16_t edge = RGB_Color(ink.ink[2][0], ink.ink[2][1], ink.ink[2][2]);
    std::string text;
    int row = ScaleUp(y) * DEVICE_WIDTH;
    for (size_t i = 0; i < length; i++) {
        int left = ScaleUp(x) + GLYPH_WIDTH * int(i);
        // Checked before reading, since pixels past the right edge would come from the next row.
        if (left + GLYPH_WIDTH > DEVICE_WIDTH) return text + "<clipped>";
        int code = 0;
        for (int j = 0; j < GLYPH_WIDTH; j++) {
            uint16_t pixel = window[row + left + j];
            if (window[row + DEVICE_WIDTH + left + j] != edge || (pixel != one && pixel != zero))
                return text + "<no glyph>";
            if (pixel == one) code |= 1 << j;
        }
        text += char(code);
    }
    return text;
}

int CentredX(const std::string &text) {
    // The width is turned from device to logical pixels by 2/3, then halved. "help" is 32 wide: 64
    // / 3 gives 21, half of that 10, so it starts at 70.
    return 80 - int(text.size()) * GLYPH_WIDTH * 2 / 3 / 2;
}

Rgb TileColour(int id) {
    // Red moves in steps of 8 and green in steps of 4, the steps RGB565 can keep. Ids 18 and 50
    // share red 144 but differ in green, 36 against 100.
    return Rgb{uint8_t(8 * (id % 32)), uint8_t(4 * (id / 2)), 200};
}

Rgb StripColour(int strip) { return Rgb{uint8_t(40 * strip), 0, 128}; }

int ShownStrip(void) {
    // Samples the middle of the strip, clear of its border; anything drawn over that pixel makes
    // the result -1.
    const uint16_t pixel = HeadlessScreen()[(BOTTOM_STRIP_ROW + 28) * DEVICE_WIDTH + 120];
    for (int strip : {StripInPlay, StripTapToStart, StripTapToContinue, StripPauseChoices})
        if (pixel == To565(StripColour(strip))) return strip;
    return -1;
}

Rgb CarColour(int kind) { return Rgb{uint8_t(64 * kind), 255, 0}; }

std::vector<ArchiveEntry> PictureEntries(void) {
    std::vector<ArchiveEntry> entries;
    for (int id : {1, 3, 5, 18, 50, 54, 64, 68})
        entries.push_back({"bg__", uint16_t(id), MakeGif(24, 24, TileColour(id))});
    entries.push_back({"imag", 0, MakeGif(24, 24, ExplosionColour)});
    entries.push_back({"imag", 1, MakeGif(90, 24, {0, 0, 128})});
    entries.push_back({"imag", 2, MakeGif(100, 40, {128, 0, 0})});
    entries.push_back({"imag", 3, MakeGif(45, 24, {0, 0, 64})});
    // The mark in the bottom left corner moves to another corner when a car's picture is turned.
    for (int kind = 0; kind < 4; kind++)
        entries.push_back({"cars", uint16_t(kind), MakeGif(24, 24, CarColour(kind), KeyColour, 0, 23)});
    // These two use the body colour as border too, so they are uniform to the edge.
    entries.push_back({"back", 0, MakeGif(240, 216, BoardColour, BoardColour)});
    entries.push_back({"back", 1, MakeGif(240, 240, {0, 0, 255}, {0, 0, 255})});
    for (int strip : {StripInPlay, StripTapToStart, StripTapToContinue, StripPauseChoices})
        entries.push_back({"back", uint16_t(strip), MakeGif(240, 56, StripColour(strip))});
    entries.push_back({"font", 0, MakeCodeFont()});
    entries.push_back({"font", 1, MakeCodeFont()});
    return entries;
}

void GameTest::StartWith(const std::vector<std::vector<uint8_t>> &levels) {
    PrepareWith(levels);
    InitResources();
    FrmMainInit();
    // Set only after loading, as it tells Finish that there are resources to release.
    started = true;
}

void GameTest::PrepareWith(const std::vector<std::vector<uint8_t>> &levels) {
    Finish();
    std::vector<ArchiveEntry> entries = PictureEntries();
    // Levels repeat in turn: with two given, even ids get the first and odd ids the second. An
    // empty list ends the loop before the modulo could divide by zero.
    for (int id = 0; id < DEFAULT_PACK_LEVELS && !levels.empty(); id++)
        entries.push_back({"lvl_", uint16_t(id), levels[size_t(id) % levels.size()]});
    WriteTestArchive(dir.path(), entries);
    StartHeadlessIn(dir);
    HeadlessClearEvents();
    s = GameState{};
    // These globals live outside the game record, so resetting s does not reach them.
    Level[0] = 0;
    maxLevel[0] = 0;
    option = 0;
    Pause = 0;
    isHighScore = 0;
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;
}

void GameTest::TearDown() { Finish(); }

// What the program leaves at its end (the process would exit there) goes
// too, so tests that run the whole program do not leak into the next.
void GameTest::Finish() {
    FrmMainClose();
    if (TBmp) _BmpDelete(TBmp);
    // Cleared pointers and the started flag keep a second call from releasing the same things
    // twice; a test may call Finish itself before TearDown does.
    TBmp = nullptr;
    if (snd) Free(snd);
    snd = nullptr;
    if (started) ReleaseResources();
    started = false;
    HeadlessClearEvents();
}

EventRecord GameTest::Next(void) {
    EventRecord event = {};
    EvtGetEvent(&event, 0);
    // FrmMainKeys is not called here, so tests of the keyboard need their own step.
    FrmMainEvent(&event);
    return event;
}

void GameTest::PenDown(int x, int y) {
    HeadlessPenDown(HeadlessDeviceX(x), HeadlessDeviceY(y));
    Next();
}

void GameTest::PenUp(int x, int y) {
    HeadlessPenUp(HeadlessDeviceX(x), HeadlessDeviceY(y));
    Next();
}

void GameTest::Tap(int x, int y) {
    PenDown(x, y);
    PenUp(x, y);
}

void GameTest::Idle(int events) {
    for (int i = 0; i < events; i++) Next();
}

// Each Idle handles one event, and the order follows the game's states: menu, level start, then a
// board standing ready. A failed ASSERT leaves only this helper, not the calling test.
void GameTest::StartSelectedLevel(void) {
    Idle();   // MenuStart, MenuDraw
    Tap(80, 125);
    ASSERT_EQ(s.state, LevelStart);
    Idle();   // loads the level
    ASSERT_EQ(s.state, Playing);
    Idle();   // draws the board, which waits for a tap
    TapToStart();
}

void GameTest::TapToStart(void) {
    ASSERT_EQ(Pause, PauseReady);
    Tap(80, 180);   // the bottom strip
    ASSERT_EQ(Pause, PauseOff);
}

uint16_t GameTest::ScreenPixel(int x, int y) const {
    // The display has the top strip above the game's window, so its rows are skipped here; the
    // off-screen window below has no such offset.
    return HeadlessScreen()[(ScaleUp(y) + TOP_STRIP_ROWS) * DEVICE_WIDTH + ScaleUp(x)];
}

uint16_t GameTest::OffscreenPixel(int x, int y) const {
    return BitmapPixels(Offscreen)[ScaleUp(y) * DEVICE_WIDTH + ScaleUp(x)];
}
