// Damaged files: every read stays inside the data, and what is drawn is either
// what the file holds or the fill colour. Run under the sanitizer build too.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "gif/gifint.h"
#include "gif_fixtures.h"

namespace {

// Random colours, none of them the fill colour.
Rgb PaletteWithoutFill(int entries, uint32_t seed) {
    // Setting the top bit of red makes each RGB565 value 0x8000 or more. This works as long as the
    // fill colour has that bit clear.
    Rgb rgb = MakePalette(entries, seed);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] |= 0x80;
    return rgb;
}

// The extensions put blocks between the header and the image, which gives the truncation test more
// places to cut.
Bytes SmallGif(bool interlaced) {
    EncodeRequest request;
    request.picture = MakePicture(16, 11, 16, Pattern::Stripes, 5);
    request.global = PaletteWithoutFill(16, 8);
    request.interlaced = interlaced;
    request.gif89 = true;
    request.extensions = true;
    return EncodeWithGiflib(request);
}

// Reorders rows from top to bottom into the order the file stores them. Only then do the pixels of
// a cut file form one decoded run followed by one run of fill.
std::vector<uint16_t> InStreamOrder(const std::vector<uint16_t> &pixels, int width, int height,
                                    bool interlaced) {
    if (!interlaced) return pixels;
    std::vector<uint16_t> out;
    // For 11 rows the passes take 0, 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9, so each row
    // comes once.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (int y = start[pass]; y < height; y += step[pass])
            out.insert(out.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    return out;
}

TEST(GifDamage, TruncatedAtEveryOffset) {
    for (bool interlaced : {false, true}) {
        Bytes file = SmallGif(interlaced);
        Decoded full = DecodeWithOurs(file);
        ASSERT_EQ(full.result, 0);
        std::vector<uint16_t> fullStream = InStreamOrder(full.pixels, 16, 11, interlaced);
        // If the whole picture held the fill colour, an undecoded pixel could pass for a decoded
        // one below.
        ASSERT_EQ(std::count(fullStream.begin(), fullStream.end(), GIF_FILL_COLOUR), 0);
        const size_t dataStart = CodeSizeOffset(file);
        size_t decodedBefore = 0;
        for (size_t length = 0; length < file.size(); length++) {
            SCOPED_TRACE(testing::Message() << "interlaced " << interlaced << ", " << length << " bytes");
            // The copy holds just `length` bytes, so a read past the cut leaves the buffer and the
            // sanitizer build can see it.
            Decoded cut = DecodeWithOurs(Bytes(file.begin(), file.begin() + long(length)));
            // The descriptor ends where the code size byte begins (no local table).
            int32_t expected = length < 13 ? GIF_BAD_SIGNATURE
                               : length < dataStart ? GIF_NO_IMAGE : GIF_READY;
            // The signature and screen descriptor take 6 + 7 = 13 bytes. A file cut exactly at
            // dataStart has a full image descriptor and no data: it is already GIF_READY, and all
            // fill.
            ASSERT_EQ(cut.result, expected);
            if (cut.result != GIF_READY) continue;
            // What was decoded so far, then the fill colour to the end.
            std::vector<uint16_t> stream = InStreamOrder(cut.pixels, 16, 11, interlaced);
            size_t decoded = 0;
            while (decoded < stream.size() && stream[decoded] == fullStream[decoded]) decoded++;
            for (size_t i = decoded; i < stream.size(); i++) ASSERT_EQ(stream[i], GIF_FILL_COLOUR) << i;
            // One more byte may add pixels but must not lose any. The count starts again for the
            // interlaced file.
            EXPECT_GE(decoded, decodedBefore);
            decodedBefore = decoded;
        }
        // Without this, a decoder that drew only the fill would pass.
        EXPECT_GT(decodedBefore, 0u);
    }
}

// Whatever follows a sound header, every pixel is a palette colour or the fill.
TEST(GifDamage, RandomDataAfterAValidHeader) {
    Rgb palette = PaletteWithoutFill(4, 21);
    std::set<uint16_t> allowed = {GIF_FILL_COLOUR};
    for (size_t i = 0; i < palette.size(); i += 3)
        allowed.insert(ToRgb565(palette[i], palette[i + 1], palette[i + 2]));
    // The fixed seed gives the same files on each run, so a reported trial number can be repeated.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 400; trial++) {
        Container c;
        c.width = 1 + int(random() % 40);
        c.height = 1 + int(random() % 40);
        c.interlaced = random() % 2;
        c.global = palette;
        // The length runs from 0 to 599, so some files have no code size byte at all.
        c.data.resize(random() % 600);
        for (auto &byte : c.data) byte = uint8_t(random());
        // Mostly small code sizes, which decode furthest; sometimes any byte.
        if (!c.data.empty() && trial % 4 != 0) c.data[0] = uint8_t(1 + random() % 11);
        Decoded decoded = DecodeWithOurs(BuildGif(c));
        // Bad or missing image data isn't an error to the decoder: once the descriptor is read the
        // result is GIF_READY, and the damage shows only in the pixels.
        ASSERT_EQ(decoded.result, GIF_READY) << trial;
        for (uint16_t pixel : decoded.pixels) ASSERT_EQ(allowed.count(pixel), 1u) << trial;
    }
}

