// The real program on a desktop's screen: windows of two and three times the
// device's size, full screen, the switch between them, the focus going to
// another window, minimising, and the window's icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "game/main.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/built_archive.h"
#include "support/support.h"
#include "support/xsession.h"
#include "window.h"
// Last: Xlib's macros (None, Status, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

// A screen on which a window of three times 240 x 320 fits; the default window
// is twice the size (three times would take more than 85 % of 1024 rows).
constexpr int ScreenWidth = 1280, ScreenHeight = 1024;
const Placement FullScreen = {3, (ScreenWidth - 720) / 2, (ScreenHeight - 960) / 2};
const std::string WholeScreen = "1280x1024+0+0";

// The screen point that shows a device point.
int ScreenX(const Placement &at, int deviceX) { return at.left + at.zoom * deviceX + at.zoom / 2; }
int ScreenY(const Placement &at, int deviceY) { return at.top + at.zoom * deviceY + at.zoom / 2; }
void TapDevice(const Placement &at, int deviceX, int deviceY) { Tap(ScreenX(at, deviceX), ScreenY(at, deviceY)); }

// The first level's first crossing and the code it starts with.
struct Crossing {
    int cell = -1, code = 0;
    int Switched() const { return code == CrossingOpenH ? CrossingOpenV : CrossingOpenH; }
    int DeviceX() const { return 24 * (cell % 10) + 12; }
    int DeviceY() const { return 48 + 24 * (cell / 10) + 12; }
};

Crossing FirstCrossing() {
    Crossing crossing;
    uint8_t *level = DmGetResource(RscType("lvl_"), 0);
    if (!level) return crossing;
    crossing.cell = FindCell(level + 4, {CrossingOpenH, CrossingOpenV});
    if (crossing.cell >= 0) crossing.code = level[4 + crossing.cell];
    Free(level);
    return crossing;
}

// The pause's choices on the bottom strip: the pixels where its strip differs
// from the strip of play.
double PauseShown(const Shot &shot, const Placement &at) {
    static const Expected choices = [] {
        Expected pause = Picture("back", StripPauseChoices);
        const Expected play = Picture("back", StripInPlay);
        for (size_t i = 0; i < pause.pixels.size() && i < play.pixels.size(); i++)
            pause.counts[i] = pause.pixels[i] != play.pixels[i];
        return pause;
    }();
    return Match(shot, 0, BOTTOM_STRIP_ROW, choices, at);
}

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x = new XSession(std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24");
    }
    static void TearDownTestSuite() { delete x; }
    void SetUp() override {
        if (!fs::exists(Build + "/vantorel")) GTEST_SKIP() << "no program built";
        ASSERT_TRUE(x->Started()) << "cannot start Xvfb";
        game.Install();
        StartHeadlessIn(dir);   // the expected pictures, from the same archive
        crossing = FirstCrossing();
        ASSERT_GE(crossing.cell, 0) << "the first level has no crossing";
    }

    // From the menu into the first level, seen at the placement.
    void Play(const Placement &at, const std::string &area) {
        const Expected bar = TopBarPicture();
        TapDevice(at, ::DeviceX(80), ::DeviceY(125));   // "play!"
        Shot shot = ScreenWhen(dir, [&](const Shot &seen) {
            return Match(seen, 0, 24, bar, at) >= 0.99 && CellMatch(seen, crossing.cell, crossing.code, at) >= 0.9;
        }, area);
        ASSERT_GE(Match(shot, 0, 24, bar, at), 0.99) << "no level in play";
        // It stands ready: the bottom strip's tap starts it.
        TapDevice(at, ChoiceX, 300);
        const Expected inPlay = Picture("back", StripInPlay);
        shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, BOTTOM_STRIP_ROW, inPlay, at) >= 0.99; },
                          area);
        ASSERT_GE(Match(shot, 0, BOTTOM_STRIP_ROW, inPlay, at), 0.99) << "the level did not start";
    }

    // Taps the crossing and waits until it shows code; paused, it never does.
    Shot SwitchCrossing(const Placement &at, int code, const std::string &area) {
        TapDevice(at, crossing.DeviceX(), crossing.DeviceY());
        Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return CellMatch(seen, crossing.cell, code, at) >= 0.9; },
                               area);
        ExpectCell(shot, crossing.cell, code, 0.9, at);
        return shot;
    }

    // The strips and the title picture of the menu, each device pixel a zoom x zoom block.
    Shot ExpectStripsAndTitle(const Placement &at, const std::string &area) {
        const Expected top = Picture("back", 3), bottom = Picture("back", 2), menu = MenuPicture();
        Shot shot = ScreenWhen(dir, [&](const Shot &seen) {
            return Match(seen, 0, 0, top, at) == 1 && Match(seen, 0, 264, bottom, at) == 1 &&
                   Match(seen, 0, 24, menu, at) == 1;
        }, area);
        EXPECT_EQ(Match(shot, 0, 0, top, at), 1);
        EXPECT_EQ(Match(shot, 0, 264, bottom, at), 1);
        EXPECT_EQ(Match(shot, 0, 24, menu, at), 1);
        return shot;
    }

    static XSession *x;
    TempDir dir;
    Game game{dir};
    Crossing crossing;
};

