// Writes an indexed picture as a GIF with giflib's encoder: no extension blocks,
// one global colour table, one image, not interlaced.
#pragma once
#include <cstdint>
#include <vector>

#include "quantise.h"

// The palette's RGB565 colours widen to 8-bit channels that narrow back to the
// same RGB565 value in the game's colour conversion. Empty on failure.
std::vector<uint8_t> EncodeGif(int width, int height, const IndexedPicture &picture);

// Palette entry as the GIF stores it.
void WideColour(uint16_t colour, uint8_t *red, uint8_t *green, uint8_t *blue);
