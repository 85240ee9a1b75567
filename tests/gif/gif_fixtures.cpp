/*
 * Makes GIF files and decodes them, so that tests can hold our decoder against giflib or against
 * pixels worked out by hand. Files come either from giflib's encoder, fed with a generated picture
 * and palette, or from BuildGif, which wraps LZW data laid out by CodeWriter and PackCodes and so
 * can hold streams an ordinary encoder wouldn't write. DecodeWithGiflib and DecodeWithOurs both
 * return RGB565 pixels row by row, ready to compare. DecodeWithOurs hands its input over in the
 * decoder's globals, so two of its calls must not overlap.
 */
#include "gif_fixtures.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

#include "gif/gifint.h"

uint16_t ToRgb565(uint8_t red, uint8_t green, uint8_t blue) {
    return uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

Rgb DefaultPaletteByName() {
    // black, white, red, green, blue, yellow, magenta, cyan
    static const int kOn[8][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    Rgb rgb;
    for (int group = 0; group < 32; group++) {
        // Each group holds the eight colours at one level, from 0xF8 down to 8. The formula would
        // give 0 for group 31, where 4 is used instead: RGB565 loses it from red and blue and
        // keeps 1 in green.
        int level = group == 31 ? 4 : 0xF8 - 8 * group;
        for (const auto &on : kOn)
            for (int channel : on) rgb.push_back(uint8_t(channel ? level : 0));
    }
    return rgb;
}

Picture MakePicture(int width, int height, int colours, Pattern pattern, uint32_t seed) {
    // Raw generator output reduced by %, not a standard distribution, whose results may differ
    // between libraries: a seed gives the same picture everywhere. An added or dropped draw
    // changes the random part of the pixels after it.
    std::mt19937 random(seed);
    Picture picture{width, height, {}};
    picture.indices.resize(size_t(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int value = 0;
            switch (pattern) {
            case Pattern::Noise: value = int(random() % uint32_t(colours)); break;
            case Pattern::Smooth: value = (x * x / 7 + y * 3 + int(random() % 3)) / 5; break;
            case Pattern::Stripes: value = (x / 3 + y / 5) + (random() % 16 == 0); break;
            }
            // Reduced before the cast, so the index stays below colours, which must be between 1
            // and 256.
            picture.indices[size_t(y) * width + x] = uint8_t(value % colours);
        }
    }
    return picture;
}

Rgb MakePalette(int colours, uint32_t seed) {
    std::mt19937 random(seed);
    Rgb rgb(size_t(colours) * 3);
    for (auto &channel : rgb) channel = uint8_t(random());
    return rgb;
}

// An empty palette gives null, which giflib takes as no table. GifMakeMapObject copies the colours
// and returns null unless their count is a power of two. The caller frees the map.
static ColorMapObject *MapObject(const Rgb &rgb) {
    if (rgb.empty()) return nullptr;
    int count = int(rgb.size() / 3);
    std::vector<GifColorType> colours(count);
    for (int i = 0; i < count; i++) colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    return GifMakeMapObject(count, colours.data());
}

static int WriteToVector(GifFileType *gif, const GifByteType *bytes, int count) {
    auto *out = static_cast<Bytes *>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    // giflib takes any other count as a failed write.
    return count;
}

static std::vector<int> StreamRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; y++) rows.push_back(y);
        return rows;
    }
    // EGifPutLine stores lines in the order it gets them, so the rows have to be sorted into the
    // four passes first. Height 5 gives 0, 4, 2, 1, 3.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    return rows;
}

static void Check(int status, const char *what) {
    if (status != GIF_OK) throw std::runtime_error(std::string("giflib: ") + what);
}

// No byte of these is 0x2C: the decoder would take it for the image separator.
static void PutExtensions(GifFileType *gif) {
    const GifByteType control[4] = {0x04, 0x0A, 0x00, 0x00};
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "control");
    // The length byte counts too: these 38 characters give 0x26, while a text of 44 would give
    // 0x2C, and so would a comma in it.
    Check(EGifPutComment(gif, "made by giflib for the agreement table"), "comment");
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "leader");
    Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "application");
    const GifByteType loop[3] = {1, 0, 0};
    Check(EGifPutExtensionBlock(gif, 3, loop), "loop");
    Check(EGifPutExtensionTrailer(gif), "trailer");
}

