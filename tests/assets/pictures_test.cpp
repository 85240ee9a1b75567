// The pictures in the built archive: all there, at their sizes, holding what
// was drawn, readable by the game's GIF decoder, and fit for the board.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "canvas.h"
#include "gif/giflib.h"
#include "pictures.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "quantise.h"
#include "resources/resources.h"
#include "support/built_archive.h"

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;   // RGB565, as the game converts palettes
};

struct MemoryReader {
    const std::vector<uint8_t> *bytes;
    size_t at;
};

int ReadFromMemory(GifFileType *gif, GifByteType *to, int count) {
    auto *reader = static_cast<MemoryReader *>(gif->UserData);
    size_t n = std::min(size_t(count), reader->bytes->size() - reader->at);
    std::memcpy(to, reader->bytes->data() + reader->at, n);
    reader->at += n;
    return int(n);
}

Decoded DecodeWithGiflib(const std::vector<uint8_t> &gif) {
    Decoded decoded;
    MemoryReader reader{&gif, 0};
    int error = 0;
    GifFileType *file = DGifOpen(&reader, ReadFromMemory, &error);
    if (!file) return decoded;
    if (DGifSlurp(file) == GIF_OK && file->ImageCount > 0) {
        const SavedImage &image = file->SavedImages[0];
        const ColorMapObject *map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        decoded.width = image.ImageDesc.Width;
        decoded.height = image.ImageDesc.Height;
        for (int i = 0; i < decoded.width * decoded.height; i++) {
            const GifColorType &c = map->Colors[image.RasterBits[i]];
            decoded.pixels.push_back(uint16_t(((c.Red & 0xF8) << 8) | ((c.Green & 0xFC) << 3) | (c.Blue >> 3)));
        }
    }
    DGifCloseFile(file, &error);
    return decoded;
}

struct Expected {
    const char *type;
    uint16_t id;
    int width, height;
};

// The pictures the game reads, at the sizes it draws them.
const Expected EXPECTED[] = {
    {"bg__", 1, 24, 24},  {"bg__", 3, 24, 24},   {"bg__", 5, 24, 24},   {"bg__", 18, 24, 24},
    {"bg__", 50, 24, 24}, {"bg__", 54, 24, 24},  {"bg__", 64, 24, 24},  {"bg__", 68, 24, 24},
    {"cars", 0, 24, 24},  {"cars", 1, 24, 24},   {"cars", 2, 24, 24},   {"cars", 3, 24, 24},
    {"imag", 0, 24, 24},  {"imag", 1, 240, 24},  {"imag", 2, 100, 40},  {"imag", 3, 45, 24},
    {"back", 0, 240, 216}, {"back", 1, 240, 240}, {"back", 2, 240, 56}, {"back", 3, 240, 24},
    {"back", 4, 240, 56},  {"back", 5, 240, 56},  {"back", 6, 240, 56},
};

uint32_t TypeCode(const char *type) {
    return uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
           uint32_t(uint8_t(type[2])) << 8 | uint32_t(uint8_t(type[3]));
}

std::string Name(const char *type, uint16_t id) { return std::string(type) + " " + std::to_string(id); }

const PictureRecipe &Recipe(const char *type, uint16_t id) {
    for (const PictureRecipe &recipe : Pictures())
        if (std::strcmp(recipe.type, type) == 0 && recipe.id == id) return recipe;
    ADD_FAILURE() << "no picture " << Name(type, id);
    return Pictures().front();
}

class BuiltPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SetArtFont(VANTOREL_TITLE_FONT)); }
    void SetUp() override { UseBuiltArchive(); }
};

}   // namespace

