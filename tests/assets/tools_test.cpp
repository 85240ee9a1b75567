// Every tool makes the same bytes on every run, so the archive is the same
// from build to build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/support.h"

TEST(Tools, WriteTheSameBytesAsTheBuildDid) {
    const std::string build = VANTOREL_BUILD_DIR, source = VANTOREL_SOURCE_DIR;
    TempDir dir;
    const struct {
        std::string command;
        std::vector<std::string> outputs;   // relative to the build's assets folder
    } runs[] = {
        {build + "/vantorel-art " VANTOREL_TITLE_FONT " " + dir.path(),
         {"art/bg__-1.gif", "art/bg__-18.gif", "art/cars-2.gif", "art/imag-0.gif", "art/back-1.gif"}},
        {build + "/vantorel-font " VANTOREL_FONT_0 " 18 90 " + dir.file("font-0.bin"), {"fonts/font-0.bin"}},
        {build + "/vantorel-font " VANTOREL_FONT_1 " 12 90 " + dir.file("font-1.bin"), {"fonts/font-1.bin"}},
        {build + "/vantorel-sounds " + source + "/assets/sounds/menu.score " + dir.path(),
         {"sounds/sndr-1.bin", "sounds/zik_-0.bin"}},
    };
    for (const auto &run : runs) {
        ASSERT_EQ(std::system(run.command.c_str()), 0) << run.command;
        for (const std::string &output : run.outputs) {
            std::string name = output.substr(output.find('/') + 1);
            EXPECT_EQ(ReadBytes(dir.file(name)), ReadBytes(build + "/assets/" + output)) << output;
        }
    }
}

// docs/assets.png shows what the game draws today; when a picture, a font or
// the game's drawing changes, `cmake --build build --target assets-sheet`
// draws it anew.
TEST(Tools, TheAssetSheetInDocsIsUpToDate) {
    TempDir dir;
    std::string command = std::string(VANTOREL_BUILD_DIR) + "/vantorel-sheet " VANTOREL_BUILD_DIR " " + dir.file("sheet.png");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> drawn = ReadBytes(dir.file("sheet.png"));
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn == ReadBytes(std::string(VANTOREL_SOURCE_DIR) + "/docs/assets.png"))
        << "docs/assets.png is out of date: cmake --build build --target assets-sheet";
}
