// A libFuzzer program over one harness, named by FUZZ_TARGET at build time.
#include <stdio.h>
#include <stdlib.h>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const FuzzTarget *target = FindFuzzTarget(FUZZ_TARGET);
    if (!target) {
        fprintf(stderr, "no fuzz harness is named %s\n", FUZZ_TARGET);
        abort();
    }
    target->harness(data, size);
    return 0;
}
