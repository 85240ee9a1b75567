/*
 * Zeroes a header, without freeing blocks it pointed to, and sets version 1.
 */
#include <string.h>

#include "resources/prc/prc.h"

int prcinitheader(PrcHeader *header) {
    prc_errno = PRC_OK;
    memset(header, 0, sizeof *header);
    header->version = 1;
    return 0;
}
