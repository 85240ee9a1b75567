#include "font_compiler.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>

namespace {

enum {
    INDEX_BYTES = 512,
    MAX_GLYPH_OFFSET = 0xFFFF,   // offsets are 16-bit
    MAX_GLYPH_WIDTH = 255,       // widths are one byte
    BODY_COVERAGE = 170,         // at least this much ink is body, less is edge
    EDGE_COVERAGE = 60,          // below this a pixel is left for the outline
};

enum Ink : uint8_t { NONE = 0, BODY = 1, OUTLINE = 2, EDGE = 3 };

struct Glyph {
    int width = 0;
    std::vector<uint8_t> ink;   // height rows of width values

    uint8_t &At(int x, int y) { return ink[size_t(y) * size_t(width) + size_t(x)]; }
};

bool Printable(int code) { return (code >= 32 && code <= 126) || code >= 160; }

struct Rasteriser {
    FT_Face face;
    int height;
    int baseline = 0;   // row of the baseline inside the glyph box

    // The coverage bitmap of a character, or null when the face lacks it.
    const FT_Bitmap *Render(int code) {
        if (FT_Get_Char_Index(face, FT_ULong(code)) == 0) return nullptr;
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
        return &face->glyph->bitmap;
    }

    // The largest pixel size whose letters and digits, outlined, fit the height;
    // taller signs (brackets, accents) are fitted or cut one by one.
    bool ChooseSize() {
        for (int size = height; size >= 4; size--) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
            int top = 0, bottom = 0;
            for (int code = 33; code <= 126; code++) {
                if (!std::isalnum(code)) continue;
                const FT_Bitmap *bitmap = Render(code);
                if (!bitmap) continue;
                top = std::max(top, face->glyph->bitmap_top);
                bottom = std::max(bottom, int(bitmap->rows) - face->glyph->bitmap_top);
            }
            if (top + bottom + 2 <= height) {
                baseline = 1 + top + (height - 2 - top - bottom) / 2;
                return true;
            }
        }
        return false;
    }

    Glyph Make(int code, int fixedWidth) {
        Glyph glyph;
        const FT_Bitmap *bitmap = Render(code);
        if (!bitmap) return glyph;
        int advance = int(face->glyph->advance.x >> 6);
        int inkWidth = int(bitmap->width), inkRows = int(bitmap->rows);
        int left = std::max(1, face->glyph->bitmap_left);   // room for the outline on the left
        glyph.width = std::max(advance, left + inkWidth + 1);
        if (fixedWidth > 0) {
            left += (fixedWidth - glyph.width) / 2;
            glyph.width = fixedWidth;
        }
        glyph.width = std::min<int>(glyph.width, MAX_GLYPH_WIDTH);
        glyph.ink.assign(size_t(glyph.width) * size_t(height), NONE);
        // Signs taller than the letters (accented capitals, the bar, the
        // underscore) move into whatever room the box has, and what still sticks
        // out is cut, always leaving a row or column for the outline.
        int top = baseline - face->glyph->bitmap_top;
        int roomAbove = top - 1, roomBelow = height - 1 - (top + inkRows);
        if (roomAbove < 0 && roomBelow > 0) top += std::min(-roomAbove, roomBelow);
        if (roomBelow < 0 && roomAbove > 0) top -= std::min(-roomBelow, roomAbove);
        for (int y = 0; y < inkRows; y++)
            for (int x = 0; x < inkWidth; x++) {
                int row = top + y, column = left + x;
                if (row < 1 || row >= height - 1 || column < 1 || column >= glyph.width - 1) continue;
                int coverage = bitmap->buffer[y * bitmap->pitch + x];
                glyph.At(column, row) = coverage >= BODY_COVERAGE   ? BODY
                                        : coverage >= EDGE_COVERAGE ? EDGE
                                                                    : NONE;
            }
        Outline(glyph);
        return glyph;
    }

    // Every empty pixel touching ink, diagonals included, becomes outline.
    void Outline(Glyph &glyph) {
        Glyph inked = glyph;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < glyph.width; x++) {
                if (inked.At(x, y) != NONE) continue;
                for (int dy = -1; dy <= 1 && glyph.At(x, y) == NONE; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < glyph.width && ny < height && inked.At(nx, ny) != NONE) {
                            glyph.At(x, y) = OUTLINE;
                            break;
                        }
                    }
            }
    }
};

void Append16(std::vector<uint8_t> &out, size_t at, uint32_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

// Width byte, then each row in width / 4 + 1 bytes, the leftmost pixel lowest.
void Pack(std::vector<uint8_t> &out, const Glyph &glyph, int height) {
    out.push_back(uint8_t(glyph.width));
    size_t rowBytes = size_t(glyph.width) / 4 + 1;
    for (int y = 0; y < height; y++) {
        size_t start = out.size();
        out.resize(start + rowBytes, 0);
        for (int x = 0; x < glyph.width; x++)
            out[start + size_t(x) / 4] |= uint8_t(glyph.ink[size_t(y) * size_t(glyph.width) + size_t(x)] << (2 * (x % 4)));
    }
}

}   // namespace

std::vector<uint8_t> CompileFont(const std::string &typeface, int height, int widthPercent,
                                 std::string *error) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType does not start";
        return {};
    }
    FT_Face face;
    if (FT_New_Face(library, typeface.c_str(), 0, &face) != 0) {
        *error = "cannot open the typeface " + typeface;
        FT_Done_FreeType(library);
        return {};
    }
    // Narrowed glyphs keep the score's five digits and the labels inside their boxes.
    FT_Matrix narrow = {FT_Fixed(widthPercent * 0x10000L / 100), 0, 0, 0x10000L};
    FT_Set_Transform(face, &narrow, nullptr);
    Rasteriser rasteriser{face, height};
    std::vector<uint8_t> font;
    if (widthPercent < 50 || widthPercent > 100) {
        *error = "glyph width must be 50 to 100 percent";
    } else if (height < 6 || height > 64 || !rasteriser.ChooseSize()) {
        *error = "no size of the typeface fits " + std::to_string(height) + " rows";
    } else {
        int digitWidth = 0;
        for (int code = '0'; code <= '9'; code++) digitWidth = std::max(digitWidth, rasteriser.Make(code, 0).width);
        font.assign(INDEX_BYTES, 0);
        Append16(font, 0, uint32_t(height));
        // The empty glyph first, shared by every code without a glyph of its own.
        Pack(font, Glyph{0, {}}, height);
        for (int code = 1; code < 256; code++) {
            if (!Printable(code)) continue;
            bool digit = code >= '0' && code <= '9';
            Glyph glyph = rasteriser.Make(code, digit ? digitWidth : 0);
            if (glyph.width == 0 && code != ' ') continue;
            size_t offset = font.size() - INDEX_BYTES;
            if (offset > MAX_GLYPH_OFFSET) {
                *error = "the glyphs do not fit 16-bit offsets";
                font.clear();
                break;
            }
            Append16(font, size_t(2 * code), uint32_t(offset));
            Pack(font, glyph, height);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return font;
}
