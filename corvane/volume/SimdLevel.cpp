#include "volume/SimdLevel.h"

#include <cstdlib>

std::vector<SimdLevel> SupportedSimdLevels() {
    // Asked once: renders on several threads may start at the same time.
    static const std::vector<SimdLevel> supported = [] {
        // Every x86-64 processor has SSE2.
        std::vector<SimdLevel> levels{SimdLevel::Scalar, SimdLevel::Sse2};
        // Also checks that the system saves the wider registers.
        __builtin_cpu_init();
        // The AVX2 and AVX-512 kernels also take fused multiply-adds.
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
            levels.push_back(SimdLevel::Avx2);
            if (__builtin_cpu_supports("avx512f")) {
                levels.push_back(SimdLevel::Avx512);
            }
        }
        return levels;
    }();
    return supported;
}

const char* SimdLevelName(SimdLevel level) {
    switch (level) {
    case SimdLevel::Avx512:
        return "avx512";
    case SimdLevel::Avx2:
        return "avx2";
    case SimdLevel::Sse2:
        return "sse2";
    case SimdLevel::Scalar:
        break;
    }
    return "scalar";
}

SimdLevel SimdLevelFor(std::string_view request, const std::vector<SimdLevel>& supported) {
    SimdLevel chosen = supported.back();
    for (const SimdLevel level :
         {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (request == SimdLevelName(level)) {
            // The widest supported width that is not wider than the one asked for.
            chosen = SimdLevel::Scalar;
            for (const SimdLevel have : supported) {
                if (have <= level) {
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
