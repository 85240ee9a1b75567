// A libFuzzer program over one harness, named by FUZZ_HARNESS at build time.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FUZZ_HARNESS(data, size);
    return 0;
}
