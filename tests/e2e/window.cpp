/*
 * Drives the real program on an X display and scores what the display shows against pictures from
 * the game's archive. A screenshot goes through a PNG file into a Shot, a picture decoded by the
 * game's own code becomes an Expected, and Match gives the fraction of pixels that agree. Waiting
 * is done by taking screenshots until a test accepts one, and callers then check the returned shot
 * again to report a timeout. The archive pictures need the headless platform started on a folder
 * that holds the archive, which WindowTest::SetUp does once the game is installed there.
 */
#include "window.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "game/GameState.h"
#include "gif/giflib.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "support/built_archive.h"

namespace fs = std::filesystem;

const std::string Build = VANTOREL_BUILD_DIR;

// ---- screenshots ----------------------------------------------------------------

Shot ReadPng(const std::string &path) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A file that cannot be read gives an empty Shot, which Match scores as 0, so a waiting loop
    // simply takes another screenshot.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. Three bytes a pixel is what Shot::At counts on.
    image.format = PNG_FORMAT_RGB;
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) shot = Shot{};
    return shot;
}

// How a 16-bit pixel looks on the 24-bit display.
static void Expand(uint16_t p, int rgb[3]) {
    // Each channel's top bits are repeated in its low bits, so full scale stays full: red 31 gives
    // 248 | 7 = 255 and green 63 gives 252 | 3 = 255.
    rgb[0] = ((p >> 11) << 3) | (p >> 13);
    rgb[1] = (((p >> 5) & 63) << 2) | ((p >> 9) & 3);
    rgb[2] = ((p & 31) << 3) | ((p >> 2) & 7);
}

bool Near(const uint8_t *seen, uint16_t expected) {
    int rgb[3];
    Expand(expected, rgb);
    // A difference of 8 on a channel still passes: for 0xFFFF each channel may be 247 to 255.
    for (int i = 0; i < 3; i++)
        if (std::abs(int(seen[i]) - rgb[i]) > 8) return false;
    return true;
}

double Match(const Shot &shot, int x, int y, const Expected &expected, const Placement &at) {
    const int z = at.zoom, left = at.left + x * z, top = at.top + y * z;
    // The picture has to lie wholly inside the screenshot, because At does not check its bounds.
    if (left < 0 || top < 0 || left + expected.width * z > shot.width || top + expected.height * z > shot.height)
        return 0;
    int checked = 0, same = 0;
    for (int row = 0; row < expected.height * z; row++)
        for (int column = 0; column < expected.width * z; column++) {
            // The division leads each zoom x zoom block back to one device pixel: at zoom 3,
            // screen columns 6 to 8 read column 2.
            size_t i = size_t(row / z) * expected.width + column / z;
            if (!expected.counts[i]) continue;
            checked++;
            same += Near(shot.At(left + column, top + row), expected.pixels[i]);
        }
    // With nothing checked the score is 0, so a picture that failed to load cannot pass as a
    // match.
    return checked ? double(same) / checked : 0;
}

// ---- pictures from the archive, decoded by the game's own code ------------------------

Expected Picture(const char (&type)[5], uint16_t id, int x, int y, int width, int height) {
    Expected picture;
    BitmapRecord *bitmap = BmpCreateFromGifRsc(RscType(type), id);
    if (!bitmap) return picture;
    // A width or height of 0 means as far as the bitmap's edge from x or y.
    picture.width = width ? width : bitmap->width - x;
    picture.height = height ? height : bitmap->height - y;
    for (int row = 0; row < picture.height; row++)
        for (int column = 0; column < picture.width; column++)
            picture.pixels.push_back(BitmapPixels(bitmap)[(y + row) * bitmap->width + x + column]);
    picture.counts.assign(picture.pixels.size(), 1);
    _BmpDelete(bitmap);
    return picture;
}

// The key colour of a picture drawn over the board is its top-left pixel.
static Expected OverBoard(Expected tile, const Expected &board, int x, int y) {
    // A copy, not a reference: the first pixel is itself replaced by the board's at the first
    // step, and the rest still need the key.
    uint16_t key = tile.pixels[0];
    for (int row = 0; row < tile.height; row++)
        for (int column = 0; column < tile.width; column++) {
            uint16_t &p = tile.pixels[size_t(row) * tile.width + column];
            if (p == key) p = board.pixels[size_t(y + row) * board.width + x + column];
        }
    return tile;
}

