// Helpers shared by the test programs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive_writer.h"

// A fresh directory under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A whole file; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string &path);
std::string ReadText(const std::string &path);
void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);
bool FileExists(const std::string &path);
// What a shell command writes to its standard output.
std::string CommandOutput(const std::string &command);
// What can still be read from fd until its other end closes; fd is closed.
std::string ReadToEnd(int fd);
// Runs steps in a child process that can write only where any user can (as
// root it becomes nobody first, since root writes anywhere) and returns what
// they returned, or "<the child failed>". Folders it must reach need to be
// open to all.
std::string AsUnprivileged(const std::function<std::string()> &steps);

// Writes index.bin and data.bin into directory; fails the test on error.
void WriteTestArchive(const std::string &directory, const std::vector<ArchiveEntry> &entries);

// Starts the headless platform with its program directory in dir and the
// archive state forgotten, so each test sees only its own files.
void StartHeadlessIn(const TempDir &dir);
