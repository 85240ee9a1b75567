// Rasterises a typeface into the game's font resource: a 512-byte index (the
// height in slot 0, then a 16-bit glyph offset per character code 1..255)
// followed by the glyphs, each a width byte and rows of 2-bit ink values:
// 1 body, 2 outline, 3 the anti-aliased edge between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Character codes are Latin-1. Codes the face has no glyph for, and the
// control codes, get an empty glyph of width 0. Digits share one width.
// widthPercent narrows the glyphs (100: as designed). Empty on failure, with
// the reason in *error.
std::vector<uint8_t> CompileFont(const std::string &typeface, int height, int widthPercent,
                                 std::string *error);
