#include "resources/prc/prc.h"

// While the list is read, data holds the content's offset (see read_records).
int prcfreadresource(FILE *stream, PrcEntry *item) {
    uint8_t bytes[PRC_RESOURCE_ITEM_SIZE];
    if (fread(bytes, sizeof bytes, 1, stream) != 1) return -1;
    item->type = prcbuftouint32(bytes);
    item->id = prcbuftouint16(bytes + 4);
    item->data = reinterpret_cast<void *>(uintptr_t(prcbuftouint32(bytes + 6)));
    return 0;
}
