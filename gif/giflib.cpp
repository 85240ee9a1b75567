// GIF resources: the image source over a resource block, and GIF resources
// turned into bitmaps or drawn once.
#include "gif/giflib.h"

#include <string.h>

#include "gif/gifint.h"
#include "platform/video.h"
#include "resources/archive.h"

uint8_t *ImageH;
const uint8_t *Image_;
uint32_t ImagePtrSize;
uint32_t PtrPos;

uint32_t Fread(void *destination, uint32_t count) {
    uint32_t available = ImagePtrSize - PtrPos;
    uint32_t copied = count < available ? count : available;
    memcpy(destination, Image_ + PtrPos, copied);
    memset(static_cast<uint8_t *>(destination) + copied, 0, count - copied);
    PtrPos += copied;
    return copied;
}

int32_t ImageOpen(uint32_t type, uint16_t id) {
    uint8_t *block = DmGetResource(type, id);
    if (!block) return 0;
    ImageH = block;
    Image_ = block + 4;
    ImagePtrSize = ResourceLength(block);
    PtrPos = 0;
    return 1;
}

void ImageClose(void) {
    PtrPos = 0;
    Free(ImageH);
    ImageH = 0;
    Image_ = 0;
    ImagePtrSize = 0;
}

static bool SaneSize(uint16_t width, uint16_t height) {
    return uint64_t(width) * height * sizeof(uint16_t) <= GIF_MAX_PIXEL_BYTES;
}

static bool HeaderFits(uint16_t *width, uint16_t *height) {
    return InitGIF(width, height) == GIF_READY && SaneSize(*width, *height);
}

int GifRscSize(uint32_t type, uint16_t id, uint16_t *width, uint16_t *height) {
    if (!ImageOpen(type, id)) return 0;
    int fits = HeaderFits(width, height);
    FreeGIF();
    ImageClose();
    return fits;
}

BitmapRecord *BmpCreateFromGifRsc(uint32_t type, uint16_t id) {
    if (!ImageOpen(type, id)) return 0;
    uint16_t width, height;
    BitmapRecord *bitmap = 0;
    if (HeaderFits(&width, &height)) {
        bitmap = _BmpCreate(width, height);
        // Without decoder tables the bitmap keeps whatever pixels it was made with.
        if (bitmap) doGIF(_BmpGetBits(bitmap));
    }
    FreeGIF();
    ImageClose();
    return bitmap;
}

void DrawGif(uint32_t type, uint16_t id, int32_t x, int32_t y) {
    BitmapRecord *bitmap = BmpCreateFromGifRsc(type, id);
    if (!bitmap) return;
    _WinDrawBitmap(bitmap, x, y);
    _BmpDelete(bitmap);
}

void DrawTGif(uint32_t type, uint16_t id, int32_t x, int32_t y) {
    BitmapRecord *bitmap = BmpCreateFromGifRsc(type, id);
    if (bitmap) DrawTBitmap(bitmap, x, y);
}

// The colour of the top-left pixel is the one left transparent.
void DrawTBitmap(BitmapRecord *bitmap, int32_t x, int32_t y) {
    // A picture without pixels has no top-left colour and draws nothing.
    if (bitmap->width != 0 && bitmap->height != 0) {
        uint16_t colour = _BmpGetBits(bitmap)[0];
        bitmap = _BmpSetTransparentValue(bitmap, colour);
        _WinDrawBitmap(bitmap, x, y);
    }
    _BmpDelete(bitmap);
}
