// The board's tiles, the cars and the explosion, 24 x 24 device pixels each.
//
// Every track tile is a paving slab over the whole cell but its rounded
// corners, which stay the key colour: the game redraws a tile to wipe the cars
// that drove over it, so the tile must be opaque wherever a car can be drawn,
// and every turn of it must still find the key in its top-left pixel. The road
// is 14 pixels wide on the cell's centre line, the same on every edge of every
// tile, so neighbours join.
#include <cmath>

#include "canvas.h"
#include "pictures.h"

namespace {

constexpr double CELL = 24, MID = 12;
constexpr double ROAD_EDGE = 5;            // road from 5 to 19: a 12-pixel car fits
constexpr double ROAD_WIDTH = 14;
constexpr double SLAB_CORNER = 3;

constexpr uint32_t PAVING = 0xB8B09F, JOINT = 0x989080, ASPHALT = 0x4A4E57, KERB = 0xE8E4DA,
                   DASH = 0xCFCBC0, OUTLINE = 0x1C1C22, BARRIER_RED = 0xD42A22, LAMP_RED = 0xFF3B2E,
                   BOX_YELLOW = 0xF2C21B, WHITE = 0xFFFFFF;

void Slab(cairo_t *cr) {
    RoundedRect(cr, 0, 0, CELL, CELL, SLAB_CORNER);
    cairo_clip_preserve(cr);
    Colour(cr, PAVING);
    cairo_fill(cr);
    RoundedRect(cr, 0.5, 0.5, CELL - 1, CELL - 1, SLAB_CORNER - 0.5);
    Colour(cr, JOINT);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Later drawing of a tile happens a quarter turn on, to reuse the left-to-right parts.
void QuarterTurn(cairo_t *cr) {
    cairo_translate(cr, MID, MID);
    cairo_rotate(cr, M_PI / 2);
    cairo_translate(cr, -MID, -MID);
}

void Asphalt(cairo_t *cr, double x0, double x1) {
    cairo_rectangle(cr, x0, ROAD_EDGE, x1 - x0, ROAD_WIDTH);
    Colour(cr, ASPHALT);
    cairo_fill(cr);
}

void Kerbs(cairo_t *cr, double x0, double x1) {
    Colour(cr, KERB);
    cairo_rectangle(cr, x0, ROAD_EDGE, x1 - x0, 1);
    cairo_rectangle(cr, x0, ROAD_EDGE + ROAD_WIDTH - 1, x1 - x0, 1);
    cairo_fill(cr);
}

// Kerbs on the two stubs of a road that another road crosses.
void StubKerbs(cairo_t *cr) {
    Kerbs(cr, 0, ROAD_EDGE);
    Kerbs(cr, ROAD_EDGE + ROAD_WIDTH, CELL);
}

// A striped pole across the road's stub, a red lamp at each end.
void Barrier(cairo_t *cr, double y) {
    cairo_rectangle(cr, ROAD_EDGE, y, ROAD_WIDTH, 3);
    Colour(cr, WHITE);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    Colour(cr, BARRIER_RED);
    for (double x = ROAD_EDGE - 2; x < ROAD_EDGE + ROAD_WIDTH; x += 5) {
        cairo_move_to(cr, x, y + 3);
        cairo_line_to(cr, x + 2.5, y + 3);
        cairo_line_to(cr, x + 5, y);
        cairo_line_to(cr, x + 2.5, y);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_rectangle(cr, ROAD_EDGE + 0.5, y + 0.5, ROAD_WIDTH - 1, 2);
    Colour(cr, OUTLINE, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // The lamps keep off the cell's edges, which must match the neighbours'.
    for (double x : {3.0, CELL - 3.0}) {
        cairo_arc(cr, x, y + 1.5, 1.4, 0, 2 * M_PI);
        Colour(cr, OUTLINE);
        cairo_fill(cr);
        cairo_arc(cr, x, y + 1.5, 0.9, 0, 2 * M_PI);
        Colour(cr, LAMP_RED);
        cairo_fill(cr);
    }
}

// An arrowhead pointing up, tip at (x, y).
void Chevron(cairo_t *cr, double x, double y) {
    cairo_move_to(cr, x - 3, y + 2.6);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + 3, y + 2.6);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Colour(cr, WHITE);
    cairo_stroke(cr);
}

// A depot's plate, the shape of its kind's mark, clear of the arrows above
// and below it (rows 4.5 to 19.5).
void KindPlatePath(cairo_t *cr, int kind) {
    switch (kind) {
    case 0:
        cairo_new_sub_path(cr);
        cairo_arc(cr, MID, MID, 7.5, 0, 2 * M_PI);
        break;
    case 1: RoundedRect(cr, 4.5, 4.5, 15, 15, 1.5); break;
    case 2:
        cairo_move_to(cr, MID, 4.5);
        cairo_line_to(cr, 21, 19.5);
        cairo_line_to(cr, 3, 19.5);
        cairo_close_path(cr);
        break;
    default: KindMarkPath(cr, 3, MID, MID, 15); break;
    }
}

}   // namespace

void DrawStraight(cairo_t *cr) {
    Slab(cr);
    Asphalt(cr, 0, CELL);
    Kerbs(cr, 0, CELL);
    // Dashes every 12 pixels keep their rhythm from tile to tile.
    Colour(cr, DASH);
    cairo_rectangle(cr, 3, MID - 1, 6, 2);
    cairo_rectangle(cr, 15, MID - 1, 6, 2);
    cairo_fill(cr);
}

// Two roads crossing: the up-down one with stub kerbs under the left-right asphalt.
static void CrossedRoads(cairo_t *cr) {
    Slab(cr);
    cairo_save(cr);
    QuarterTurn(cr);
    Asphalt(cr, 0, CELL);
    StubKerbs(cr);
    cairo_restore(cr);
    Asphalt(cr, 0, CELL);
}

void DrawCrossing(cairo_t *cr) {
    CrossedRoads(cr);
    // The open way runs through unbroken, kerbs and all.
    Kerbs(cr, 0, CELL);
    Barrier(cr, 1);
    Barrier(cr, CELL - 4);
}

void DrawJunction(cairo_t *cr) {
    CrossedRoads(cr);
    StubKerbs(cr);
    // A hatched yellow box: nobody switches this one.
    double low = ROAD_EDGE + 1.5, high = ROAD_EDGE + ROAD_WIDTH - 1.5;
    Colour(cr, BOX_YELLOW);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, low, low, high - low, high - low);
    cairo_move_to(cr, low, low);
    cairo_line_to(cr, high, high);
    cairo_move_to(cr, high, low);
    cairo_line_to(cr, low, high);
    cairo_stroke(cr);
}

void DrawCurve(cairo_t *cr) {
    Slab(cr);
    // Centred on the bottom-right corner, the road meets both edges where a straight does.
    double inner = CELL - ROAD_EDGE - ROAD_WIDTH, outer = CELL - ROAD_EDGE;
    cairo_arc(cr, CELL, CELL, outer, M_PI, 1.5 * M_PI);
    cairo_arc_negative(cr, CELL, CELL, inner, 1.5 * M_PI, M_PI);
    cairo_close_path(cr);
    Colour(cr, ASPHALT);
    cairo_fill(cr);
    Colour(cr, KERB);
    cairo_set_line_width(cr, 1);
    cairo_arc(cr, CELL, CELL, outer - 0.5, M_PI, 1.5 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, CELL, CELL, inner + 0.5, M_PI, 1.5 * M_PI);
    cairo_stroke(cr);
    Colour(cr, DASH);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, CELL, CELL, MID, M_PI + 0.54, M_PI + 1.03);
    cairo_stroke(cr);
}

