// vantorel-art FONT OUTDIR: draws every picture of the game and writes each as
// OUTDIR/<type>-<id>.gif. FONT is the typeface of the titles.
#include <cstdio>
#include <string>

#include "canvas.h"
#include "gif_writer.h"
#include "pictures.h"
#include "quantise.h"
#include "tool_files.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT OUTDIR\n", argv[0]);
        return 2;
    }
    if (!SetArtFont(argv[1])) {
        std::fprintf(stderr, "%s: cannot load the typeface\n", argv[1]);
        return 1;
    }
    for (const PictureRecipe &recipe : Pictures()) {
        std::vector<uint16_t> pixels = RenderPicture(recipe);
        IndexedPicture indexed = Quantise(pixels, recipe.keyed ? KEY_COLOUR : -1);
        std::vector<uint8_t> gif = EncodeGif(recipe.width, recipe.height, indexed);
        std::string path = std::string(argv[2]) + "/" + recipe.type + "-" + std::to_string(recipe.id) + ".gif";
        if (gif.empty() || !WriteFileBytes(path, gif)) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