TEST_F(BuiltPictures, EveryPictureIsInTheArchiveAtItsSize) {
    EXPECT_EQ(Pictures().size(), sizeof EXPECTED / sizeof EXPECTED[0]);
    for (const Expected &picture : EXPECTED) {
        SCOPED_TRACE(Name(picture.type, picture.id));
        Decoded decoded = DecodeWithGiflib(BuiltResource(TypeCode(picture.type), picture.id));
        EXPECT_EQ(decoded.width, picture.width);
        EXPECT_EQ(decoded.height, picture.height);
        const PictureRecipe &recipe = Recipe(picture.type, picture.id);
        EXPECT_EQ(recipe.width, picture.width);
        EXPECT_EQ(recipe.height, picture.height);
    }
}

TEST_F(BuiltPictures, TheArchiveHoldsWhatWasDrawn) {
    for (const PictureRecipe &recipe : Pictures()) {
        SCOPED_TRACE(Name(recipe.type, recipe.id));
        IndexedPicture indexed = Quantise(RenderPicture(recipe), recipe.keyed ? KEY_COLOUR : -1);
        std::vector<uint16_t> drawn;
        for (uint8_t index : indexed.indices) drawn.push_back(indexed.palette[index]);
        EXPECT_EQ(DecodeWithGiflib(BuiltResource(TypeCode(recipe.type), recipe.id)).pixels, drawn);
    }
}

TEST_F(BuiltPictures, TheGamesDecoderReadsThemAsGiflibDoes) {
    for (const PictureRecipe &recipe : Pictures()) {
        SCOPED_TRACE(Name(recipe.type, recipe.id));
        Decoded reference = DecodeWithGiflib(BuiltResource(TypeCode(recipe.type), recipe.id));
        BitmapRecord *bitmap = BmpCreateFromGifRsc(TypeCode(recipe.type), recipe.id);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, reference.width);
        EXPECT_EQ(bitmap->height, reference.height);
        const uint16_t *pixels = BitmapPixels(bitmap);
        EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + size_t(bitmap->width) * bitmap->height), reference.pixels);
        _BmpDelete(bitmap);
    }
}

TEST_F(BuiltPictures, TheStripsShowWhenTheProgramStarts) {
    ResetArchive();
    HeadlessStart(VANTOREL_BUILD_DIR);
    const uint16_t *screen = HeadlessScreen();
    const struct {
        uint16_t id;
        int firstRow, rows;
    } strips[] = {{3, 0, TOP_STRIP_ROWS}, {2, BOTTOM_STRIP_ROW, DEVICE_HEIGHT - BOTTOM_STRIP_ROW}};
    for (const auto &strip : strips) {
        SCOPED_TRACE(Name("back", strip.id));
        Decoded picture = DecodeWithGiflib(BuiltResource(TypeCode("back"), strip.id));
        ASSERT_EQ(picture.pixels.size(), size_t(DEVICE_WIDTH) * size_t(strip.rows));
        EXPECT_EQ(std::vector<uint16_t>(screen + strip.firstRow * DEVICE_WIDTH,
                                        screen + (strip.firstRow + strip.rows) * DEVICE_WIDTH),
                  picture.pixels);
    }
}

// The game's decoder finds the image by scanning at most 1024 bytes for the
// separator and parses no extension block: the separator must follow the
// colour table directly.
TEST_F(BuiltPictures, TheImageFollowsTheColourTableDirectly) {
    for (const PictureRecipe &recipe : Pictures()) {
        SCOPED_TRACE(Name(recipe.type, recipe.id));
        std::vector<uint8_t> gif = BuiltResource(TypeCode(recipe.type), recipe.id);
        ASSERT_GT(gif.size(), 13u);
        EXPECT_TRUE(std::memcmp(gif.data(), "GIF87a", 6) == 0 || std::memcmp(gif.data(), "GIF89a", 6) == 0);
        size_t table = (gif[10] & 0x80) ? 3u * (2u << (gif[10] & 7)) : 0;
        ASSERT_GT(gif.size(), 13 + table);
        EXPECT_LE(13 + table, 1024u);
        EXPECT_EQ(gif[13 + table], 0x2C);
    }
}