void DrawDepot(cairo_t *cr, int kind) {
    Slab(cr);
    cairo_save(cr);
    QuarterTurn(cr);
    Asphalt(cr, 0, CELL);
    Kerbs(cr, 0, CELL);
    cairo_restore(cr);
    // Arrows clear of the cell's edges, which show plain road like every tile's.
    Chevron(cr, MID, 1.8);
    Chevron(cr, MID, CELL - 4.4);
    // The depot's plate has the shape of the kind's mark and bears the mark:
    // when a wave is near the game flashes the depot in inverted colours, and
    // the inverted plate still shows the kind by its shapes. The blue kind's
    // inverted colour is near the yellow kind's own.
    KindPlatePath(cr, kind);
    cairo_pattern_t *shade = cairo_pattern_create_linear(0, 4.5, 0, 19.5);
    uint32_t colour = KindColour(kind);
    double r = ((colour >> 16) & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0,
           b = (colour & 0xFF) / 255.0;
    cairo_pattern_add_color_stop_rgb(shade, 0, r + (1 - r) * 0.35, g + (1 - g) * 0.35, b + (1 - b) * 0.35);
    cairo_pattern_add_color_stop_rgb(shade, 1, r * 0.7, g * 0.7, b * 0.7);
    cairo_set_source(cr, shade);
    cairo_pattern_destroy(shade);
    cairo_fill_preserve(cr);
    Colour(cr, OUTLINE);
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    KindMarkPath(cr, kind, MID, kind == 2 ? 14 : MID, 7);
    Colour(cr, WHITE);
    cairo_fill_preserve(cr);
    Colour(cr, OUTLINE);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

// A car moves 3 device pixels a frame, and the game redraws only the cells it
// covers now: the cell it has just left keeps the last 3 pixels of its old
// picture. So the car's body keeps 3 clear rows at its front and back.
void DrawCar(cairo_t *cr, int kind) {
    const double front = 3, length = CELL - 6;
    uint32_t colour = KindColour(kind);
    double r = ((colour >> 16) & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0,
           b = (colour & 0xFF) / 255.0;
    // The body, rounded across its width by a light stripe down the middle.
    RoundedRect(cr, 6, front, 12, length, 3.5);
    cairo_pattern_t *shade = cairo_pattern_create_linear(6, 0, 18, 0);
    cairo_pattern_add_color_stop_rgb(shade, 0, r * 0.65, g * 0.65, b * 0.65);
    cairo_pattern_add_color_stop_rgb(shade, 0.45, r + (1 - r) * 0.3, g + (1 - g) * 0.3, b + (1 - b) * 0.3);
    cairo_pattern_add_color_stop_rgb(shade, 1, r * 0.65, g * 0.65, b * 0.65);
    cairo_set_source(cr, shade);
    cairo_pattern_destroy(shade);
    cairo_fill(cr);
    RoundedRect(cr, 6.5, front + 0.5, 11, length - 1, 3);
    Colour(cr, OUTLINE);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Windscreen at the front (the top), rear window behind.
    Colour(cr, 0x22303E);
    cairo_move_to(cr, 8.2, 10);
    cairo_line_to(cr, 15.8, 10);
    cairo_line_to(cr, 15, 6.8);
    cairo_line_to(cr, 9, 6.8);
    cairo_close_path(cr);
    cairo_move_to(cr, 8.8, 17);
    cairo_line_to(cr, 15.2, 17);
    cairo_line_to(cr, 15.8, 19);
    cairo_line_to(cr, 8.2, 19);
    cairo_close_path(cr);
    cairo_fill(cr);
    Colour(cr, 0xFFF2A8);
    cairo_rectangle(cr, 7.6, front + 0.8, 2.2, 1.3);
    cairo_rectangle(cr, 14.2, front + 0.8, 2.2, 1.3);
    cairo_fill(cr);
    KindMarkPath(cr, kind, MID, 13.5, 6.6);
    Colour(cr, WHITE);
    cairo_fill_preserve(cr);
    Colour(cr, OUTLINE);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

void DrawExplosion(cairo_t *cr) {
    // Spikes of uneven length, so each quarter turn reads as a new frame.
    static const double reach[] = {11.2, 8.4, 10.4, 7.6, 11.4, 9.0, 9.8, 7.9, 10.9, 8.8};
    const int spikes = int(sizeof reach / sizeof reach[0]);
    auto star = [&](double scale, double inner) {
        for (int i = 0; i < spikes; i++) {
            double tip = 2 * M_PI * i / spikes + 0.2, valley = tip + M_PI / spikes;
            cairo_line_to(cr, MID + reach[i] * scale * std::cos(tip), MID + reach[i] * scale * std::sin(tip));
            cairo_line_to(cr, MID + inner * std::cos(valley), MID + inner * std::sin(valley));
        }
        cairo_close_path(cr);
    };
    star(1, 5.2);
    Colour(cr, 0xB3180E);
    cairo_fill(cr);
    star(0.82, 4.4);
    Colour(cr, 0xF0641E);
    cairo_fill(cr);
    star(0.55, 3.4);
    Colour(cr, 0xFFC629);
    cairo_fill(cr);
    cairo_arc(cr, MID + 0.6, MID - 0.4, 2.4, 0, 2 * M_PI);
    Colour(cr, 0xFFF7D0);
    cairo_fill(cr);
    // Sparks flung to one side: turned, they seem to fly round.
    const struct { double x, y, size; } sparks[] = {{19.5, 5.0, 1.6}, {4.2, 8.0, 1.2}, {16.8, 19.6, 1.3}};
    for (const auto &spark : sparks) {
        cairo_rectangle(cr, spark.x - spark.size / 2, spark.y - spark.size / 2, spark.size, spark.size);
        Colour(cr, 0xFFD23A);
        cairo_fill(cr);
    }
}
