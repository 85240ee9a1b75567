// Every picture of the game: its resource name, size, and how it is drawn.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

struct PictureRecipe {
    const char *type;   // four-character resource type
    uint16_t id;
    int width, height;  // device pixels
    bool keyed;         // drawn over the board with the top-left pixel as key colour
    void (*draw)(cairo_t *cr);
};

const std::vector<PictureRecipe> &Pictures();

// Where the game draws boxes and texts of its own over a picture: a rounded
// rectangle in the picture's device pixels, framed by a 1-pixel line along its
// edge. What the game draws there keeps at least 1 pixel clear of the frame.
struct Panel {
    const char *type;   // the picture's resource
    uint16_t id;
    int x, y, width, height;
    double radius;
};
const std::vector<Panel> &Panels();

// The picture's RGB565 pixels before palette reduction (SetArtFont first).
std::vector<uint16_t> RenderPicture(const PictureRecipe &recipe);

// ---- the drawings, 24 x 24 unless named otherwise ---------------------------
void DrawCrossing(cairo_t *cr);     // open left/right, closed up/down
void DrawStraight(cairo_t *cr);     // left to right
void DrawJunction(cairo_t *cr);     // both ways open, no switch
void DrawCurve(cairo_t *cr);        // bottom edge to right edge
void DrawDepot(cairo_t *cr, int kind);   // facing up
void DrawCar(cairo_t *cr, int kind);     // facing up
void DrawExplosion(cairo_t *cr);

void DrawTopBar(cairo_t *cr);       // 240 x 24
void DrawScoreBox(cairo_t *cr);     // 45 x 24
void DrawPauseTitle(cairo_t *cr);   // 100 x 40
void DrawBoardGround(cairo_t *cr);  // 240 x 216
void DrawTitle(cairo_t *cr);        // 240 x 240
void DrawBottomStrip(cairo_t *cr);  // 240 x 56, in play
void DrawStartStrip(cairo_t *cr);   // 240 x 56, before a level's first frame
void DrawContinueStrip(cairo_t *cr);   // 240 x 56, on the level's summary
void DrawPauseStrip(cairo_t *cr);   // 240 x 56, the pause's choices
void DrawTopStrip(cairo_t *cr);     // 240 x 24
