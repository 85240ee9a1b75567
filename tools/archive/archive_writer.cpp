/*
 * Turns resources into an index of fixed-size records and one run of data bytes, and back.
 * WriteArchive builds both in memory, taking the data's size before each append as the resource's
 * position, and writes the files only after each type has passed its check. ReadArchive picks the
 * fields out at offsets 0, 4, 6 and 10, so those offsets and the field order in IndexRecord must
 * change together.
 */
#include "archive_writer.h"

#include "resources/archive.h"
#include "tool_files.h"

static void PutLE(std::vector<uint8_t> &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> IndexRecord(const std::string &type, uint16_t id, uint32_t position,
                                 uint32_t length) {
    uint32_t code = 0;
    // The first character ends up highest: "bg__" becomes 0x62675F5F, which PutLE stores as 5F 5F
    // 67 62. A shorter type is padded with spaces.
    for (size_t i = 0; i < 4; i++) code = (code << 8) | uint8_t(i < type.size() ? type[i] : ' ');
    std::vector<uint8_t> record;
    PutLE(record, code, 4);
    PutLE(record, id, 2);
    PutLE(record, position, 4);
    PutLE(record, length, 4);
    return record;
}

std::string WriteArchive(const std::vector<ArchiveEntry> &entries, const std::string &indexPath,
                         const std::string &dataPath) {
    std::vector<uint8_t> index, data;
    for (const ArchiveEntry &entry : entries) {
        if (entry.type.size() != 4) return "resource type '" + entry.type + "' is not four characters";
        std::vector<uint8_t> record = IndexRecord(entry.type, entry.id, uint32_t(data.size()),
                                                  uint32_t(entry.bytes.size()));
        index.insert(index.end(), record.begin(), record.end());
        data.insert(data.end(), entry.bytes.begin(), entry.bytes.end());
    }
    if (!WriteFileBytes(indexPath, index)) return "cannot write " + indexPath;
    if (!WriteFileBytes(dataPath, data)) return "cannot write " + dataPath;
    return "";
}

uint32_t LittleEndian(const uint8_t *bytes, int count) {
    uint32_t value = 0;
    // Goes from the last byte down: 34 12 gives 0x12, then 0x1234.
    for (int i = count - 1; i >= 0; i--) value = value << 8 | bytes[i];
    return value;
}

bool ReadArchive(const std::string &indexPath, const std::string &dataPath, std::vector<ArchiveEntry> *entries) {
    std::vector<uint8_t> index, data;
    if (!ReadFileBytes(indexPath, &index) || !ReadFileBytes(dataPath, &data)) return false;
    entries->clear();
    // A tail shorter than one record is ignored.
    for (size_t at = 0; at + INDEX_RECORD_SIZE <= index.size(); at += INDEX_RECORD_SIZE) {
        uint32_t type = LittleEndian(&index[at], 4), position = LittleEndian(&index[at + 6], 4),
                 length = LittleEndian(&index[at + 10], 4);
        // Added in 64 bits, since in 32 bits 0xFFFFFFFF + 2 would wrap to 1 and pass.
        if (uint64_t(position) + length > data.size()) continue;
        std::string name = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
        entries->push_back({name, uint16_t(LittleEndian(&index[at + 4], 2)),
                            std::vector<uint8_t>(data.data() + position, data.data() + position + length)});
    }
    return true;
}
