/*
 * Offers the built archive in two forms: single resources through the game's reader, and a list of
 * entries that a test can change and write elsewhere. UseBuiltArchive has to run before
 * BuiltResource, which asks whatever archive the reader is pointed at. Sounds are found in the
 * entry list, decoded to 16-bit samples and searched for as exact runs, so one differing sample
 * prevents a match.
 */
#include "built_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/SDLinterface.h"
#include "resources/archive.h"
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
    // The block's first four bytes are not content and are left out; the copy is made before the
    // block is freed.
    std::vector<uint8_t> content(block + 4, block + 4 + ResourceLength(block));
    Free(block);
    return content;
}

std::vector<ArchiveEntry> BuiltArchiveWithLevels(const std::vector<std::vector<uint8_t>> &levels) {
    std::vector<ArchiveEntry> entries;
    const std::string build = VANTOREL_BUILD_DIR;
    EXPECT_TRUE(ReadArchive(build + "/index.bin", build + "/data.bin", &entries)) << "no archive in " << build;
    // The old levels go first because the new ones are numbered from 0 and would otherwise share
    // type and id with them.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const ArchiveEntry &e) { return e.type == "lvl_"; }),
                  entries.end());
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
    // FindSound ensures eight header bytes, so the subtraction cannot wrap. A stated count of 100
    // in a 48-byte entry is cut to 40, which gives 80 samples.
    uint32_t count = std::min<uint32_t>(LittleEndian(bytes.data(), 4), uint32_t(bytes.size() - 8));
    std::vector<int16_t> pcm(2 * size_t(count));
    adpcm2pcm(pcm.data(), bytes.data() + 8, count);
    for (int16_t &value : pcm) value = int16_t(std::max(value * volume / 256, -32767));
    return pcm;
}

size_t FindRun(const std::vector<int16_t> &whole, const std::vector<int16_t> &part, size_t from) {
    // std::search would report an empty part as found at once, so it is treated as absent.
    if (from > whole.size() || part.empty()) return std::string::npos;
    auto at = std::search(whole.begin() + long(from), whole.end(), part.begin(), part.end());
    return at == whole.end() ? std::string::npos : size_t(at - whole.begin());
}

std::vector<int16_t> RepeatingSlice(const std::vector<int16_t> &pcm, size_t from, size_t count) {
    std::vector<int16_t> part;
    // pcm must not be empty, since its size is the divisor. With 8 samples, four from position 6
    // are 6, 7, 0 and 1.
    for (size_t i = 0; i < count; i++) part.push_back(pcm[(from + i) % pcm.size()]);
    return part;
}
