// Our decoder against giflib's, pixel for pixel, on files neither of us wrote
// by hand: giflib's and ImageMagick's encoders, and one-code-per-pixel streams
// that fill the code table and either clear it or keep decoding with it full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "gif_fixtures.h"
#include "support/support.h"

namespace {

enum class Tables { Global, Local, LocalOverGlobal, None };
enum class Writer { Giflib, LiteralsClearWhenFull, LiteralsNeverClear };

struct Case {
    const char *name;
    int width, height, colours;
    Pattern pattern;
    Tables tables;
    bool interlaced;
    bool gif89;
    bool extensions;
    Writer writer = Writer::Giflib;
    const char *signature = nullptr;   // replaces the written one
};

std::ostream &operator<<(std::ostream &out, const Case &c) { return out << c.name; }

int BitsFor(int colours) {
    int bits = 1;
    while ((1 << bits) < colours) bits++;
    return bits;
}

const Case kCases[] = {
    {"one_pixel", 1, 1, 2, Pattern::Noise, Tables::Global, false, false, false},
    {"one_pixel_interlaced", 1, 1, 2, Pattern::Noise, Tables::Global, true, false, false},
    {"code_size_2", 17, 9, 4, Pattern::Noise, Tables::Global, false, false, false},
    {"code_size_3", 33, 21, 8, Pattern::Stripes, Tables::Global, false, true, false},
    {"code_size_4_tile", 24, 24, 16, Pattern::Smooth, Tables::Global, false, false, false},
    {"code_size_5", 40, 31, 32, Pattern::Noise, Tables::Local, true, false, false},
    {"code_size_6", 64, 50, 64, Pattern::Smooth, Tables::Global, true, true, true},
    {"code_size_7", 99, 70, 128, Pattern::Stripes, Tables::LocalOverGlobal, false, true, true},
    {"code_size_8_menu", 240, 240, 256, Pattern::Smooth, Tables::Global, false, false, false},
    {"full_screen_noise", 240, 320, 256, Pattern::Noise, Tables::Global, false, true, false},
    {"full_screen_interlaced", 240, 320, 256, Pattern::Stripes, Tables::Global, true, false, false},
    {"strip", 240, 24, 16, Pattern::Stripes, Tables::Global, false, true, true},
    {"one_row", 320, 1, 8, Pattern::Noise, Tables::Local, false, false, false},
    {"one_column_interlaced", 1, 320, 8, Pattern::Noise, Tables::Global, true, false, false},
    {"odd_interlaced", 13, 7, 16, Pattern::Noise, Tables::Global, true, true, true},
    {"no_colour_table", 31, 29, 256, Pattern::Noise, Tables::None, false, false, false},
    {"no_colour_table_small", 8, 8, 2, Pattern::Noise, Tables::None, true, false, false},
    {"mquad", 50, 40, 64, Pattern::Smooth, Tables::Global, false, false, false, Writer::Giflib,
     "mquad!"},
    {"mquad_gif89", 30, 20, 16, Pattern::Noise, Tables::Global, false, true, true, Writer::Giflib,
     "mquadZ"},
    {"table_full_then_clear", 200, 100, 256, Pattern::Noise, Tables::Global, false, false, false,
     Writer::LiteralsClearWhenFull},
    {"table_full_never_cleared", 200, 100, 256, Pattern::Noise, Tables::Global, false, false, false,
     Writer::LiteralsNeverClear},
    {"table_full_small_codes", 150, 60, 4, Pattern::Noise, Tables::Global, true, false, false,
     Writer::LiteralsNeverClear},
};

Bytes Literals(const Case &c, const Picture &picture, const Rgb &palette) {
    CodeWriter writer(std::max(2, BitsFor(c.colours)));
    writer.Code(writer.Clear());
    for (size_t i = 0; i < picture.indices.size(); i++) {
        writer.Code(picture.indices[i]);
        if (writer.NextEntry() < 4096) continue;
        // The last entries of a full table are used: before it is cleared, or
        // from time to time when it never is. Each adds a pixel, so the end of
        // the picture is never reached and the end code never read.
        if (c.writer == Writer::LiteralsClearWhenFull) {
            writer.Code(4095);
            writer.Code(4094);
            writer.Code(writer.Clear());
        } else if (i % 8 == 0) {
            writer.Code(4095 - int(i / 8 % 512));
        }
    }
    writer.Code(writer.End());
    Container container;
    container.width = c.width;
    container.height = c.height;
    container.global = palette;
    container.interlaced = c.interlaced;
    // Literals are written in stream order; for interlaced files that is the
    // order of the passes, so the picture is taken as it arrives.
    container.data = writer.SubBlocks();
    return BuildGif(container);
}

Bytes StripColourTables(Bytes file) {
    size_t global = (size_t(2) << (file[10] & 7)) * 3;
    file[10] &= 0x7F;   // the size bits stay: mapmax still counts the default palette
    file.erase(file.begin() + 13, file.begin() + 13 + long(global));
    return file;
}

Bytes Encode(const Case &c) {
    Picture picture = MakePicture(c.width, c.height, c.colours, c.pattern, uint32_t(c.width * 7 + c.height));
    Rgb palette = MakePalette(1 << BitsFor(c.colours), uint32_t(c.colours));
    if (c.writer != Writer::Giflib) return Literals(c, picture, palette);
    EncodeRequest request{picture, {}, {}, c.interlaced, c.gif89, c.extensions};
    switch (c.tables) {
    case Tables::Global: request.global = palette; break;
    case Tables::Local: request.local = palette; break;
    case Tables::LocalOverGlobal:
        request.global = MakePalette(4, 99);
        request.local = palette;
        break;
    case Tables::None: request.global = palette; break;   // written, then removed
    }
    Bytes file = EncodeWithGiflib(request);
    if (c.tables == Tables::None) file = StripColourTables(file);
    if (c.signature) std::copy_n(c.signature, 6, file.begin());
    return file;
}

class GifAgreement : public ::testing::TestWithParam<Case> {};

TEST_P(GifAgreement, EveryPixelMatchesGiflib) {
    const Case &c = GetParam();
    Bytes file = Encode(c);
    ASSERT_EQ(std::string(file.begin(), file.begin() + 6),
              c.signature ? c.signature : c.gif89 || c.extensions ? "GIF89a" : "GIF87a");
    ASSERT_EQ(file[CodeSizeOffset(file)], std::max(2, BitsFor(c.colours)));

    // giflib will not open an "mquad" file; it reads the same file as GIF89a.
    Bytes forGiflib = file;
    if (c.signature) std::copy_n("GIF89a", 6, forGiflib.begin());
    Reference reference = DecodeWithGiflib(forGiflib, DefaultPaletteByName());
    ASSERT_TRUE(reference.ok);

    Decoded ours = DecodeWithOurs(file);
    ASSERT_EQ(ours.result, 0);
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    size_t differing = 0, first = 0;
    for (size_t i = ours.pixels.size(); i-- > 0;) {
        if (ours.pixels[i] == reference.pixels[i]) continue;
        differing++;
        first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at x " << first % c.width << ", y " << first / c.width;
}

INSTANTIATE_TEST_SUITE_P(Files, GifAgreement, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// ImageMagick's encoder, our second independent writer: its own sub-block and
// clear-code habits, a graphic control block in front of the image.
namespace {

struct MagickCase {
    const char *name;
    const char *arguments;   // what `convert` draws, up to the output file
};

const MagickCase kMagickCases[] = {
    {"plasma_128_colours", "-seed 3 -size 47x31 plasma:fractal -colors 100"},
    {"gradient_interlaced", "-size 64x40 gradient:red-blue -interlace GIF -colors 16"},
    {"checkerboard_two_colours", "-size 33x21 pattern:checkerboard"},
    {"full_screen_256_colours", "-seed 5 -size 240x320 plasma:fractal +dither -colors 256"},
    {"tile_interlaced", "-seed 9 -size 24x24 plasma:fractal -interlace GIF -colors 8"},
};

class MagickAgreement : public ::testing::TestWithParam<MagickCase> {};

TEST_P(MagickAgreement, EveryPixelMatchesGiflib) {
    TempDir dir;
    std::string path = dir.file("picture.gif");
    std::string command = std::string("convert ") + GetParam().arguments + " '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Bytes file = ReadBytes(path);
    ASSERT_GT(file.size(), 13u);
    Reference reference = DecodeWithGiflib(file, DefaultPaletteByName());
    ASSERT_TRUE(reference.ok);
    Decoded ours = DecodeWithOurs(file);
    ASSERT_EQ(ours.result, 0);
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    EXPECT_EQ(ours.pixels, reference.pixels);
}

INSTANTIATE_TEST_SUITE_P(Files, MagickAgreement, ::testing::ValuesIn(kMagickCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
