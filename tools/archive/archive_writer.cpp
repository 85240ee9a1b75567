#include "archive_writer.h"

#include "tool_files.h"

static void PutLE(std::vector<uint8_t> &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> IndexRecord(const std::string &type, uint16_t id, uint32_t position,
                                 uint32_t length) {
    uint32_t code = 0;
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
