// A libFuzzer program over one harness, named by FUZZ_TARGET at build time.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/harness.h"

static const FuzzTarget &Target(void) {
    static const FuzzTarget *target = FindFuzzTarget(FUZZ_TARGET);
    if (!target) {
        fprintf(stderr, "no fuzz harness is named %s\n", FUZZ_TARGET);
        abort();
    }
    return *target;
}

// A variant's byte bound becomes the fuzzer's longest input, unless the
// command line names one: inputs past it would only be passed over.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    if (Target().largestInput == 0) return 0;
    for (int i = 1; i < *argc; i++)
        if (strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
    static std::string option = "-max_len=" + std::to_string(Target().largestInput);
    static std::vector<char *> arguments((*argv), (*argv) + *argc);
    arguments.insert(arguments.begin() + 1, option.data());
    arguments.push_back(nullptr);
    *argc = int(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Target().harness(data, size);
    return 0;
}
