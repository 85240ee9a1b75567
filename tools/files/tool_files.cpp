/*
 * Reads a file block by block to its end, and writes one by filling a temporary file that is
 * renamed over the target only after the write and the close succeed. The byte and text functions
 * share the same two helpers. The program's folder comes from the /proc link to the running
 * executable.
 */
#include "tool_files.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

template <typename Container>
bool ReadWhole(const std::string &path, Container *content) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    content->clear();
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content->insert(content->end(), buffer, buffer + got);
    // A count of 0 means either the end or an error, and ferror tells which. After an error
    // content holds what was read so far.
    bool read = !std::ferror(file);
    std::fclose(file);
    return read;
}

bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        // One call may take only part of the data; the loop goes on from there.
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool WriteWhole(const std::string &path, const char *data, size_t size) {
    // A name of this process's own, so two tools writing one file never share it.
    std::string temporary = path + ".tmp" + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    bool written = WriteAll(fd, data, size);
    // A failed write may be reported only at close, so this result counts too.
    if (close(fd) != 0) written = false;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

}  // namespace

bool ReadFileBytes(const std::string &path, std::vector<uint8_t> *bytes) { return ReadWhole(path, bytes); }
bool ReadFileText(const std::string &path, std::string *text) { return ReadWhole(path, text); }

bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    return WriteWhole(path, reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

bool WriteFileText(const std::string &path, const std::string &text) {
    return WriteWhole(path, text.data(), text.size());
}

std::string ProgramDirectory(const char *argv0) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = length > 0 ? std::string(self, size_t(length)) : std::string(argv0);
    size_t slash = path.rfind('/');
    // /usr/bin/tool gives /usr/bin, /tool gives / and a bare tool gives the current folder.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
