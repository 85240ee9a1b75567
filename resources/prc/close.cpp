/*
 * Closes the stream, then has prcdestroy free everything, the database included.
 */
#include "resources/prc/prc.h"

int prcclose(PrcDatabase *database) {
    prc_errno = PRC_OK;
    if (database->stream) fclose(database->stream);
    database->stream = 0;
    return prcdestroy(database);
}
