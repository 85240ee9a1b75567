// vantorel-levelc LEVEL.txt OUT.bin
// Compiles a level text into its 99-byte description; refuses a level whose
// routes cannot work, so a broken level never reaches the archive.
#include <cstdio>

#include "level_text.h"
#include "rules/routes.h"
#include "tool_files.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LEVEL OUT\n", argv[0]);
        return 2;
    }
    std::string text;
    if (!ReadFileText(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    CompiledLevel level;
    LevelError error;
    if (!CompileLevel(text, argv[1], &level, &error)) {
        std::fprintf(stderr, "%s\n", error.Describe().c_str());
        return 1;
    }
    std::vector<std::string> problems = RouteProblems(level.bytes);
    for (const std::string &problem : problems) std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
    if (!problems.empty()) return 1;
    if (!WriteFileBytes(argv[2], std::vector<uint8_t>(level.bytes.begin(), level.bytes.end()))) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
