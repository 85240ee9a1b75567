// The screens' own boxes and texts over the built pictures: every box lies
// inside the panel drawn for it, and every text stands out from the pixels
// beneath it. The game runs on the headless platform with the build's archive;
// the linker hands its calls of the text and box primitives to the recorders
// below first (-Wl,--wrap), which see the draw window before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "gif/giflib.h"
#include "pictures.h"
#include "platform/headless/headless.h"
#include "platform/headless/waveout.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/sndmgr.h"
#include "support/built_archive.h"
#include "support/support.h"

extern "C" {
void __real__Z7PutTextiiPKcjjj(int32_t, int32_t, const char *, uint32_t, uint32_t, uint32_t);
void __real__Z8PutmTextiiPKcjjj(int32_t, int32_t, const char *, uint32_t, uint32_t, uint32_t);
void __real__Z6Darkeriiii(int32_t, int32_t, int32_t, int32_t);
void __real__Z3Bariiiij(int32_t, int32_t, int32_t, int32_t, uint32_t);
}

namespace {

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // device pixels of the draw window, x1 and y1 past the end
};

// What a panel-bearing picture covers where the game drew it.
struct PlacedPanel {
    Panel panel;
    int x, y;   // where its picture was drawn
};

struct Drawn {
    std::string screen, what;
    Box box;
    std::vector<PlacedPanel> panels;   // of the last picture drawn under the box
    // Texts only: their inks and the window's pixels under the box before they were drawn.
    bool text = false;
    uint16_t body = 0, outline = 0;
    std::vector<uint16_t> ground;
};

struct Placed {
    Box box;
    std::vector<Panel> panels;
};

std::string screen;            // the screen being drawn, for the records
std::vector<Drawn> drawn;
std::vector<Placed> placed;    // pictures drawn on this screen so far, the latest last
bool recording = false;
// A text redrawn in other colours (a pressed button) lies on the ground of the
// first: where texts have been drawn, what was there before them.
std::vector<uint16_t> groundUnderText;
std::vector<bool> underText;

// The pictures that carry panels, as the game's decoder reads them.
struct Known {
    std::vector<uint16_t> pixels;
    int width, height;
    std::vector<Panel> panels;
};
std::vector<Known> known;

// Logical to device pixels, as the platform scales every box.
int Device(int32_t logical) { return (3 * logical) / 2; }

bool Overlaps(const Box &a, const Box &b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

std::vector<PlacedPanel> PanelsUnder(const Box &box) {
    for (auto picture = placed.rbegin(); picture != placed.rend(); ++picture) {
        if (!Overlaps(picture->box, box)) continue;
        std::vector<PlacedPanel> panels;
        for (const Panel &panel : picture->panels) panels.push_back({panel, picture->box.x0, picture->box.y0});
        return panels;
    }
    return {};
}

// The current draw window, left as it was.
WindowRecord *DrawWindow() {
    WindowRecord *current = _WinSetDrawWindow(Offscreen);
    _WinSetDrawWindow(current);
    return current;
}

// Drawing other than text covers what texts were drawn there.
void Covered(const Box &box) {
    WindowRecord *window = DrawWindow();
    if (!window || underText.size() != size_t(window->width) * window->height) return;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, int(window->height)); y++)
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, int(window->width)); x++)
            underText[size_t(y) * window->width + size_t(x)] = false;
}

void RecordBox(const char *what, Box box) {
    if (!recording) return;
    Covered(box);
    Drawn record;
    record.screen = screen;
    record.what = what;
    record.box = box;
    record.panels = PanelsUnder(box);
    drawn.push_back(record);
}

void RecordText(const char *text, uint32_t body, uint32_t outline, const std::function<void()> &draw) {
    WindowRecord *window = DrawWindow();
    if (!recording || !window || !draw_base) return draw();
    size_t size = size_t(window->width) * window->height;
    std::vector<uint16_t> before(draw_base, draw_base + size);
    if (underText.size() != size) {
        underText.assign(size, false);
        groundUnderText.assign(size, 0);
    }
    std::vector<uint16_t> ground(before);
    for (size_t at = 0; at < size; at++)
        if (underText[at]) ground[at] = groundUnderText[at];
    draw();
    Box ink{window->width, window->height, -1, -1};
    for (int y = 0; y < window->height; y++)
        for (int x = 0; x < window->width; x++) {
            size_t at = size_t(y) * window->width + size_t(x);
            if (draw_base[at] == before[at]) continue;
            groundUnderText[at] = ground[at];
            underText[at] = true;
            ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1), std::max(ink.y1, y + 1)};
        }
    if (ink.x1 < 0) return;   // drawn in the colours already there, or off the window
    Drawn record;
    record.screen = screen;
    record.what = text;
    record.box = ink;
    record.panels = PanelsUnder(ink);
    record.text = true;
    record.body = uint16_t(body);
    record.outline = uint16_t(outline);
    for (int y = ink.y0; y < ink.y1; y++)
        for (int x = ink.x0; x < ink.x1; x++) record.ground.push_back(ground[size_t(y) * window->width + size_t(x)]);
    drawn.push_back(record);
}