// Every turn of a picture drawn over the board takes its own top-left pixel
// (or the unturned car's) as the key: each corner must hold it.
TEST_F(BuiltPictures, KeyedPicturesHoldTheKeyInEveryCorner) {
    for (const PictureRecipe &recipe : Pictures()) {
        if (!recipe.keyed) continue;
        SCOPED_TRACE(Name(recipe.type, recipe.id));
        Decoded decoded = DecodeWithGiflib(BuiltResource(TypeCode(recipe.type), recipe.id));
        ASSERT_EQ(decoded.pixels.size(), size_t(recipe.width) * size_t(recipe.height));
        int w = recipe.width, h = recipe.height;
        for (int corner : {0, w - 1, (h - 1) * w, h * w - 1})
            EXPECT_EQ(decoded.pixels[size_t(corner)], KEY_COLOUR) << "corner pixel " << corner;
    }
}

// Anti-aliasing against the key would leave a pink fringe round every picture
// drawn over the board: pixels between magenta and the picture's own colours.
TEST_F(BuiltPictures, KeyedPicturesHaveNoPinkFringe) {
    for (const PictureRecipe &recipe : Pictures()) {
        if (!recipe.keyed) continue;
        SCOPED_TRACE(Name(recipe.type, recipe.id));
        Decoded decoded = DecodeWithGiflib(BuiltResource(TypeCode(recipe.type), recipe.id));
        int fringe = 0;
        for (uint16_t p : decoded.pixels) {
            int red = p >> 11, green = (p >> 5) & 63, blue = p & 31;
            if (p != KEY_COLOUR && red >= 20 && blue >= 20 && green < red && green < blue) fringe++;
        }
        EXPECT_EQ(fringe, 0);
    }
}

