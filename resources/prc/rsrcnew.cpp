#include "resources/prc/prc.h"

// A resource and a record share one entry layout; only the meaning of the fields differs.
PrcEntry *prcnewresource(void) { return prcnewrecord(); }
