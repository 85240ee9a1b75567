// vantorel-sheet BUILD_DIR OUT.png: the asset sheet. Loads the archive that the
// build wrote, as the game does on the headless platform, and draws with the
// game's own GIF decoder, bitmap turns, transparency and font code: a menu,
// a board in play, the pause overlay, a level summary, the end of a pack,
// every picture in each orientation the game makes of it, and both fonts'
// glyphs in the game's colour triples.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "gif/giflib.h"
#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "tool_files.h"

namespace {

enum {
    SCREEN_WIDTH = 240,
    SCREEN_HEIGHT = 320,
    GAP = 8,          // device pixels between panels
    SCALE = 2,        // the sheet is shown at twice the device's size
    BOARD_TOP = 16,   // logical row of the board area inside a whole-screen panel
    FONT_PANEL_HEIGHT = 480,
};

struct Triple {
    uint16_t first, second, third;
};

Triple Colours(int r1, int g1, int b1, int r2, int g2, int b2, int r3, int g3, int b3) {
    return {RGB_Color(r1, g1, b1), RGB_Color(r2, g2, b2), RGB_Color(r3, g3, b3)};
}

// The triples the game writes with.
const Triple NORMAL = {0xFFFF, 0, 0x8410};
const Triple TITLE = Colours(255, 255, 128, 255, 0, 0, 255, 128, 64);
const Triple BUTTON = Colours(255, 0, 0, 255, 255, 0, 255, 128, 0);
const Triple LABEL = Colours(0, 0, 255, 200, 200, 200, 100, 100, 220);

void Text(int32_t x, int32_t y, const char *text, const Triple &colours) {
    PutText(x, y, text, colours.first, colours.second, colours.third);
}

void Centred(int32_t y, const char *text, const Triple &colours) {
    PutmText(80 - TextSize(text) / 2, y, text, colours.first, colours.second, colours.third);
}

// A panel is an off-screen window the width of the device screen, drawn into
// while it lives.
struct Panel {
    WindowRecord *window;
    explicit Panel(int32_t height) {
        uint16_t error = 0;
        window = WinCreateOffscreenWindow(SCREEN_WIDTH, height, 0, &error);
        if (!window) FatalError("no memory for a panel of the sheet");
        _WinSetDrawWindow(window);
    }
    ~Panel() {
        _WinSetDrawWindow(nullptr);
        WinDeleteWindow(window, 0);
    }
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;
};

// The strips around a screen panel, where the display shows them.
void Strips() {
    DrawGif(RscType("back"), 3, 0, 0);
    DrawGif(RscType("back"), 2, 0, BOARD_TOP + 160);
}

void MenuScreen() {
    Strips();
    DrawGif(RscType("back"), 1, 0, BOARD_TOP);
    // The options page: it writes in every triple the menu has.
    const Triple blue = Colours(0, 0, 255, 0, 0, 128, 0, 0, 196);
    LoadFont(0);
    Darker(30, BOARD_TOP + 56, 130, BOARD_TOP + 115);
    Text(30, BOARD_TOP + 58, "track pack :", blue);
    LoadFont(1);
    Centred(BOARD_TOP + 71, "Rush Hour", NORMAL);
    LoadFont(0);
    Text(30, BOARD_TOP + 70, "<", NORMAL);
    Text(120, BOARD_TOP + 70, ">", NORMAL);
    Text(30, BOARD_TOP + 88, "volume :", blue);
    Text(30, BOARD_TOP + 100, "<", NORMAL);
    Text(120, BOARD_TOP + 100, ">", NORMAL);
    Darker(40, BOARD_TOP + 100, 120, BOARD_TOP + 112);
    Bar(40, BOARD_TOP + 100, 50, 12, 0xFFFF);
    Darker(30, BOARD_TOP + 120, 130, BOARD_TOP + 139);
    Centred(BOARD_TOP + 123, "options", BUTTON);
    Text(30, BOARD_TOP + 123, "<", NORMAL);
    Text(120, BOARD_TOP + 123, ">", NORMAL);
}

// A small network that uses every tile, every turn and every depot.
const uint8_t SAMPLE_BOARD[9][10] = {
    {0, 0, 0, 0, 38, 0, 0, 0, 0, 0},
    {0, 12, 3, 3, 1, 3, 3, 13, 0, 0},
    {0, 4, 0, 0, 4, 0, 0, 4, 0, 0},
    {33, 5, 3, 3, 2, 3, 3, 5, 3, 43},
    {0, 4, 0, 0, 4, 0, 0, 4, 0, 0},
    {0, 15, 3, 13, 4, 12, 3, 14, 0, 0},
    {0, 0, 0, 4, 4, 4, 0, 0, 0, 0},
    {0, 0, 0, 15, 1, 14, 0, 0, 0, 0},
    {0, 0, 0, 0, 44, 0, 0, 0, 0, 0},
};

void PlayScreen() {
    Strips();
    int32_t top = BOARD_TOP;
    _WinDrawBitmap(Images[4], 0, top);
    _WinDrawBitmap(Images[5], 130, top);
    LoadFont(1);
    Text(60, top + 4, "time:", LABEL);
    Bar(82, top + 5, 22, 6, RGB_Color(0, 255, 0));
    Bar(104, top + 5, 10, 6, 0);
    Text(132, top + 4, "01250", NORMAL);
    LoadFont(0);
    DrawGif(RscType("back"), 0, 0, top + 16);
    for (int row = 0; row < 9; row++)
        for (int column = 0; column < 10; column++)
            if (SAMPLE_BOARD[row][column]) _WinDrawBitmap(BG[SAMPLE_BOARD[row][column]], 16 * column, top + 16 + 16 * row);
    // Cars on their way (kind, board x, board y, direction), as play draws them.
    const int cars[][4] = {{0, 40, 48, 1}, {1, 64, 24, 2}, {2, 88, 80, 3}, {3, 112, 56, 0}, {2, 16, 12, 0}};
    for (const auto &car : cars) _WinDrawBitmap(Cars[4 * car[0] + car[3]], car[1], top + 16 + car[2]);
    // The depot of kind 1 blinks: its next wave is near.
    _WinDrawRevBitmap(BG[38], 64, top + 16);
}

void PauseScreen() {
    PlayScreen();
    Darker(20, BOARD_TOP + 40, 140, BOARD_TOP + 120);
    DrawTGif(RscType("imag"), 2, 47, BOARD_TOP + 45);
    LoadFont(0);
    Centred(BOARD_TOP + 80, "continue", TITLE);
    Centred(BOARD_TOP + 100, "exit", TITLE);
}

void LevelDoneScreen() {
    PlayScreen();
    Darker(20, BOARD_TOP + 40, 140, BOARD_TOP + 120);
    LoadFont(0);
    Centred(BOARD_TOP + 50, "level completed", TITLE);
    LoadFont(1);
    const char *lines[][2] = {{"old score:", "01250"}, {"level bonus:", "00100"}, {"time bonus:", "00037"}, {"total:", "01387"}};
    const int32_t rows[] = {70, 80, 90, 105};
    for (int i = 0; i < 4; i++) {
        Text(25, BOARD_TOP + rows[i], lines[i][0], NORMAL);
        Text(110, BOARD_TOP + rows[i], lines[i][1], NORMAL);
    }
}

void PackDoneScreen() {
    Strips();
    DrawGif(RscType("back"), 1, 0, BOARD_TOP);
    LoadFont(1);
    Darker(10, BOARD_TOP + 60, 150, BOARD_TOP + 115);
    Centred(BOARD_TOP + 65, "!!!congratulations!!!", BUTTON);
    Centred(BOARD_TOP + 79, "check for updates", NORMAL);
    Centred(BOARD_TOP + 90, "and new challenges", NORMAL);
    Centred(BOARD_TOP + 101, ("at " + std::string(UpdatesAddress)).c_str(), NORMAL);
    LoadFont(0);
    Darker(30, BOARD_TOP + 120, 130, BOARD_TOP + 139);
    Centred(BOARD_TOP + 123, "ok", BUTTON);
}

void Row(int32_t y, const char *label, const std::vector<BitmapRecord *> &bitmaps, bool reversed = false) {
    LoadFont(1);
    Text(2, y, label, NORMAL);
    int32_t x = 2;
    for (BitmapRecord *bitmap : bitmaps) {
        if (reversed)
            _WinDrawRevBitmap(bitmap, x, y + 8);
        else
            _WinDrawBitmap(bitmap, x, y + 8);
        x += 17;
    }
}

void Catalogue() {
    DrawGif(RscType("back"), 0, 0, 0);
    Bar(0, 144, 160, 70, RGB_Color(20, 30, 50));
    Row(2, "tiles, in every turn", {BG[1], BG[2], BG[3], BG[4], BG[5], BG[12], BG[13], BG[14], BG[15]});
    std::vector<BitmapRecord *> depots(BG + 32, BG + 48), cars(Cars, Cars + 16);
    Row(28, "depots of the four kinds, each way", {depots.begin(), depots.begin() + 8});
    Row(45, "", {depots.begin() + 8, depots.end()});
    Row(71, "cars of the four kinds, each way", {cars.begin(), cars.begin() + 8});
    Row(88, "", {cars.begin() + 8, cars.end()});
    Row(114, "explosion frames", {Images[0], Images[1], Images[2], Images[3]});
    LoadFont(1);
    Text(80, 114, "depots blinking", NORMAL);
    for (int k = 0; k < 4; k++) _WinDrawRevBitmap(BG[32 + 4 * k], 80 + 17 * k, 122);
    Text(2, 140, "pause title, score box", NORMAL);
    DrawTGif(RscType("imag"), 2, 2, 148);
    _WinDrawBitmap(Images[5], 100, 152);
    Text(2, 182, "top bar", NORMAL);
    _WinDrawBitmap(Images[4], 0, 192);
}

// Both glyph sets, codes 32 to 126 and 160 to 255, line by line in each of
// the game's triples in turn.
int32_t FontPanel(int font, int perLine) {
    const Triple *triples[] = {&NORMAL, &TITLE, &BUTTON, &LABEL};
    LoadFont(font);
    int32_t rows = FontPindex ? FontPindex[0] | FontPindex[1] << 8 : 0;
    int32_t step = (rows * 2 + 2) / 3 + 1;   // logical rows per line
    int32_t y = 2;
    int line = 0;
    Bar(0, 0, 160, FONT_PANEL_HEIGHT * 2 / 3, RGB_Color(28, 40, 70));
    for (int first : {32, 160}) {
        int last = first == 32 ? 126 : 255;
        for (int code = first; code <= last; code += perLine, y += step, line++) {
            std::string glyphs;
            for (int c = code; c < code + perLine && c <= last; c++) glyphs += char(c);
            Text(2, y, glyphs.c_str(), *triples[line % 4]);
        }
    }
    return ScaleUp(y) + 4;
}

struct Sheet {
    int width, height;
    std::vector<uint8_t> rgb;

