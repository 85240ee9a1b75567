// vantorel-font TYPEFACE HEIGHT WIDTH OUT: writes the font resource of that
// height, its glyphs narrowed to WIDTH percent.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "font_compiler.h"
#include "tool_files.h"

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s TYPEFACE HEIGHT WIDTH OUT\n", argv[0]);
        return 2;
    }
    std::string error;
    std::vector<uint8_t> font = CompileFont(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), &error);
    if (font.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteFileBytes(argv[4], font)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[4]);
        return 1;
    }
    return 0;
}
