// Start-up on the headless platform: the strips, and frames paced in virtual time.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"
#include "support/support.h"

namespace {

// A one-colour GIF written by giflib's encoder.
std::vector<uint8_t> SolidGif(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    TempDir dir;
    std::string path = dir.file("solid.gif");
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &error);
    // A GIF colour table has a power of two entries, so a second, unused colour fills it up.
    GifColorType colours[2] = {{red, green, blue}, {0, 0, 0}};
    ColorMapObject *map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    // Every pixel is index 0, the requested colour.
    std::vector<GifPixelType> row(size_t(width), 0);
    for (int y = 0; y < height; y++) EGifPutLine(gif, row.data(), width);
    // Closing writes the end of the file, so it must come before the file is read back. The folder
    // goes away on return, after the bytes have been copied into the result.
    EGifCloseFile(gif, &error);
    // giflib made its own copy of the map for the screen description, so this one is freed
    // separately.
    GifFreeMapObject(map);
    return ReadBytes(path);
}

TEST(Startup, TheStripsArePaintedFromTheArchive) {
    TempDir dir;
    // Picture 3 fills the top 24 rows. Picture 2 is 300 by 80 but its strip is 240 by 56, from row
    // 264 to 319, so both its sides are cut.
    WriteTestArchive(dir.path(), {{"back", 3, SolidGif(240, 24, 255, 0, 0)},
                                  {"back", 2, SolidGif(300, 80, 0, 0, 255)}});   // cut to its strip
    StartHeadlessIn(dir);
    const uint16_t *screen = HeadlessScreen();
    EXPECT_EQ(screen[0], 0xF800);
    EXPECT_EQ(screen[23 * 240 + 239], 0xF800);
    EXPECT_EQ(screen[24 * 240], 0);          // the board area is left alone
    EXPECT_EQ(screen[263 * 240 + 239], 0);
    EXPECT_EQ(screen[264 * 240], 0x001F);
    EXPECT_EQ(screen[319 * 240 + 239], 0x001F);
}

TEST(Startup, WithoutStripPicturesTheScreenIsLeftAsItWas) {
    TempDir dir;
    StartHeadlessIn(dir);
    EXPECT_EQ(HeadlessScreen()[0], 0);
    EXPECT_EQ(HeadlessScreen()[319 * 240], 0);
}

TEST(Pacing, TwentyFramesTakeOneVirtualSecondAndNoRealOne) {
    TempDir dir;
    StartHeadlessIn(dir);
    FrmMainInit();
    uint32_t start = TimGetTicks();
    auto realStart = std::chrono::steady_clock::now();
    uint32_t previous = lastTime;
    // Delay moves lastTime forward, so the difference between two passes is the length of one
    // frame.
    for (int frame = 0; frame < 20; frame++) {
        Delay();
        EXPECT_GE(lastTime - previous, 50u);   // a frame never ends early
        previous = lastTime;
    }
    uint32_t elapsed = TimGetTicks() - start;
    // Twenty frames of 50 ticks make 1000. One tick of slack is allowed, so rounding must not add
    // up from frame to frame.
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LE(elapsed, 1001u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
}

TEST(Pacing, ALateFrameDoesNotCatchUp) {
    TempDir dir;
    StartHeadlessIn(dir);
    FrmMainInit();
    // 130 ticks is more than two frames. Pacing on a fixed grid of 50 would shorten the next frame
    // to get back in step, but a full 50 ticks are required after the late one.
    SysTaskDelay(130);   // the frame ran long
    Delay();
    uint32_t late = lastTime;
    Delay();
    EXPECT_GE(lastTime - late, 50u);
}

}  // namespace
