// A Palm database read from memory, as a track pack is read from its file, and
// every entry it lists looked up again by type and id.
#include <stdio.h>

#include "fuzz/harness.h"
#include "resources/prc/prc.h"

// Every byte of an accepted entry is read, so a block shorter than its size shows.
static uint32_t Touch(const PrcEntry *entry) {
    uint32_t sum = 0;
    const uint8_t *bytes = static_cast<const uint8_t *>(entry->data);
    for (uint32_t i = 0; i < entry->size; i++) sum += bytes[i];
    return sum;
}

static void CheckEntries(PrcDatabase *database, size_t fileSize) {
    int resources = database->header.attributes & PRC_ATTR_RESOURCE;
    uint32_t listed = 0;
    for (PrcEntry *entry = database->entries; entry; entry = entry->next, listed++) {
        FUZZ_CHECK(listed < database->header.count);
        FUZZ_CHECK(entry->size <= PRC_MAX_ENTRY_SIZE && entry->size <= fileSize);
        FUZZ_CHECK((entry->size == 0) == (entry->data == nullptr));
        volatile uint32_t sum = Touch(entry);   // kept, so the reads are not optimised away
        (void)sum;
        if (!resources) continue;
        // The first entry of a type and id is the one a lookup finds.
        PrcEntry *found = prcgetresource(database, entry->type, entry->id);
        FUZZ_CHECK(found != nullptr && found->type == entry->type && found->id == entry->id);
    }
    FUZZ_CHECK(listed == database->header.count);
    FUZZ_CHECK(database->header.appInfoSize <= fileSize && database->header.sortInfoSize <= fileSize);
}

std::string FuzzPrc(const uint8_t *data, size_t size) {
    std::string copy(reinterpret_cast<const char *>(data), size);
    FILE *stream = fmemopen(copy.data(), size, "rb");
    FUZZ_CHECK(stream != nullptr);
    PrcDatabase *database = prcfpopen(stream, 0);
    if (!database) return "rejected, error " + std::to_string(prcgeterrno());
    CheckEntries(database, size);
    std::string summary = "open, " + std::to_string(database->header.count) + " entries";
    prcclose(database);
    return summary;
}
