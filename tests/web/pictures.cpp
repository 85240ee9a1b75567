// web_pictures SITE: what the page's canvas must show, from the page's own
// archive decoded by the game's own code on the headless platform, as JSON of
// 16-bit pixels (hexadecimal, four digits a pixel, row by row):
//   top, bottom, title   the two strips and the menu picture ('back' 3, 2, 1);
//   pause, ready         the bottom strip paused, with its choices, and before
//                        a level's first tap ('back' 6, 4);
//   level                level 1's first crossing: its cell, its code as the
//                        level starts it, and the cell as drawn with either code.
// The page's conversion to RGBA is the test's to check, so nothing here is RGBA.
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "gif/giflib.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"

namespace fs = std::filesystem;

static void PrintPixels(const uint16_t *pixels, int width, int height, int pitch) {
    printf("\"");
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) printf("%04x", pixels[y * pitch + x]);
    printf("\"");
}

static int PrintPicture(const char *name, const char (&type)[5], uint16_t id) {
    BitmapRecord *picture = BmpCreateFromGifRsc(RscType(type), id);
    if (!picture) {
        fprintf(stderr, "web_pictures: no picture %s %u\n", type, unsigned(id));
        return 0;
    }
    printf("\"%s\": {\"width\": %d, \"height\": %d, \"pixels\": ", name, picture->width,
           picture->height);
    PrintPixels(BitmapPixels(picture), picture->width, picture->height, picture->width);
    printf("},\n");
    _BmpDelete(picture);
    return 1;
}

// The cell as the level screen shows it with the tile code in it.
static void PrintCell(int cell, int code) {
    s.board[cell] = uint8_t(code);
    DrawLevel();
    int x = 24 * (cell % BOARD_COLUMNS), y = TOP_STRIP_ROWS + 24 + 24 * (cell / BOARD_COLUMNS);
    printf("\"%d\": ", code);
    PrintPixels(HeadlessScreen() + y * DEVICE_WIDTH + x, 24, 24, DEVICE_WIDTH);
}

static int PrintLevel(void) {
    uint8_t *block = DmGetResource(RscType("lvl_"), 0);
    const uint8_t *level = block && ResourceLength(block) >= LEVEL_DATA_SIZE ? block + 4 : nullptr;
    int crossing = -1;
    for (int cell = 0; level && cell < BOARD_CELLS && crossing < 0; cell++)
        if (level[cell] == CrossingOpenH || level[cell] == CrossingOpenV) crossing = cell;
    if (crossing < 0) {
        Free(block);
        fprintf(stderr, "web_pictures: level 1 has no crossing\n");
        return 0;
    }
    int code = level[crossing];
    for (int cell = 0; cell < BOARD_CELLS; cell++) s.board[cell] = level[cell];
    s.timeLimit = 10;
    s.timeLeft = 40;
    printf("\"level\": {\"cell\": %d, \"code\": %d, \"cells\": {", crossing, code);
    PrintCell(crossing, CrossingOpenH);
    printf(", ");
    PrintCell(crossing, CrossingOpenV);
    printf("}}\n");
    Free(block);
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: web_pictures SITE\n");
        return 2;
    }
    // A folder of its own, so nothing the game might write lands in the site.
    fs::path work = fs::temp_directory_path() / ("web-pictures-" + std::to_string(getpid()));
    fs::create_directories(work);
    for (const char *name : {"index.bin", "data.bin"}) fs::copy_file(fs::path(argv[1]) / name, work / name);
    HeadlessStart(work.c_str());
    InitResources();
    printf("{\n");
    int ok = PrintPicture("top", "back", 3) && PrintPicture("bottom", "back", 2) &&
             PrintPicture("title", "back", 1) && PrintPicture("pause", "back", 6) &&
             PrintPicture("ready", "back", 4) && PrintLevel();
    printf("}\n");
    fs::remove_all(work);
    return ok ? 0 : 1;
}
