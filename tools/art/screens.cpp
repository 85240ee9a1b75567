// The pictures around the board: strips, top bar, score box, pause title,
// the board's ground and the title picture.
#include <cmath>
#include <cstdint>

#include "canvas.h"
#include "pictures.h"

namespace {

constexpr uint32_t PANEL_TOP = 0x24365C, PANEL_BOTTOM = 0x0F1830, PANEL_LIGHT = 0x4D6A9E,
                   PANEL_DARK = 0x070B16, GOLD = 0xF2C21B, INK = 0x10131A, WHITE = 0xFFFFFF,
                   DIM = 0x8A9AC0, ASPHALT = 0x4A4E57, KERB = 0xE8E4DA;

// The menu's card, behind every box and text of the menu's pages and of the
// end-of-pack screen; the time bar's well, holding the bar and its label; the
// score's well.
constexpr Panel MENU_CARD = {"back", 1, 10, 80, 220, 132, 6};
// A tab hanging under the card: the play page's "show me".
constexpr Panel SHOW_TAB = {"back", 1, 70, 211, 100, 28, 4};
constexpr Panel TIME_WELL = {"imag", 1, 87, 3, 86, 16, 2.5};
constexpr Panel SCORE_WELL = {"imag", 3, 0, 2, 45, 20, 2.5};

// A small fixed-seed generator: the same speckles on every build.
struct Speckles {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double Unit() { return (Next() & 0xFFFF) / 65536.0; }
};

void StripPanel(cairo_t *cr, double width, double height) {
    cairo_rectangle(cr, 0, 0, width, height);
    VerticalGradient(cr, 0, PANEL_TOP, height, PANEL_BOTTOM);
    cairo_fill(cr);
    Colour(cr, PANEL_LIGHT);
    cairo_rectangle(cr, 0, 0, width, 1);
    cairo_fill(cr);
    Colour(cr, PANEL_DARK);
    cairo_rectangle(cr, 0, height - 1, width, 1);
    cairo_fill(cr);
}

// A panel's 1-pixel frame along its edge, filled inside.
void FramedPanel(cairo_t *cr, const Panel &panel, uint32_t fill, uint32_t frame) {
    RoundedRect(cr, panel.x + 0.5, panel.y + 0.5, panel.width - 1, panel.height - 1, panel.radius);
    Colour(cr, fill);
    cairo_fill_preserve(cr);
    Colour(cr, frame);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A sunken well, as for the time bar and the score.
void Well(cairo_t *cr, const Panel &panel) { FramedPanel(cr, panel, 0x060A14, PANEL_LIGHT); }

void OutlinedText(cairo_t *cr, const char *text, double size, double x, double y, uint32_t fill,
                  uint32_t outline, double outlineWidth) {
    TextPath(cr, text, size, x, y);
    Colour(cr, outline);
    cairo_set_line_width(cr, outlineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    Colour(cr, fill);
    cairo_fill(cr);
}

// A kind's token: a rounded square of its colour bearing its mark.
void KindToken(cairo_t *cr, int kind, double x, double y, double size) {
    RoundedRect(cr, x - size / 2, y - size / 2, size, size, size / 5);
    Colour(cr, KindColour(kind));
    cairo_fill_preserve(cr);
    Colour(cr, INK);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    KindMarkPath(cr, kind, x, y, size * 0.5);
    Colour(cr, WHITE);
    cairo_fill_preserve(cr);
    Colour(cr, INK);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

// A car drawn elsewhere than in its cell: centred on (x, y), turned `turns` quarters.
void PlaceCar(cairo_t *cr, int kind, double x, double y, int turns) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turns * M_PI / 2);
    cairo_translate(cr, -12, -12);
    DrawCar(cr, kind);
    cairo_restore(cr);
}

}   // namespace

void DrawTopStrip(cairo_t *cr) {
    StripPanel(cr, 240, 24);
    OutlinedText(cr, "VANTOREL", 13, 8, 17, GOLD, INK, 2.5);
    // The right 23 pixels close the game, on every screen.
    Colour(cr, PANEL_DARK);
    cairo_rectangle(cr, 216, 2, 1, 20);
    cairo_fill(cr);
    RoundedRect(cr, 219.5, 3.5, 17, 17, 3);
    Colour(cr, 0xC0392B);
    cairo_fill_preserve(cr);
    Colour(cr, 0x5A0D08);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, 224, 8);
    cairo_line_to(cr, 232, 16);
    cairo_move_to(cr, 232, 8);
    cairo_line_to(cr, 224, 16);
    Colour(cr, WHITE);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A tap anywhere on the strip pauses a level in play and does nothing on the
// other screens: one pause sign, on a roundabout of the road that runs across,
// and the words to say what a tap does now.
static void DrawBottomStripSaying(cairo_t *cr, const char *hint, uint32_t ink) {
    StripPanel(cr, 240, 56);
    cairo_rectangle(cr, 0, 13, 240, 14);
    Colour(cr, ASPHALT);
    cairo_fill(cr);
    Colour(cr, KERB);
    cairo_rectangle(cr, 0, 13, 240, 1);
    cairo_rectangle(cr, 0, 26, 240, 1);
    cairo_fill(cr);
    Colour(cr, 0xCFCBC0);
    for (double x = 3; x < 240; x += 12) cairo_rectangle(cr, x, 19, 6, 2);
    cairo_fill(cr);
    cairo_arc(cr, 120, 20, 16, 0, 2 * M_PI);
    Colour(cr, ASPHALT);
    cairo_fill_preserve(cr);
    Colour(cr, KERB);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_arc(cr, 120, 20, 11, 0, 2 * M_PI);
    Colour(cr, 0x1A2848);
    cairo_fill_preserve(cr);
    Colour(cr, PANEL_LIGHT);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    Colour(cr, WHITE);
    cairo_rectangle(cr, 115, 14, 3.5, 12);
    cairo_rectangle(cr, 121.5, 14, 3.5, 12);
    cairo_fill(cr);
    double width = TextWidth(cr, hint, 9);
    TextPath(cr, hint, 9, 120 - width / 2, 49);
    Colour(cr, ink);
    cairo_fill(cr);
}

void DrawBottomStrip(cairo_t *cr) { DrawBottomStripSaying(cr, "in play, tap here to pause", DIM); }

// Before a level's first frame, and on its summary, the words are the one
// thing a tap does and stand out as the strip's own.
void DrawStartStrip(cairo_t *cr) { DrawBottomStripSaying(cr, "tap to start", GOLD); }
void DrawContinueStrip(cairo_t *cr) { DrawBottomStripSaying(cr, "tap to continue", GOLD); }

// The pause's two choices, where the game takes their taps: 178 x 22 pixels
// each, from rows 3 and 30 of the strip, so the board above stays in sight.
static void StripButton(cairo_t *cr, const char *label, double top) {
    RoundedRect(cr, 31.5, top + 0.5, 177, 21, 5);
    VerticalGradient(cr, top, 0x3A5488, top + 22, 0x1A2848);
    cairo_fill_preserve(cr);
    Colour(cr, PANEL_LIGHT);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    OutlinedText(cr, label, 14, 120 - TextWidth(cr, label, 14) / 2, top + 16, GOLD, INK, 2.5);
}

void DrawPauseStrip(cairo_t *cr) {
    StripPanel(cr, 240, 56);
    StripButton(cr, "continue", 3);
    StripButton(cr, "exit", 30);
}

void DrawTopBar(cairo_t *cr) {
    cairo_rectangle(cr, 0, 0, 240, 24);
    VerticalGradient(cr, 0, 0x2C4470, 24, 0x16233F);
    cairo_fill(cr);
    Colour(cr, PANEL_DARK);
    cairo_rectangle(cr, 0, 23, 240, 1);
    cairo_fill(cr);
    for (int kind = 0; kind < 4; kind++) KindToken(cr, kind, 12 + 16 * kind, 12, 13);
    // A clock face in front of the well.
    cairo_arc(cr, 78, 12, 6, 0, 2 * M_PI);
    Colour(cr, 0xE8ECF4);
    cairo_fill_preserve(cr);
    Colour(cr, INK);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, 78, 12);
    cairo_line_to(cr, 78, 7.8);
    cairo_move_to(cr, 78, 12);
    cairo_line_to(cr, 81, 13.5);
    cairo_stroke(cr);
    // The game writes "time:" from x 90 and fills its bar over x 123..170, y 7..15.
    Well(cr, TIME_WELL);
}

