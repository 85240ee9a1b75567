#include "resources/prc/prc.h"

// One error variable for every database: the reader is used from one thread.
int prc_errno;

int prcgeterrno(void) { return prc_errno; }
