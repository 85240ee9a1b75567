// The decoder's own rules: the signatures it takes, its palette, the separator
// scan, interlaced row order, code widths and the clear and end codes.
#include <gtest/gtest.h>

#include <cstring>

#include "gif/gifint.h"
#include "gif_fixtures.h"

namespace {

// Colours that are all different, none of them black (the fill colour).
Rgb DistinctPalette(int entries) {
    Rgb rgb;
    for (int i = 0; i < entries; i++) {
        // The set top bit keeps red at 0x80 or above, so no entry is black even where the sums
        // wrap at 256. Green drops by 4 a step, one unit of RGB565's six-bit channel, so the first
        // 64 entries still differ after conversion.
        rgb.push_back(uint8_t(0x80 | i * 8));
        rgb.push_back(uint8_t(0xFF - i * 4));
        rgb.push_back(uint8_t(0x40 + i * 12));
    }
    return rgb;
}

// Expected pixels go through ToRgb565 and not the decoder's tcmap, so a wrong conversion in the
// decoder shows too.
std::vector<uint16_t> Colours(const Rgb &palette, const std::vector<int> &indices) {
    std::vector<uint16_t> out;
    for (int i : indices) out.push_back(ToRgb565(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
    return out;
}

// A width x height image of the given codes, under a DistinctPalette.
Bytes ImageOfCodes(int width, int height, int minimumCodeSize, const std::vector<int> &codes,
                   bool interlaced = false) {
    // The codes are written as listed, with no clear or end code added: for a minimum size of 2 a
    // test puts in 4 and 5 itself. The writer only chooses the widths.
    CodeWriter writer(minimumCodeSize);
    for (int code : codes) writer.Code(code);
    Container c;
    c.width = width;
    c.height = height;
    c.interlaced = interlaced;
    c.global = DistinctPalette(1 << minimumCodeSize);
    c.data = writer.SubBlocks();
    return BuildGif(c);
}

// 6 is the first entry after the clear, [0 1], so the rows read 0 1 2 and 3 0 1.
const Bytes kSmall = ImageOfCodes(3, 2, 2, {4, 0, 1, 2, 3, 6, 5});

TEST(GifSignature, MquadWithAnySixthByteReadsAsGif87a) {
    Decoded reference = DecodeWithOurs(kSmall);
    ASSERT_EQ(reference.result, 0);
    for (uint8_t sixth : {uint8_t('a'), uint8_t('!'), uint8_t(0), uint8_t(0xFF)}) {
        Bytes file = kSmall;
        std::memcpy(file.data(), "mquad", 5);
        file[5] = sixth;
        Decoded decoded = DecodeWithOurs(file);
        EXPECT_EQ(decoded.result, 0) << int(sixth);
        EXPECT_EQ(decoded.pixels, reference.pixels) << int(sixth);
    }
}

TEST(GifSignature, AnyOtherSignatureIsRefusedBeforeAllocating) {
    // Each must be six characters long, as the memcpy below takes six.
    const char *refused[] = {"gIF87a", "GiF87a", "GIf87a", "GIF97a", "GIF88a", "GIF87b",
                             "GIF89b", "mquaD!", "Mquad!", "      "};
    for (const char *signature : refused) {
        Bytes file = kSmall;
        std::memcpy(file.data(), signature, 6);
        // InitGIF is driven directly because DecodeWithOurs calls FreeGIF before it returns, too
        // early to look at ColorTable and tcmap. The decoder takes its input from these three
        // globals, so all are set before each call.
        Image_ = file.data();
        ImagePtrSize = uint32_t(file.size());
        PtrPos = 0;
        uint16_t width = 0, height = 0;
        EXPECT_EQ(InitGIF(&width, &height), GIF_BAD_SIGNATURE) << signature;
        EXPECT_EQ(ColorTable, nullptr) << signature;
        EXPECT_EQ(tcmap, nullptr) << signature;
        FreeGIF();
    }
    // Twelve bytes are one short of the 13 that signature and screen descriptor take together;
    // this too is reported as a bad signature, although the six letters are right.
    EXPECT_EQ(DecodeWithOurs(Bytes(kSmall.begin(), kSmall.begin() + 12)).result, GIF_BAD_SIGNATURE);
}

TEST(GifPalette, WithoutTablesTwoEntriesBlackAndWhite) {
    Container c;
    c.data = CodeWriter(2).SubBlocks();
    Decoded decoded = DecodeWithOurs(BuildGif(c));
    ASSERT_EQ(decoded.result, 0);
    EXPECT_EQ(decoded.mapmax, 2u);
    // White is 0xFFDF, not 0xFFFF: the default level 0xF8 gives 31, 62, 31.
    EXPECT_EQ(decoded.colourMap, (std::vector<uint16_t>{0x0000, 0xFFDF}));
}

TEST(GifPalette, DefaultPaletteEntries) {
    Container c;
    c.screenPacked = 7;   // no table, but its size says 256 entries
    c.data = CodeWriter(8).SubBlocks();
    Decoded decoded = DecodeWithOurs(BuildGif(c));
    ASSERT_EQ(decoded.result, 0);
    ASSERT_EQ(decoded.mapmax, 256u);
    // Written out so that the test doesn't rest on DefaultPaletteByName alone. Entry 247 is cyan
    // at level 8: green 8 >> 2 = 2 and blue 8 >> 3 = 1 give 0x0041. The last group has level 4,
    // which survives only in green, so 249 is 0x0020 and red at 250 is 0.
    const std::pair<int, uint16_t> expected[] = {
        {0, 0x0000},   {1, 0xFFDF},   {2, 0xF800},   {3, 0x07C0},   {4, 0x001F},
        {5, 0xFFC0},   {6, 0xF81F},   {7, 0x07DF},   {9, 0xF79E},   {247, 0x0041},
        {248, 0x0000}, {249, 0x0020}, {250, 0x0000}, {252, 0x0000}, {255, 0x0020}};
    for (auto [index, colour] : expected) EXPECT_EQ(decoded.colourMap[index], colour) << index;
    Rgb byName = DefaultPaletteByName();
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(decoded.colourMap[i], ToRgb565(byName[3 * i], byName[3 * i + 1], byName[3 * i + 2]))
            << i;
}

TEST(GifPalette, TriplesConvertToRgb565) {
    Container c;
    // 0x12, 0x34, 0x56 become 2, 13 and 10, packed as 0x11AA. The last triple shows that low bits
    // are dropped, not rounded: 7 >> 3 and 3 >> 2 are both 0.
    c.global = {255, 255, 255, 0x12, 0x34, 0x56, 0, 0, 0, 0x07, 0x03, 0x07};
    c.data = CodeWriter(2).SubBlocks();
    Decoded decoded = DecodeWithOurs(BuildGif(c));
    ASSERT_EQ(decoded.result, 0);
    EXPECT_EQ(decoded.colourMap, (std::vector<uint16_t>{0xFFFF, 0x11AA, 0x0000, 0x0000}));
}

TEST(GifPalette, LocalTableReplacesGlobalWithItsSize) {
    struct Sizes {
        int global, local;
    };
    for (Sizes sizes : {Sizes{4, 256}, Sizes{256, 4}, Sizes{0, 16}, Sizes{2, 2}}) {
        Container c;
        // A flat 0x11 can't be mistaken for a DistinctPalette colour, whose red is at least 0x80,
        // so a leftover global entry would show.
        c.global = Rgb(size_t(sizes.global) * 3, 0x11);
        c.local = DistinctPalette(sizes.local);
        c.data = CodeWriter(2).SubBlocks();
        Bytes file = BuildGif(c);
        Image_ = file.data();
        ImagePtrSize = uint32_t(file.size());
        PtrPos = 0;
        uint16_t width, height;
        ASSERT_EQ(InitGIF(&width, &height), GIF_READY);
        // Asserted, not just expected, because mapmax bounds the reads of tcmap below.
        ASSERT_EQ(mapmax, uint32_t(sizes.local));
        EXPECT_EQ(ColorTable[0], sizes.local);
        std::vector<int> all(sizes.local);
        for (int i = 0; i < sizes.local; i++) all[i] = i;
        EXPECT_EQ(std::vector<uint16_t>(tcmap, tcmap + mapmax), Colours(c.local, all));
        const PaletteEntry &last = map[sizes.local - 1];
        EXPECT_EQ(last.index, sizes.local - 1);
        EXPECT_EQ(last.blue, c.local[3 * (sizes.local - 1) + 2]);
        FreeGIF();
    }
}

TEST(GifInterlace, RowsArriveInPassOrder) {
    struct Case {
        int height;
        std::vector<int> rowOfStreamLine;   // where the n-th row of the stream lands
    };
    // Passes start at rows 0, 4, 2 and 1 and step by 8, 8, 4 and 2. At heights 1 and 2 some passes
    // have no row at all and must be skipped.
    const Case cases[] = {
        {5, {0, 4, 2, 1, 3}},
        {1, {0}},
        {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
        {2, {0, 1}},
    };
    for (const Case &c : cases) {
        // At width 1 each literal is a row of its own, coloured by its place in the stream. 16 is
        // the clear code for a minimum size of 4, so heights above 16 would run out of literals.
        std::vector<int> codes = {16};
        for (int line = 0; line < c.height; line++) codes.push_back(line);
        Bytes file = ImageOfCodes(1, c.height, 4, codes, true);
        Decoded decoded = DecodeWithOurs(file);
        ASSERT_EQ(decoded.result, 0);
        // Turns the table round to get the index expected in each row: for height 5, {0, 4, 2, 1,
        // 3} becomes {0, 3, 2, 4, 1}.
        std::vector<int> lineOfRow(c.height);
        for (int line = 0; line < c.height; line++) lineOfRow[c.rowOfStreamLine[line]] = line;
        EXPECT_EQ(decoded.pixels, Colours(DistinctPalette(16), lineOfRow)) << c.height;
    }
}

TEST(GifInterlace, HeightZeroWritesNoRow) {
    for (bool interlaced : {false, true}) {
        Bytes file = ImageOfCodes(3, 0, 2, {4, 1, 1, 1}, interlaced);
        Image_ = file.data();
        ImagePtrSize = uint32_t(file.size());
        PtrPos = 0;
        uint16_t width, height;
        ASSERT_EQ(InitGIF(&width, &height), GIF_READY);
        // The stream carries three pixels for a width of 3, so a row written despite the zero
        // height would overwrite the first three marks. DecodeWithOurs would hand over an empty
        // buffer, with nothing to check.
        uint16_t pixels[4] = {1, 2, 3, 4};
        EXPECT_EQ(doGIF(pixels), 0);
        EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + 4), (std::vector<uint16_t>{1, 2, 3, 4}));
        FreeGIF();
    }
}

TEST(GifSeparator, FoundUpTo1024AndNoFurther) {
    // The first number is the file offset of the 0x2C. 13 + 12 puts it straight after the header
    // and four colours; 1024 is the last offset still accepted.
    const std::pair<size_t, int32_t> cases[] = {
        {13 + 12, GIF_READY}, {1023, GIF_READY}, {1024, GIF_READY}, {1025, GIF_NO_IMAGE}, {1400, GIF_NO_IMAGE}};
    for (auto [at, result] : cases) {
        Container c;
        c.global = DistinctPalette(4);
        // Not a well-formed extension block: the decoder is expected to pass over bytes until one
        // is 0x2C, so the filler must be some other value.
        c.beforeImage.assign(at - 13 - 12, 0x21);
        c.data = CodeWriter(2).SubBlocks();
        Bytes file = BuildGif(c);
        ASSERT_EQ(file[at], 0x2C);
        EXPECT_EQ(DecodeWithOurs(file).result, result) << at;
    }
    Container none;
    Bytes header = BuildGif(none);
    header.resize(13);
    header.push_back(0x21);
    EXPECT_EQ(DecodeWithOurs(header).result, GIF_NO_IMAGE);
}

// Widths written code by code as the table dictates: the decoder reads every
// code at the width it was written with, or the pixels come out wrong.
TEST(GifCodeWidth, GrowsWhenTheTableReachesThePowerOfTwo) {
    struct Case {
        int minimum;
        std::vector<std::pair<int, int>> widthAndCount;   // after the clear code
    };
    // From the second code after the clear on, the n-th defines entry clear + n. The code that
    // fills the last entry of a width is still read at that width, the next one a bit wider: for
    // minimum 4, entry 31 comes with the 15th code and entry 63 with the 47th.
    const Case cases[] = {
        {8, {{9, 255}, {10, 3}}},          // entry 511 comes with the 255th code
        {2, {{3, 3}, {4, 8}, {5, 2}}},     // entry 7 with the 3rd, 15 with the 11th
        {4, {{5, 15}, {6, 32}, {7, 1}}},
    };
    for (const Case &c : cases) {
        int clear = 1 << c.minimum;
        // The widths come from the table above by way of PackCodes; CodeWriter would work them out
        // by the very rule under test.
        std::vector<std::pair<int, int>> codes = {{clear, c.minimum + 1}};
        std::vector<int> pixels;
        for (auto [width, count] : c.widthAndCount) {
            for (int i = 0; i < count; i++) {
                // Literals alone still add table entries. Steps of 5 modulo a power of two never
                // give the same value twice running.
                int value = int(pixels.size() * 5 + 3) % clear;
                codes.push_back({value, width});
                pixels.push_back(value);
            }
        }
        codes.push_back({clear + 1, c.widthAndCount.back().first});
        Bytes stream = PackCodes(c.minimum, codes);
        Container container;
        container.width = int(pixels.size());
        container.global = DistinctPalette(clear);
        container.data = stream;
        Decoded decoded = DecodeWithOurs(BuildGif(container));
        ASSERT_EQ(decoded.result, 0);
        EXPECT_EQ(decoded.pixels, Colours(container.global, pixels)) << c.minimum;
    }
}

TEST(GifClearCode, LeadingClearCodesChangeNothing) {
    // Decodes as 2, 1, [2 1], [2 1 2], 0, 3, [1 2], eleven pixels in all. The later codes depend
    // on the entry numbers, so the table has to start in the same state each time.
    const std::vector<int> body = {2, 1, 6, 8, 0, 3, 7};
    Decoded reference = DecodeWithOurs(ImageOfCodes(11, 1, 2, [&] {
        std::vector<int> codes = {4};
        codes.insert(codes.end(), body.begin(), body.end());
        return codes;
    }()));
    ASSERT_EQ(reference.result, 0);
    // With 0 the stream starts on a literal, so the decoder must begin with a cleared table
    // unasked. One clear code is the reference.
    for (int clears : {0, 2, 5}) {
        std::vector<int> codes(clears, 4);
        codes.insert(codes.end(), body.begin(), body.end());
        Decoded decoded = DecodeWithOurs(ImageOfCodes(11, 1, 2, codes));
        EXPECT_EQ(decoded.pixels, reference.pixels) << clears;
    }
}

TEST(GifClearCode, TheCodeBeingDefinedIsThePreviousStringAndItsFirstPixel) {
    // 6 = [2 1]; 8 is defined by its own use: [2 1] then 2.
    Decoded decoded = DecodeWithOurs(ImageOfCodes(7, 1, 2, {4, 2, 1, 6, 8, 5}));
    ASSERT_EQ(decoded.result, 0);
    EXPECT_EQ(decoded.pixels, Colours(DistinctPalette(4), {2, 1, 2, 1, 2, 1, 2}));
}

TEST(GifClearCode, AClearCodeMidwayRestartsTheTable) {
    // After the clear, 6 is defined afresh as [3 0].
    Decoded decoded = DecodeWithOurs(ImageOfCodes(8, 1, 2, {4, 1, 2, 6, 4, 3, 0, 6, 5}));
    ASSERT_EQ(decoded.result, 0);
    EXPECT_EQ(decoded.pixels, Colours(DistinctPalette(4), {1, 2, 1, 2, 3, 0, 3, 0}));
}

TEST(GifSubBlocks, AnySubBlockSizeGivesTheSamePixels) {
    Picture picture = MakePicture(60, 50, 256, Pattern::Noise, 7);
    CodeWriter writer(8);
    writer.Code(writer.Clear());
    // 3000 literals take the table to entry 3256, past 2048 but short of 4096, so widths run from
    // 9 to 12 bits and the table never fills.
    writer.Literals(picture.indices);   // long enough for 12-bit codes
    writer.Code(writer.End());
    Container c;
    c.width = picture.width;
    c.height = picture.height;
    c.global = MakePalette(256, 3);
    std::vector<int> indices(picture.indices.begin(), picture.indices.end());
    std::vector<uint16_t> expected = Colours(c.global, indices);
    // With one-byte blocks each code spans at least two of them, so leftover bits must carry over
    // block borders. 255 is the most a length byte can say.
    for (size_t blockSize : {1, 2, 3, 7, 254, 255}) {
        c.data = writer.SubBlocks(blockSize);
        Decoded decoded = DecodeWithOurs(BuildGif(c));
        ASSERT_EQ(decoded.result, 0);
        EXPECT_EQ(decoded.pixels, expected) << blockSize;
    }
}

}  // namespace
