// The real program in a real X window: started, tapped and keyed with xdotool as
// a person would, and checked by screenshots against the archive's own pictures.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "gif/giflib.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"
#include "support/process.h"
#include "support/support.h"
#include "support/xsession.h"

namespace fs = std::filesystem;

namespace {

const std::string Build = VANTOREL_BUILD_DIR;
// How long the screen or the program may take to show what a step waits for.
constexpr auto StepLimit = std::chrono::seconds(20);

// ---- screenshots ----------------------------------------------------------------

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *At(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
};

Shot ReadPng(const std::string &path) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) shot = Shot{};
    return shot;
}

// How a 16-bit pixel looks on the 24-bit display.
void Expand(uint16_t p, int rgb[3]) {
    rgb[0] = ((p >> 11) << 3) | (p >> 13);
    rgb[1] = (((p >> 5) & 63) << 2) | ((p >> 9) & 3);
    rgb[2] = ((p & 31) << 3) | ((p >> 2) & 7);
}

bool Near(const uint8_t *seen, uint16_t expected) {
    int rgb[3];
    Expand(expected, rgb);
    for (int i = 0; i < 3; i++)
        if (std::abs(int(seen[i]) - rgb[i]) > 8) return false;
    return true;
}

// A picture as it should stand on the screen: device pixels, 0 where anything goes.
struct Expected {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> counts;   // 1 where the pixel is checked
};

// The fraction of checked pixels of expected found on the screen at (x, y).
double Match(const Shot &shot, int x, int y, const Expected &expected) {
    if (x + expected.width > shot.width || y + expected.height > shot.height) return 0;
    int checked = 0, same = 0;
    for (int row = 0; row < expected.height; row++)
        for (int column = 0; column < expected.width; column++) {
            size_t i = size_t(row) * expected.width + column;
            if (!expected.counts[i]) continue;
            checked++;
            same += Near(shot.At(x + column, y + row), expected.pixels[i]);
        }
    return checked ? double(same) / checked : 0;
}

// ---- pictures from the archive, decoded by the game's own code ------------------------

