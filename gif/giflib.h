// GIF resources from the archive, decoded to RGB565 bitmaps or drawn directly.
#pragma once
#include <stdint.h>

struct BitmapRecord;

int32_t ImageOpen(uint32_t type, uint16_t id);
void ImageClose(void);
BitmapRecord *BmpCreateFromGifRsc(uint32_t type, uint16_t id);
void DrawGif(uint32_t type, uint16_t id, int32_t x, int32_t y);
void DrawTGif(uint32_t type, uint16_t id, int32_t x, int32_t y);