namespace {

// Pixels along one edge of a 24 x 24 tile, read left to right or top to bottom.
std::vector<uint16_t> Edge(const std::vector<uint16_t> &tile, int side) {
    std::vector<uint16_t> edge;
    for (int i = 0; i < 24; i++) {
        int x = side == 1 ? 23 : side == 3 ? 0 : i;
        int y = side == 0 ? 0 : side == 2 ? 23 : i;
        edge.push_back(tile[size_t(y * 24 + x)]);
    }
    return edge;
}

int Distance(uint16_t a, uint16_t b) {
    int dr = (a >> 11) - (b >> 11), dg = ((a >> 5) & 63) / 2 - ((b >> 5) & 63) / 2, db = (a & 31) - (b & 31);
    return dr * dr + dg * dg + db * db;
}

// Where along an edge the road lies: the first and last pixel closer to the
// straight track's road colours than to its paving.
std::pair<int, int> RoadSpan(const std::vector<uint16_t> &edge, const std::vector<uint16_t> &reference) {
    const uint16_t paving = reference[2], kerb = reference[5], asphalt = reference[12];
    int first = -1, last = -1;
    for (int i = 0; i < 24; i++) {
        if (edge[size_t(i)] == KEY_COLOUR) continue;
        int road = std::min(Distance(edge[size_t(i)], kerb), Distance(edge[size_t(i)], asphalt));
        if (road < Distance(edge[size_t(i)], paving)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first, last};
}

}   // namespace

// Neighbouring tiles join when the road crosses every open edge at the same
// place; the span is symmetric, so every turn of a tile joins as well.
TEST_F(BuiltPictures, RoadsCrossOpenEdgesAtOnePlaceAndNoOtherEdge) {
    const struct {
        uint16_t id;
        bool open[4];   // top, right, bottom, left
    } tiles[] = {
        {1, {true, true, true, true}},   {3, {false, true, false, true}},
        {5, {true, true, true, true}},   {18, {false, true, true, false}},
        {50, {true, false, true, false}}, {54, {true, false, true, false}},
        {64, {true, false, true, false}}, {68, {true, false, true, false}},
    };
    std::vector<uint16_t> straight = DecodeWithGiflib(BuiltResource(TypeCode("bg__"), 3)).pixels;
    ASSERT_EQ(straight.size(), 576u);
    std::vector<uint16_t> reference = Edge(straight, 3);
    std::pair<int, int> span = RoadSpan(reference, reference);
    EXPECT_EQ(span, std::make_pair(5, 18));
    for (const auto &tile : tiles) {
        std::vector<uint16_t> pixels = DecodeWithGiflib(BuiltResource(TypeCode("bg__"), tile.id)).pixels;
        ASSERT_EQ(pixels.size(), 576u);
        for (int side = 0; side < 4; side++) {
            SCOPED_TRACE("bg__ " + std::to_string(tile.id) + " side " + std::to_string(side));
            EXPECT_EQ(RoadSpan(Edge(pixels, side), reference),
                      tile.open[side] ? span : std::make_pair(-1, -1));
        }
    }
}

// A car moves 2 logical pixels (3 device pixels) a frame, and only the cells
// it covers after the move are redrawn: the 3 pixels of its picture left in
// the cell behind it must be clear, or every car leaves a trail.
TEST_F(BuiltPictures, CarsKeepTheirLastThreeRowsFrontAndBackClear) {
    for (uint16_t kind = 0; kind < 4; kind++) {
        std::vector<uint16_t> pixels = DecodeWithGiflib(BuiltResource(TypeCode("cars"), kind)).pixels;
        ASSERT_EQ(pixels.size(), 576u);
        for (int row : {0, 1, 2, 21, 22, 23})
            for (int x = 0; x < 24; x++)
                EXPECT_EQ(pixels[size_t(row * 24 + x)], KEY_COLOUR) << "cars " << kind << " at " << x << "," << row;
    }
}

namespace {

// A 24 x 24 mask turned a quarter clockwise: (x, y) goes to (23 - y, x).
std::vector<bool> Turn(const std::vector<bool> &mask) {
    std::vector<bool> turned(576);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++) turned[size_t(x * 24 + 23 - y)] = mask[size_t(y * 24 + x)];
    return turned;
}

// How cars cross a tile: facing `direction`, their top-left corner at (dx, dy)
// for every step from `from` to `to` (device pixels, relative to the tile).
struct Pass {
    int direction;
    int fromX, fromY, toX, toY;
};

}   // namespace

