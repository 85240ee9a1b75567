// Samples built in the test, laid out as the loader lays them out.
#pragma once
#include <cstdint>
#include <vector>

#include "sound/samples.h"

class TestSample {
public:
    TestSample(const std::vector<int16_t> &pcm, int32_t loopControl)
        : words_(2 + (pcm.size() + 1) / 2) {
        record()->count = int32_t(pcm.size());
        record()->loopControl = loopControl;
        for (size_t i = 0; i < pcm.size(); i++) SampleData(record())[i] = pcm[i];
    }
    SampleRecord *record() { return reinterpret_cast<SampleRecord *>(words_.data()); }
    const int16_t *data() { return SampleData(record()); }

    static TestSample Constant(int16_t value, size_t count, int32_t loopControl) {
        return TestSample(std::vector<int16_t>(count, value), loopControl);
    }
    // Sample i holds the value i, so an output shows where it was read.
    static TestSample Ramp(size_t count, int32_t loopControl) {
        std::vector<int16_t> pcm(count);
        for (size_t i = 0; i < count; i++) pcm[i] = int16_t(i);
        return TestSample(pcm, loopControl);
    }

private:
    std::vector<int32_t> words_;
};
