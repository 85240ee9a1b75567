// The real program in a real X window: started, tapped and keyed with xdotool as
// a person would, and checked by screenshots against the archive's own pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "platform/headless/headless.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"
#include "support/support.h"
#include "support/xsession.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

// One X server for the whole suite, the program in a fresh folder each case.
class RealWindow : public WindowTest {};

TEST_F(RealWindow, APlayersSession) {
    uint8_t *firstLevel = DmGetResource(RscType("lvl_"), 0);
    ASSERT_NE(firstLevel, nullptr) << "no first level in the archive";
    int crossing = FindCell(firstLevel + 4, {CrossingOpenH, CrossingOpenV});
    int code = crossing >= 0 ? firstLevel[4 + crossing] : 0;
    const std::vector<uint8_t> board(firstLevel + 4, firstLevel + 4 + BOARD_CELLS);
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

    // "play!": the first level's board, the crossing as the level starts it,
    // standing ready: the board and the clock stand still until the first tap.
    const Expected bar = TopBarPicture();
    Tap(DeviceX(80), DeviceY(125));
    shot = ScreenWhen(dir, [&](const Shot &seen) {
        return Match(seen, 0, 24, bar) >= 0.99 && CellMatch(seen, crossing, code) >= 0.9 &&
               StripMatch(seen, StripTapToStart) >= 0.99;
    });
    EXPECT_GE(Match(shot, 0, 24, bar), 0.99);
    ExpectCell(shot, crossing, code, 0.9);
    const std::string boardAndClock = "240x240+0+24";
    const Shot ready = Screenshot(dir, boardAndClock);
    EXPECT_FALSE(WaitUntil([&] { return Screenshot(dir, boardAndClock).rgb != ready.rgb; }, std::chrono::seconds(2)))
        << "the level moved before its first tap";
    // The first tap, on the crossing itself, starts the level and switches nothing.
    const int crossingX = 24 * (crossing % 10) + 12, crossingY = 48 + 24 * (crossing / 10) + 12;
    Tap(crossingX, crossingY);
    shot = ScreenWhen(dir, [&](const Shot &seen) { return StripMatch(seen, StripInPlay) >= 0.99; });
    EXPECT_GE(StripMatch(shot, StripInPlay), 0.99) << "the first tap starts the level";
    ExpectCell(shot, crossing, code, 0.9);

    // The next tap on the crossing switches it.
    int switched = code == CrossingOpenH ? CrossingOpenV : CrossingOpenH;
    Tap(crossingX, crossingY);
    shot = ScreenWhen(dir, [&](const Shot &seen) { return CellMatch(seen, crossing, switched) >= 0.9; });
    ExpectCell(shot, crossing, switched, 0.9);

    // The bottom strip pauses: its choices on the strip, every cell of the
    // board in sight under a light dimming.
    Tap(120, 300);
    shot = ScreenWhen(dir, [&](const Shot &seen) { return StripMatch(seen, StripPauseChoices) >= 0.99; });
    EXPECT_GE(StripMatch(shot, StripPauseChoices), 0.99);
    // A car covers at most two cells; the first level has a few out by now.
    int dimmedCells = 0;
    for (int cell = 0; cell < BOARD_CELLS; cell++) {
        int tile = cell == crossing ? switched : board[size_t(cell)];
        if (DimmedCellMatch(shot, cell, tile) >= 0.99) dimmedCells++;
    }
    EXPECT_GE(dimmedCells, BOARD_CELLS - 12) << "cells whole and dimmed under the pause";
    // "continue" takes it away.
    Tap(ChoiceX, ContinueY);
    shot = ScreenWhen(dir, [&](const Shot &seen) { return StripMatch(seen, StripInPlay) >= 0.99; });
    EXPECT_GE(StripMatch(shot, StripInPlay), 0.99);

    // Escape ends the program and saves beside it.
    PressKey("Escape");
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_EQ(fs::file_size(dir.file("pref0.prf")), 988u);
    EXPECT_EQ(fs::file_size(dir.file("pref1.prf")), 40u);
    EXPECT_EQ(fs::file_size(dir.file("ZRHISCORES.BIN")), 62u);

    // Started again, the level comes back paused; "continue" resumes it with
    // the crossing as it was left.
    game.Start();
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    shot = ScreenWhen(dir, [&](const Shot &seen) { return StripMatch(seen, StripPauseChoices) >= 0.99; });
    EXPECT_GE(StripMatch(shot, StripPauseChoices), 0.99) << "paused";
    Tap(ChoiceX, ContinueY);
    shot = ScreenWhen(dir, [&](const Shot &seen) {
        return CellMatch(seen, crossing, switched) >= 0.8 && Match(seen, 0, 24, bar) >= 0.99 &&
               StripMatch(seen, StripInPlay) >= 0.99;
    });
    ExpectCell(shot, crossing, switched, 0.8);
    EXPECT_GE(Match(shot, 0, 24, bar), 0.99);

    // The close mark at the top strip's right end ends it too.
    Tap(230, 10);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
}

// Goes from the first menu page to the options page and selects the next pack.
void ChooseNextPack() {
    Tap(DeviceX(33), DeviceY(128));   // previous page: "make"
    Tap(DeviceX(33), DeviceY(128));   // previous page: "exit"
    Tap(DeviceX(33), DeviceY(128));   // previous page: "options"
    Tap(DeviceX(123), DeviceY(75));   // next pack
    Tap(DeviceX(123), DeviceY(128));  // next page: "exit"
    Tap(DeviceX(123), DeviceY(128));  // next page: "make"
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
    PressKey("Escape");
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
    PressKey("Escape");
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
    PressKey("Escape");
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    EXPECT_EQ(fs::file_size(data + "pref0.prf"), 988u);
    EXPECT_EQ(fs::file_size(data + "pref1.prf"), 40u);
    EXPECT_EQ(fs::file_size(data + "ZRHISCORES.BIN"), 62u);
    EXPECT_TRUE(fs::is_directory(data + "TrackPacks")) << "where the player's packs go";
    EXPECT_FALSE(fs::exists(dir.file("pref0.prf"))) << "nothing beside the program";

    game.StartAsPlayer(home.path(), logs.file("out.txt"));
    ASSERT_TRUE(game.WaitForWindow()) << game.Output();
    EXPECT_TRUE(inPlay(ScreenWhen(logs, inPlay))) << "resumed in play";
    PressKey("Escape");
    ASSERT_EQ(game.Wait(), 0) << game.Output();

    Sh("chmod -R a-w '" + home.path() + "'");
    const auto program = Files(dir.path()), saves = Files(home.path());
    game.StartAsPlayer(home.path(), logs.file("out.txt"));
    ASSERT_TRUE(game.WaitForWindow("Vantorel: progress will not be saved")) << game.Output();
    EXPECT_NE(game.Output().find("progress will not be saved"), std::string::npos) << game.Output();
    EXPECT_TRUE(inPlay(ScreenWhen(logs, inPlay))) << "the saves are still read";
    PressKey("Escape");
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