XSession *Desktop::x;

TEST_F(Desktop, AZoomedWindowShowsEveryDevicePixelAsASquareAndTakesTapsAtTheZoomedPlace) {
    struct {
        const char *how;
        std::vector<std::string> arguments, environment;
        int zoom;
    } cases[] = {
        {"the default for 1024 rows", {}, {}, 2},
        {"--zoom 1", {"--zoom", "1"}, {}, 1},
        {"VANTOREL_ZOOM=3", {}, {"VANTOREL_ZOOM=3"}, 3},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.how);
        const Placement at = {c.zoom, 0, 0};
        const std::string area = std::to_string(240 * c.zoom) + "x" + std::to_string(320 * c.zoom) + "+0+0";
        game.Start(c.arguments, c.environment);
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        EXPECT_EQ(WindowSize(), std::to_string(240 * c.zoom) + "x" + std::to_string(320 * c.zoom));

        Shot shot = ExpectStripsAndTitle(at, area);

        // A wheel turn over the crossing is no tap; a tap at its zoomed place switches it.
        Play(at, area);
        Sh("xdotool mousemove " + std::to_string(ScreenX(at, crossing.DeviceX())) + " " +
           std::to_string(ScreenY(at, crossing.DeviceY())) + " click 4");
        shot = SwitchCrossing(at, crossing.Switched(), area);
        EXPECT_LT(PauseShown(shot, at), 0.5);

        PressKey("Escape");
        EXPECT_EQ(game.Wait(), 0) << game.Output();
        fs::remove(dir.file("pref0.prf"));   // the next case starts at the menu
    }
}

