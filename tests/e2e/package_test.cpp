// The Debian package on this machine: built by scripts/package.sh, installed
// with dpkg, played by a user who is not root, and removed without a trace.
// It changes the system, so it runs only as root on CI.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "support/support.h"
#include "support/xsession.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

const std::string Source = VANTOREL_SOURCE_DIR;
const std::string Data = "/usr/share/games/vantorel/";

// Blank lines are dropped, so back() is the last line with text and size() counts real entries.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The package stays installed only while the test holds it.
struct Installed {
    std::string log;
    bool ok = false;
    explicit Installed(const std::string &package) {
        // The shell reaches echo only when dpkg exits with 0, so the word tells success while the
        // log keeps dpkg's messages for the failure report.
        log = CommandOutput("dpkg -i '" + package + "' 2>&1 && echo installed");
        ok = log.find("installed\n") != std::string::npos;
    }
    // A fatal assertion returns from the test body, and this still removes the package on the way
    // out. After a failed install it does nothing.
    ~Installed() {
        if (ok) Sh("dpkg -r vantorel >/dev/null 2>&1");
    }
};

TEST(Package, InstallsPlaysAsAUserResumesAndLeavesNothingWhenRemoved) {
    if (geteuid() != 0 || !getenv("CI")) GTEST_SKIP() << "it installs into the system: it runs as root when CI is set";
    // Fatal, because going on would replace the machine's own copy and then remove it when
    // Installed is destroyed.
    ASSERT_NE(Sh("dpkg -s vantorel >/dev/null 2>&1"), 0) << "vantorel is installed already";
    TempDir out;
    // The script's last line of output must be the path of the package. After a failed build that
    // line is some other text, which the file name check below stops at and prints.
    std::vector<std::string> built = Lines(CommandOutput(Source + "/scripts/package.sh '" + out.path() + "' 2>&1"));
    ASSERT_FALSE(built.empty());
    const std::string package = built.back();
    ASSERT_EQ(fs::path(package).filename(), "vantorel_" VANTOREL_VERSION "_amd64.deb") << package;
    EXPECT_NE(CommandOutput("dpkg-deb -f '" + package + "' Depends").find("libsdl1.2"), std::string::npos)
        << "SDL 1.2 is a declared dependency";

    // A package a distribution would take: lintian finds no error and no warning.
    const std::string lint = "lintian -EvIL +pedantic --fail-on error,warning '" + package + "'";
    // The streamed part is evaluated only on failure, so lintian runs a second time just to show
    // what it found.
    EXPECT_EQ(Sh(lint + " >/dev/null 2>&1"), 0) << CommandOutput(lint + " 2>&1");

    // Folders the package shares with others stay; the rest of its paths go.
    std::vector<std::string> paths = Lines(CommandOutput("dpkg-deb -c '" + package + "' | awk '{ print $6 }'"));
    std::vector<std::string> existed;
    for (std::string &path : paths) {
        path = path.substr(1);   // "./usr/..." to "/usr/..."
        // Folders are listed with a trailing slash: "/usr/games/" becomes "/usr/games". The size
        // check keeps the root entry "/" from becoming empty.
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        // This has to be asked before the install, or the package's own files would count as there
        // already.
        if (fs::exists(path)) existed.push_back(path);
    }
    {
        // The closing brace of this scope destroys the game, the X server and the folders first,
        // as they are declared later, and then removes the package, ahead of the checks for
        // leftovers.
        Installed installed(package);
        ASSERT_TRUE(installed.ok) << installed.log;
        for (const char *file : {"/usr/games/vantorel", "/usr/share/games/vantorel/index.bin",
                                 "/usr/share/games/vantorel/data.bin", "/usr/share/applications/vantorel.desktop",
                                 "/usr/share/man/man6/vantorel.6.gz", "/usr/share/doc/vantorel/changelog.gz",
                                 "/usr/share/doc/vantorel/track-packs.md"})
            EXPECT_TRUE(fs::is_regular_file(file)) << file;
        for (int size : {16, 32, 48, 64, 128, 256, 512}) {
            const std::string icon = "/usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                     std::to_string(size) + "/apps/vantorel.png";
            EXPECT_EQ(CommandOutput("identify -format %wx%h '" + icon + "' 2>&1"),
                      std::to_string(size) + "x" + std::to_string(size))
                << icon;
        }
        const std::string copyright = CommandOutput("cat /usr/share/doc/vantorel/copyright");
        EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos) << copyright;
        EXPECT_NE(copyright.find("\nLicense: bitstream-vera\n"), std::string::npos) << "the DejaVu glyphs' licence";
        EXPECT_NE(CommandOutput("gzip -dc /usr/share/man/man6/vantorel.6.gz").find("VANTOREL_ZOOM"),
                  std::string::npos)
            << "the manual page";
        EXPECT_GE(Lines(CommandOutput("ls " + Data + "TrackPacks/*.pdb")).size(), 2u) << "the sample packs";
        EXPECT_NE(CommandOutput("cat /usr/share/applications/vantorel.desktop").find("\nExec=\"/usr/games/vantorel\"\n"),
                  std::string::npos);

        // The pictures to expect, from the installed archive.
        TempDir pictures, home, logs;
        for (const char *name : {"index.bin", "data.bin"}) fs::copy_file(Data + name, pictures.file(name));
        StartHeadlessIn(pictures);
        // StartAsPlayer switches from root to uid 65534, which can write in folders root made only
        // if their mode lets others in.
        chmod(home.path().c_str(), 0777);
        chmod(logs.path().c_str(), 0777);
        XSession x("320x400x24");
        ASSERT_TRUE(x.Started());
        Game game(logs, "/usr/games/vantorel");
        const Expected bar = TopBarPicture(), menu = MenuPicture();
        // The bar is 85 by 24, so 2040 pixels are checked: 20 wrong ones still pass (2020/2040 is
        // 0.9902) and 21 do not.
        auto inPlay = [&](const Shot &seen) { return Match(seen, 0, 24, bar) >= 0.99; };

        game.StartAsPlayer(home.path(), logs.file("out.txt"));
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        Shot shot = ScreenWhen(logs, [&](const Shot &seen) { return Match(seen, 0, 24, menu) >= 0.99; });
        EXPECT_GE(Match(shot, 0, 24, menu), 0.99) << "no menu";
        Tap(DeviceX(80), DeviceY(125));   // play!
        EXPECT_TRUE(inPlay(ScreenWhen(logs, inPlay))) << "not in play";
        PressKey("Escape");
        // Fatal, since the saves are looked at next and the program has to have ended by then.
        ASSERT_EQ(game.Wait(), 0) << game.Output();
        const std::string saves = home.file(".local/share/vantorel/");
        EXPECT_EQ(fs::file_size(saves + "pref0.prf"), 988u);
        EXPECT_EQ(fs::file_size(saves + "pref1.prf"), 40u);
        EXPECT_EQ(fs::file_size(saves + "ZRHISCORES.BIN"), 62u);

        // The same home gives the second run the saves of the first. No tap comes before the bar
        // is looked for, so the game has to resume by itself.
        game.StartAsPlayer(home.path(), logs.file("out.txt"));
        ASSERT_TRUE(game.WaitForWindow()) << game.Output();
        EXPECT_TRUE(inPlay(ScreenWhen(logs, inPlay))) << "not resumed in play";
        PressKey("Escape");
        EXPECT_EQ(game.Wait(), 0) << game.Output();
    }
    EXPECT_NE(Sh("dpkg -s vantorel >/dev/null 2>&1"), 0) << "still installed";
    for (const std::string &path : paths) {
        bool shared = std::find(existed.begin(), existed.end(), path) != existed.end();
        EXPECT_TRUE(shared || !fs::exists(path)) << path << " is left behind";
    }
}

}  // namespace