// The game wipes a car by redrawing the tiles under it: a car pixel that
// lands on a transparent pixel of a tile would stay on the board.
TEST_F(BuiltPictures, TilesAreOpaqueWherePassingCarsAreDrawn) {
    const Pass straightAcross[] = {{1, -23, 0, 23, 0}, {3, 23, 0, -23, 0}};
    const Pass bothWays[] = {{0, 0, 23, 0, -23}, {1, -23, 0, 23, 0}, {2, 0, -23, 0, 23}, {3, 23, 0, -23, 0}};
    // Into the curve from below, turning right at the centre, and back.
    const Pass curve[] = {{0, 0, 23, 0, 0}, {1, 0, 0, 23, 0}, {3, 23, 0, 0, 0}, {2, 0, 0, 0, 23}};
    const Pass upAndDown[] = {{0, 0, 23, 0, -23}, {2, 0, -23, 0, 23}};
    const struct {
        uint16_t id;
        std::vector<Pass> passes;
    } tiles[] = {
        {1, {std::begin(bothWays), std::end(bothWays)}},   {3, {std::begin(straightAcross), std::end(straightAcross)}},
        {5, {std::begin(bothWays), std::end(bothWays)}},   {18, {std::begin(curve), std::end(curve)}},
        {50, {std::begin(upAndDown), std::end(upAndDown)}}, {54, {std::begin(upAndDown), std::end(upAndDown)}},
        {64, {std::begin(upAndDown), std::end(upAndDown)}}, {68, {std::begin(upAndDown), std::end(upAndDown)}},
    };
    std::vector<std::vector<bool>> cars[4];   // per kind, per direction: the car's drawn pixels
    for (int kind = 0; kind < 4; kind++) {
        std::vector<bool> mask;
        for (uint16_t p : DecodeWithGiflib(BuiltResource(TypeCode("cars"), uint16_t(kind))).pixels) mask.push_back(p != KEY_COLOUR);
        ASSERT_EQ(mask.size(), 576u);
        for (int direction = 0; direction < 4; direction++, mask = Turn(mask)) cars[kind].push_back(mask);
    }
    for (const auto &tile : tiles) {
        std::vector<uint16_t> pixels = DecodeWithGiflib(BuiltResource(TypeCode("bg__"), tile.id)).pixels;
        ASSERT_EQ(pixels.size(), 576u);
        int holes = 0;
        for (int kind = 0; kind < 4; kind++)
            for (const Pass &pass : tile.passes) {
                int steps = std::max(std::abs(pass.toX - pass.fromX), std::abs(pass.toY - pass.fromY));
                for (int step = 0; step <= steps; step++) {
                    int dx = pass.fromX + (pass.toX - pass.fromX) * step / steps;
                    int dy = pass.fromY + (pass.toY - pass.fromY) * step / steps;
                    const std::vector<bool> &car = cars[kind][size_t(pass.direction)];
                    for (int y = 0; y < 24; y++)
                        for (int x = 0; x < 24; x++) {
                            int tx = x + dx, ty = y + dy;
                            if (car[size_t(y * 24 + x)] && tx >= 0 && ty >= 0 && tx < 24 && ty < 24 &&
                                pixels[size_t(ty * 24 + tx)] == KEY_COLOUR)
                                holes++;
                        }
                }
            }
        EXPECT_EQ(holes, 0) << "bg__ " << tile.id;
    }
}

namespace {

// The near-white pixels of a picture: where its kind's mark is drawn.
std::vector<bool> MarkMask(const std::vector<uint16_t> &pixels) {
    std::vector<bool> mask;
    for (uint16_t p : pixels) mask.push_back((p >> 11) >= 29 && ((p >> 5) & 63) >= 58 && (p & 31) >= 29);
    return mask;
}

}   // namespace

// Players who cannot tell the colours apart tell the kinds by their marks.
TEST_F(BuiltPictures, EachKindHasItsOwnMarkOnItsCarsAndDepots) {
    for (const char *type : {"cars", "bg__"}) {
        std::vector<std::vector<bool>> marks;
        for (int kind = 0; kind < 4; kind++) {
            static const uint16_t depots[] = {50, 54, 64, 68};
            uint16_t id = std::strcmp(type, "cars") == 0 ? uint16_t(kind) : depots[kind];
            marks.push_back(MarkMask(DecodeWithGiflib(BuiltResource(TypeCode(type), id)).pixels));
            EXPECT_GT(std::count(marks.back().begin(), marks.back().end(), true), 6) << type << " kind " << kind;
        }
        for (int a = 0; a < 4; a++)
            for (int b = a + 1; b < 4; b++) EXPECT_NE(marks[size_t(a)], marks[size_t(b)]) << type << " kinds " << a << ", " << b;
    }
}