TEST_F(Desktop, FullScreenCentresTheScreenOnBlackAndItsBorderTakesNoTaps) {
    game.Start({"--fullscreen"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    Shot shot = ExpectStripsAndTitle(FullScreen, WholeScreen);
    ASSERT_EQ(shot.width, ScreenWidth);
    int lit = 0;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
            bool border = x < FullScreen.left || x >= FullScreen.left + 720 || y < FullScreen.top ||
                          y >= FullScreen.top + 960;
            const uint8_t *p = shot.At(x, y);
            lit += border && (p[0] | p[1] | p[2]) != 0;
        }
    EXPECT_EQ(lit, 0) << "pixels of the border that are not black";

    Play(FullScreen, WholeScreen);
    // Beside the close mark, the bottom strip and the crossing's row: taken to
    // the nearest device pixel, each would end, pause or switch something.
    Tap(FullScreen.left + 720 + 20, FullScreen.top / 2);
    Tap(FullScreen.left / 2, FullScreen.top + 3 * 300);
    Tap(FullScreen.left / 2, ScreenY(FullScreen, crossing.DeviceY()));
    Tap(ScreenX(FullScreen, 120), ScreenHeight - FullScreen.top / 2);
    // The taps are taken in order: once the crossing shows switched, the border's have been seen.
    shot = SwitchCrossing(FullScreen, crossing.Switched(), WholeScreen);
    EXPECT_LT(PauseShown(shot, FullScreen), 0.5) << "a tap on the border paused the game";
    EXPECT_TRUE(game.Running()) << game.Output();

    // F11 goes back to the window, Alt+Enter to full screen again; neither pauses,
    // though the pointer, in the middle of the screen, is outside the window.
    // While paused a tap on the crossing would not switch it.
    Sh("xdotool mousemove " + std::to_string(ScreenWidth / 2) + " " + std::to_string(ScreenHeight / 2));
    PressKey("F11");
    ASSERT_TRUE(WaitUntil([] { return WindowSize() == "480x640"; }, StepLimit)) << WindowSize();
    const Placement window = {2, 0, 0};
    shot = SwitchCrossing(window, crossing.code, WholeScreen);
    EXPECT_LT(PauseShown(shot, window), 0.5) << "F11 paused the game";
    // Without a window manager the keys go to the window under the pointer.
    Sh("xdotool mousemove 120 300");
    PressKey("alt+Return");
    ASSERT_TRUE(WaitUntil([] { return WindowSize() == "1280x1024"; }, StepLimit)) << WindowSize();
    shot = SwitchCrossing(FullScreen, crossing.Switched(), WholeScreen);
    EXPECT_LT(PauseShown(shot, FullScreen), 0.5) << "Alt+Enter paused the game";

    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// The next start opens at the zoom the last window had; VANTOREL_ZOOM beats
// it and --zoom beats both. A zoom larger than the screen is said, and the
// largest that fits is used.
TEST_F(Desktop, TheWindowOpensAtTheZoomLeftUnlessAskedAndNeverLargerThanTheScreen) {
    struct {
        const char *how;
        std::vector<std::string> arguments, environment;
        int zoom;
        bool said;
    } cases[] = {
        {"--zoom 1", {"--zoom", "1"}, {}, 1, false},
        {"the zoom left last time", {}, {}, 1, false},
        {"VANTOREL_ZOOM=3 over the zoom left", {}, {"VANTOREL_ZOOM=3"}, 3, false},
        {"--zoom 2 over VANTOREL_ZOOM=3", {"--zoom", "2"}, {"VANTOREL_ZOOM=3"}, 2, false},
        {"--zoom 4: 1,280 rows on a 1,024-row screen", {"--zoom", "4"}, {}, 3, true},
        {"the zoom left last time, after that", {}, {}, 3, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.how);
        game.Start(c.arguments, c.environment);
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        EXPECT_EQ(WindowSize(), std::to_string(240 * c.zoom) + "x" + std::to_string(320 * c.zoom));
        PressKey("Escape");
        EXPECT_EQ(game.Wait(), 0) << game.Output();
        EXPECT_EQ(game.Output().find("a zoom of 4 does not fit the screen (1280 x 1024): 3 is used") !=
                      std::string::npos,
                  c.said)
            << game.Output();
    }
}

// Another window taking the keyboard, and the game's window unmapped as a window
// manager does when it minimises: each pauses, nothing ends, "continue" resumes.
TEST_F(Desktop, LosingTheFocusOrBeingMinimisedPauses) {
    const Placement window = {2, 0, 0};
    const std::string area = "480x640+0+0";
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    Play(window, area);
    const std::string ours = GameWindowId();
    OtherWindow other;

    struct {
        const char *what;
        std::string away, back;
    } cases[] = {
        {"the focus goes to another window", "xdotool windowfocus --sync " + other.Id(),
         "xdotool windowfocus --sync " + ours},
        {"the window is unmapped", "xdotool windowunmap --sync " + ours, "xdotool windowmap --sync " + ours},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Sh(c.away), 0);
        ASSERT_EQ(Sh(c.back), 0);
        Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return PauseShown(seen, window) >= 0.95; }, area);
        EXPECT_GE(PauseShown(shot, window), 0.95);
        EXPECT_TRUE(game.Running()) << game.Output();
        TapDevice(window, ChoiceX, ContinueY);   // "continue"
        shot = ScreenWhen(dir, [&](const Shot &seen) { return seen.width > 0 && PauseShown(seen, window) < 0.5; },
                          area);
        EXPECT_LT(PauseShown(shot, window), 0.5);
    }
    // Still in play: a tap switches the crossing.
    SwitchCrossing(window, crossing.Switched(), area);
    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// The icon the window offers the taskbar: the archive's icon picture, its
