// Loading the pictures: turns, key colours, the empty tile codes, levels, and
// the start-up refusal when pictures the game cannot do without are missing.
#include <vector>

#include "game_fixture.h"
#include "platform/video.h"
#include "resources/resources.h"

namespace {

class LoadTest : public GameTest {
protected:
    // Draws the bitmap at the top-left corner of a window filled with one colour
    // and returns the 24 x 24 device pixels there.
    std::vector<uint16_t> Drawn(BitmapRecord *bitmap, uint16_t ground) {
        WindowRecord *window = _CreateOffScreen();
        _WinSetDrawWindow(window);
        Bar(0, 0, 160, 160, ground);
        _WinDrawBitmap(bitmap, 0, 0);
        std::vector<uint16_t> pixels;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 24; x++) pixels.push_back(BitmapPixels(window)[y * DEVICE_WIDTH + x]);
        WinDeleteWindow(window, 0);
        return pixels;
    }
};

TEST_F(LoadTest, OnlyTheCodesWithAPictureAreFilled) {
    StartWith({});
    for (int code = 0; code < 99; code++) {
        bool filled = (code >= 1 && code <= 5) || (code >= 12 && code <= 15) ||
                      (code >= 32 && code <= 47);
        EXPECT_EQ(BG[code] != nullptr, filled) << "tile code " << code;
    }
}

// The car pictures carry a black pixel at their bottom-left corner; each turn
// moves it one corner clockwise, and the key colour of the unturned picture
// stays transparent in all four, even where the turned corner is black.
TEST_F(LoadTest, CarTurnsShareTheUnturnedKeyColour) {
    StartWith({});
    const uint16_t ground = RGB_Color(0, 0, 255), black = 0;
    struct {
        int turn, markX, markY;
    } cases[] = {{0, 0, 23}, {1, 0, 0}, {2, 23, 0}, {3, 23, 23}};
    for (const auto &c : cases) {
        for (int kind = 0; kind < 4; kind++) {
            std::vector<uint16_t> pixels = Drawn(Cars[4 * kind + c.turn], ground);
            EXPECT_EQ(pixels[size_t(c.markY * 24 + c.markX)], black) << "turn " << c.turn;
            EXPECT_EQ(pixels[1], ground) << "the border is transparent";
            EXPECT_EQ(pixels[12 * 24 + 12], To565(CarColour(kind)));
        }
    }
}

TEST_F(LoadTest, TopBarPicturesAreDrawnWhole) {
    StartWith({});
    const uint16_t ground = RGB_Color(0, 0, 255);
    EXPECT_EQ(Drawn(Images[4], ground)[0], To565(KeyColour));
    EXPECT_EQ(Drawn(Images[5], ground)[0], To565(KeyColour));
    EXPECT_EQ(Drawn(Images[0], ground)[0], ground) << "the explosion has a key colour";
}

TEST(RotateImage, QuarterTurnOfAWidePicture) {
    // 16 x 8 pixels numbered by place; a clockwise turn makes it 8 wide, 16 tall.
    std::vector<uint16_t> source(16 * 8), turned(16 * 8), back(16 * 8);
    for (size_t i = 0; i < source.size(); i++) source[i] = uint16_t(i);
    RotateImage90(turned.data(), source.data(), 16, 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(turned[size_t(x * 8 + (8 - 1 - y))], source[size_t(y * 16 + x)]);
    RotateImage180(back.data(), source.data(), 16, 8);
    EXPECT_EQ(back.front(), source.back());
    EXPECT_EQ(back.back(), source.front());
}

TEST_F(LoadTest, RotatedBitmapSwapsItsSides) {
    StartWith({});
    BitmapRecord *wide = _BmpCreate(16, 8);
    BitmapRecord *tall = RotateBitmap90(wide);
    int32_t width = 0, height = 0;
    _BmpGetDimensions(tall, &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(RotateBitmap90(nullptr), nullptr);
    _BmpDelete(tall);
    _BmpDelete(wide);
}

TEST_F(LoadTest, ShortLevelDescriptionsAreLeftOut) {
    std::vector<uint8_t> whole(LEVEL_DATA_SIZE, 0), cut(LEVEL_DATA_SIZE - 1, 0);
    StartWith({whole, cut});
    EXPECT_NE(Lvl_[0][0].data, nullptr);
    EXPECT_EQ(Lvl_[0][1].data, nullptr);
    EXPECT_NE(Lvl_[0][2].data, nullptr);
}

// Without these pictures nothing can be drawn: start-up ends with a message.
TEST(LoadFailure, MissingPicturesEndTheStartWithAMessage) {
    struct {
        const char *type;
        int id;
        const char *message;
    } cases[] = {{"imag", 0, "'imag' 0 is missing"},
                 {"cars", 0, "'cars' 0 is missing"},
                 {"cars", 3, "'cars' 3 is missing"},
                 {"", 0, "resource archive .* is missing"}};
    for (const auto &c : cases) {
        TempDir dir;
        std::vector<ArchiveEntry> entries;
        for (ArchiveEntry &entry : PictureEntries())
            if (*c.type && !(entry.type == c.type && entry.id == c.id)) entries.push_back(entry);
        if (*c.type) WriteTestArchive(dir.path(), entries);
        StartHeadlessIn(dir);
        EXPECT_EXIT(InitResources(), ::testing::ExitedWithCode(1), c.message) << c.type << c.id;
    }
}

}  // namespace
