// The tools' whole-file helpers: a write replaces a file whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"
#include "tool_files.h"

namespace fs = std::filesystem;

namespace {

// What a folder holds, by name.
std::vector<std::string> Names(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to let the tests compare
    // whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ToolFiles, AWriteReplacesTheWholeFileWithTheUsualPermissions) {
    TempDir dir;
    // The permissions checked below depend on the umask (0666 & ~022 = 0644), so it is fixed for
    // both writes and then restored.
    mode_t previous = umask(022);
    ASSERT_TRUE(WriteFileText(dir.file("out"), "a longer first content"));
    // Shorter than the first content and with a zero byte inside, so a leftover tail or a stop at
    // the zero would show in the comparison.
    ASSERT_TRUE(WriteFileBytes(dir.file("out"), {'s', 0, 'h'}));
    umask(previous);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(dir.file("out"), &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'s', 0, 'h'}));
    struct stat status;
    ASSERT_EQ(stat(dir.file("out").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"}) << "a temporary file is left";
}

TEST(ToolFiles, AFailedWriteLeavesWhatWasThereAndNoTemporaryFile) {
    TempDir dir;
    // A folder cannot be replaced by a file: the rename at the end fails.
    fs::create_directory(dir.file("out"));
    // A file inside shows whether the folder's content survives the failed write.
    WriteBytes(dir.file("out/kept"), {1, 2, 3});
    EXPECT_FALSE(WriteFileText(dir.file("out"), "new"));
    EXPECT_TRUE(fs::is_directory(dir.file("out")));
    EXPECT_EQ(ReadBytes(dir.file("out/kept")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"});
    // Here the parent folder is missing, and the write must not create it.
    EXPECT_FALSE(WriteFileText(dir.file("missing/out"), "new"));
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

TEST(ToolFiles, ReadingTellsAMissingFileFromAnEmptyOne) {
    TempDir dir;
    std::string text = "left alone";
    EXPECT_FALSE(ReadFileText(dir.file("missing"), &text));
    WriteBytes(dir.file("empty"), {});
    // An empty file counts as a successful read, and the text from before must be gone.
    EXPECT_TRUE(ReadFileText(dir.file("empty"), &text));
    EXPECT_EQ(text, "");
    // Larger than one read of the helper's buffer.
    std::string large(200000, 'x');
    // One odd byte deep inside reveals blocks that are swapped or repeated; equal letters alone
    // would reveal only a wrong length.
    large[123456] = 'y';
    ASSERT_TRUE(WriteFileText(dir.file("large"), large));
    EXPECT_TRUE(ReadFileText(dir.file("large"), &text));
    EXPECT_EQ(text, large);
}

TEST(ToolFiles, TheProgramsFolderIsWhereItLiesWhateverItWasCalled) {
    // Both names must give the same folder, so the answer cannot come from the argument.
    EXPECT_EQ(fs::path(ProgramDirectory("somewhere/else")), fs::canonical(VANTOREL_BUILD_DIR));
    EXPECT_EQ(fs::path(ProgramDirectory("test_tool_files")), fs::canonical(VANTOREL_BUILD_DIR));
}

}  // namespace