// transparent colour left out by the mask.
TEST_F(Desktop, TheWindowCarriesTheGamesIcon) {
    const Expected icon = Picture("icon", 0);
    ASSERT_GT(icon.width, 0) << "no icon in the archive";
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();

    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWMHints *hints = XGetWMHints(display, std::stoul(GameWindowId()));
    ASSERT_NE(hints, nullptr);
    ASSERT_TRUE(hints->flags & IconPixmapHint);
    ASSERT_TRUE(hints->flags & IconMaskHint);
    XImage *picture = XGetImage(display, hints->icon_pixmap, 0, 0, unsigned(icon.width), unsigned(icon.height),
                                AllPlanes, ZPixmap);
    XImage *mask = XGetImage(display, hints->icon_mask, 0, 0, unsigned(icon.width), unsigned(icon.height), 1,
                             XYPixmap);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mask, nullptr);
    const uint16_t key = icon.pixels[0];
    int wrong = 0, transparent = 0;
    for (int y = 0; y < icon.height; y++)
        for (int x = 0; x < icon.width; x++) {
            uint16_t expected = icon.pixels[size_t(y) * size_t(icon.width) + size_t(x)];
            bool shown = XGetPixel(mask, x, y) != 0;
            transparent += !shown;
            if (shown != (expected != key)) {
                wrong++;
                continue;
            }
            unsigned long rgb = XGetPixel(picture, x, y);
            const uint8_t seen[3] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
            wrong += shown && !Near(seen, expected);
        }
    EXPECT_EQ(wrong, 0) << "icon pixels that differ from the archive's picture";
    EXPECT_GT(transparent, 0) << "the corners are transparent";
    XDestroyImage(picture);
    XDestroyImage(mask);
    XFree(hints);

    // The same picture as _NET_WM_ICON, which today's desktops read: the size,
    // then ARGB pixels, transparent where the archive's picture is.
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, std::stoul(GameWindowId()), XInternAtom(display, "_NET_WM_ICON", False), 0,
                                 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr) << "no _NET_WM_ICON";
    const auto *values = reinterpret_cast<const unsigned long *>(data);
    ASSERT_EQ(count, 2 + size_t(icon.width) * size_t(icon.height));
    EXPECT_EQ(values[0], unsigned(icon.width));
    EXPECT_EQ(values[1], unsigned(icon.height));
    wrong = 0;
    for (size_t i = 0; i + 2 < count; i++) {
        const unsigned long argb = values[2 + i] & 0xFFFFFFFFul;   // Xlib widens 32-bit items as signed longs
        const bool shown = (argb >> 24) == 0xFF;
        const uint8_t seen[3] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)};
        wrong += shown != (icon.pixels[i] != key) || (shown && !Near(seen, icon.pixels[i]));
    }
    EXPECT_EQ(wrong, 0) << "_NET_WM_ICON pixels that differ from the archive's picture";
    XFree(data);
    XCloseDisplay(display);
    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

}  // namespace

