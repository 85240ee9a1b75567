/*
 * Translates a level between its text form and its bytes. CompileLevel runs a Compiler over the
 * lines: header keywords come first, and after 'board' each line that is not blank is a row of
 * cells. Checks that need the complete text wait for Finish. The first error ends the run with its
 * file, line and column, and the caller's level is written only on success. LevelToText goes the
 * other way through TileCharacter, which shares the tile table with the compiler.
 */
#include "level_text.h"

#include <cstdlib>
#include <vector>

#include "game/GameState.h"

namespace {

struct TileChar {
    char character;
    uint8_t code;
};

// One character per tile code; depots are a..p in code order, so the letter
// gives kind (four letters per kind) and direction (up, right, down, left).
constexpr TileChar kTileChars[] = {
    {'.', TileEmpty},      {'H', CrossingOpenH},    {'V', CrossingOpenV},
    {'-', TileStraightH},  {'|', TileStraightV},    {'+', TileCrossing},
    {'r', CurveBottomRight}, {'7', CurveBottomLeft}, {'J', CurveTopLeft},
    {'L', CurveTopRight},
};

// Header values are stored in one byte each, which sets their upper bound.
constexpr int kMaxByte = 255;

bool TileCode(char character, uint8_t *code) {
    for (const TileChar &tile : kTileChars) {
        if (tile.character == character) {
            *code = tile.code;
            return true;
        }
    }
    // The letter's distance from 'a' is the depot's offset: 'f' gives 5, which is kind 1 (5 / 4)
    // facing right (5 % 4 = 1). The letter r for a curve lies past p, so the two ranges do not
    // clash.
    if (character >= 'a' && character < 'a' + (DepotLast - DepotFirst + 1)) {
        *code = uint8_t(DepotFirst + (character - 'a'));
        return true;
    }
    return false;
}

// A word of a line with its column counted from 1. The text is a view, so the level text must
// outlive the token.
struct Token {
    std::string_view text;
    int column;
};

struct Line {
    std::string_view text;   // without its comment and line end
    int number;
};

// The lines are views into the caller's text. Blank and comment lines stay in the list so that the
// numbers match those of an editor.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 1;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Strips the carriage return of a file with Windows line ends, which would otherwise count
        // as a cell or as part of a value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Without a '#', find returns npos and the line stays whole. The cut comes before any
        // keyword is known, so a title cannot contain a '#'.
        line = line.substr(0, line.find('#'));
        lines.push_back({line, number++});
        // The last line has no newline after it. Going on would add 1 to npos, wrap to 0 and
        // remove nothing, and the loop would not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Splits at spaces and tabs: "time 60" gives "time" at column 1 and "60" at column 6.
std::vector<Token> Tokens(std::string_view line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            i++;
            continue;
        }
        size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) i++;
        tokens.push_back({line.substr(start, i - start), int(start) + 1});
    }
    return tokens;
}

struct KindLine {
    int line = 0;
    int column = 0;
};

// Holds the state of a single run. Nothing resets it, so each text needs a new Compiler, and the
// file name and error it refers to must outlive it.
class Compiler {
public:
    Compiler(const std::string &file, LevelError *error) : file_(file), error_(error) {}

    bool Run(std::string_view text, CompiledLevel *level) {
        std::vector<Line> lines = SplitLines(text);
        for (const Line &line : lines) {
            line_ = line.number;
            // One column past the line's text without its comment, where an error about something
            // missing points.
            lineEnd_ = int(line.text.size()) + 1;
            std::vector<Token> tokens = Tokens(line.text);
            // Blank lines are skipped on the board too, and do not count as rows.
            if (tokens.empty()) continue;
            // Nothing clears inBoard_, so a header keyword after 'board' is read as cells. The
            // title, time and cars must come before it.
            if (!(inBoard_ ? BoardRow(line.text) : HeaderLine(line.text, tokens))) return false;
        }
        if (!lines.empty()) {
            line_ = lines.back().number;
            lineEnd_ = int(lines.back().text.size()) + 1;
        }
        if (!Finish()) return false;
        level->title = title_;
        level->bytes = bytes_;
        return true;
    }

private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool Fail(int column, std::string message) {
        *error_ = {file_, line_, column, std::move(message)};
        return false;
    }

