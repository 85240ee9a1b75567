// vantorel-pack MANIFEST INDEX DATA
// Each manifest line is "type id file": the file's bytes become that resource.
#include <cstdio>
#include <sstream>

#include "archive_writer.h"
#include "tool_files.h"

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s MANIFEST INDEX DATA\n", argv[0]);
        return 2;
    }
    std::string text;
    if (!ReadFileText(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    std::vector<ArchiveEntry> entries;
    std::istringstream manifest(text);
    std::string line;
    // Empty lines are counted too, so the number in a message matches the manifest.
    for (int number = 1; std::getline(manifest, line); number++) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        ArchiveEntry entry;
        unsigned id = 0;
        std::string path;
        // Fields end at white space, so a path cannot contain any, and words after the third are
        // ignored. An id of 65536 is refused because the cast below would turn it into 0.
        if (!(fields >> entry.type >> id >> path) || id > 0xFFFF) {
            std::fprintf(stderr, "%s:%d: expected \"type id file\"\n", argv[1], number);
            return 1;
        }
        if (!ReadFileBytes(path, &entry.bytes)) {
            std::fprintf(stderr, "%s:%d: cannot read %s\n", argv[1], number, path.c_str());
            return 1;
        }
        entry.id = uint16_t(id);
        entries.push_back(std::move(entry));
    }
    // Reached only when each line was good, so a bad manifest leaves the archive's files
    // untouched. The length of each type is checked in this call.
    std::string error = WriteArchive(entries, argv[2], argv[3]);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