static Expected Turned(const Expected &picture) {   // a quarter turn clockwise
    Expected turned = picture;
    std::swap(turned.width, turned.height);
    // The pixel at (x, y) goes to column height - 1 - y of row x: in a 24 x 24 tile the top-left
    // one lands at (23, 0).
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            turned.pixels[size_t(x) * turned.width + picture.height - 1 - y] =
                picture.pixels[size_t(y) * picture.width + x];
    return turned;
}

Expected OnlyInk(Expected picture) {
    for (size_t i = 0; i < picture.pixels.size(); i++) picture.counts[i] = picture.pixels[i] != picture.pixels[0];
    return picture;
}

// The tile picture of a code, as the game turns it.
static Expected TilePicture(int code) {
    // Each range of codes shares one picture. The first code shows it upright and each later one a
    // quarter turn further: code 14 is picture 18 turned twice.
    struct { int first, last; uint16_t id; } sources[] = {
        {1, 2, 1}, {3, 4, 3}, {5, 5, 5}, {12, 15, 18}, {32, 35, 50}, {36, 39, 54}, {40, 43, 64}, {44, 47, 68},
    };
    for (auto &source : sources) {
        if (code < source.first || code > source.last) continue;
        Expected picture = Picture("bg__", source.id);
        for (int turn = source.first; turn < code; turn++) picture = Turned(picture);
        return picture;
    }
    return Expected{};
}

// ---- the program ------------------------------------------------------------------------

int Sh(const std::string &command) { return std::system(command.c_str()); }

void Game::Install() {
    fs::copy_file(Build + "/vantorel", dir_.file("vantorel"), fs::copy_options::overwrite_existing);
    CopyBuiltArchive(dir_.path());
    fs::create_directories(dir_.file("TrackPacks"));
}

void Game::Start(const std::vector<std::string> &arguments, const std::vector<std::string> &environment) {
    out_ = dir_.file("out.txt");
    std::vector<std::string> command = {executable_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // SDL's dummy audio driver unless the test names a driver of its own.
    std::vector<std::string> variables = environment;
    bool audio = false;
    // rfind from position 0 tests only the start of the string.
    for (const std::string &variable : environment) audio |= variable.rfind("SDL_AUDIODRIVER=", 0) == 0;
    if (!audio) variables.push_back("SDL_AUDIODRIVER=dummy");
    EXPECT_TRUE(program_.Start(command, {variables, out_, "/"}));
}

void Game::StartAsPlayer(const std::string &home, const std::string &out) {
    out_ = out;
    std::vector<std::string> args = {executable_};
    // setpriv goes in front of the program and then becomes it, so the exit status Wait returns is
    // the game's own. Without root there is nothing to give up and the program runs directly.
    if (geteuid() == 0) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    EXPECT_TRUE(program_.Start(args, {{"SDL_AUDIODRIVER=dummy", "HOME=" + home, "XDG_DATA_HOME="}, out_, "/"}));
}

bool Game::WaitForWindow(const std::string &title) {
    bool shown = false;
    const std::string search = "xdotool search --name '^" + title + "$' >/dev/null 2>&1";
    // Also ends when the program does, so a failed start is reported without waiting out the
    // limit.
    WaitUntil([&] { return (shown = Sh(search) == 0) || !program_.Running(); }, StepLimit);
    if (shown) Sh("xdotool mousemove 120 300");   // keep the pointer inside the window
    return shown;
}

int Game::Wait() {
    if (program_.Wait(StepLimit)) return program_.Status();
    program_.Stop();
    return -1;
}

std::string Game::Output() const {
    return ReadText(out_);
}

void Tap(int x, int y) {
    // One xdotool command holds the whole tap, which keeps press and release in order, 0.05 s
    // apart. The pointer ends where WaitForWindow put it.
    Sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
       " mousedown 1 sleep 0.05 mouseup 1 mousemove 120 300");
}

void PressKey(const std::string &name) { Sh("xdotool key " + name); }

Shot Screenshot(const TempDir &dir, const std::string &area) {
    std::string path = dir.file("shot.png");
    // +repage drops the crop's offset, so the picture's coordinates start at the area's own
    // corner.
    Sh("import -window root -crop " + area + " +repage " + path);
    return ReadPng(path);
}

Shot ScreenWhen(const TempDir &dir, const std::function<bool(const Shot &)> &shown, const std::string &area) {
    Shot shot;
    // The assignment keeps the latest shot for the caller. A failed read hands `shown` an empty
    // Shot, so it must check sizes before reading pixels, as Match does.
    WaitUntil([&] { return shown(shot = Screenshot(dir, area)); }, StepLimit);
    return shot;
}

