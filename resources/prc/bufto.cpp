/*
 * Decodes big-endian fields by shifts, independent of host byte order and alignment.
 */
#include "resources/prc/prc.h"

uint16_t prcbuftouint16(const uint8_t *bytes) { return uint16_t((bytes[0] << 8) | bytes[1]); }

uint32_t prcbuftouint24(const uint8_t *bytes) {
    return (uint32_t(bytes[0]) << 16) | (uint32_t(bytes[1]) << 8) | bytes[2];
}

uint32_t prcbuftouint32(const uint8_t *bytes) {
    // Widened first: as an int, 0x80 << 24 would overflow.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           bytes[3];
}
