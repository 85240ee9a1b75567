#include "resources/prc/prc.h"

// The earliest entry in file order wins when a type and id appear twice.
PrcEntry *prcgetresource(PrcDatabase *database, uint32_t type, uint16_t id) {
    prc_errno = PRC_OK;
    for (PrcEntry *entry = database->entries; entry; entry = entry->next) {
        if (entry->type == type && entry->id == id) return entry;
    }
    return 0;
}
