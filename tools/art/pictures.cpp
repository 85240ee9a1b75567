/*
 * Lists the pictures as recipes and renders one on request. A recipe gives type, id, width,
 * height, whether it is keyed, and the drawing function; RenderPicture runs that function on a
 * fresh canvas of that size and converts the result.
 */
#include "pictures.h"

#include "canvas.h"

const std::vector<PictureRecipe> &Pictures() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Drawings that need a kind are wrapped in lambdas, since a recipe's function receives
    // just the cairo context.
    static const std::vector<PictureRecipe> pictures = {
        {"bg__", 1, 24, 24, true, DrawCrossing},
        {"bg__", 3, 24, 24, true, DrawStraight},
        {"bg__", 5, 24, 24, true, DrawJunction},
        {"bg__", 18, 24, 24, true, DrawCurve},
        {"bg__", 50, 24, 24, true, [](cairo_t *cr) { DrawDepot(cr, 0); }},
        {"bg__", 54, 24, 24, true, [](cairo_t *cr) { DrawDepot(cr, 1); }},
        {"bg__", 64, 24, 24, true, [](cairo_t *cr) { DrawDepot(cr, 2); }},
        {"bg__", 68, 24, 24, true, [](cairo_t *cr) { DrawDepot(cr, 3); }},
        {"cars", 0, 24, 24, true, [](cairo_t *cr) { DrawCar(cr, 0); }},
        {"cars", 1, 24, 24, true, [](cairo_t *cr) { DrawCar(cr, 1); }},
        {"cars", 2, 24, 24, true, [](cairo_t *cr) { DrawCar(cr, 2); }},
        {"cars", 3, 24, 24, true, [](cairo_t *cr) { DrawCar(cr, 3); }},
        {"imag", 0, 24, 24, true, DrawExplosion},
        {"imag", 1, 240, 24, false, DrawTopBar},
        {"imag", 2, 100, 40, true, DrawPauseTitle},
        {"imag", 3, 45, 24, false, DrawScoreBox},
        {"back", 0, 240, 216, false, DrawBoardGround},
        {"back", 1, 240, 240, false, DrawTitle},
        {"back", 2, 240, 56, false, DrawBottomStrip},
        {"back", 3, 240, 24, false, DrawTopStrip},
        {"back", 4, 240, 56, false, DrawStartStrip},
        {"back", 5, 240, 56, false, DrawContinueStrip},
        {"back", 6, 240, 56, false, DrawPauseStrip},
    };
    return pictures;
}

std::vector<uint16_t> RenderPicture(const PictureRecipe &recipe) {
    Canvas canvas(recipe.width, recipe.height);
    // Whatever transform or clip the drawing sets is undone before the pixels are taken.
    cairo_save(canvas.cr);
    recipe.draw(canvas.cr);
    cairo_restore(canvas.cr);
    return CanvasPixels(canvas, recipe.keyed);
}
