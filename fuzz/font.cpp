// A font resource: selected as the game selects its fonts, then texts measured
// and drawn with it into a small window, at its edges and beyond them.
#include <string.h>

#include "fuzz/harness.h"
#include "platform/SDLinterface.h"
#include "platform/video.h"
#include "resources/resources.h"

// Draw windows are a full row wide (every primitive writes with that pitch) but
// short, so that many positions clip.
enum { WINDOW_ROWS = 48, FONT_INDEX = 512 };

static const uint32_t FONT_TYPE = RscType("font");

// Every character once, and a text taken from the font's own bytes.
static void DrawTexts(const uint8_t *data, size_t size) {
    char every[256];
    for (int c = 1; c < 256; c++) every[c - 1] = char(c);
    every[255] = 0;
    char own[32] = {};
    size_t ownLength = size < sizeof own ? size : sizeof own - 1;
    if (ownLength) memcpy(own, data + size - ownLength, ownLength);
    for (const char *text : {static_cast<const char *>(every), static_cast<const char *>(own)}) {
        int32_t width = TextSize(text);
        FUZZ_CHECK(width >= 0 && width <= 255 * int32_t(strlen(text)));
        for (int32_t x : {-width, -3, 100, 159}) PutText(x, x < 0 ? -2 : 25, text, 0xFFFF, 0x0000, 0x8410);
        PutmText(10, 10, text, 0xFFFF, 0x0000, 0x8410);
    }
}

std::string FuzzFont(const uint8_t *data, size_t size) {
    FuzzWriteArchive({{"font", 0, data, size}});
    LockOneRsc(&Fonts[0], 0, FONT_TYPE);
    LoadFont(0);
    bool selected = FontPindex != nullptr;
    // A font is selected only when every glyph lies inside it.
    FUZZ_CHECK(selected == (size >= FONT_INDEX && FontCheck(data, uint32_t(size))));
    uint16_t error = 0;
    WindowRecord *window = WinCreateOffscreenWindow(DEVICE_WIDTH, WINDOW_ROWS, 0, &error);
    FUZZ_CHECK(window != nullptr);
    WindowRecord *previous = _WinSetDrawWindow(window);
    DrawTexts(data, size);
    _WinSetDrawWindow(previous);
    WinDeleteWindow(window, 0);
    LoadFont(-1);
    UnlockRsc(Fonts, 1);
    return selected ? "font selected" : "font refused";
}
