#include "built_archive.h"

#include <algorithm>
#include <cstring>

#include "platform/SDLinterface.h"
#include "resources/resources.h"
#include "sound/samples.h"
#include "support/support.h"

void UseBuiltArchive() {
    ResetArchive();
    std::string directory = std::string(VANTOREL_BUILD_DIR) + "/";
    std::strncpy(LocalDirectory, directory.c_str(), sizeof LocalDirectory - 1);
}

void CopyBuiltArchive(const std::string &directory) {
    for (const char *name : {"index.bin", "data.bin"})
        WriteBytes(directory + "/" + name, ReadBytes(std::string(VANTOREL_BUILD_DIR) + "/" + name));
}

std::vector<uint8_t> BuiltResource(uint32_t type, uint16_t id) {
    uint8_t *block = DmGetResource(type, id);
    if (!block) return {};
    std::vector<uint8_t> content(block + 4, block + 4 + ResourceLength(block));
    Free(block);
    return content;
}

uint32_t LittleEndian(const uint8_t *bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = value << 8 | bytes[i];
    return value;
}

std::vector<ArchiveEntry> BuiltArchiveWithLevels(const std::vector<std::vector<uint8_t>> &levels) {
    std::vector<uint8_t> index = ReadBytes(std::string(VANTOREL_BUILD_DIR) + "/index.bin");
    std::vector<uint8_t> data = ReadBytes(std::string(VANTOREL_BUILD_DIR) + "/data.bin");
    std::vector<ArchiveEntry> entries;
    for (size_t at = 0; at + INDEX_RECORD_SIZE <= index.size(); at += INDEX_RECORD_SIZE) {
        uint32_t type = LittleEndian(&index[at], 4);
        ArchiveEntry entry;
        for (int shift = 24; shift >= 0; shift -= 8) entry.type.push_back(char(type >> shift));
        entry.id = uint16_t(LittleEndian(&index[at + 4], 2));
        uint32_t position = LittleEndian(&index[at + 6], 4), length = LittleEndian(&index[at + 10], 4);
        if (entry.type == "lvl_" || position + uint64_t(length) > data.size()) continue;
        entry.bytes.assign(data.begin() + position, data.begin() + position + length);
        entries.push_back(entry);
    }
    for (size_t id = 0; id < levels.size(); id++) entries.push_back({"lvl_", uint16_t(id), levels[id]});
    return entries;
}

const ArchiveEntry *FindSound(const std::vector<ArchiveEntry> &entries, const char *type, uint16_t id) {
    for (const ArchiveEntry &entry : entries) {
        if (entry.type == type && entry.id == id && entry.bytes.size() >= 8) return &entry;
    }
    return nullptr;
}

std::vector<int16_t> DecodedSound(const std::vector<ArchiveEntry> &entries, const char *type, uint16_t id,
                                  int32_t volume) {
    const ArchiveEntry *sound = FindSound(entries, type, id);
    if (!sound) return {};
    const std::vector<uint8_t> &bytes = sound->bytes;
    uint32_t count = std::min<uint32_t>(LittleEndian(bytes.data(), 4), uint32_t(bytes.size() - 8));
    std::vector<int16_t> pcm(2 * size_t(count));
    adpcm2pcm(pcm.data(), bytes.data() + 8, count);
    for (int16_t &value : pcm) value = int16_t(std::max(value * volume / 256, -32767));
    return pcm;
}

size_t FindRun(const std::vector<int16_t> &whole, const std::vector<int16_t> &part, size_t from) {
    if (from > whole.size() || part.empty()) return std::string::npos;
    auto at = std::search(whole.begin() + long(from), whole.end(), part.begin(), part.end());
    return at == whole.end() ? std::string::npos : size_t(at - whole.begin());
}

std::vector<int16_t> RepeatingSlice(const std::vector<int16_t> &pcm, size_t from, size_t count) {
    std::vector<int16_t> part;
    for (size_t i = 0; i < count; i++) part.push_back(pcm[(from + i) % pcm.size()]);
    return part;
}
