#include "levels_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

CompiledLevel LevelFromRows(const std::string &header, const std::vector<std::string> &rows) {
    std::string text = header + "board\n";
    for (size_t row = 0; row < 9; row++) {
        std::string cells = row < rows.size() ? rows[row] : "";
        text += cells + std::string(10 - cells.size(), '.') + "\n";
    }
    CompiledLevel level;
    LevelError error;
    EXPECT_TRUE(CompileLevel(text, "fixture", &level, &error)) << error.Describe();
    return level;
}

std::vector<std::string> DefaultLevelFiles() {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(VANTOREL_SOURCE_DIR "/assets/levels"))
        if (entry.path().extension() == ".lvl") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}