    bool Number(const Token &token, int low, int high, int *value) {
        char *end = nullptr;
        // The token is a view with no terminator of its own, and strtol needs one, hence the copy.
        std::string digits(token.text);
        long parsed = std::strtol(digits.c_str(), &end, 10);
        // strtol stops quietly at the first character it cannot use, so "12x" is caught by what
        // remains at end. It also accepts a sign, which is refused separately.
        if (digits.empty() || *end != '\0' || digits[0] == '-' || digits[0] == '+')
            return Fail(token.column, "expected a number, found '" + digits + "'");
        // A number too large for long comes back from strtol as the largest long, so it is refused
        // here as well.
        if (parsed < low || parsed > high)
            return Fail(token.column, digits + " is out of range " + std::to_string(low) + ".." +
                                          std::to_string(high));
        *value = int(parsed);
        return true;
    }

    // The count leaves out the keyword itself. Missing values are reported at the line's end, a
    // surplus one at its own column.
    bool Arguments(const std::vector<Token> &tokens, size_t count) {
        if (tokens.size() < count + 1)
            return Fail(lineEnd_, "'" + std::string(tokens[0].text) + "' needs " +
                                      std::to_string(count) + " value(s)");
        if (tokens.size() > count + 1)
            return Fail(tokens[count + 1].column, "unexpected '" + std::string(tokens[count + 1].text) + "'");
        return true;
    }

    using Parse = bool (Compiler::*)(std::string_view text, const std::vector<Token> &tokens);
    // The handlers share one signature so that a table can hold them; Title needs the raw line
    // where the others need only the tokens.
    struct Keyword {
        const char *name;
        Parse parse;
    };

    bool HeaderLine(std::string_view text, const std::vector<Token> &tokens) {
        static constexpr Keyword kKeywords[] = {
            {"title", &Compiler::Title}, {"time", &Compiler::Time}, {"cars", &Compiler::Cars},
            {"board", &Compiler::Board}};
        for (const Keyword &keyword : kKeywords)
            if (tokens[0].text == keyword.name) return (this->*keyword.parse)(text, tokens);
        return Fail(tokens[0].column, "unknown keyword '" + std::string(tokens[0].text) +
                                          "' (expected title, time, cars or board)");
    }

    bool Title(std::string_view text, const std::vector<Token> &tokens) {
        if (tokens.size() < 2) return Fail(lineEnd_, "'title' needs a text");
        // The title is cut from the raw line, not joined from tokens, so spaces between its words
        // survive while those around it go. A later title line replaces an earlier one.
        size_t start = size_t(tokens[1].column - 1);
        size_t end = text.find_last_not_of(" \t");
        title_ = std::string(text.substr(start, end + 1 - start));
        return true;
    }

    bool Time(std::string_view, const std::vector<Token> &tokens) {
        // Lines count from 1, so a nonzero timeLine_ means that the time was given. Finish relies
        // on the same test.
        if (timeLine_) return Fail(tokens[0].column, "'time' given twice");
        if (!Arguments(tokens, 1)) return false;
        int value = 0;
        // A time of 0 would leave the clock without a scale.
        if (!Number(tokens[1], 1, kMaxByte, &value)) return false;
        bytes_[LEVEL_TIME] = uint8_t(value);
        timeLine_ = line_;
        return true;
    }

    bool Cars(std::string_view, const std::vector<Token> &tokens) {
        if (!Arguments(tokens, 3)) return false;
        int kind = 0, waves = 0, interval = 0;
        // The kind is checked before anything else because it indexes kinds_ and the byte offsets
        // below.
        if (!Number(tokens[1], 0, CAR_KINDS - 1, &kind)) return false;
        if (kinds_[kind].line) return Fail(tokens[1].column, "kind " + std::to_string(kind) + " given twice");
        if (!Number(tokens[2], 0, kMaxByte, &waves) || !Number(tokens[3], 0, kMaxByte, &interval))
            return false;
        bytes_[size_t(LEVEL_WAVES + kind)] = uint8_t(waves);
        bytes_[size_t(LEVEL_INTERVALS + kind)] = uint8_t(interval);
        // Keeps the column of the wave count, which Finish points at when the kind turns out to
        // have no depot.
        kinds_[kind] = {line_, tokens[2].column};
        return true;
    }

    bool Board(std::string_view, const std::vector<Token> &tokens) {
        if (!Arguments(tokens, 0)) return false;
        inBoard_ = true;
        return true;
    }