namespace {

// The game on the headless platform in this process, from a copy of the same
// archive and no saves, fed the same keys: what the window must show.
class Twin {
public:
    // With saves, a copy of those in that folder.
    explicit Twin(const TempDir *saves = nullptr) {
        CopyBuiltArchive(folder_.path());
        fs::create_directories(folder_.file("TrackPacks"));
        if (saves)
            for (const char *name : {"pref0.prf", "pref1.prf", "ZRHISCORES.BIN"})
                fs::copy_file(saves->file(name), folder_.file(name));
        StartHeadlessIn(folder_);
        s = GameState();   // at the menu's first page, whatever a twin before left
        option = Pause = 0;
        Level[0] = maxLevel[0] = 0;
        started_ = StartApplication() == 0;
        InitResources();
        FrmMainInit();
        Run();
    }
    ~Twin() {
        FrmMainClose();
        if (TBmp) _BmpDelete(TBmp);
        TBmp = nullptr;
        if (snd) Free(snd);
        snd = nullptr;
        ReleaseResources();
    }
    bool Started() const { return started_; }
    void Key(int sym) {
        HeadlessKeyDown(sym);
        HeadlessKeyUp(sym);
        Run();
    }
    // The logical screen as the twin shows it, from device row top for rows rows.
    Expected Screen(int top = TOP_STRIP_ROWS, int rows = 240) const {
        Expected screen;
        screen.width = DEVICE_WIDTH;
        screen.height = rows;
        screen.pixels.assign(HeadlessScreen() + top * DEVICE_WIDTH, HeadlessScreen() + (top + rows) * DEVICE_WIDTH);
        screen.counts.assign(screen.pixels.size(), 1);
        return screen;
    }

private:
    // The events queued and a few idle ones, as the main loop takes them.
    void Run() {
        for (int i = 0; i < 8; i++) {
            EventRecord event = {};
            EvtGetEvent(&event, 0);
            FrmMainKeys(&event);
            FrmMainEvent(&event);
        }
    }
    TempDir folder_;
    bool started_ = false;
};

// Saves in the folder in which the default pack's second level is unlocked,
// written by the game's own stop on the headless platform.
void UnlockSecondLevel(const TempDir &folder) {
    StartHeadlessIn(folder);
    ASSERT_EQ(StartApplication(), 0);
    maxLevel[0] = 1;
    StopApplication();
}

// The preview on the play page follows the level number, in the real window
// as the game draws it headless.
TEST_F(Desktop, ThePreviewOfTheChosenLevelFollowsItsNumber) {
    const Placement window = {2, 0, 0};
    const std::string area = "480x640+0+0";
    UnlockSecondLevel(dir);
    Twin twin(&dir);
    ASSERT_TRUE(twin.Started());
    const Expected first = twin.Screen();
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, first, window) == 1; }, area);
    ASSERT_EQ(Match(shot, 0, 24, first, window), 1) << "level 1's preview";

    PressKey("Up");
    twin.Key(273);
    const Expected second = twin.Screen();
    // Only the preview and the number differ between the two pages.
    const int previewTop = TOP_STRIP_ROWS + 84, previewRows = 63;
    const Expected preview = twin.Screen(previewTop, previewRows);
    EXPECT_LT(Match(shot, 0, previewTop, preview, window), 0.95) << "level 2's preview is another picture";
    shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, second, window) == 1; }, area);
    EXPECT_EQ(Match(shot, 0, 24, second, window), 1) << "level 2's preview";
    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// A real window at zoom 2 with no audio device beside its headless twin, and
// keys pressed in both, each screen checked against the twin's.
class DesktopBesideTwin : public Desktop {
protected:
    struct KeyStep {
        const char *key;
        int sym;
        const char *shows;
    };
    void StartBoth() {
        twin.emplace();
        ASSERT_TRUE(twin->Started());
        // no packs but the default one, as the twin has
        game.Start({}, {"SDL_AUDIODRIVER=none", "XDG_DATA_HOME=" + data.path()});
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        ExpectStripsAndTitle(window, area);
    }
    void PressInBoth(const std::vector<KeyStep> &steps) {
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(step.key) + ": " + step.shows);
            PressKey(step.key);
            twin->Key(step.sym);
            const Expected expected = twin->Screen();
            Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, expected, window) == 1; },
                                   area);
            EXPECT_EQ(Match(shot, 0, 24, expected, window), 1);
        }
    }
    const Placement window = {2, 0, 0};
    const std::string area = "480x640+0+0";
    std::optional<Twin> twin;   // made after the fixture's set-up, which it would undo
    TempDir data;
};

