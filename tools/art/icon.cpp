// vantorel-icon [--maskable] SIZE OUT.png [OUT.gif]: the icon, a car of each of
// two kinds meeting at a crossing, drawn with the game's own tile and car
// drawings at SIZE x SIZE pixels. Below 32 pixels one larger car waits at the
// barrier instead: two cars there are specks. The PNG is the desktop's and the
// web page's; the GIF, transparent where its top-left pixel's colour is, goes
// into the archive for the window's icon. --maskable fills the square and keeps
// the drawing inside its central 80 %, where a launcher's mask never cuts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas.h"
#include "gif_writer.h"
#include "pictures.h"
#include "quantise.h"
#include "tool_files.h"

namespace {

constexpr double CELL = 24;                // the drawings' own size
constexpr int SMALL = 32;                  // below this one car reads better than two
constexpr int LARGEST = 4096;
constexpr double MASK_SAFE = 0.8;          // the part of a maskable icon a mask keeps
constexpr uint32_t MASK_GROUND = 0x18233F; // the menu's night sky, under a maskable icon

// The canvas as the bytes of a PNG file; empty when cairo cannot encode it.
std::vector<uint8_t> PngBytes(const Canvas &canvas) {
    std::vector<uint8_t> bytes;
    auto append = [](void *out, const unsigned char *data, unsigned int length) {
        auto *to = static_cast<std::vector<uint8_t> *>(out);
        to->insert(to->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(canvas.surface, append, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
    return bytes;
}

// A car of the kind at (x, y) in the cell's units, scale of its 24-unit drawing, turned by angle.
void PlaceCar(cairo_t *cr, int kind, double x, double y, double scale, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, scale, scale);
    DrawCar(cr, kind);
    cairo_restore(cr);
}

// The drawing in a 24-unit cell.
void DrawIcon(cairo_t *cr, bool small) {
    const double quarterTurn = 3.14159265358979 / 2;
    DrawCrossing(cr);
    if (small) {
        PlaceCar(cr, 0, 4, 4, 16 / CELL, 0);   // waiting at the closed way
        return;
    }
    // A car waiting below the closed way, another coming in on the open one.
    PlaceCar(cr, 0, 7, 14, 10 / CELL, 0);
    PlaceCar(cr, 1, 10, 7, 10 / CELL, quarterTurn);   // heading right
}

bool Write(const char *path, const std::vector<uint8_t> &bytes) {
    if (!bytes.empty() && WriteFileBytes(path, bytes)) return true;
    std::fprintf(stderr, "%s: cannot write\n", path);
    return false;
}

int Usage(const char *program) {
    std::fprintf(stderr, "usage: %s [--maskable] SIZE OUT.png [OUT.gif]   (SIZE 16 to %d)\n", program, LARGEST);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    int first = 1;
    const bool maskable = argc > 1 && std::strcmp(argv[1], "--maskable") == 0;
    if (maskable) first++;
    if (argc - first != 2 && argc - first != 3) return Usage(argv[0]);
    char *end = nullptr;
    const long size = std::strtol(argv[first], &end, 10);
    if (*end || size < 16 || size > LARGEST) return Usage(argv[0]);
    const int pixels = int(size);

    Canvas canvas(pixels, pixels);
    cairo_t *cr = canvas.cr;
    double drawn = pixels;
    if (maskable) {
        Colour(cr, MASK_GROUND);
        cairo_paint(cr);
        drawn = pixels * MASK_SAFE;
        cairo_translate(cr, (pixels - drawn) / 2, (pixels - drawn) / 2);
    }
    cairo_scale(cr, drawn / CELL, drawn / CELL);
    DrawIcon(cr, pixels < SMALL);
    if (!Write(argv[first + 1], PngBytes(canvas))) return 1;
    if (argc - first == 3 &&
        !Write(argv[first + 2], EncodeGif(pixels, pixels, Quantise(CanvasPixels(canvas, true), KEY_COLOUR))))
        return 1;
    return 0;
}
