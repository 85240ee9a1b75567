// What the whole-program tests in a real X window share: screenshots, the
// archive's pictures as they should stand on the screen, the program in a
// folder of its own, and taps and keys through xdotool.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/SDLinterface.h"
#include "support/process.h"
#include "support/support.h"
#include "support/xsession.h"

extern const std::string Build;
// How long the screen or the program may take to show what a step waits for.
constexpr auto StepLimit = std::chrono::seconds(20);

// ---- screenshots ----------------------------------------------------------------

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *At(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
};

Shot ReadPng(const std::string &path);
// Whether a screen pixel shows a 16-bit colour, allowing for its widening to 24 bits.
bool Near(const uint8_t *seen, uint16_t expected);

// A picture as it should stand on the screen: device pixels, 0 where anything goes.
struct Expected {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> counts;   // 1 where the pixel is checked
};

// Where the device screen stands in a screenshot: its zoom and its top-left corner.
struct Placement {
    int zoom = 1, left = 0, top = 0;
};

// The fraction of checked screen pixels that show expected at device (x, y):
// every device pixel counts as its zoom x zoom block.
double Match(const Shot &shot, int x, int y, const Expected &expected, const Placement &at = {});

// ---- pictures from the archive, decoded by the game's own code ------------------------

Expected Picture(const char (&type)[5], uint16_t id, int x = 0, int y = 0, int width = 0, int height = 0);
Expected OnlyInk(Expected picture);   // the pixels a transparent drawing writes
// The top of the main menu's picture, and the left of the top bar in play.
Expected MenuPicture();
Expected TopBarPicture();

// The bottom strip's picture (a 'back' id of the strips) where the screen shows it.
double StripMatch(const Shot &shot, uint16_t strip, const Placement &at = {});
// The pause's two choices on the bottom strip: device centres.
enum { ChoiceX = 120, ContinueY = 278, ExitY = 305 };

// The first cell of a level whose tile is one of the codes; -1 when none is.
int FindCell(const uint8_t *level, std::initializer_list<int> codes);
double CellMatch(const Shot &shot, int cell, int code, const Placement &at = {});
// The same with every pixel dimmed as the pause dims the board.
double DimmedCellMatch(const Shot &shot, int cell, int code, const Placement &at = {});
void ExpectCell(const Shot &shot, int cell, int code, double atLeast, const Placement &at = {});

// ---- the program ------------------------------------------------------------------------

int Sh(const std::string &command);

// A copy of the installed game in a folder of its own, or a program installed
// elsewhere with dir for its output.
class Game {
public:
    explicit Game(const TempDir &dir, const std::string &program = "")
        : dir_(dir), executable_(program.empty() ? dir.file("vantorel") : program) {}
    void Install();
    // Starts the program from another folder, so only its own path leads to its files.
    void Start(const std::vector<std::string> &arguments = {}, const std::vector<std::string> &environment = {});
    // Starts it as a player whose home is home and who can write only where
    // any user can: as root, as nobody.
    void StartAsPlayer(const std::string &home, const std::string &out);
    bool WaitForWindow(const std::string &title = "Vantorel");
    bool Running() { return program_.Running(); }
    void Signal(int signal) { program_.Signal(signal); }
    // -1 when it does not end in time (it is then stopped), else its exit status.
    int Wait();
    std::string Output() const;

private:
    const TempDir &dir_;
    std::string executable_;
    std::string out_;
    Child program_;
};

// The game takes the taps in order, so a tap does not wait for the one before.
void Tap(int x, int y);
void PressKey(const std::string &name);

// The area of the screen given as ImageMagick's WIDTHxHEIGHT+X+Y.
Shot Screenshot(const TempDir &dir, const std::string &area = "240x320+0+0");
// The screen once it shows what `shown` looks for; the last screenshot when it
// does not in time, for the checks to tell what is wrong.
Shot ScreenWhen(const TempDir &dir, const std::function<bool(const Shot &)> &shown,
                const std::string &area = "240x320+0+0");

// Waits for a level to stand ready for its first tap and gives that tap, on the
// bottom strip; returns once the strip says the level is in play.
void TapToStart(const TempDir &dir);

// Device centre of a logical point.
int DeviceX(int logicalX);
int DeviceY(int logicalY);

// ---- the game's window on the X server ------------------------------------------------

// The game's window (xdotool's id), its size as "WIDTHxHEIGHT" and where its
// top-left pixel stands on the screen as "X,Y" ("" when it cannot be told).
std::string GameWindowId();
std::string WindowSize();
std::string WindowPosition();

// A second client's window, as another program on the desktop.
class OtherWindow {
public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow &) = delete;
    OtherWindow &operator=(const OtherWindow &) = delete;
    std::string Id() const { return std::to_string(window_); }

private:
    struct _XDisplay *display_;
    unsigned long window_ = 0;
};

// A suite of cases of the real program in a window: one X server for the
// suite; each case has the program installed in a fresh folder of its own,
// whose archive the headless platform reads for the expected pictures.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;   // skips the case when no program is built
    static XSession *x;
    TempDir dir;
    Game game{dir};
};
