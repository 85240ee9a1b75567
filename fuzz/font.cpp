// A font resource: selected as the game selects its fonts, then texts measured
// and drawn with it into a small window, at its edges and beyond them; the
// lighter variant draws every glyph once.
#include <string.h>

#include "fuzz/harness.h"
#include "platform/SDLinterface.h"
#include "platform/video.h"
#include "resources/resources.h"

// Draw windows are a full row wide (every primitive writes with that pitch) but
// short, so that many positions clip.
enum { WINDOW_ROWS = 48, FONT_INDEX = 512 };

static const uint32_t FONT_TYPE = RscType("font");

struct FontTexts {
    char every[256];   // every character once
    char own[32];      // a text taken from the font's own bytes
};

static FontTexts MakeTexts(const uint8_t *data, size_t size) {
    FontTexts texts = {};
    for (int c = 1; c < 256; c++) texts.every[c - 1] = char(c);
    size_t ownLength = size < sizeof texts.own ? size : sizeof texts.own - 1;
    if (ownLength) memcpy(texts.own, data + size - ownLength, ownLength);
    return texts;
}

static int32_t Measure(const char *text) {
    int32_t width = TextSize(text);
    FUZZ_CHECK(width >= 0 && width <= 255 * int32_t(strlen(text)));
    return width;
}

// Both texts at the window's edges and past them, in both sizes of letters.
static void DrawEverywhere(const FontTexts &texts) {
    for (const char *text : {texts.every, texts.own}) {
        int32_t width = Measure(text);
        for (int32_t x : {-width, -3, 100, 159}) PutText(x, x < 0 ? -2 : 25, text, 0xFFFF, 0x0000, 0x8410);
        PutmText(10, 10, text, 0xFFFF, 0x0000, 0x8410);
    }
}

// Every glyph drawn once, inside the window where it fits.
static void DrawOnce(const FontTexts &texts) {
    Measure(texts.own);
    Measure(texts.every);
    PutText(0, 0, texts.every, 0xFFFF, 0x0000, 0x8410);
}

// The font selected, the texts drawn into a small window, the font let go.
static std::string SelectAndDraw(const uint8_t *data, size_t size, void (*draw)(const FontTexts &)) {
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
    draw(MakeTexts(data, size));
    _WinSetDrawWindow(previous);
    WinDeleteWindow(window, 0);
    LoadFont(-1);
    UnlockRsc(Fonts, 1);
    return selected ? "font selected" : "font refused";
}

std::string FuzzFont(const uint8_t *data, size_t size) { return SelectAndDraw(data, size, DrawEverywhere); }

std::string FuzzFontGlyphs(const uint8_t *data, size_t size) {
    if (size > SMALL_FONT_BYTES) return "beyond " + std::to_string(SMALL_FONT_BYTES) + " bytes";
    return SelectAndDraw(data, size, DrawOnce);
}
