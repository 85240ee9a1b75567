/*
 * Judges how well RGB565 pixels cut from a drawn screen agree with 0xRRGGBB pixels seen in a
 * window. Likeness, WholeMatch and WhichOfTwo each test that look and picture fit before pairing
 * pixels by index, and leave the colour comparison to Alike.
 */
#include "screen_match.h"

#include <cstdlib>

#include "platform/SDLinterface.h"

namespace {

constexpr int kSteps = 8;   // widening 5 bits by a shift or by repeating them differs by 7

bool SameArea(const Area &a, const Area &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The pixel count is checked too, since a look that could not be read is empty and must not be
// indexed.
bool Fits(const Look &look, const Picture &picture) {
    return SameArea(look.area, picture.area) && look.pixels.size() == picture.pixels.size();
}

}  // namespace

Area LogicalArea(int left, int top, int right, int bottom) {
    const int x = ScaleUp(left), y = TOP_STRIP_ROWS + ScaleUp(top);
    // Scaling the edge past the last pixel, not the width, lets neighbouring areas meet however
    // ScaleUp rounds.
    return {x, y, ScaleUp(right + 1) - x, TOP_STRIP_ROWS + ScaleUp(bottom + 1) - y};
}

Picture Cut(const uint16_t *screen, Area area) {
    // The area must lie within the screen: nothing here clips it.
    Picture picture{area, {}};
    picture.pixels.reserve(size_t(area.width) * size_t(area.height));
    for (int y = area.y; y < area.y + area.height; y++)
        for (int x = area.x; x < area.x + area.width; x++)
            picture.pixels.push_back(screen[y * DEVICE_WIDTH + x]);
    return picture;
}

bool Alike(uint32_t seen, uint16_t drawn) {
    // White, 0xFFFF, gives 248, 252, 248; a seen 0xFFFFFF is 7, 3 and 7 away and passes.
    const int expected[3] = {(drawn >> 11) << 3, ((drawn >> 5) & 63) << 2, (drawn & 31) << 3};
    for (int channel = 0; channel < 3; channel++) {
        const int value = int((seen >> (16 - 8 * channel)) & 0xFF);
        if (std::abs(value - expected[channel]) > kSteps) return false;
    }
    return true;
}

double Likeness(const Look &look, const Picture &picture) {
    if (!Fits(look, picture) || picture.pixels.empty()) return 0;
    size_t alike = 0;
    for (size_t i = 0; i < picture.pixels.size(); i++) alike += Alike(look.pixels[i], picture.pixels[i]);
    return double(alike) / double(picture.pixels.size());
}

int WholeMatch(const Look &look, const std::vector<Picture> &pictures) {
    // The first of several matching pictures wins.
    for (size_t i = 0; i < pictures.size(); i++)
        if (Fits(look, pictures[i]) && Likeness(look, pictures[i]) == 1) return int(i);
    return -1;
}

int WhichOfTwo(const Look &look, const Picture &first, const Picture &second) {
    if (!Fits(look, first) || !Fits(look, second)) return -1;
    // Of 20 differing pixels, 10 votes to 1 decide; 10 to 2 give -1, as do identical pictures.
    size_t differing = 0, votes[2] = {0, 0};
    for (size_t i = 0; i < first.pixels.size(); i++) {
        if (first.pixels[i] == second.pixels[i]) continue;
        differing++;
        const bool likeFirst = Alike(look.pixels[i], first.pixels[i]);
        const bool likeSecond = Alike(look.pixels[i], second.pixels[i]);
        // A pixel like both or neither casts no vote but still counts as differing.
        if (likeFirst != likeSecond) votes[likeSecond]++;
    }
    // Clear when the winner holds half of the differing pixels and the other
    // barely any: what hides the cell votes for neither.
    for (int i = 0; i < 2; i++)
        if (differing && votes[i] * 2 >= differing && votes[1 - i] * 10 <= votes[i]) return i;
    return -1;
}
