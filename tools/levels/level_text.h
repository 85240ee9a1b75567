// The level text format: a readable source for the 99-byte level description.
//
//   title First crossing        optional, for reports only
//   time 30                     time value T: the level lasts T x 40 frames
//   cars 0 4 40                 kind, waves, interval in units of 2 frames
//   board                       then 9 rows of 10 one-character cells
//
// Spaces between cells are optional; '#' starts a comment anywhere.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/level_bytes.h"

struct Level {
    std::string title;
    LevelBytes bytes{};
};
// The game's level tables hold a global Level too: code that sees both, and
// this library throughout, says CompiledLevel.
using CompiledLevel = Level;

struct LevelError {
    std::string file;
    int line = 0;      // 1-based
    int column = 0;    // 1-based
    std::string message;
    std::string Describe() const;   // "file:line:column: message"
};

// Returns true with *level filled, or false with *error saying where and why.
bool CompileLevel(std::string_view text, const std::string &file, CompiledLevel *level, LevelError *error);

// The text that compiles back to these bytes; false when a tile code has no
// character (a code without meaning on the board).
bool LevelToText(const CompiledLevel &level, std::string *text);

// The board character of a tile code, or 0 when the code has none.
char TileCharacter(uint8_t code);
