// Writes a resource archive: index.bin (14-byte little-endian records) and
// data.bin (the resources' bytes, one after another); and reads one back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveEntry {
    std::string type;            // four characters, e.g. "bg__"
    uint16_t id;
    std::vector<uint8_t> bytes;
};

// Returns an empty string on success, else what went wrong.
std::string WriteArchive(const std::vector<ArchiveEntry> &entries, const std::string &indexPath,
                         const std::string &dataPath);

// The 14-byte index record of a resource at this position.
std::vector<uint8_t> IndexRecord(const std::string &type, uint16_t id, uint32_t position,
                                 uint32_t length);

// The resources of an archive in the order of its index; a record reaching past
// data.bin is left out. False when either file cannot be read.
bool ReadArchive(const std::string &indexPath, const std::string &dataPath, std::vector<ArchiveEntry> *entries);

// The number stored in count bytes, least significant first.
uint32_t LittleEndian(const uint8_t *bytes, int count);
