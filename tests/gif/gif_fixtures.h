// GIF fixtures for the decoder tests: files written by giflib's encoder, code
// streams laid out code by code, and the reference decode by giflib.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using Rgb = std::vector<uint8_t>;   // red, green, blue triples

uint16_t ToRgb565(uint8_t red, uint8_t green, uint8_t blue);

// The palette a file without colour tables is drawn in, spelt out by colour.
Rgb DefaultPaletteByName();

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;   // row after row
};

enum class Pattern { Noise, Smooth, Stripes };
Picture MakePicture(int width, int height, int colours, Pattern pattern, uint32_t seed);
Rgb MakePalette(int colours, uint32_t seed);

// What giflib's encoder is asked to write.
struct EncodeRequest {
    Picture picture;
    Rgb global;              // empty: no global colour table
    Rgb local;               // empty: no local colour table
    bool interlaced = false;
    bool gif89 = false;
    bool extensions = false; // graphic control, comment and application blocks first
};
Bytes EncodeWithGiflib(const EncodeRequest &request);

// giflib's decode of the first image, each index looked up in its colour
// table, or in `fallback` when the file has none.
struct Reference {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};
Reference DecodeWithGiflib(const Bytes &file, const Rgb &fallback);

// Our decoder over exactly these bytes: a heap copy of their exact size, so a
// read past the end is a sanitizer error. Images larger than the game would make
// a bitmap for give kTooLarge and are not decoded.
constexpr int32_t kTooLarge = -2;
struct Decoded {
    int32_t result = -1;
    uint16_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
    uint32_t mapmax = 0;
    std::vector<uint16_t> colourMap;   // the first mapmax entries of tcmap
};
Decoded DecodeWithOurs(const Bytes &file);

// Codes of the given widths packed least significant bit first and cut into
// sub-blocks of at most blockSize bytes, the minimum code size byte in front.
Bytes PackCodes(int minimumCodeSize, const std::vector<std::pair<int, int>> &codesAndWidths,
                size_t blockSize = 255);

// Codes whose width follows the decoder's table as it grows.
class CodeWriter {
public:
    explicit CodeWriter(int minimumCodeSize);
    void Code(int code);
    void Literals(const std::vector<uint8_t> &indices);   // one code per pixel
    int Clear() const { return clear_; }
    int End() const { return clear_ + 1; }
    int NextEntry() const { return next_; }
    Bytes SubBlocks(size_t blockSize = 255) const {
        return PackCodes(minimum_, codes_, blockSize);
    }

private:
    int minimum_, clear_, width_, next_;
    bool first_ = true;
    std::vector<std::pair<int, int>> codes_;
    void Reset();
};

// A whole file around an image's LZW data.
struct Container {
    std::string signature = "GIF87a";
    int screenPacked = -1;      // -1: from the global table's size
    Rgb global;
    Bytes beforeImage;          // extension blocks, padding
    int width = 1, height = 1;
    bool interlaced = false;
    Rgb local;
    Bytes data;                 // from CodeWriter::SubBlocks
};
Bytes BuildGif(const Container &container);

// Where the LZW minimum code size byte of a giflib-written file lies.
size_t CodeSizeOffset(const Bytes &file);