void DrawScoreBox(cairo_t *cr) {
    cairo_rectangle(cr, 0, 0, 45, 24);
    VerticalGradient(cr, 0, 0x2C4470, 24, 0x16233F);
    cairo_fill(cr);
    Colour(cr, PANEL_DARK);
    cairo_rectangle(cr, 0, 23, 45, 1);
    cairo_fill(cr);
    // Five digits land at x 3, y 6 of the box.
    Well(cr, SCORE_WELL);
}

void DrawPauseTitle(cairo_t *cr) {
    const char *title = "pause";
    double size = 30, width = TextWidth(cr, title, size);
    TextPath(cr, title, size, (100 - width) / 2, 30);
    Colour(cr, 0x6E0E0A);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    VerticalGradient(cr, 8, 0xFFF3A0, 30, 0xF07A1E);
    cairo_fill(cr);
}

void DrawBoardGround(cairo_t *cr) {
    cairo_rectangle(cr, 0, 0, 240, 216);
    Colour(cr, 0x4F8A3C);
    cairo_fill(cr);
    Speckles speckles{0x5EED};
    static const uint32_t blades[] = {0x5C9A46, 0x44793A, 0x67A650, 0x3F7032};
    for (int i = 0; i < 1400; i++) {
        int x = int(speckles.Next() % 240), y = int(speckles.Next() % 216);
        Colour(cr, blades[speckles.Next() % 4]);
        cairo_rectangle(cr, x, y, 1, 1 + speckles.Next() % 2);
        cairo_fill(cr);
    }
    // A faint line where cells meet helps the eye count the board.
    Colour(cr, 0x000000, 0.08);
    for (int x = 24; x < 240; x += 24) cairo_rectangle(cr, x, 0, 1, 216);
    for (int y = 24; y < 216; y += 24) cairo_rectangle(cr, 0, y, 240, 1);
    cairo_fill(cr);
}