// The keys in the menus, in a real window with no audio device, each checked
// against the screen the same keys give the game headless; then the keys of
// play, and a focus loss while paused, which keeps the pause.
TEST_F(DesktopBesideTwin, TheKeysInTheMenusAndInPlay) {
    StartBoth();
    PressInBoth({
        {"Right", 275, "the score table"}, {"Right", 275, "the options, with no audio device"},
        {"Right", 275, "exit"},            {"Right", 275, "make"},
        {"Right", 275, "play!"},           {"Left", 276, "make"},
        {"Left", 276, "exit"},             {"Left", 276, "the options"},
        {"plus", 43, "the options: the next pack"},   {"minus", 45, "the options: the pack before"},
        {"Down", 274, "the options, the pack row still"}, {"Right", 275, "exit"},
        {"Right", 275, "make"},            {"Right", 275, "play!"},
        {"Up", 273, "play!, level 1, the only one unlocked"},
    });

    // Return plays the level; Space pauses and continues, H shows the help,
    // Escape closes it back to the pause, P continues.
    const Expected bar = TopBarPicture();
    PressKey("Return");
    twin->Key(13);
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, bar, window) >= 0.99; }, area);
    ASSERT_GE(Match(shot, 0, 24, bar, window), 0.99) << "not in play";
    // It stands ready: Return starts it, as the strip's tap does.
    PressKey("Return");
    const Expected inPlay = Picture("back", StripInPlay);
    shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, BOTTOM_STRIP_ROW, inPlay, window) >= 0.99; },
                      area);
    ASSERT_GE(Match(shot, 0, BOTTOM_STRIP_ROW, inPlay, window), 0.99) << "Return did not start the level";
    const auto paused = [&](bool shown) {
        return ScreenWhen(dir, [&](const Shot &seen) { return seen.width > 0 && (PauseShown(seen, window) >= 0.95) == shown; },
                          area);
    };
    PressKey("space");
    EXPECT_GE(PauseShown(paused(true), window), 0.95) << "Space pauses";
    PressKey("space");
    EXPECT_LT(PauseShown(paused(false), window), 0.5) << "Space continues";

    twin->Key(' ');
    twin->Key('h');
    // The help's text, from the twin's screen: its board differs only where cars are.
    const int helpTop = ::DeviceY(40) - 1, helpRows = 150;   // logical rows 40 to 139
    const Expected help = twin->Screen(helpTop, helpRows);
    const auto helpShown = [&](const Shot &seen) { return Match(seen, 0, helpTop, help, window); };
    shot = Screenshot(dir, area);
    EXPECT_LT(helpShown(shot), 0.9) << "no help yet";
    PressKey("h");
    shot = ScreenWhen(dir, [&](const Shot &seen) { return helpShown(seen) >= 0.95; }, area);
    EXPECT_GE(helpShown(shot), 0.95) << "H shows the help";
    PressKey("Escape");
    shot = paused(true);
    EXPECT_GE(PauseShown(shot, window), 0.95) << "Escape closes the help, back to the pause";
    EXPECT_TRUE(game.Running()) << "the Escape that closed the help ends nothing";

    OtherWindow other;
    ASSERT_EQ(Sh("xdotool windowfocus --sync " + other.Id()), 0);
    ASSERT_EQ(Sh("xdotool windowfocus --sync " + GameWindowId()), 0);
    PressKey("p");
    EXPECT_LT(PauseShown(paused(false), window), 0.5) << "P continues, the focus loss did not";

    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// The editor by its keys in a real window: the "make" page, the palette, a
// depot laid and turned, each screen as the game draws it headless; then
// "try" plays the level made.
TEST_F(DesktopBesideTwin, TheEditorByItsKeysAndATryInARealWindow) {
    StartBoth();
    PressInBoth({
        {"Left", 276, "the make page"},   {"Return", 13, "the editor"},
        {"Up", 273, "the cursor"},        {"Up", 273, "the cursor"},
        {"Up", 273, "the cursor"},        {"Up", 273, "the cursor"},
        {"Up", 273, "the cursor"},        {"Left", 276, "the cursor"},
        {"Left", 276, "the cursor"},      {"Left", 276, "the cursor"},
        {"Left", 276, "the cursor on the chosen tile"},
        {"Return", 13, "the palette"},    {"Down", 274, "the cursor"},
        {"Down", 274, "the cursor"},      {"Down", 274, "the cursor on the red depot facing up"},
        {"Right", 275, "the red depot facing right"},
        {"Return", 13, "the board, the depot chosen"},
        {"Down", 274, "the cursor on the board"},
        {"Return", 13, "the depot laid"}, {"Return", 13, "the depot turned"},
        {"s", 115, "the settings"},       {"s", 115, "the board again"},
    });

    const Expected bar = TopBarPicture();
    PressKey("t");
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, bar, window) >= 0.99; }, area);
    EXPECT_GE(Match(shot, 0, 24, bar, window), 0.99) << "\"try\" plays the level";
    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

}  // namespace
