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

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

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

#if HWY_ARCH_X86
// The x86 targets asked of the processor here rather than of Highway's
// library: loading that library runs its timer calibration, about 3.5 ms of
// every batch run, for an answer a few CPUID leaves give. Each target needs
// every extension its code may be compiled with (HWY_TARGET_STR: SSSE3
// "sse2,ssse3"; SSE4 adds "sse4.1,sse4.2,pclmul,aes"; AVX2 adds
// "avx,avx2,bmi,bmi2,fma,f16c", and Highway also asks for LZCNT; AVX3 adds
// "avx512f,avx512vl,avx512dq,avx512bw") and, for AVX2 and AVX3, a system
// that saves the wider registers on a thread switch (XCR0: the SSE and AVX
// state for 256 bits; the opmask and both upper ZMM states for 512).
int64_t ProcessorTargets() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    int64_t targets = HWY_STATIC_TARGET;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return targets;
    }
    const auto has = [](unsigned reg, int bit) { return ((reg >> bit) & 1U) != 0; };
    const bool ssse3 = has(edx, 25) && has(edx, 26) && has(ecx, 9); // SSE, SSE2, SSSE3
    const bool sse4 = ssse3 && has(ecx, 19) && has(ecx, 20) && has(ecx, 1) &&
                      has(ecx, 25);                                // SSE4.1, SSE4.2, PCLMULQDQ, AES
    const bool avx = has(ecx, 28) && has(ecx, 12) && has(ecx, 29); // AVX, FMA, F16C
    uint64_t xcr0 = 0;
    if (has(ecx, 27)) { // OSXSAVE: XGETBV may be run
        unsigned low = 0;
        unsigned high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        xcr0 = (static_cast<uint64_t>(high) << 32) | low;
    }
    unsigned leaf7ebx = 0;
    if (__get_cpuid_count(7, 0, &eax, &leaf7ebx, &ecx, &edx) == 0) {
        leaf7ebx = 0;
    }
    unsigned extendedEcx = 0;
    if (__get_cpuid(0x80000001U, &eax, &ebx, &extendedEcx, &edx) == 0) {
        extendedEcx = 0;
    }
    const bool avx2 = sse4 && avx && (xcr0 & 0x6U) == 0x6U && has(leaf7ebx, 5) &&
                      has(leaf7ebx, 3) && has(leaf7ebx, 8) &&
                      has(extendedEcx, 5); // AVX2, BMI1, BMI2, LZCNT
    const bool avx3 = avx2 && (xcr0 & 0xE0U) == 0xE0U && has(leaf7ebx, 16) && has(leaf7ebx, 31) &&
                      has(leaf7ebx, 17) && has(leaf7ebx, 30); // AVX-512 F, VL, DQ, BW
    targets |= (ssse3 ? HWY_SSSE3 : 0) | (sse4 ? HWY_SSE4 : 0) | (avx2 ? HWY_AVX2 : 0) |
               (avx3 ? HWY_AVX3 : 0);
    return targets;
}
#else
int64_t ProcessorTargets() {
    return hwy::SupportedTargets();
}
#endif

// Asked once: renders on several threads may start at the same time.
int64_t CachedProcessorTargets() {
    static const int64_t targets = ProcessorTargets();
    return targets;
}

} // namespace

std::vector<SimdLevel> SimdLevelsOf(int64_t targets) {
    std::vector<SimdLevel> levels{SimdLevel::Scalar};
    for (const Width& width : kWidths) {
        if ((targets & width.target) != 0 &&
            std::find(levels.begin(), levels.end(), width.level) == levels.end()) {
            levels.push_back(width.level);
        }
    }
    return levels;
}

std::vector<SimdLevel> SupportedSimdLevels() {
    return SimdLevelsOf(CachedProcessorTargets());
}

const VolumeKernel& VolumeKernelFor(SimdLevel level) {
    const int64_t targets = CachedProcessorTargets();
    const VolumeKernel* kernel = &v::HWY_NAMESPACE::kOneDoubleKernel;
    for (const Width& width : kWidths) {
        if (width.level == level && (targets & width.target) != 0) {
            kernel = width.kernel;
        }
    }
    return *kernel;
}

#endif
