// A Cairo surface of device pixels, the colours and shapes the pictures share,
// and the step from anti-aliased drawing to the RGB565 pixels the game shows.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// Pictures drawn over the board are transparent where they hold this colour,
// the game taking it from their top-left pixel. Magenta appears nowhere else.
constexpr uint16_t KEY_COLOUR = 0xF81F;

uint16_t Rgb565(int red, int green, int blue);

struct Canvas {
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    int width, height;
    cairo_surface_t *surface;
    cairo_t *cr;
};

// The picture as RGB565 pixels, row after row. Keyed: pixels less than half
// covered become KEY_COLOUR and the rest are opaque, so edges against the key
// are hard; a drawn pixel that happens to equal the key is moved off it.
// Not keyed: the drawing is laid over black.
std::vector<uint16_t> CanvasPixels(const Canvas &canvas, bool keyed);

// ---- drawing helpers --------------------------------------------------------
void Colour(cairo_t *cr, uint32_t rgb, double alpha = 1.0);
void RoundedRect(cairo_t *cr, double x, double y, double width, double height, double radius);
// A vertical gradient from top colour to bottom colour over [y0, y1] as the source.
void VerticalGradient(cairo_t *cr, double y0, uint32_t top, double y1, uint32_t bottom);

// Text in the art font (set once with SetArtFont before any text is drawn).
// TextPath adds the outline of the text with its baseline starting at (x, y).
bool SetArtFont(const std::string &path);
void TextPath(cairo_t *cr, const char *text, double size, double x, double y);
double TextWidth(cairo_t *cr, const char *text, double size);

// The shape that marks a car kind (0 circle, 1 square, 2 triangle, 3 cross),
// centred on (x, y) and about size pixels across, as a path.
void KindMarkPath(cairo_t *cr, int kind, double x, double y, double size);
uint32_t KindColour(int kind);