    // Every character but a space is a cell, so rows read with or without
    // spaces between their cells.
    bool BoardRow(std::string_view text) {
        int cells = 0;
        for (size_t i = 0; i < text.size(); i++) {
            if (IsSpace(text[i])) continue;
            const int column = int(i) + 1;
            // Tested only when a cell turns up, so blank lines and comments may follow the last
            // row. Together with the next test it keeps the write below inside the tile area.
            if (rows_ == BOARD_ROWS) return Fail(column, "text after the board's 9 rows");
            if (cells == BOARD_COLUMNS) return Fail(column, "a row holds 10 cells");
            uint8_t code = 0;
            if (!TileCode(text[i], &code))
                return Fail(column, "unknown tile '" + std::string(1, text[i]) + "'");
            // Depots are taken to be the codes from DepotFirst upward. The count rises only for
            // them, because && skips the increment for other tiles.
            if (code >= DepotFirst && ++depots_ > MAX_DEPOTS)
                return Fail(column, "an 11th depot: a level holds at most 10");
            // Four codes in a row belong to one kind, one for each direction.
            if (code >= DepotFirst) hasDepot_[(code - DepotFirst) / 4] = true;
            // Tiles are stored row by row: the fourth cell of the third row goes to offset 2 * 10
            // + 3 = 23.
            bytes_[size_t(LEVEL_TILES + rows_ * BOARD_COLUMNS + cells++)] = code;
        }
        if (cells < BOARD_COLUMNS)
            return Fail(lineEnd_, "row has " + std::to_string(cells) + " cells, a row holds 10");
        rows_++;
        return true;
    }

    bool Finish() {
        // A missing time line has no place of its own, so the error points at the start of the
        // file.
        if (!timeLine_) {
            line_ = 1;
            return Fail(1, "no 'time' line");
        }
        if (!inBoard_) return Fail(lineEnd_, "no 'board'");
        if (rows_ < BOARD_ROWS)
            return Fail(lineEnd_, "the board has " + std::to_string(rows_) + " rows, it needs 9");
        // Depots are known only once the board has been read, after the 'cars' lines. A nonzero
        // wave count can come only from such a line, so kinds_ holds its position.
        for (int kind = 0; kind < CAR_KINDS; kind++) {
            if (bytes_[size_t(LEVEL_WAVES + kind)] && !hasDepot_[kind]) {
                line_ = kinds_[kind].line;
                return Fail(kinds_[kind].column,
                            "kind " + std::to_string(kind) + " has waves but no depot on the board");
            }
        }
        return true;
    }

    const std::string &file_;
    LevelError *error_;
    // Starts zeroed, so a kind without a 'cars' line has no waves and no interval.
    LevelBytes bytes_{};
    std::string title_;
    KindLine kinds_[CAR_KINDS];
    bool hasDepot_[CAR_KINDS] = {};
    int line_ = 0, lineEnd_ = 1;
    int timeLine_ = 0;
    bool inBoard_ = false;
    int rows_ = 0;
    int depots_ = 0;
};

}  // namespace

std::string LevelError::Describe() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

bool CompileLevel(std::string_view text, const std::string &file, CompiledLevel *level, LevelError *error) {
    return Compiler(file, error).Run(text, level);
}

// Returns 0 for a code with no character, which LevelToText takes as failure.
char TileCharacter(uint8_t code) {
    for (const TileChar &tile : kTileChars)
        if (tile.code == code) return tile.character;
    if (code >= DepotFirst && code <= DepotLast) return char('a' + (code - DepotFirst));
    return 0;
}

// The text is built aside and handed over at the end, so *text stays as it was when a tile cannot
// be written.
bool LevelToText(const CompiledLevel &level, std::string *text) {
    std::string out;
    // An untitled level gets no title line, since the compiler refuses 'title' without a text.
    if (!level.title.empty()) out += "title " + level.title + "\n";
    out += "time " + std::to_string(level.bytes[LEVEL_TIME]) + "\n";
    for (int kind = 0; kind < CAR_KINDS; kind++) {
        int waves = level.bytes[size_t(LEVEL_WAVES + kind)], interval = level.bytes[size_t(LEVEL_INTERVALS + kind)];
        // A kind with neither waves nor interval is left out, and compiles back to the same zeros.
        if (waves || interval)
            out += "cars " + std::to_string(kind) + " " + std::to_string(waves) + " " +
                   std::to_string(interval) + "\n";
    }
    out += "board\n";
    for (int row = 0; row < BOARD_ROWS; row++) {
        for (int column = 0; column < BOARD_COLUMNS; column++) {
            char character = TileCharacter(level.bytes[size_t(LEVEL_TILES + row * BOARD_COLUMNS + column)]);
            if (!character) return false;
            out += character;
            out += column + 1 < BOARD_COLUMNS ? ' ' : '\n';
        }
    }
    *text = out;
    return true;
}
