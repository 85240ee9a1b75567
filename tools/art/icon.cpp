// vantorel-icon OUT.png OUT.gif: the desktop icon, a car of each of two kinds
// meeting at a crossing, drawn with the game's own tile and car drawings at 64 x
// 64 pixels. The PNG is the desktop's; the GIF, transparent where its top-left
// pixel's colour is, goes into the archive for the window's icon.
#include <cstdio>

#include "canvas.h"
#include "gif_writer.h"
#include "pictures.h"
#include "quantise.h"
#include "tool_files.h"

// The canvas as the bytes of a PNG file; empty when cairo cannot encode it.
static std::vector<uint8_t> PngBytes(const Canvas &canvas) {
    std::vector<uint8_t> bytes;
    auto append = [](void *out, const unsigned char *data, unsigned int length) {
        auto *to = static_cast<std::vector<uint8_t> *>(out);
        to->insert(to->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(canvas.surface, append, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
    return bytes;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT.png OUT.gif\n", argv[0]);
        return 2;
    }
    const int size = 64;
    const double cell = 24;
    Canvas canvas(size, size);
    cairo_t *cr = canvas.cr;
    cairo_scale(cr, size / cell, size / cell);
    DrawCrossing(cr);
    // A car waiting below the closed way, another coming in on the open one.
    const double scale = 10 / cell;
    cairo_save(cr);
    cairo_translate(cr, 7, 14);
    cairo_scale(cr, scale, scale);
    DrawCar(cr, 0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 10, 7);
    cairo_rotate(cr, 3.14159265358979 / 2);   // heading right
    cairo_scale(cr, scale, scale);
    DrawCar(cr, 1);
    cairo_restore(cr);
    std::vector<uint8_t> png = PngBytes(canvas);
    if (png.empty() || !WriteFileBytes(argv[1], png)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> gif = EncodeGif(size, size, Quantise(CanvasPixels(canvas, true), KEY_COLOUR));
    if (gif.empty() || !WriteFileBytes(argv[2], gif)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
