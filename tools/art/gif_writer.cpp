/*
 * Encodes an indexed picture as a GIF in memory through giflib. EncodeGif opens an encoder whose
 * output AppendBytes collects in a local vector, then writes the screen with its colour table, the
 * image descriptor and the rows. A failure clears ok, which skips the remaining rows but still
 * reaches the cleanup, and the caller gets an empty vector instead of a partial file.
 */
#include "gif_writer.h"

#include <gif_lib.h>

void WideColour(uint16_t colour, uint8_t *red, uint8_t *green, uint8_t *blue) {
    // Each channel repeats its top bits in the low ones: 31 becomes 255, and 16 becomes 128 | 4 =
    // 132.
    int r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
    *red = uint8_t((r << 3) | (r >> 2));
    *green = uint8_t((g << 2) | (g >> 4));
    *blue = uint8_t((b << 3) | (b >> 2));
}

static int AppendBytes(GifFileType *gif, const GifByteType *bytes, int count) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

static ColorMapObject *MakeColourMap(const std::vector<uint16_t> &palette) {
    // A GIF colour table holds a power of two entries, at least 2: 5 colours need 3 bits and get 8
    // entries, the last three black.
    int bits = 1;
    while ((1u << bits) < palette.size()) bits++;
    ColorMapObject *map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return nullptr;
    for (int i = 0; i < map->ColorCount; i++) {
        uint16_t colour = i < int(palette.size()) ? palette[size_t(i)] : 0;
        WideColour(colour, &map->Colors[i].Red, &map->Colors[i].Green, &map->Colors[i].Blue);
    }
    return map;
}

std::vector<uint8_t> EncodeGif(int width, int height, const IndexedPicture &picture) {
    std::vector<uint8_t> out;
    if (picture.palette.empty() || picture.palette.size() > 256 ||
        picture.indices.size() != size_t(width) * size_t(height))
        return {};
    int error = 0;
    GifFileType *gif = EGifOpen(&out, AppendBytes, &error);
    if (!gif) return {};
    ColorMapObject *map = MakeColourMap(picture.palette);
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int y = 0; ok && y < height; y++) {
        for (int x = 0; x < width; x++) row[size_t(x)] = picture.indices[size_t(y) * size_t(width) + size_t(x)];
        ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    // Closing writes the trailer and frees the encoder, so it runs after a failure too and its own
    // result counts.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : std::vector<uint8_t>();
}
