// Reduces RGB565 pixels to a GIF palette of at most 256 colours.
#pragma once
#include <cstdint>
#include <vector>

struct IndexedPicture {
    std::vector<uint16_t> palette;   // RGB565 colours, at most 256
    std::vector<uint8_t> indices;    // one per pixel
};

// Pictures of 256 colours or fewer keep every colour exactly. Larger ones are
// cut down by median cut; when `keep` names a colour of the picture, that
// colour keeps a palette entry of its own and no other pixel is given it.
IndexedPicture Quantise(const std::vector<uint16_t> &pixels, int keep = -1);
