// Palm database images built in a test from readable parts: a header, list
// items and content bytes, each written out here field by field so that the
// reader is never checked against its own writers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pdb {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline void PutBig(Bytes &bytes, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) bytes.push_back(uint8_t(value >> (8 * i)));
}

inline Bytes Text(const std::string &text) { return Bytes(text.begin(), text.end()); }

// count bytes counting up from first, so that a misplaced slice shows.
inline Bytes Filler(size_t count, uint8_t first = 0) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; i++) bytes[i] = uint8_t(first + i);
    return bytes;
}

enum : uint16_t { RecordDb = 0, ResourceDb = 1 };
enum : uint32_t { HeaderSize = 78, ResourceItemSize = 10, RecordItemSize = 8 };

struct HeaderFields {
    std::string name = "test";
    uint16_t attributes = ResourceDb;
    uint16_t count = 0;
    uint32_t appInfo = 0;
    uint32_t sortInfo = 0;
    uint16_t version = 1;
    uint32_t creationDate = 0, modificationDate = 0, backupDate = 0, modificationNumber = 0;
    std::string type = "Trck", creator = "Vtrl";
};

inline Bytes Header(const HeaderFields &h) {
    Bytes bytes(h.name.begin(), h.name.end());
    bytes.resize(32, 0);
    PutBig(bytes, h.attributes, 2);
    PutBig(bytes, h.version, 2);
    PutBig(bytes, h.creationDate, 4);
    PutBig(bytes, h.modificationDate, 4);
    PutBig(bytes, h.backupDate, 4);
    PutBig(bytes, h.modificationNumber, 4);
    PutBig(bytes, h.appInfo, 4);
    PutBig(bytes, h.sortInfo, 4);
    bytes = bytes + Text(h.type) + Text(h.creator);
    PutBig(bytes, 0, 4);   // unique-id seed
    PutBig(bytes, 0, 4);   // next entry list
    PutBig(bytes, h.count, 2);
    return bytes;
}

inline Bytes Header(uint16_t attributes, uint16_t count, uint32_t appInfo = 0,
                    uint32_t sortInfo = 0) {
    HeaderFields fields;
    fields.attributes = attributes;
    fields.count = count;
    fields.appInfo = appInfo;
    fields.sortInfo = sortInfo;
    return Header(fields);
}

inline Bytes ResourceItem(const std::string &type, uint16_t id, uint32_t offset) {
    Bytes bytes = Text(type);
    PutBig(bytes, id, 2);
    PutBig(bytes, offset, 4);
    return bytes;
}

inline Bytes RecordItem(uint32_t offset, uint8_t attributes, uint32_t uniqueId) {
    Bytes bytes;
    PutBig(bytes, offset, 4);
    bytes.push_back(attributes);
    PutBig(bytes, uniqueId, 3);
    return bytes;
}

struct Resource {
    std::string type;
    uint16_t id;
    Bytes content;
};

// A well-formed resource database: list, then the contents in list order.
inline Bytes ResourceDatabase(const std::vector<Resource> &resources) {
    Bytes list, contents;
    uint32_t offset = HeaderSize + ResourceItemSize * uint32_t(resources.size());
    for (const Resource &r : resources) {
        list = list + ResourceItem(r.type, r.id, offset + uint32_t(contents.size()));
        contents = contents + r.content;
    }
    return Header(ResourceDb, uint16_t(resources.size())) + list + contents;
}

}  // namespace pdb