void DrawTitle(cairo_t *cr) {
    cairo_rectangle(cr, 0, 0, 240, 240);
    VerticalGradient(cr, 0, 0x0B1838, 200, 0x2F6A96);
    cairo_fill(cr);
    Speckles stars{0x57A2};
    for (int i = 0; i < 60; i++) {
        double x = stars.Unit() * 240, y = stars.Unit() * 84, glow = 0.35 + 0.6 * stars.Unit();
        Colour(cr, 0xFFFFFF, glow);
        cairo_rectangle(cr, std::floor(x), std::floor(y), 1, 1);
        cairo_fill(cr);
    }
    // The name, above the rows the menu uses (84..209).
    const char *name = "VANTOREL";
    double size = 34, width = TextWidth(cr, name, size), x = (240 - width) / 2;
    TextPath(cr, name, size, x + 2, 56);
    Colour(cr, 0x000000, 0.5);
    cairo_fill(cr);
    TextPath(cr, name, size, x, 54);
    Colour(cr, INK);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    VerticalGradient(cr, 26, 0xFFF1A0, 54, 0xE9891C);
    cairo_fill(cr);
    const char *motto = "switch the crossings, bring every car home";
    double mottoWidth = TextWidth(cr, motto, 8.5);
    TextPath(cr, motto, 8.5, (240 - mottoWidth) / 2, 74);
    Colour(cr, 0xBFD6F2);
    cairo_fill(cr);
    // The card: the game darkens boxes of it to half and writes on it. Its
    // white, darkened, is the lightest ground the blue labels can have. From
    // the play page's level row down (device row 150), where a pressed arrow
    // turns all white, the card is dark.
    const Panel &card = MENU_CARD;
    RoundedRect(cr, card.x + 2, card.y + 2, card.width, card.height, card.radius);
    Colour(cr, 0x000000, 0.35);
    cairo_fill(cr);
    FramedPanel(cr, card, 0xF0F8F8, 0x9DB8DC);
    cairo_save(cr);
    RoundedRect(cr, card.x + 1, card.y + 1, card.width - 2, card.height - 2, card.radius - 1);
    cairo_clip(cr);
    cairo_rectangle(cr, card.x, 149, card.width, card.y + card.height - 149);
    VerticalGradient(cr, 149, 0x2E4670, card.y + card.height, 0x1C2C4C);
    cairo_fill(cr);
    cairo_restore(cr);
    // Ground and road along the bottom, the four kinds driving home.
    cairo_rectangle(cr, 0, 212, 240, 28);
    Colour(cr, 0x3E7431);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 219, 240, 14);
    Colour(cr, 0x4A4E57);
    cairo_fill(cr);
    Colour(cr, 0xE8E4DA);
    cairo_rectangle(cr, 0, 219, 240, 1);
    cairo_rectangle(cr, 0, 232, 240, 1);
    cairo_fill(cr);
    static const int CarX[4] = {22, 48, 192, 218};   // clear of the tab
    for (int kind = 0; kind < 4; kind++) PlaceCar(cr, kind, CarX[kind], 226, 1);
    FramedPanel(cr, SHOW_TAB, 0x1C2C4C, 0x9DB8DC);
}

const std::vector<Panel> &Panels() {
    static const std::vector<Panel> panels = {MENU_CARD, SHOW_TAB, TIME_WELL, SCORE_WELL};
    return panels;
}
