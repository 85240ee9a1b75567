// GIF resources from the archive, decoded to RGB565 bitmaps or drawn directly.
#pragma once
#include <stdint.h>

struct BitmapRecord;

int32_t ImageOpen(uint32_t type, uint16_t id);
void ImageClose(void);
// From the header alone: 1 when the resource would make a bitmap, of this size.
int GifRscSize(uint32_t type, uint16_t id, uint16_t *width, uint16_t *height);
BitmapRecord *BmpCreateFromGifRsc(uint32_t type, uint16_t id);
void DrawGif(uint32_t type, uint16_t id, int32_t x, int32_t y);
void DrawTGif(uint32_t type, uint16_t id, int32_t x, int32_t y);
// Draws a decoded picture as DrawTGif does, then deletes it.
void DrawTBitmap(BitmapRecord *bitmap, int32_t x, int32_t y);