TEST(GifDamage, RandomBytesAfterTheSignature) {
    std::mt19937 random(99);
    for (int trial = 0; trial < 2000; trial++) {
        Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
        file.resize(6 + random() % 300);
        for (size_t i = 6; i < file.size(); i++) file[i] = uint8_t(random());
        // Half the files get a separator and a small image, so they decode.
        if (file.size() > 40 && trial % 2) {
            // Separator, left, top, width and height, low byte first: the image is 1 to 50 pixels
            // each way. The flags byte after them stays random, so interlacing and a local table
            // vary too.
            const uint8_t descriptor[] = {0x2C, 0, 0, 0, 0, uint8_t(1 + random() % 50), 0,
                                          uint8_t(1 + random() % 50), 0};
            // The nine bytes fill offsets 20 to 28, inside the more than 40 bytes checked above.
            std::copy(std::begin(descriptor), std::end(descriptor), file.begin() + 20);
        }
        Decoded decoded = DecodeWithOurs(file);
        if (decoded.result != GIF_READY) continue;
        // The palette is random here, so the allowed colours come from the map the decoder itself
        // reports.
        std::set<uint16_t> allowed(decoded.colourMap.begin(), decoded.colourMap.end());
        allowed.insert(GIF_FILL_COLOUR);
        for (uint16_t pixel : decoded.pixels) ASSERT_EQ(allowed.count(pixel), 1u) << trial;
    }
}

TEST(GifDamage, CodeSizesOf12AndMoreDrawOnlyTheFill) {
    // LZW codes in a GIF have at most 12 bits, and the first codes are one bit wider than the
    // minimum, so 12 is the first size that can't work. From 32 on, a plain 32-bit shift by the
    // size would be undefined too.
    for (int minimum : {12, 13, 16, 31, 32, 200, 255}) {
        Container c;
        c.width = 5;
        c.height = 3;
        c.global = PaletteWithoutFill(4, 2);
        // The code size, a sub-block of 4 bytes, and the 0 that ends the blocks.
        c.data = {uint8_t(minimum), 4, 0xFF, 0x00, 0xAA, 0x55, 0};
        Decoded decoded = DecodeWithOurs(BuildGif(c));
        ASSERT_EQ(decoded.result, GIF_READY) << minimum;
        EXPECT_EQ(decoded.pixels, std::vector<uint16_t>(15, GIF_FILL_COLOUR)) << minimum;
    }
}

TEST(GifDamage, ValuesBeyondThePaletteDrawTheFill) {
    // Two colours, but 8-bit literals.
    Container c;
    c.width = 6;
    c.height = 1;
    c.global = PaletteWithoutFill(2, 4);
    CodeWriter writer(8);
    // 256 is the clear code for 8-bit literals. The six literals after it fill the six pixels; 2
    // and 255 have no entry in the palette of two.
    for (int code : {256, 0, 1, 2, 255, 1, 0}) writer.Code(code);
    c.data = writer.SubBlocks();
    Decoded decoded = DecodeWithOurs(BuildGif(c));
    ASSERT_EQ(decoded.result, GIF_READY);
    uint16_t zero = decoded.colourMap[0], one = decoded.colourMap[1];
    EXPECT_EQ(decoded.pixels, (std::vector<uint16_t>{zero, one, GIF_FILL_COLOUR, GIF_FILL_COLOUR, one, zero}));
}

TEST(GifDamage, AnEarlyEndCodeEndsTheImage) {
    // Codes after the end code, and a second image, are not pixels.
    Container c;
    c.width = 4;
    c.height = 2;
    c.global = PaletteWithoutFill(4, 6);
    CodeWriter writer(2);
    // With 2-bit literals 4 clears and 5 ends, so only 1 and 2 become pixels. The four 3s would
    // show up if decoding went on.
    for (int code : {4, 1, 2, 5, 3, 3, 3, 3}) writer.Code(code);
    c.data = writer.SubBlocks();
    Bytes second = BuildGif(c);
    // Skips the second file's 13 header bytes and its table of 4 colours, 12 bytes, so a bare
    // image follows the first one.
    c.data.insert(c.data.end(), second.begin() + 13 + 12, second.end());
    Decoded decoded = DecodeWithOurs(BuildGif(c));
    ASSERT_EQ(decoded.result, GIF_READY);
    const uint16_t fill = GIF_FILL_COLOUR;
    EXPECT_EQ(decoded.pixels, (std::vector<uint16_t>{decoded.colourMap[1], decoded.colourMap[2], fill,
                                                     fill, fill, fill, fill, fill}));
}

TEST(GifDamage, UndefinedAndCircularCodesStayInTheTable) {
    // 300 and 4000 are not defined when they arrive; the stream still decodes
    // to palette colours and the fill only.
    const std::vector<std::vector<int>> streams = {
        {256, 300, 1, 2, 300, 4000, 258},
        {256, 511, 511, 511, 700, 1023},
        {256, 257, 258, 259, 1, 260, 261},
    };
    // With 8-bit literals 256 clears, 257 ends and 258 is the first entry a stream can define. The
    // first two streams use higher codes straight after the clear; the third ends at its second
    // code.
    for (const auto &codes : streams) {
        Container c;
        c.width = 40;
        c.height = 40;
        // A full table of 256 gives each literal a palette colour.
        c.global = PaletteWithoutFill(256, 9);
        CodeWriter writer(8);
        for (int code : codes) writer.Code(code);
        c.data = writer.SubBlocks();
        Decoded decoded = DecodeWithOurs(BuildGif(c));
        ASSERT_EQ(decoded.result, GIF_READY);
        std::set<uint16_t> allowed(decoded.colourMap.begin(), decoded.colourMap.end());
        allowed.insert(GIF_FILL_COLOUR);
        for (uint16_t pixel : decoded.pixels) ASSERT_EQ(allowed.count(pixel), 1u);
    }
}

}  // namespace
