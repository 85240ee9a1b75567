#include "resources/prc/prc.h"

// Most significant byte first, as the database format stores every number.
static void PutBigEndian(uint8_t *bytes, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) {
        bytes[i] = uint8_t(value);
        value >>= 8;
    }
}

void prcuint16tobuf(uint8_t *bytes, uint32_t value) { PutBigEndian(bytes, value, 2); }
void prcuint24tobuf(uint8_t *bytes, uint32_t value) { PutBigEndian(bytes, value, 3); }
void prcuint32tobuf(uint8_t *bytes, uint32_t value) { PutBigEndian(bytes, value, 4); }
