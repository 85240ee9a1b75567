/*
 * Opens by path; prcfpopen then owns the stream, even when it fails.
 */
#include "resources/prc/prc.h"

PrcDatabase *prcopen(const char *path, int mode) {
    prc_errno = PRC_OK;
    FILE *stream = fopen(path, "rb");
    if (!stream) {
        prc_errno = PRC_OPEN_FAILED;
        return 0;
    }
    return prcfpopen(stream, mode);
}
