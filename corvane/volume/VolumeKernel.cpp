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

// The processor's full vectors of this target.
const VolumeKernel kFullWidthKernel = kKernelOf<Lanes<hn::ScalableTag<double>>>;

#if HWY_TARGET == HWY_STATIC_TARGET
// One double at a time: the plain form, for processors without vectors worth
// the name and for comparisons (CORVANE_SIMD=scalar).
const VolumeKernel kOneDoubleKernel = kKernelOf<Lanes<hn::CappedTag<double, 1>>>;
#endif

} // namespace HWY_NAMESPACE
} // namespace corvane_volume
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "volume/SimdLevel.h"

#include <hwy/targets.h>

const VolumeKernel& VolumeKernelFor(SimdLevel level) {
    namespace v = corvane_volume;
    const int64_t targets = hwy::SupportedTargets();
    switch (level) {
#if HWY_ARCH_X86
    case SimdLevel::Avx512:
        return v::N_AVX3::kFullWidthKernel;
    case SimdLevel::Avx2:
        return v::N_AVX2::kFullWidthKernel;
    case SimdLevel::Sse2:
        if ((targets & HWY_SSE4) != 0) {
            return v::N_SSE4::kFullWidthKernel;
        }
        if ((targets & HWY_SSSE3) != 0) {
            return v::N_SSSE3::kFullWidthKernel;
        }
        return v::HWY_NAMESPACE::kFullWidthKernel;
#elif HWY_ARCH_ARM_A64
    case SimdLevel::Neon:
        return v::HWY_NAMESPACE::kFullWidthKernel;
#endif
    default:
        break;
    }
    (void)targets;
    return v::HWY_NAMESPACE::kOneDoubleKernel;
}

#endif
