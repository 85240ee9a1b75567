#include "resources/prc/prc.h"
#include "resources/archive.h"

// Leaves the stream alone: the caller decides whether it stays open.
int prcdestroy(PrcDatabase *database) {
    prc_errno = PRC_OK;
    PrcEntry *entry = database->entries;
    while (entry) {
        PrcEntry *next = entry->next;
        if (entry->data) Free(entry->data);
        Free(entry);
        entry = next;
    }
    if (database->header.appInfo) Free(database->header.appInfo);
    if (database->header.sortInfo) Free(database->header.sortInfo);
    Free(database);
    return 0;
}
