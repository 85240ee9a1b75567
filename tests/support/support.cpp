/*
 * Gives tests temporary folders, whole-file access, archives, a headless start and the output of
 * commands or child processes. Failed writes are reported to gtest, while the read helpers drop
 * the result of the read. AsUnprivileged carries the child's text back through a pipe that
 * ReadToEnd drains.
 */
#include "support.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "tool_files.h"

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) ADD_FAILURE() << "cannot create a temporary directory";
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // With an error code to fill, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> ReadBytes(const std::string &path) {
    std::vector<uint8_t> bytes;
    ReadFileBytes(path, &bytes);
    return bytes;
}

std::string ReadText(const std::string &path) {
    std::string text;
    ReadFileText(path, &text);
    return text;
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    // The assertion leaves only this function; the calling test continues with the failure
    // recorded.
    ASSERT_TRUE(WriteFileBytes(path, bytes)) << "cannot write " << path;
}

bool FileExists(const std::string &path) { return std::filesystem::exists(path); }

void WriteTestArchive(const std::string &directory, const std::vector<ArchiveEntry> &entries) {
    std::string error = WriteArchive(entries, directory + "/index.bin", directory + "/data.bin");
    ASSERT_EQ(error, "");
}

void StartHeadlessIn(const TempDir &dir) {
    ResetArchive();
    HeadlessStart(dir.path().c_str());
}

std::string CommandOutput(const std::string &command) {
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
    return text;
}

std::string ReadToEnd(int fd) {
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    close(fd);
    return text;
}

std::string AsUnprivileged(const std::function<std::string()> &steps) {
    int fds[2];
    if (pipe(fds) != 0) return "<no pipe>";
    // Output still buffered here would be copied into the child and could be printed twice.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The group goes first, because after setuid the process may no longer change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string said = steps();
        bool written = write(fds[1], said.data(), said.size()) == ssize_t(said.size());
        _exit(written ? 0 : 4);
    }
    close(fds[1]);
    // Read before waiting: a text larger than the pipe's buffer would block the child in write
    // while the parent waited for its exit.
    const std::string text = ReadToEnd(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "<the child failed>";
}
