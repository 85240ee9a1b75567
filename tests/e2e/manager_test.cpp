// The real program under a window manager (openbox) on an X server of its own:
// a window resized by the player takes the largest zoom that fits, centred on
// black, and the next start opens at it; leaving full screen puts the window
// back where it stood; a second copy brings the first one's window to the
// front before it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "support/support.h"
#include "support/xsession.h"
#include "window.h"

#include <X11/Xlib.h>   // last: its macros would take names the headers above use

namespace fs = std::filesystem;

namespace {

const std::string WholeScreen = "1280x1024+0+0";

// Whether a window manager runs on the display: it names its check window on the root.
bool ManagerRuns() {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                       0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    XCloseDisplay(display);
    return count == 1;
}

// Whether the window manager takes a window of ours in. It sets the check
// property before it handles its first windows, and a window mapped in
// between is never framed: mapped again until it is.
bool ManagerFramesWindows() {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    const auto framed = [&] {
        Window parent = root, top, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, probe, &top, &parent, &children, &count) && children) XFree(children);
        return parent != root;
    };
    const bool taken = WaitUntil([&] {
        XUnmapWindow(display, probe);
        XMapWindow(display, probe);
        XSync(display, False);
        return WaitUntil(framed, std::chrono::milliseconds(500));
    }, StepLimit);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return taken;
}

class Managed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x = new XSession("1280x1024x24");
        manager = new Child;
        if (x->Started()) manager->Start({"openbox", "--sm-disable"});
    }
    static void TearDownTestSuite() {
        delete manager;
        delete x;
    }
    void SetUp() override {
        if (!fs::exists(Build + "/vantorel")) GTEST_SKIP() << "no program built";
        ASSERT_TRUE(x->Started()) << "cannot start Xvfb";
        ASSERT_TRUE(WaitUntil(ManagerRuns, StepLimit)) << "openbox does not run: " << manager->Running();
        ASSERT_TRUE(ManagerFramesWindows()) << "openbox frames no window";
        game.Install();
        StartHeadlessIn(dir);   // the expected pictures, from the same archive
    }
    // The device screen as it stands in the window: zoom and offset on the screen.
    static Placement InWindow(int zoom, int left, int top) {
        int x = 0, y = 0;
        sscanf(WindowPosition().c_str(), "%d,%d", &x, &y);
        return {zoom, x + left, y + top};
    }
    static XSession *x;
    static Child *manager;
    TempDir dir;
    Game game{dir};
};

XSession *Managed::x;
Child *Managed::manager;

TEST_F(Managed, AResizedWindowTakesTheLargestZoomThatFitsCentredOnBlackAndTheNextStartOpensAtIt) {
    game.Start({"--zoom", "1"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    ASSERT_TRUE(WaitUntil([] { return WindowSize() == "240x320"; }, StepLimit)) << WindowSize();
    ASSERT_EQ(Sh("xdotool windowsize " + GameWindowId() + " 700 700"), 0);
    ASSERT_TRUE(WaitUntil([] { return WindowSize() == "700x700"; }, StepLimit)) << WindowSize();

    // Twice the size fits 700 x 700 (480 x 640), centred: 110 and 30 pixels of black.
    const Expected top = Picture("back", 3), menu = MenuPicture();
    Placement at = InWindow(2, 110, 30);
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) {
        at = InWindow(2, 110, 30);
        return Match(seen, 0, 0, top, at) == 1 && Match(seen, 0, 24, menu, at) == 1;
    }, WholeScreen);
    EXPECT_EQ(Match(shot, 0, 0, top, at), 1);
    EXPECT_EQ(Match(shot, 0, 24, menu, at), 1);
    const uint8_t *border = shot.At(at.left - 55, at.top + 300);
    EXPECT_EQ(border[0] + border[1] + border[2], 0) << "black beside the screen";

    PressKey("Escape");
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_EQ(ReadText(dir.file("vantorel.zoom")), "2\n");
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    EXPECT_TRUE(WaitUntil([] { return WindowSize() == "480x640"; }, StepLimit)) << WindowSize();
    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

TEST_F(Managed, LeavingFullScreenPutsTheWindowBackWhereItStood) {
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    ASSERT_EQ(Sh("xdotool windowmove --sync " + GameWindowId() + " 400 150"), 0);
    std::string place;
    ASSERT_TRUE(WaitUntil([&] { return !(place = WindowPosition()).empty() && WindowSize() == "480x640"; },
                          StepLimit));
    PressKey("F11");
    ASSERT_TRUE(WaitUntil([] { return WindowSize() == "1280x1024"; }, StepLimit)) << WindowSize();
    PressKey("F11");
    ASSERT_TRUE(WaitUntil([] { return WindowSize() == "480x640"; }, StepLimit)) << WindowSize();
    EXPECT_TRUE(WaitUntil([&] { return WindowPosition() == place; }, StepLimit))
        << WindowPosition() << ", was " << place;
    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

TEST_F(Managed, ASecondCopyBringsTheFirstOnesWindowToTheFrontAndEnds) {
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    const std::string first = GameWindowId();
    OtherWindow other;
    const auto active = [] {
        std::string id = CommandOutput("xdotool getactivewindow 2>/dev/null");
        return id.substr(0, id.find('\n'));
    };
    ASSERT_TRUE(WaitUntil([&] { return active() == other.Id(); }, StepLimit)) << active();

    TempDir logs;
    Game second(logs, dir.file("vantorel"));
    second.Start();
    EXPECT_EQ(second.Wait(), 1) << second.Output();
    EXPECT_NE(second.Output().find("already running"), std::string::npos) << second.Output();
    EXPECT_TRUE(WaitUntil([&] { return active() == first; }, StepLimit)) << active() << ", not " << first;
    EXPECT_TRUE(game.Running());
    PressKey("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

}  // namespace
