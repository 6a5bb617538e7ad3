#include "volume/SimdLevel.h"

#include <hwy/targets.h>

#include <cstdint>
#include <cstdlib>

std::vector<SimdLevel> SupportedSimdLevels() {
    // Asked once: renders on several threads may start at the same time.
    static const std::vector<SimdLevel> supported = [] {
        std::vector<SimdLevel> levels{SimdLevel::Scalar};
        // Highway's answer also checks that the system saves the wider
        // registers; its AVX2 target takes fused multiply-adds with it, and
        // its AVX3 one AVX-512 F, VL, DQ and BW.
        const int64_t targets = hwy::SupportedTargets();
#if HWY_ARCH_X86_64
        (void)targets;
        // Every x86-64 processor has SSE2.
        levels.push_back(SimdLevel::Sse2);
        if ((targets & HWY_AVX2) != 0) {
            levels.push_back(SimdLevel::Avx2);
            if ((targets & HWY_AVX3) != 0) {
                levels.push_back(SimdLevel::Avx512);
            }
        }
#elif HWY_ARCH_ARM_A64
        // Every aarch64 processor has NEON, with fused multiply-adds.
        (void)targets;
        levels.push_back(SimdLevel::Neon);
#else
        (void)targets;
#endif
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
