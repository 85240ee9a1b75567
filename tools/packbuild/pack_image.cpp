/*
 * Builds the whole pack file in memory, after a separate check of the name. The contents are first
 * gathered into one list, whose order settles everything after it: the header takes its length,
 * the entry list gives each item's type, id and offset, and the contents follow in the same order.
 * The offsets are worked out before any content is written, so the sizes counted must match the
 * bytes put out.
 */
#include "pack_image.h"

#include "resources/prc/prc.h"
#include "resources/resources.h"
#include "resources/schedules.h"

namespace {

constexpr uint16_t kVersion = 1;
constexpr uint32_t kPackType = RscType("Trck");
constexpr uint32_t kPackCreator = RscType("Vtrl");
// Palm tools leave two zero bytes between the entry list and the first content.
constexpr size_t kListGap = 2;

struct Resource {
    uint32_t type;
    uint16_t id;
    std::vector<uint8_t> bytes;
};

void Put16(std::vector<uint8_t> *out, uint32_t value) {
    uint8_t bytes[2];
    prcuint16tobuf(bytes, value);
    out->insert(out->end(), bytes, bytes + 2);
}

void Put32(std::vector<uint8_t> *out, uint32_t value) {
    uint8_t bytes[4];
    prcuint32tobuf(bytes, value);
    out->insert(out->end(), bytes, bytes + 4);
}

// Dates stay 0 so that the same sources always give the same bytes.
void PutHeader(std::vector<uint8_t> *out, const std::string &name, size_t count) {
    std::string stored = name.substr(0, PRC_NAME_SIZE - 1);
    out->insert(out->end(), stored.begin(), stored.end());
    // Pads the name with zeros to its fixed width; this counts from the start of out, so out must
    // be empty when the header is written.
    out->resize(PRC_NAME_SIZE, 0);
    Put16(out, PRC_ATTR_RESOURCE);
    Put16(out, kVersion);
    for (int field = 0; field < 6; field++) Put32(out, 0);   // dates, modification, info blocks
    Put32(out, kPackType);
    Put32(out, kPackCreator);
    Put32(out, 0);   // unique-id seed
    Put32(out, 0);   // next entry list
    Put16(out, uint32_t(count));
}

}  // namespace

std::string PackNameProblem(const std::string &name) {
    if (name.empty()) return "the pack name is empty";
    if (name.size() > kMaxPackNameLength)
        return "the pack name has " + std::to_string(name.size()) + " characters, at most " +
               std::to_string(kMaxPackNameLength) + " fit";
    for (char c : name) {
        // Bytes above 127 fail whether char is signed (below ' ') or unsigned (above '~').
        if (c < ' ' || c > '~') return "the pack name may hold only printable ASCII characters";
    }
    return "";
}

std::vector<uint8_t> PackImage(const std::string &name, const std::vector<LevelBytes> &levels,
                               const std::vector<std::vector<uint8_t>> &schedules) {
    std::vector<Resource> resources;
    std::vector<uint8_t> text(name.begin(), name.end());
    text.push_back(0);
    resources.push_back({RscType("name"), 0, text});
    for (size_t i = 0; i < levels.size(); i++)
        resources.push_back({RscType("lvl_"), uint16_t(i), {levels[i].begin(), levels[i].end()}});
    // After every level: a reader that stops at the first missing level id
    // never meets them.
    for (size_t i = 0; i < levels.size() && i < schedules.size(); i++)
        if (!schedules[i].empty()) resources.push_back({SCHEDULE_TYPE, uint16_t(i), schedules[i]});

    std::vector<uint8_t> out;
    PutHeader(&out, name, resources.size());
    // The header above takes 78 bytes with a 32-byte name, and each entry 10 (4 + 2 + 4). Three
    // resources put the first content at 78 + 30 + 2 = 110; a name "Demo" fills 5 bytes with its
    // zero, so level 0 starts at 115.
    uint32_t offset = uint32_t(PRC_HEADER_SIZE + PRC_RESOURCE_ITEM_SIZE * resources.size() + kListGap);
    for (const Resource &r : resources) {
        Put32(&out, r.type);
        Put16(&out, r.id);
        Put32(&out, offset);
        offset += uint32_t(r.bytes.size());
    }
    // Already counted in the offsets; without these bytes each would point two too far.
    out.resize(out.size() + kListGap, 0);
    for (const Resource &r : resources) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    return out;
}
