#include "volume/SimdLevel.h"

#include <cstdlib>

// SupportedSimdLevels is beside the kernels, in volume/VolumeKernel.cpp: it
// lists the widths this build compiled.

const char* SimdLevelName(SimdLevel level) {
    switch (level) {
    case SimdLevel::Avx512:
        return "avx512";
    case SimdLevel::Avx2:
        return "avx2";
    case SimdLevel::Neon:
        return "neon";
    case SimdLevel::Sse2:
        return "sse2";
    case SimdLevel::Scalar:
        break;
    }
    return "scalar";
}

int SimdLevelLanes(SimdLevel level) {
    switch (level) {
    case SimdLevel::Avx512:
        return 8;
    case SimdLevel::Avx2:
        return 4;
    case SimdLevel::Neon:
    case SimdLevel::Sse2:
        return 2;
    case SimdLevel::Scalar:
        break;
    }
    return 1;
}

SimdLevel SimdLevelFor(std::string_view request, const std::vector<SimdLevel>& supported) {
    SimdLevel chosen = supported.back();
    for (const SimdLevel level : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Neon,
                                  SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (request == SimdLevelName(level)) {
            // The widest supported width that is not wider than the one
            // asked for: "sse2" gives NEON's 2 doubles on aarch64.
            chosen = SimdLevel::Scalar;
            for (const SimdLevel have : supported) {
                if (SimdLevelLanes(have) <= SimdLevelLanes(level)) {
                    chosen = have;
                }
            }
        }
    }
    return chosen;
}

SimdLevel ChosenSimdLevel() {
    const char* request = std::getenv("CORVANE_SIMD");
    return SimdLevelFor(request == nullptr ? "" : request, SupportedSimdLevels());
}
