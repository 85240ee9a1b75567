/*
 * Checks how car routes are followed over a board and which faults in its track are reported. Each
 * board is drawn as rows of characters, which Board turns into a complete level text and compiles,
 * so the tests work on the same bytes CompileLevel produces. TraceRoutes then gives the steps of
 * each route, and RouteProblems the messages, which are matched by a part of their text.
 */
#include "rules/routes.h"

#include <gtest/gtest.h>

#include "game/GameState.h"
#include "level_text.h"

namespace {

// Up to nine rows of up to ten cells, the rest empty, and the waves of kinds 0..3.
LevelBytes Board(const std::vector<std::string> &rows, std::array<int, 4> waves = {1, 1, 1, 1}) {
    std::string text = "time 10\n";
    for (int kind = 0; kind < 4; kind++) {
        bool present = false;
        // A "cars" line is written only for kinds with a depot on the board. Each kind owns four
        // letters: kind 1 has e to h, and the curve r lies beyond p, the last letter of kind 3.
        for (const std::string &row : rows)
            for (char c : row) present |= c >= 'a' + 4 * kind && c < 'a' + 4 * kind + 4;
        if (present) text += "cars " + std::to_string(kind) + " " + std::to_string(waves[kind]) + " 20\n";
    }
    text += "board\n";
    for (int row = 0; row < 9; row++) {
        std::string cells = row < int(rows.size()) ? rows[row] : "";
        text += cells + std::string(10 - cells.size(), '.') + "\n";
    }
    CompiledLevel level;
    LevelError error;
    EXPECT_TRUE(CompileLevel(text, "t", &level, &error)) << error.Describe();
    return level.bytes;
}

TEST(Routes, FollowsCurvesAndCrossingsToTheDepotItStarted) {
    // Kind 0 leaves right, crosses its own track at the crossing and comes back.
    LevelBytes level = Board({"....rb7...", "....|.|...", ".r--H-J...", ".|..|.....",
                              ".|..L7....", ".|...|....", ".L---J...."});
    std::vector<Route> routes = TraceRoutes(level);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_TRUE(routes[0].delivered) << routes[0].problem;
    EXPECT_EQ(routes[0].kind, 0);
    // The steps leave out the starting depot but count the final one, and the crossing at (4, 2)
    // counts twice, once for each pass.
    EXPECT_EQ(routes[0].steps.size(), 24u);
    EXPECT_EQ(routes[0].steps.front().column, 6);
    // The direction is the one in which the car leaves the cell: it enters the curve at (6, 0)
    // moving right and goes on down.
    EXPECT_EQ(routes[0].steps.front().direction, DirDown);
    EXPECT_EQ(routes[0].steps.back().column, 5);
    EXPECT_EQ(routes[0].steps.back().row, 0);
    // The crossing is passed moving left and later moving up, which does not count as track driven
    // both ways.
    EXPECT_TRUE(RouteProblems(level).empty());
}

TEST(Routes, AKindWithoutWavesOnlyReceives) {
    // Kind 1 is delivered at the right; its depot there releases nothing.
    LevelBytes level = Board({"f--------f"}, {0, 0, 0, 0});
    EXPECT_TRUE(TraceRoutes(level).empty());
}

struct Case {
    const char *name;
    std::vector<std::string> rows;
    const char *problem;
};

TEST(Routes, ReportsWhatMakesALevelUnfair) {
    // Positions are column, then row, from zero: in the first case track fills columns 1 to 9, so
    // the car leaves at (10, 0).
    const Case cases[] = {
        {"off the board", {"b---------"}, "kind 0 from (0, 0) leaves the board at (10, 0)"},
        {"dead end", {"b---......"}, "runs onto an empty cell at (4, 0)"},
        {"foreign depot", {"b---f....."}, "runs over a depot of kind 1 facing right at (4, 0)"},
        {"own depot, wrong way", {"b--7", "...|", "...a"}, "runs over a depot of kind 0 facing up at (3, 2)"},
        {"curve's closed side", {"b--r"}, "enters track from a side it does not join, moving right at (3, 0)"},
        {"straight sideways", {"b--|"}, "moving right at (3, 0)"},
        {"two ways", {"b--------h"}, "track driven both ways at (1, 0)"},
        {"crossing at the exit", {"bH-------b"}, "kind 0 from (0, 0) has a crossing right at its exit (1, 0)"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> problems = RouteProblems(Board(c.rows));
        bool found = false;
        // One board can give several problems, as every depot on it has a wave by default, so the
        // expected text may stand in any of them.
        for (const std::string &problem : problems) found |= problem.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << (problems.empty() ? "no problem" : problems[0]);
    }
}

}  // namespace