void (*drawBitmap)(BitmapRecord *, int32_t, int32_t);

void RecordBitmap(BitmapRecord *bitmap, int32_t x, int32_t y) {
    drawBitmap(bitmap, x, y);
    if (!recording || !bitmap) return;
    Placed picture{{Device(x), Device(y), Device(x) + bitmap->width, Device(y) + bitmap->height}, {}};
    Covered(picture.box);
    for (const Known &candidate : known) {
        if (bitmap->transparent || bitmap->width != candidate.width || bitmap->height != candidate.height) continue;
        if (std::equal(candidate.pixels.begin(), candidate.pixels.end(), BitmapPixels(bitmap))) picture.panels = candidate.panels;
    }
    placed.push_back(picture);
}

}   // namespace

extern "C" {
void __wrap__Z7PutTextiiPKcjjj(int32_t x, int32_t y, const char *text, uint32_t c1, uint32_t c2, uint32_t c3) {
    RecordText(text, c1, c2, [&] { __real__Z7PutTextiiPKcjjj(x, y, text, c1, c2, c3); });
}
void __wrap__Z8PutmTextiiPKcjjj(int32_t x, int32_t y, const char *text, uint32_t c1, uint32_t c2, uint32_t c3) {
    RecordText(text, c1, c2, [&] { __real__Z8PutmTextiiPKcjjj(x, y, text, c1, c2, c3); });
}
void __wrap__Z6Darkeriiii(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RecordBox("darkened box", {Device(x1), Device(y1), Device(x2), Device(y2)});
    __real__Z6Darkeriiii(x1, y1, x2, y2);
}
void __wrap__Z3Bariiiij(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    RecordBox("bar", {Device(x), Device(y), Device(x) + Device(width), Device(y) + Device(height)});
    __real__Z3Bariiiij(x, y, width, height, colour);
}
}

