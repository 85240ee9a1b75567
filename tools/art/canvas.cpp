/*
 * Draws with cairo on an ARGB32 surface and turns the result into RGB565 pixels. Callers paint
 * through a Canvas's context with the helpers here, then CanvasPixels reads the surface's memory
 * and narrows each pixel. RoundedRect, TextPath and KindMarkPath only add outlines to the path and
 * leave filling or stroking to the caller. Text uses one shared face, so SetArtFont must succeed
 * before TextPath or TextWidth runs.
 */
#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

uint16_t Rgb565(int red, int green, int blue) {
    // Keeps the top 5, 6 and 5 bits: 255, 128, 64 gives 0xF800 | 0x0400 | 0x0008 = 0xFC08.
    return uint16_t(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

Canvas::Canvas(int w, int h)
    : width(w), height(h), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
      cr(cairo_create(surface)) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

static int Unpremultiply(uint32_t channel, uint32_t alpha) {
    // Cairo stores channels multiplied by alpha; this divides it out, with alpha / 2 added to
    // round to nearest. At alpha 128, a channel of 64 gives (16320 + 64) / 128 = 128. Alpha must
    // not be 0, which the caller's cut at 128 ensures.
    uint32_t value = (channel * 255 + alpha / 2) / alpha;
    return int(value > 255 ? 255 : value);
}

std::vector<uint16_t> CanvasPixels(const Canvas &canvas, bool keyed) {
    // Cairo may hold drawing back, so it must be flushed before the memory is read directly.
    cairo_surface_flush(canvas.surface);
    const uint8_t *data = cairo_image_surface_get_data(canvas.surface);
    int stride = cairo_image_surface_get_stride(canvas.surface);
    std::vector<uint16_t> pixels;
    pixels.reserve(size_t(canvas.width) * size_t(canvas.height));
    for (int y = 0; y < canvas.height; y++) {
        // Rows start stride bytes apart, which can be more than width * 4. Each pixel is a 32-bit
        // word in the machine's own byte order, so the shifts below fit either order.
        const uint32_t *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < canvas.width; x++) {
            uint32_t argb = row[x];
            uint32_t alpha = argb >> 24, red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF,
                     blue = argb & 0xFF;
            // A premultiplied channel already is the colour laid over black, so alpha can be
            // ignored: half-covered white is stored as about 128 in each channel.
            if (!keyed) {
                pixels.push_back(Rgb565(int(red), int(green), int(blue)));
                continue;
            }
            if (alpha < 128) {
                pixels.push_back(KEY_COLOUR);
                continue;
            }
            uint16_t colour = Rgb565(Unpremultiply(red, alpha), Unpremultiply(green, alpha),
                                     Unpremultiply(blue, alpha));
            // One less lowers blue by a single step, 0xF81F to 0xF81E, so drawn magenta does not
            // turn transparent.
            pixels.push_back(colour == KEY_COLOUR ? uint16_t(KEY_COLOUR - 1) : colour);
        }
    }
    return pixels;
}

void Colour(cairo_t *cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha);
}

void RoundedRect(cairo_t *cr, double x, double y, double width, double height, double radius) {
    // Without a new sub-path, cairo would draw a line from the current point to the first arc. The
    // arcs run clockwise from the top right corner, and cairo joins each to the next with the
    // straight side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void VerticalGradient(cairo_t *cr, double y0, uint32_t top, double y1, uint32_t bottom) {
    cairo_pattern_t *pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    auto stop = [pattern](double at, uint32_t rgb) {
        cairo_pattern_add_color_stop_rgb(pattern, at, ((rgb >> 16) & 0xFF) / 255.0,
                                         ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    };
    stop(0, top);
    stop(1, bottom);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this releases only the local one.
    cairo_pattern_destroy(pattern);
}

// One face for the whole run; the library and face live until the tool ends.
static cairo_font_face_t *artFont;

bool SetArtFont(const std::string &path) {
    static FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return false;
    artFont = cairo_ft_font_face_create_for_ft_face(face, 0);
    return true;
}

// Used for both measuring and drawing, so TextWidth agrees with what TextPath adds.
static void SelectArtFont(cairo_t *cr, double size) {
    cairo_set_font_face(cr, artFont);
    cairo_set_font_size(cr, size);
    // Outlines as designed, the same on every machine: no hinting.
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void TextPath(cairo_t *cr, const char *text, double size, double x, double y) {
    SelectArtFont(cr, size);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
}

double TextWidth(cairo_t *cr, const char *text, double size) {
    SelectArtFont(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // The advance rather than the width of the ink, so trailing spaces count.
    return extents.x_advance;
}

void KindMarkPath(cairo_t *cr, int kind, double x, double y, double size) {
    double half = size / 2;
    switch (kind) {
    case 0:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, half, 0, 2 * M_PI);
        break;
    case 1:
        // Full size: a smaller square would fill the same pixels as the circle.
        cairo_rectangle(cr, x - half, y - half, size, size);
        break;
    case 2:
        // The tip is 1.1 halves above the centre and the base 0.8 below: size 10 gives a triangle
        // 11 wide and 9.5 high.
        cairo_move_to(cr, x, y - half * 1.1);
        cairo_line_to(cr, x + half * 1.1, y + half * 0.8);
        cairo_line_to(cr, x - half * 1.1, y + half * 0.8);
        cairo_close_path(cr);
        break;
    default: {
        double arm = half * 0.38;   // half the thickness of each bar of the cross
        cairo_move_to(cr, x - arm, y - half);
        cairo_line_to(cr, x + arm, y - half);
        cairo_line_to(cr, x + arm, y - arm);
        cairo_line_to(cr, x + half, y - arm);
        cairo_line_to(cr, x + half, y + arm);
        cairo_line_to(cr, x + arm, y + arm);
        cairo_line_to(cr, x + arm, y + half);
        cairo_line_to(cr, x - arm, y + half);
        cairo_line_to(cr, x - arm, y + arm);
        cairo_line_to(cr, x - half, y + arm);
        cairo_line_to(cr, x - half, y - arm);
        cairo_line_to(cr, x - arm, y - arm);
        cairo_close_path(cr);
    }
    }
}

uint32_t KindColour(int kind) {
    static const uint32_t colours[4] = {0xD83A2E, 0x2F6FD8, 0xF2C21B, 0x27A35A};
    // The mask keeps the index inside the table: kind 5 takes colour 1, though KindMarkPath draws
    // a cross for it.
    return colours[kind & 3];
}