Bytes EncodeWithGiflib(const EncodeRequest &request) {
    Bytes out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, WriteToVector, &error);
    if (!gif) throw std::runtime_error("giflib: open");
    const Picture &picture = request.picture;
    // Has to come before EGifPutScreenDesc, which writes the signature.
    EGifSetGifVersion(gif, request.gif89);
    ColorMapObject *global = MapObject(request.global);
    ColorMapObject *local = MapObject(request.local);
    Check(EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global), "screen");
    if (request.extensions) PutExtensions(gif);
    Check(EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, request.interlaced, local),
          "image");
    std::vector<GifPixelType> row(picture.width);
    for (int y : StreamRowOrder(picture.height, request.interlaced)) {
        std::copy_n(picture.indices.begin() + size_t(y) * picture.width, picture.width,
                    row.begin());
        Check(EGifPutLine(gif, row.data(), picture.width), "line");
    }
    // giflib keeps its own copies of both maps, so these can go before the file is closed.
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    // Closing writes the trailer byte, so out is complete only after this.
    Check(EGifCloseFile(gif, &error), "close");
    return out;
}

namespace {
struct Reader {
    const Bytes *file;
    size_t at = 0;
};
}  // namespace

static int ReadFromVector(GifFileType *gif, GifByteType *bytes, int count) {
    auto *reader = static_cast<Reader *>(gif->UserData);
    // Hands out no more than is left. Past the end giflib sees a short count and fails the decode.
    size_t n = std::min(size_t(count), reader->file->size() - reader->at);
    std::memcpy(bytes, reader->file->data() + reader->at, n);
    reader->at += n;
    return int(n);
}

Reference DecodeWithGiflib(const Bytes &file, const Rgb &fallback) {
    Reference reference;
    Reader reader{&file};
    int error = 0;
    GifFileType *gif = DGifOpen(&reader, ReadFromVector, &error);
    if (!gif) return reference;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage &image = gif->SavedImages[0];
        const ColorMapObject *map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap
                                                             : gif->SColorMap;
        reference.width = image.ImageDesc.Width;
        reference.height = image.ImageDesc.Height;
        size_t count = size_t(reference.width) * reference.height;
        // DGifSlurp has already put interlaced rows in display order, so RasterBits runs from top
        // to bottom.
        for (size_t i = 0; i < count; i++) {
            int index = image.RasterBits[i];
            if (map) {
                const GifColorType &c = map->Colors[index];
                reference.pixels.push_back(ToRgb565(c.Red, c.Green, c.Blue));
            } else {
                reference.pixels.push_back(
                    ToRgb565(fallback[3 * index], fallback[3 * index + 1], fallback[3 * index + 2]));
            }
        }
        reference.ok = true;
    }
    DGifCloseFile(gif, &error);
    return reference;
}

Decoded DecodeWithOurs(const Bytes &file) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(file.size(), 1)]);
    std::copy(file.begin(), file.end(), exact.get());
    Image_ = exact.get();
    ImagePtrSize = uint32_t(file.size());
    PtrPos = 0;
    Decoded decoded;
    decoded.result = InitGIF(&decoded.width, &decoded.height);
    // Multiplied in 64 bits, since 65535 x 65535 x 2 is about 8.6 thousand million and would wrap
    // in 32.
    bool sane = uint64_t(decoded.width) * decoded.height * 2 <= GIF_MAX_PIXEL_BYTES;
    if (decoded.result == GIF_READY && !sane) decoded.result = kTooLarge;
    if (decoded.result == GIF_READY) {
        // Copied out now, as FreeGIF below releases the decoder's tables.
        decoded.mapmax = mapmax;
        decoded.colourMap.assign(tcmap, tcmap + mapmax);
        // A pattern no palette here produces, so an unwritten pixel shows.
        decoded.pixels.assign(size_t(decoded.width) * decoded.height, 0xBEEF);
        if (doGIF(decoded.pixels.data()) != 0) decoded.result = -1;
    }
    // Runs after a refused file as well. The globals are then reset because exact is freed on
    // return and Image_ would be left pointing at it.
    FreeGIF();
    Image_ = nullptr;
    ImagePtrSize = 0;
    PtrPos = 0;
    return decoded;
}

CodeWriter::CodeWriter(int minimumCodeSize) : minimum_(minimumCodeSize) { Reset(); }

// Only the table state goes back; codes_ stays, so one stream can hold several clears. A minimum
// of 2 gives clear code 4, 3-bit codes and first entry 6.
void CodeWriter::Reset() {
    clear_ = 1 << minimum_;
    width_ = minimum_ + 1;
    next_ = clear_ + 2;
    first_ = true;
}

