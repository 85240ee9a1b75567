#include "resources/prc/prc.h"

// While the list is read, data holds the content's offset (see read_records).
int prcfreadrecord(FILE *stream, PrcEntry *item) {
    uint8_t bytes[PRC_RECORD_ITEM_SIZE];
    if (fread(bytes, sizeof bytes, 1, stream) != 1) return -1;
    item->data = reinterpret_cast<void *>(uintptr_t(prcbuftouint32(bytes)));
    item->attributes = bytes[4];
    item->uniqueID = prcbuftouint24(bytes + 5);
    return 0;
}
