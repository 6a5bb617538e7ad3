// The renderer's kernels, one source compiled once per vector width by
// Highway: this file includes itself through hwy/foreach_target.h, once for
// each target, and every width's code lands in its own namespace
// (corvane_volume::N_AVX2 and so on) with that width's instructions allowed
// there alone. Nothing runs before the processor check: the table at the
// end only hands out a width SupportedSimdLevels found.

// Corvane's widths: no SVE (its vectors are as wide as the machine makes
// them, and the kernels size their scratch at compile time) and no AVX-512
// extensions beyond the ones AVX3 takes.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_AVX3_DL | HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128)
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "volume/VolumeKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "volume/VolumeKernelBody.h"

HWY_BEFORE_NAMESPACE();
namespace corvane_volume {
namespace HWY_NAMESPACE {

#if !(HWY_ARCH_X86 && HWY_TARGET == HWY_EMU128)
// The processor's full vectors of this target. Not x86's portable 2-double
// code: without SSSE3 it is slower than one double at a time (11.9 s against
// 10.1 s for a 350^3 render of 16 charges), so those processors take that.
const VolumeKernel kFullWidthKernel = kKernelOf<Lanes<hn::ScalableTag<double>>>;
#endif

#if HWY_TARGET == HWY_STATIC_TARGET
// One double at a time: the plain form, for processors without vectors worth
// the name and for comparisons (CORVANE_SIMD=scalar).
const VolumeKernel kOneDoubleKernel = kKernelOf<ScalarLanes>;
#endif

} // namespace HWY_NAMESPACE
} // namespace corvane_volume
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "volume/SimdLevel.h"

#include <hwy/targets.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The kernels of each width this build compiled, and the target they need.
struct Width {
    SimdLevel level;
    int64_t target;
    const VolumeKernel* kernel;
};

namespace v = corvane_volume;

// Narrowest first; of two entries for one level the later, better one wins.
constexpr Width kWidths[] = {
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSSE3)
    {SimdLevel::Sse2, HWY_SSSE3, &v::N_SSSE3::kFullWidthKernel},
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSE4)
    {SimdLevel::Sse2, HWY_SSE4, &v::N_SSE4::kFullWidthKernel},
#endif
#if HWY_ARCH_ARM_A64 && (HWY_TARGETS & HWY_NEON)
    {SimdLevel::Neon, HWY_NEON, &v::N_NEON::kFullWidthKernel},
#endif
// Highway's AVX2 target takes fused multiply-adds with it, its AVX3 one
// AVX-512 F, VL, DQ and BW.
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX2)
    {SimdLevel::Avx2, HWY_AVX2, &v::N_AVX2::kFullWidthKernel},
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX3)
    {SimdLevel::Avx512, HWY_AVX3, &v::N_AVX3::kFullWidthKernel},
#endif
    {SimdLevel::Scalar, HWY_STATIC_TARGET, &v::HWY_NAMESPACE::kOneDoubleKernel},
};

} // namespace

std::vector<SimdLevel> SupportedSimdLevels() {
    // Asked once: renders on several threads may start at the same time.
    // Highway's answer also checks that the system saves the wider
    // registers.
    static const std::vector<SimdLevel> supported = [] {
        const int64_t targets = hwy::SupportedTargets();
        std::vector<SimdLevel> levels{SimdLevel::Scalar};
        for (const Width& width : kWidths) {
            if ((targets & width.target) != 0 &&
                std::find(levels.begin(), levels.end(), width.level) == levels.end()) {
                levels.push_back(width.level);
            }
        }
        return levels;
    }();
    return supported;
}

const VolumeKernel& VolumeKernelFor(SimdLevel level) {
    const int64_t targets = hwy::SupportedTargets();
    const VolumeKernel* kernel = &v::HWY_NAMESPACE::kOneDoubleKernel;
    for (const Width& width : kWidths) {
        if (width.level == level && (targets & width.target) != 0) {
            kernel = width.kernel;
        }
    }
    return *kernel;
}

#endif