void CodeWriter::Code(int code) {
    // Stored with the width in force before this code's own entry is counted, so growth applies
    // from the next code on. With minimum 2 the third code after a clear takes entry 7, next_
    // becomes 8 and the fourth code gets 4 bits.
    codes_.push_back({code, width_});
    if (code == clear_) {
        Reset();
        return;
    }
    if (code == End()) return;
    // Every code but the first after a clear defines an entry; the width grows
    // once the next entry needs one more bit.
    if (!first_ && next_ < 4096) {
        next_++;
        // next_ still reaches 4096 when the table fills, but LZW codes in a GIF have at most 12
        // bits, so the width stops there.
        if (next_ == (1 << width_) && width_ < 12) width_++;
    }
    first_ = false;
}

void CodeWriter::Literals(const std::vector<uint8_t> &indices) {
    for (uint8_t index : indices) Code(index);
}

Bytes PackCodes(int minimumCodeSize, const std::vector<std::pair<int, int>> &codesAndWidths,
                size_t blockSize) {
    Bytes stream;
    uint32_t pending = 0;
    int pendingBits = 0;
    for (auto [code, width] : codesAndWidths) {
        // At most 7 bits are left over from before, so codes of up to 12 bits fit easily in 32.
        // Codes 4, 0, 1 at 3 bits each give 4 | (1 << 6) = 0x44 as the first byte.
        pending |= (uint32_t(code) & ((1u << width) - 1)) << pendingBits;
        pendingBits += width;
        for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8) stream.push_back(uint8_t(pending));
    }
    if (pendingBits > 0) stream.push_back(uint8_t(pending));
    Bytes out{uint8_t(minimumCodeSize)};
    // blockSize must be 1 to 255: the length is a single byte, and 0 is the end mark written last.
    // Without codes only the size byte and that mark come out.
    for (size_t at = 0; at < stream.size(); at += blockSize) {
        size_t n = std::min(blockSize, stream.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), stream.begin() + long(at), stream.begin() + long(at + n));
    }
    out.push_back(0);
    return out;
}

static uint8_t TableBits(const Rgb &rgb) {
    // The smallest field whose 2 << bits holds all entries: 16 colours give 3, 5 colours give 2,
    // and 1 or 2 give 0.
    int entries = int(rgb.size() / 3), bits = 0;
    while ((2 << bits) < entries) bits++;
    return uint8_t(bits);
}

static void PutTable(Bytes &out, const Rgb &rgb) {
    out.insert(out.end(), rgb.begin(), rgb.end());
    // Filled up with black to the size the packed byte announces, because readers skip the table
    // by that size: 3 colours take 12 bytes, not 9.
    out.resize(out.size() + (size_t(2) << TableBits(rgb)) * 3 - rgb.size(), 0);
}

Bytes BuildGif(const Container &c) {
    Bytes out(c.signature.begin(), c.signature.end());
    // A value set by the test is written as it is, whether or not it agrees with the table; 7 says
    // 256 entries but no table.
    int packed = c.screenPacked >= 0 ? c.screenPacked
                                     : (c.global.empty() ? 0 : 0x80 | TableBits(c.global));
    Bytes screen = {uint8_t(c.width), uint8_t(c.width >> 8), uint8_t(c.height),
                    uint8_t(c.height >> 8), uint8_t(packed), 0, 0};
    out.insert(out.end(), screen.begin(), screen.end());
    if (!c.global.empty()) PutTable(out, c.global);
    out.insert(out.end(), c.beforeImage.begin(), c.beforeImage.end());
    uint8_t imagePacked = uint8_t((c.interlaced ? 0x40 : 0) |
                                  (c.local.empty() ? 0 : 0x80 | TableBits(c.local)));
    Bytes descriptor = {0x2C, 0, 0, 0, 0, uint8_t(c.width), uint8_t(c.width >> 8),
                        uint8_t(c.height), uint8_t(c.height >> 8), imagePacked};
    out.insert(out.end(), descriptor.begin(), descriptor.end());
    if (!c.local.empty()) PutTable(out, c.local);
    // data has to bring its own minimum code size byte and closing zero-length block.
    out.insert(out.end(), c.data.begin(), c.data.end());
    out.push_back(0x3B);
    return out;
}

static size_t TableSize(uint8_t packed) { return packed & 0x80 ? (size_t(2) << (packed & 7)) * 3 : 0; }

size_t CodeSizeOffset(const Bytes &file) {
    size_t at = 13 + TableSize(file.at(10));
    // Extensions are skipped whole: introducer and label, then sub-blocks up to the zero length.
    // at() throws if the file is cut short.
    while (file.at(at) == 0x21) {
        at += 2;
        while (file.at(at) != 0) at += file.at(at) + 1;
        at++;
    }
    // The descriptor has 10 bytes, the last of them packed. With 256 global colours, no extensions
    // and no local table this is 13 + 768 + 10 = 791.
    return at + 10 + TableSize(file.at(at + 9));
}