namespace {

// ---- contrast, as the web's guidelines measure it ---------------------------------

double Luminance(uint16_t rgb565) {
    int r5 = rgb565 >> 11, g6 = (rgb565 >> 5) & 63, b5 = rgb565 & 31;
    auto linear = [](int eight) {
        double c = eight / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r5 << 3 | r5 >> 2) + 0.7152 * linear(g6 << 2 | g6 >> 4) + 0.0722 * linear(b5 << 3 | b5 >> 2);
}

double Contrast(uint16_t a, uint16_t b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An ink's contrast with the ground that nine in ten of the pixels beneath reach:
// a speck of another colour under a letter does not decide the figure.
double GroundContrast(uint16_t ink, const std::vector<uint16_t> &ground) {
    std::vector<double> each;
    for (uint16_t pixel : ground) each.push_back(Contrast(ink, pixel));
    std::sort(each.begin(), each.end());
    return each[each.size() / 10];
}

struct Figure {
    double value;
    const char *by;   // "body" or "outline"
};

Figure TextFigure(const Drawn &text) {
    double body = GroundContrast(text.body, text.ground), outline = GroundContrast(text.outline, text.ground);
    return body >= outline ? Figure{body, "body"} : Figure{outline, "outline"};
}

// ---- the screens, reached as the game reaches them -----------------------------------

EventRecord Pen(int16_t kind, int x, int y) {
    EventRecord event = {};
    event.kind = kind;
    event.penX = int16_t(x);
    event.penY = int16_t(y);
    return event;
}

void Event(EventRecord event) { FrmMainEvent(&event); }
void Idle() { Event({}); }

void Show(const std::string &name, const std::function<void()> &draw) {
    screen = name;
    placed.clear();
    underText.clear();
    recording = true;
    draw();
    recording = false;
}

// The menu's page `page` and the page's arrows and button as a pen down
// highlights them; the menu is entered once and its pages redrawn.
void MenuPage(int page, const std::vector<std::pair<int, int>> &presses) {
    if (s.state != MenuInput) {
        s.state = MenuStart;
        Idle();
    }
    option = page;
    s.state = MenuDraw;
    Idle();
    for (auto [x, y] : presses) Event(Pen(EventPenDown, x, y));
}

// Level 1 from the menu's "play!", or again from the screens of play.
void PlayLevelOne() {
    s.pack = 0;
    Level[0] = 0;
    if (s.state == MenuInput) {
        option = 0;   // "play!" in place of the page shown
        Event(Pen(EventPenUp, 80, 129));
    } else {
        s.state = LevelStart;
    }
    Idle();   // the level starts
    Idle();   // and is drawn, standing ready
    Event(Pen(EventPenUp, 80, 180));   // the bottom strip's tap starts it
}

int pauseChoicesTaken;

void VisitEveryScreen() {
    const std::vector<std::pair<int, int>> pageArrows = {{34, 129}, {124, 129}};
    Show("menu, play page", [&] {
        MenuPage(0, {{34, 129}, {124, 129}, {80, 129}, {94, 106}, {124, 106}});
    });
    Show("menu, score page", [&] { MenuPage(1, pageArrows); });
    Show("menu, options page", [&] { MenuPage(2, {{34, 129}, {124, 129}, {34, 76}, {124, 76}, {34, 106}, {124, 106}}); });
    Show("menu, exit page", [&] { MenuPage(3, pageArrows); });
    Show("play", [] {
        PlayLevelOne();
        s.score = 12345;
        DrawScore();
    });
    // The choices are the strip's picture: a press there, then its release.
    Show("pause", [] {
        FrmMainPause();
        Idle();                                // the pause waits
        FrmMainPause();
        Idle();                                // the strip's press
        Event(Pen(EventPenUp, 80, 169));       // "continue"
        pauseChoicesTaken += Pause == PauseOff;
        FrmMainPause();
        Idle();
        FrmMainPause();
        Idle();
        Event(Pen(EventPenUp, 80, 187));       // "exit"
        pauseChoicesTaken += s.state == MenuStart;
    });
    Show("game over", [] {
        PlayLevelOne();
        s.score = 60000;                       // a high score
        s.timeLeft = 0;
        s.state = GameOver;
        Idle();
        Event(Pen(EventPenDown, 80, 96));      // "yes"
        Event(Pen(EventPenDown, 80, 116));     // "no"
    });
    Show("crash", [] {
        PlayLevelOne();
        s.score = 0;
        s.timeLeft = 100;
        isHighScore = 0;
        s.state = GameOver;
        Idle();
    });
    Show("level summary", [] {
        PlayLevelOne();
        s.state = LevelDone;
        Idle();
    });
    Show("end of pack", [] {
        s.state = PackDoneStart;
        Idle();
        Idle();
    });
}

class Layout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TempDir *dir = new TempDir;   // lives while the suite's records do
        CopyBuiltArchive(dir->path());
        StartHeadlessIn(*dir);
        HeadlessAudioInstall(1);   // the options page shows the volume only with sound
        ASSERT_EQ(StartApplication(), 0);
        InitResources();
        FrmMainInit();
        ASSERT_TRUE(SoundAvailable());
        for (const Panel &panel : Panels()) {
            const char *type = panel.type;
            uint32_t code = uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                            uint32_t(uint8_t(type[2])) << 8 | uint32_t(uint8_t(type[3]));
            BitmapRecord *bitmap = BmpCreateFromGifRsc(code, panel.id);
            ASSERT_NE(bitmap, nullptr) << panel.type << " " << panel.id;
            const uint16_t *pixels = BitmapPixels(bitmap);
            auto same = std::find_if(known.begin(), known.end(), [&](const Known &k) {
                return k.width == bitmap->width && k.height == bitmap->height &&
                       std::equal(k.pixels.begin(), k.pixels.end(), pixels);
            });
            if (same == known.end())
                known.push_back({std::vector<uint16_t>(pixels, pixels + size_t(bitmap->width) * bitmap->height),
                                 bitmap->width, bitmap->height, {panel}});
            else
                same->panels.push_back(panel);
            _BmpDelete(bitmap);
        }
        drawBitmap = _WinDrawBitmap;
        _WinDrawBitmap = RecordBitmap;
        VisitEveryScreen();
        _WinDrawBitmap = drawBitmap;
        ::testing::internal::CaptureStderr();   // the sound manager's farewell
        StopApplication();
        ::testing::internal::GetCapturedStderr();
        FrmMainClose();
        if (TBmp) _BmpDelete(TBmp);   // the end of the pack's picture
        TBmp = nullptr;
        HeadlessAudioRemove();
        delete dir;
    }
};

// Inside the panel's rounded rectangle, 2 pixels in from its edge: clear of its
// 1-pixel frame by a pixel.
bool InsidePanel(double px, double py, const PlacedPanel &placedPanel) {
    const Panel &p = placedPanel.panel;
    const double inset = 2;
    double left = placedPanel.x + p.x + inset, top = placedPanel.y + p.y + inset;
    double right = placedPanel.x + p.x + p.width - inset, bottom = placedPanel.y + p.y + p.height - inset;
    if (px < left || px > right || py < top || py > bottom) return false;
    double r = std::max(0.0, p.radius - inset);
    double cx = std::clamp(px, left + r, right - r), cy = std::clamp(py, top + r, bottom - r);
    return std::hypot(px - cx, py - cy) <= r;
}