    Sheet(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 40) {}

    void Place(const WindowRecord *window, int32_t rows, int x, int y) {
        const uint16_t *pixels = BitmapPixels(const_cast<WindowRecord *>(window));
        for (int r = 0; r < rows && y + r < height; r++)
            for (int c = 0; c < SCREEN_WIDTH && x + c < width; c++) {
                uint16_t p = pixels[r * SCREEN_WIDTH + c];
                uint8_t *to = &rgb[(size_t(y + r) * size_t(width) + size_t(x + c)) * 3];
                to[0] = uint8_t((p >> 11) << 3 | (p >> 13));
                to[1] = uint8_t(((p >> 5) & 63) << 2 | ((p >> 9) & 3));
                to[2] = uint8_t((p & 31) << 3 | ((p >> 2) & 7));
            }
    }

    static void Append(png_structp png, png_bytep data, size_t length) {
        auto *bytes = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
        bytes->insert(bytes->end(), data, data + length);
    }

    bool WritePng(const char *path) const {
        std::vector<uint8_t> bytes;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        bool ok = info && setjmp(png_jmpbuf(png)) == 0;
        if (ok) {
            png_set_write_fn(png, &bytes, Append, nullptr);
            png_set_IHDR(png, info, png_uint_32(width * SCALE), png_uint_32(height * SCALE), 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            std::vector<uint8_t> row(size_t(width) * SCALE * 3);
            for (int y = 0; y < height * SCALE; y++) {
                for (int x = 0; x < width * SCALE; x++)
                    std::memcpy(&row[size_t(x) * 3], &rgb[(size_t(y / SCALE) * size_t(width) + size_t(x / SCALE)) * 3], 3);
                png_write_row(png, row.data());
            }
            png_write_end(png, info);
        }
        png_destroy_write_struct(&png, &info);
        return ok && WriteFileBytes(path, bytes);
    }
};

}   // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BUILD_DIR OUT.png\n", argv[0]);
        return 2;
    }
    HeadlessStart(argv[1]);
    InitResources();

    Sheet sheet(4 * SCREEN_WIDTH + 5 * GAP, SCREEN_HEIGHT + 3 * GAP + FONT_PANEL_HEIGHT);
    void (*screens[])() = {MenuScreen, PlayScreen, PauseScreen, Catalogue};
    for (int i = 0; i < 4; i++) {
        Panel panel(SCREEN_HEIGHT);
        screens[i]();
        sheet.Place(panel.window, SCREEN_HEIGHT, GAP + i * (SCREEN_WIDTH + GAP), GAP);
    }
    const int perLine[2] = {12, 16};
    for (int font = 0; font < 2; font++) {
        Panel panel(FONT_PANEL_HEIGHT);
        int32_t rows = FontPanel(font, perLine[font]);
        sheet.Place(panel.window, rows, GAP + font * (SCREEN_WIDTH + GAP), SCREEN_HEIGHT + 2 * GAP);
    }
    void (*endings[])() = {LevelDoneScreen, PackDoneScreen};
    for (int i = 0; i < 2; i++) {
        Panel panel(SCREEN_HEIGHT);
        endings[i]();
        sheet.Place(panel.window, SCREEN_HEIGHT, GAP + (i + 2) * (SCREEN_WIDTH + GAP), SCREEN_HEIGHT + 2 * GAP);
    }
    // No ReleaseResources: it would write the track packs' progress files into
    // the build folder, which the sheet leaves as it found it.
    if (!sheet.WritePng(argv[2])) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
