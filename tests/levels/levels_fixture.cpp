/*
 * Builds small levels for the tests from rows of characters, and lists the level files kept in the
 * source tree. Both lists are sorted, because a directory iterator gives its entries in no fixed
 * order.
 */
#include "levels_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

CompiledLevel LevelFromRows(const std::string &header, const std::vector<std::string> &rows) {
    std::string text = header + "board\n";
    for (size_t row = 0; row < 9; row++) {
        std::string cells = row < rows.size() ? rows[row] : "";
        // "b--7" gets six dots. A row must not exceed ten characters: the subtraction is unsigned
        // and would wrap.
        text += cells + std::string(10 - cells.size(), '.') + "\n";
    }
    CompiledLevel level;
    LevelError error;
    EXPECT_TRUE(CompileLevel(text, "fixture", &level, &error)) << error.Describe();
    return level;
}

namespace {

std::vector<std::string> LevelFilesIn(const std::filesystem::path &folder) {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".lvl") files.push_back(entry.path().string());
    // Names sort as text, so "10-" would come before "2-"; numbers need leading zeros to keep pack
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<std::string> DefaultLevelFiles() { return LevelFilesIn(VANTOREL_SOURCE_DIR "/assets/levels"); }

std::vector<std::string> PackLevelFiles() {
    std::vector<std::filesystem::path> packs;
    for (const auto &entry : std::filesystem::directory_iterator(VANTOREL_SOURCE_DIR "/assets/packs"))
        if (entry.is_directory()) packs.push_back(entry.path());
    std::sort(packs.begin(), packs.end());
    std::vector<std::string> files;
    for (const auto &pack : packs) {
        const std::vector<std::string> levels = LevelFilesIn(pack);
        files.insert(files.end(), levels.begin(), levels.end());
    }
    return files;
}
