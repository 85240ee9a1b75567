// vantorel-tapc SCHEDULE.taps OUT.bin
// Turns a kept tap schedule into the resource the game reads beside its level.
#include <cstdio>

#include "schedule_bytes.h"
#include "tool_files.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCHEDULE OUT\n", argv[0]);
        return 2;
    }
    std::string text, error;
    if (!ReadFileText(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    Schedule schedule;
    uint32_t levelHash = 0;
    std::vector<uint8_t> bytes;
    if (ScheduleFromText(text, &schedule, &levelHash, &error)) bytes = ScheduleBytes(schedule, &error);
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteFileBytes(argv[2], bytes)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