namespace {

// What of a 24 x 24 tile the road does not reach from the tile's edges, going
// from pixel to pixel through the colours of the straight track: a depot's
// plate, and its mark within.
std::vector<bool> Unreached(const std::vector<uint16_t> &tile, const std::vector<uint16_t> &road) {
    std::set<uint16_t> passable(road.begin(), road.end());
    passable.insert(KEY_COLOUR);
    std::vector<bool> reached(576, false);
    std::vector<int> next;
    for (int i = 0; i < 24; i++)
        for (int edge : {i, 23 * 24 + i, i * 24, i * 24 + 23}) next.push_back(edge);
    while (!next.empty()) {
        int at = next.back();
        next.pop_back();
        if (reached[size_t(at)] || !passable.count(tile[size_t(at)])) continue;
        reached[size_t(at)] = true;
        int x = at % 24, y = at / 24;
        if (x > 0) next.push_back(at - 1);
        if (x < 23) next.push_back(at + 1);
        if (y > 0) next.push_back(at - 24);
        if (y < 23) next.push_back(at + 24);
    }
    reached.flip();
    return reached;
}

}   // namespace

// A depot whose wave is near flashes in inverted colours, and inverted, the
// blue kind's colour is near the yellow kind's: the plate's outline, which
// inversion keeps, must tell the kinds apart by itself.
TEST_F(BuiltPictures, DepotsTellTheirKindsApartByTheirOutlines) {
    std::vector<uint16_t> road = DecodeWithGiflib(BuiltResource(TypeCode("bg__"), 3)).pixels;
    ASSERT_EQ(road.size(), 576u);
    std::vector<std::vector<bool>> plates;
    for (uint16_t id : {50, 54, 64, 68}) {
        std::vector<uint16_t> depot = DecodeWithGiflib(BuiltResource(TypeCode("bg__"), id)).pixels;
        ASSERT_EQ(depot.size(), 576u);
        plates.push_back(Unreached(depot, road));
    }
    for (size_t a = 0; a < 4; a++) {
        // A plate, not the whole tile: the road still runs round it.
        auto area = std::count(plates[a].begin(), plates[a].end(), true);
        EXPECT_GT(area, 100) << "kind " << a;
        EXPECT_LT(area, 400) << "kind " << a;
        for (size_t b = a + 1; b < 4; b++) {
            int differ = 0;
            for (size_t i = 0; i < 576; i++) differ += plates[a][i] != plates[b][i];
            // As much as a 6 x 6 corner of one plate that the other lacks.
            EXPECT_GE(differ, 36) << "kinds " << a << ", " << b;
        }
    }
}

// ---- palette reduction --------------------------------------------------------

TEST(Quantise, PicturesOfFewColoursKeepEveryColourExactly) {
    std::vector<uint16_t> pixels;
    for (int i = 0; i < 1000; i++) pixels.push_back(uint16_t((i % 256) * 257));
    IndexedPicture indexed = Quantise(pixels, KEY_COLOUR);
    ASSERT_LE(indexed.palette.size(), 256u);
    for (size_t i = 0; i < pixels.size(); i++) ASSERT_EQ(indexed.palette[indexed.indices[i]], pixels[i]);
}

TEST(Quantise, ManyColoursShrinkToAPaletteThatSparesTheKey) {
    // Every red and green level once, the key colour among them and its nearest
    // neighbours beside it, so the box that would average onto the key is likely.
    std::vector<uint16_t> pixels;
    for (int red = 0; red < 32; red++)
        for (int green = 0; green < 64; green++) pixels.push_back(uint16_t(red << 11 | green << 5 | 0x1F));
    for (uint16_t near : {uint16_t(0xF81E), uint16_t(0xF83F), uint16_t(0xF01F)})
        for (int i = 0; i < 40; i++) pixels.push_back(near);
    pixels[0] = KEY_COLOUR;
    IndexedPicture indexed = Quantise(pixels, KEY_COLOUR);
    ASSERT_LE(indexed.palette.size(), 256u);
    ASSERT_EQ(indexed.indices.size(), pixels.size());
    double error = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        uint16_t colour = indexed.palette[indexed.indices[i]];
        EXPECT_EQ(colour == KEY_COLOUR, pixels[i] == KEY_COLOUR) << "pixel " << i;
        error += Distance(colour, pixels[i]);
    }
    EXPECT_LT(error / double(pixels.size()), 4.0);   // about one level per channel
}