Expected Picture(const char (&type)[5], uint16_t id, int x = 0, int y = 0, int width = 0,
                 int height = 0) {
    Expected picture;
    BitmapRecord *bitmap = BmpCreateFromGifRsc(RscType(type), id);
    if (!bitmap) return picture;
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
Expected OverBoard(Expected tile, const Expected &board, int x, int y) {
    uint16_t key = tile.pixels[0];
    for (int row = 0; row < tile.height; row++)
        for (int column = 0; column < tile.width; column++) {
            uint16_t &p = tile.pixels[size_t(row) * tile.width + column];
            if (p == key) p = board.pixels[size_t(y + row) * board.width + x + column];
        }
    return tile;
}

Expected Turned(const Expected &picture) {   // a quarter turn clockwise
    Expected turned = picture;
    std::swap(turned.width, turned.height);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            turned.pixels[size_t(x) * turned.width + picture.height - 1 - y] =
                picture.pixels[size_t(y) * picture.width + x];
    return turned;
}

Expected OnlyInk(Expected picture) {   // the pixels a transparent drawing writes
    for (size_t i = 0; i < picture.pixels.size(); i++) picture.counts[i] = picture.pixels[i] != picture.pixels[0];
    return picture;
}

// The tile picture of a code, as the game turns it.
Expected TilePicture(int code) {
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

// A copy of the installed game in a folder of its own.
class Game {
public:
    explicit Game(const TempDir &dir) : dir_(dir) {}

    void Install() {
        fs::copy_file(Build + "/vantorel", dir_.file("vantorel"), fs::copy_options::overwrite_existing);
        for (const char *name : {"index.bin", "data.bin"})
            fs::copy_file(Build + "/" + name, dir_.file(name), fs::copy_options::overwrite_existing);
        fs::create_directories(dir_.file("TrackPacks"));
    }

    // Starts the program from another folder, so only its own path leads to its files.
    void Start() {
        out_ = dir_.file("out.txt");
        EXPECT_TRUE(program_.Start({dir_.file("vantorel")}, {{"SDL_AUDIODRIVER=dummy"}, out_, "/"}));
    }

    // Starts it as a player whose home is home and who can write only where
    // any user can: as root, as nobody.
    void StartAsPlayer(const std::string &home, const std::string &out) {
        out_ = out;
        std::vector<std::string> args = {dir_.file("vantorel")};
        if (geteuid() == 0)
            args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        EXPECT_TRUE(program_.Start(args, {{"SDL_AUDIODRIVER=dummy", "HOME=" + home, "XDG_DATA_HOME="}, out_, "/"}));
    }

    bool WaitForWindow(const std::string &title = "Vantorel") {
        bool shown = false;
        const std::string search = "xdotool search --name '^" + title + "$' >/dev/null 2>&1";
        WaitUntil([&] { return (shown = Sh(search) == 0) || !program_.Running(); }, StepLimit);
        if (shown) Sh("xdotool mousemove 120 300");   // keep the pointer inside the window
        return shown;
    }

    // -1 when it does not end in time (it is then stopped), else its exit status.
    int Wait() {
        if (program_.Wait(StepLimit)) return program_.Status();
        program_.Stop();
        return -1;
    }

    std::string Output() const {
        std::ifstream in(out_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    const TempDir &dir_;
    std::string out_;
    Child program_;
};

// The game takes the taps in order, so a tap does not wait for the one before.
void Tap(int x, int y) {
    Sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
       " mousedown 1 sleep 0.05 mouseup 1 mousemove 120 300");
}

void Key(const std::string &name) { Sh("xdotool key " + name); }

Shot Screenshot(const TempDir &dir) {
    std::string path = dir.file("shot.png");
    Sh("import -window root -crop 240x320+0+0 +repage " + path);
    return ReadPng(path);
}

// The screen once it shows what `shown` looks for; the last screenshot when it
// does not in time, for the checks to tell what is wrong.
Shot ScreenWhen(const TempDir &dir, const std::function<bool(const Shot &)> &shown) {
    Shot shot;
    WaitUntil([&] { return shown(shot = Screenshot(dir)); }, StepLimit);
    return shot;
}

// Device centre of a logical point.
int DeviceX(int logicalX) { return (3 * logicalX) / 2 + 1; }
int DeviceY(int logicalY) { return 24 + (3 * logicalY) / 2 + 1; }

// The first cell of a level whose tile is one of the codes; -1 when none is.
int FindCell(const uint8_t *level, std::initializer_list<int> codes) {
    for (int cell = 0; cell < BOARD_CELLS; cell++)
        for (int code : codes)
            if (level[cell] == code) return cell;
    return -1;
}

// The cell as the board shows it with this tile code on it.
Expected Cell(int cell, int code) {
    Expected board = Picture("back", 0);
    int x = 24 * (cell % 10), y = 24 * (cell / 10);
    return OverBoard(TilePicture(code), board, x, y);
}

double CellMatch(const Shot &shot, int cell, int code) {
    return Match(shot, 24 * (cell % 10), 48 + 24 * (cell / 10), Cell(cell, code));
}

// The top of the main menu's picture, and the left of the top bar in play.
Expected MenuPicture() { return Picture("back", 1, 0, 0, 240, 80); }
Expected TopBarPicture() { return Picture("imag", 1, 0, 0, 85, 24); }

void ExpectCell(const Shot &shot, int cell, int code, double atLeast) {
    EXPECT_GE(CellMatch(shot, cell, code), atLeast) << "cell " << cell << " should show tile " << code;
}

class RealWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { x = new XSession("320x400x24"); }
    static void TearDownTestSuite() { delete x; }
    void SetUp() override {
        if (!fs::exists(Build + "/vantorel")) GTEST_SKIP() << "no program built";
        ASSERT_TRUE(x->Started()) << "cannot start Xvfb";
        game.Install();
        // The expected pictures come from the same archive, decoded in this process.
        StartHeadlessIn(dir);
    }
    static XSession *x;
    TempDir dir;
    Game game{dir};
};

XSession *RealWindow::x;

TEST_F(RealWindow, APlayersSession) {
    uint8_t *firstLevel = DmGetResource(RscType("lvl_"), 0);
    ASSERT_NE(firstLevel, nullptr) << "no first level in the archive";
    int crossing = FindCell(firstLevel + 4, {CrossingOpenH, CrossingOpenV});
    int code = crossing >= 0 ? firstLevel[4 + crossing] : 0;
    Free(firstLevel);
    ASSERT_GE(crossing, 0) << "the first level has no crossing";

    // Start: the strips and the title picture.
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    const Expected top = Picture("back", 3), bottom = Picture("back", 2), menu = MenuPicture();
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) {
        return Match(seen, 0, 0, top) >= 0.99 && Match(seen, 0, 264, bottom) >= 0.99 &&
               Match(seen, 0, 24, menu) >= 0.99;
    });
    ASSERT_EQ(shot.width, 240);
    EXPECT_GE(Match(shot, 0, 0, top), 0.99);
    EXPECT_GE(Match(shot, 0, 264, bottom), 0.99);
    EXPECT_GE(Match(shot, 0, 24, menu), 0.99);

    // "play!": the first level's board, the crossing as the level starts it.
    const Expected bar = TopBarPicture();
    Tap(DeviceX(80), DeviceY(125));
    shot = ScreenWhen(dir, [&](const Shot &seen) {
        return Match(seen, 0, 24, bar) >= 0.99 && CellMatch(seen, crossing, code) >= 0.9;
    });
    EXPECT_GE(Match(shot, 0, 24, bar), 0.99);
    ExpectCell(shot, crossing, code, 0.9);

    // A tap on the crossing switches it.
    int switched = code == CrossingOpenH ? CrossingOpenV : CrossingOpenH;
    Tap(24 * (crossing % 10) + 12, 48 + 24 * (crossing / 10) + 12);
    shot = ScreenWhen(dir, [&](const Shot &seen) { return CellMatch(seen, crossing, switched) >= 0.9; });
    ExpectCell(shot, crossing, switched, 0.9);

    // The bottom strip pauses: the pause picture over the darkened board.
    Tap(120, 300);
    Expected title = OnlyInk(Picture("imag", 2));
    auto titleMatch = [&](const Shot &seen) { return Match(seen, DeviceX(47) - 1, DeviceY(45) - 1, title); };
    shot = ScreenWhen(dir, [&](const Shot &seen) { return titleMatch(seen) >= 0.95; });
    EXPECT_GE(titleMatch(shot), 0.95);
    // "continue" takes it away.
    Tap(DeviceX(80), DeviceY(86));
    shot = ScreenWhen(dir, [&](const Shot &seen) { return seen.width > 0 && titleMatch(seen) < 0.5; });
    EXPECT_LT(titleMatch(shot), 0.5);

    // Escape ends the program and saves beside it.
    Key("Escape");
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_EQ(fs::file_size(dir.file("pref0.prf")), 988u);
    EXPECT_EQ(fs::file_size(dir.file("pref1.prf")), 40u);
    EXPECT_EQ(fs::file_size(dir.file("ZRHISCORES.BIN")), 62u);

    // Started again, the level resumes with the crossing as it was left.
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    shot = ScreenWhen(dir, [&](const Shot &seen) {
        return CellMatch(seen, crossing, switched) >= 0.8 && Match(seen, 0, 24, bar) >= 0.99;
    });
    ExpectCell(shot, crossing, switched, 0.8);
    EXPECT_GE(Match(shot, 0, 24, bar), 0.99);

    // The close mark at the top strip's right end ends it too.
    Tap(230, 10);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// Goes from the first menu page to the options page and selects the next pack.
void ChooseNextPack() {
    Tap(DeviceX(33), DeviceY(128));   // previous page: "exit"
    Tap(DeviceX(33), DeviceY(128));   // previous page: "options"
    Tap(DeviceX(123), DeviceY(75));   // next pack
    Tap(DeviceX(123), DeviceY(128));  // next page: "exit"
    Tap(DeviceX(123), DeviceY(128));  // next page: "play!"
}

TEST_F(RealWindow, ATrackPackAppearsAndADamagedOneIsSkipped) {
    fs::path pack;
    for (auto &entry : fs::directory_iterator(Build + "/TrackPacks"))
        if (entry.path().extension() == ".pdb") pack = entry.path();
    ASSERT_FALSE(pack.empty()) << "no sample pack built";
    // Sorted by name, the damaged pack would come first.
    fs::copy_file(pack, dir.file("TrackPacks/" + pack.filename().string()));
    WriteBytes(dir.file("TrackPacks/0-damaged.pdb"), std::vector<uint8_t>(200, 0x5A));

    PrcDatabase *database = prcopen(pack.c_str(), 0);
    ASSERT_NE(database, nullptr);
    PrcEntry *first = prcgetresource(database, RscType("lvl_"), 0);
    ASSERT_NE(first, nullptr);
    std::vector<uint8_t> level(static_cast<uint8_t *>(first->data),
                               static_cast<uint8_t *>(first->data) + first->size);
    prcclose(database);
    int cell = FindCell(level.data(), {TileStraightH, TileStraightV, CurveBottomRight, CurveBottomLeft,
                                        CurveTopLeft, CurveTopRight});
    ASSERT_GE(cell, 0);

    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    ChooseNextPack();
    Tap(DeviceX(80), DeviceY(125));   // play!
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return CellMatch(seen, cell, level[cell]) >= 0.9; });
    ExpectCell(shot, cell, level[cell], 0.9);
    Key("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

TEST_F(RealWindow, ADamagedSaveGivesTheMenu) {
    std::vector<uint8_t> junk(988);
    for (size_t i = 0; i < junk.size(); i++) junk[i] = uint8_t(i * 131 + 7);
    junk[0] = 7;   // the current version, so every field is taken over and checked
    junk[1] = 0;
    WriteBytes(dir.file("pref0.prf"), junk);
    WriteBytes(dir.file("pref1.prf"), std::vector<uint8_t>(13, 0xFF));
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    const Expected menu = MenuPicture();
    Shot shot = ScreenWhen(dir, [&](const Shot &seen) { return Match(seen, 0, 24, menu) >= 0.99; });
    EXPECT_GE(Match(shot, 0, 24, menu), 0.99);
    Key("Escape");
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// Every file under a folder, by path below it, with its bytes.
std::map<std::string, std::vector<uint8_t>> Files(const std::string &folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string().substr(folder.size())] = ReadBytes(entry.path());
    return files;
}

// Gives the folders back their write permission when the test ends, so they can go.
struct Writable {
    std::vector<std::string> folders;
    ~Writable() {
        for (const auto &folder : folders) Sh("chmod -R u+w '" + folder + "'");
    }
};

// A copy its player cannot write keeps the saves in the player's data folder
// and resumes from there; when that cannot be written either, the game says
// so, plays, and ends with a non-zero status, every file as it was.
TEST_F(RealWindow, WhereThePlayerCannotWriteTheSavesGoToTheDataFolder) {
    TempDir home, logs;
    Writable restore{{dir.path(), home.path()}};
    chmod(home.path().c_str(), 0777);
    chmod(logs.path().c_str(), 0777);
    Sh("chmod -R a+rX,a-w '" + dir.path() + "'");
    const std::string data = home.file(".local/share/vantorel/");
    const Expected bar = TopBarPicture(), menu = MenuPicture();
    auto inPlay = [&](const Shot &seen) { return Match(seen, 0, 24, bar) >= 0.99; };

    game.StartAsPlayer(home.path(), logs.file("out.txt"));
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    ScreenWhen(logs, [&](const Shot &seen) { return Match(seen, 0, 24, menu) >= 0.99; });
    Tap(DeviceX(80), DeviceY(125));   // play!
    EXPECT_TRUE(inPlay(ScreenWhen(logs, inPlay)));
    Key("Escape");
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_EQ(fs::file_size(data + "pref0.prf"), 988u);
    EXPECT_EQ(fs::file_size(data + "pref1.prf"), 40u);
    EXPECT_EQ(fs::file_size(data + "ZRHISCORES.BIN"), 62u);
    EXPECT_TRUE(fs::is_directory(data + "TrackPacks")) << "where the player's packs go";
    EXPECT_FALSE(fs::exists(dir.file("pref0.prf"))) << "nothing beside the program";

    game.StartAsPlayer(home.path(), logs.file("out.txt"));
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    EXPECT_TRUE(inPlay(ScreenWhen(logs, inPlay))) << "resumed in play";
    Key("Escape");
    ASSERT_EQ(game.Wait(), 0) << game.Output();

    Sh("chmod -R a-w '" + home.path() + "'");
    const auto program = Files(dir.path()), saves = Files(home.path());
    game.StartAsPlayer(home.path(), logs.file("out.txt"));
    ASSERT_TRUE(game.WaitForWindow("Vantorel: progress will not be saved")) << game.Output();
    EXPECT_NE(game.Output().find("progress will not be saved"), std::string::npos) << game.Output();
    EXPECT_TRUE(inPlay(ScreenWhen(logs, inPlay))) << "the saves are still read";
    Key("Escape");
    EXPECT_EQ(game.Wait(), 1) << game.Output();
    EXPECT_NE(game.Output().find("could not save " + data + "pref0.prf"), std::string::npos) << game.Output();
    EXPECT_TRUE(Files(dir.path()) == program) << "the program's folder changed";
    EXPECT_TRUE(Files(home.path()) == saves) << "the data folder changed";
}

TEST_F(RealWindow, AMissingArchiveIsNamed) {
    fs::remove(dir.file("index.bin"));
    fs::remove(dir.file("data.bin"));
    game.Start();
    int status = game.Wait();
    EXPECT_NE(status, 0);
    EXPECT_LT(status, 128) << "ended by a signal";
    EXPECT_NE(game.Output().find("index.bin"), std::string::npos) << game.Output();
}

}  // namespace