int DeviceX(int logicalX) { return (3 * logicalX) / 2 + 1; }
// Three device pixels stand for two logical ones, below a 24 pixel offset: logical 125 gives 24 +
// 187 + 1 = 212.
int DeviceY(int logicalY) { return 24 + (3 * logicalY) / 2 + 1; }

int FindCell(const uint8_t *level, std::initializer_list<int> codes) {
    for (int cell = 0; cell < BOARD_CELLS; cell++)
        for (int code : codes)
            if (level[cell] == code) return cell;
    return -1;
}

// The cell as the board shows it with this tile code on it.
static Expected Cell(int cell, int code) {
    // The board has ten cells to a row: cell 23 is at (72, 48) in the background picture and, 48
    // rows lower, at (72, 96) on the screen.
    int x = 24 * (cell % 10), y = 24 * (cell / 10);
    if (code == TileEmpty) return Picture("back", 0, x, y, 24, 24);
    Expected board = Picture("back", 0);
    return OverBoard(TilePicture(code), board, x, y);
}

double CellMatch(const Shot &shot, int cell, int code, const Placement &at) {
    return Match(shot, 24 * (cell % 10), 48 + 24 * (cell / 10), Cell(cell, code), at);
}

// A quarter off each channel, as the pause dims the board.
static Expected Dimmed(Expected picture) {
    // The mask clears the bits that the shift moves into the neighbouring channel. 0xFFFF loses
    // 0x39E7 and becomes 0xC618: red and blue go from 31 to 24, green from 63 to 48.
    for (uint16_t &pixel : picture.pixels) pixel = uint16_t(pixel - ((pixel >> 2) & 0x39E7));
    return picture;
}

double DimmedCellMatch(const Shot &shot, int cell, int code, const Placement &at) {
    return Match(shot, 24 * (cell % 10), 48 + 24 * (cell / 10), Dimmed(Cell(cell, code)), at);
}

double StripMatch(const Shot &shot, uint16_t strip, const Placement &at) {
    return Match(shot, 0, BOTTOM_STRIP_ROW, Picture("back", strip), at);
}

void TapToStart(const TempDir &dir) {
    // The tap has to wait for this strip, as it is meant to be the level's first.
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return StripMatch(seen, StripTapToStart) >= 0.99; });
    EXPECT_GE(StripMatch(shot, StripTapToStart), 0.99) << "the level stands ready";
    Tap(ChoiceX, 300);
    shot = ScreenWhen(dir, [&](const Shot &seen) { return StripMatch(seen, StripInPlay) >= 0.99; });
    EXPECT_GE(StripMatch(shot, StripInPlay), 0.99) << "the level is in play";
}

Expected MenuPicture() { return Picture("back", 1, 0, 0, 240, 80); }
Expected TopBarPicture() { return Picture("imag", 1, 0, 0, 85, 24); }

void ExpectCell(const Shot &shot, int cell, int code, double atLeast, const Placement &at) {
    EXPECT_GE(CellMatch(shot, cell, code, at), atLeast) << "cell " << cell << " should show tile " << code;
}

XSession *WindowTest::x;

void WindowTest::SetUpTestSuite() { x = new XSession("320x400x24"); }

void WindowTest::TearDownTestSuite() {
    delete x;
    x = nullptr;
}

// A skip or a fatal failure returns from this function only, so a derived SetUp must check for
// both before going on, as ShowWindow does.
void WindowTest::SetUp() {
    if (!fs::exists(Build + "/vantorel")) GTEST_SKIP() << "no program built";
    ASSERT_TRUE(x->Started()) << "cannot start Xvfb";
    game.Install();
    StartHeadlessIn(dir);
}

// ---- the game's window on the X server ------------------------------------------------

std::string GameWindowId() {
    std::string id = CommandOutput("xdotool search --name '^Vantorel$' | head -n 1");
    return id.substr(0, id.find('\n'));
}

std::string WindowSize() {
    std::istringstream lines(CommandOutput("xdotool getwindowgeometry --shell " + GameWindowId()));
    std::string line, width, height;
    while (std::getline(lines, line)) {
        if (line.rfind("WIDTH=", 0) == 0) width = line.substr(6);
        if (line.rfind("HEIGHT=", 0) == 0) height = line.substr(7);
    }
    // Without a window both parts stay empty and the result is "x", which equals no real size.
    return width + "x" + height;
}
