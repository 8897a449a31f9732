// Generated reports from a seed taken from the input: the engine must
// print, text by text and at the same places, what the band reference
// says (see tests/platform/report/BandReference.h). A difference prints
// the report as .frf text and stops the run as a crash does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/platform/report/BandGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size && i < 64; ++i) seed = (seed ^ data[i]) * 16777619u;
    const QString difference = bandref::EngineDifference(bandref::RandomSpec(seed));
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "seed %u\n%s\n", seed, qPrintable(difference));
        std::abort();
    }
    return 0;
}