bool BoxInside(const Box &box, const PlacedPanel &panel) {
    return InsidePanel(box.x0, box.y0, panel) && InsidePanel(box.x1, box.y0, panel) &&
           InsidePanel(box.x0, box.y1, panel) && InsidePanel(box.x1, box.y1, panel);
}

std::string Describe(const Drawn &d) {
    std::ostringstream out;
    out << d.screen << ": " << d.what << " at " << d.box.x0 << "," << d.box.y0 << " to " << d.box.x1 << ","
        << d.box.y1;
    return out.str();
}

std::string Hex(uint16_t rgb565) {
    int r5 = rgb565 >> 11, g6 = (rgb565 >> 5) & 63, b5 = rgb565 & 31;
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2);
    return text;
}

// The table of docs/assets.md: a row a text as each screen draws it, a text
// redrawn in the same place and inks once. Figures are rounded down.
std::string ContrastTable() {
    std::ostringstream table;
    table << "| screen | text | at | body / outline | figure | by |\n| --- | --- | --- | --- | --- | --- |\n";
    std::vector<std::string> rows;
    for (const Drawn &d : drawn) {
        if (!d.text) continue;
        Figure figure = TextFigure(d);
        char row[256];
        std::snprintf(row, sizeof row, "| %s | `%s` | %d, %d | %s / %s | %.2f : 1 | %s |\n", d.screen.c_str(),
                      d.what.c_str(), d.box.x0, d.box.y0, Hex(d.body).c_str(), Hex(d.outline).c_str(),
                      std::floor(figure.value * 100) / 100, figure.by);
        if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    for (const std::string &row : rows) table << row;
    return table.str();
}

}   // namespace

TEST_F(Layout, EveryScreenWasDrawn) {
    for (const char *name : {"menu, play page", "menu, score page", "menu, options page", "menu, exit page", "play",
                             "game over", "crash", "level summary", "end of pack"}) {
        auto texts = std::count_if(drawn.begin(), drawn.end(), [&](const Drawn &d) { return d.screen == name && d.text; });
        EXPECT_GT(texts, 0) << name;
    }
    // The pictures the boxes and texts lie on were recognised where they were drawn.
    auto onPanels = std::count_if(drawn.begin(), drawn.end(), [](const Drawn &d) { return !d.panels.empty(); });
    EXPECT_GT(onPanels, 20);
}

// The pause leaves the board in sight: nothing is drawn below the top bar.
TEST_F(Layout, ThePauseDrawsNothingOverTheBoard) {
    EXPECT_EQ(pauseChoicesTaken, 2) << "\"continue\" and \"exit\" were both taken";
    for (const Drawn &d : drawn) {
        if (d.screen != "pause") continue;
        EXPECT_LE(d.box.y1, Device(TOP_BAR_HEIGHT)) << Describe(d);
    }
}

// A box or text drawn over a picture with panels lies inside one of them.
TEST_F(Layout, EveryBoxAndTextLiesInsideItsPanel) {
    for (const Drawn &d : drawn) {
        if (d.panels.empty()) continue;
        bool inside = std::any_of(d.panels.begin(), d.panels.end(), [&](const PlacedPanel &p) { return BoxInside(d.box, p); });
        EXPECT_TRUE(inside) << Describe(d) << " is not inside a panel of the picture under it";
    }
}

TEST_F(Layout, EveryTextStandsOutFromTheGroundBeneath) {
    for (const Drawn &d : drawn) {
        if (!d.text) continue;

        EXPECT_GE(TextFigure(d).value, 3.0) << Describe(d);
    }
}

// docs/assets.md keeps the figures; VANTOREL_WRITE_DOCS=1 writes them there.
TEST_F(Layout, TheContrastTableInDocsIsUpToDate) {
    const std::string path = std::string(VANTOREL_SOURCE_DIR) + "/docs/assets.md";
    const std::string begin = "<!-- contrast table -->\n", end = "<!-- end of contrast table -->";
    std::string doc = ReadText(path);
    size_t from = doc.find(begin), to = doc.find(end);
    ASSERT_NE(from, std::string::npos) << path << " has no " << begin;
    ASSERT_NE(to, std::string::npos) << path << " has no " << end;
    from += begin.size();
    std::string table = ContrastTable();
    if (std::getenv("VANTOREL_WRITE_DOCS")) {
        std::ofstream(path) << doc.substr(0, from) << table << doc.substr(to);
        return;
    }
    EXPECT_EQ(doc.substr(from, to - from), table)
        << "docs/assets.md is out of date: cmake --build build --target contrast-table";
}
