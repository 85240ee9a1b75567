/*
 * Reads the fixed-size header from where the stream stands and decodes its big-endian fields. The
 * two info-block offsets go back separately, since the header struct has room only for the loaded
 * blocks.
 */
#include <string.h>

#include "resources/prc/prc.h"

int prcfreadheader(FILE *stream, PrcHeader *header, uint32_t *appInfoOffset,
                   uint32_t *sortInfoOffset) {
    uint8_t bytes[PRC_HEADER_SIZE];
    size_t got = fread(bytes, sizeof bytes, 1, stream);
    // One item of 78 bytes is asked for, so a shorter file gives 0 and leaves the outputs
    // untouched.
    if (got != 1) {
        fprintf(stderr, "\nfread error... return:%i\n", int(got));
        fprintf(stderr, "\nftell:%i", int(ftell(stream)));
        return -1;
    }
    // Also nulls appInfo and sortInfo, which prcdestroy frees when set.
    memset(header, 0, sizeof *header);
    // Text of at most 32 bytes: copying stops at a zero byte, the rest stays zero.
    for (int i = 0; i < PRC_NAME_SIZE && bytes[i]; i++) header->name[i] = char(bytes[i]);
    header->attributes = prcbuftouint16(bytes + 32);
    header->version = prcbuftouint16(bytes + 34);
    header->creationDate = prcbuftouint32(bytes + 36);
    header->modificationDate = prcbuftouint32(bytes + 40);
    header->backupDate = prcbuftouint32(bytes + 44);
    header->modificationNumber = prcbuftouint32(bytes + 48);
    *appInfoOffset = prcbuftouint32(bytes + 52);
    *sortInfoOffset = prcbuftouint32(bytes + 56);
    header->type = prcbuftouint32(bytes + 60);
    header->creator = prcbuftouint32(bytes + 64);
    header->count = prcbuftouint16(bytes + 76);
    return 0;
}
