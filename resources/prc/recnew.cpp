/*
 * Allocates a zeroed entry, so data and next start null; null when Malloc fails.
 */
#include <string.h>

#include "resources/prc/prc.h"
#include "resources/archive.h"

PrcEntry *prcnewrecord(void) {
    prc_errno = PRC_OK;
    PrcEntry *entry = static_cast<PrcEntry *>(Malloc(sizeof(PrcEntry)));
    if (entry) memset(entry, 0, sizeof *entry);
    return entry;
}
