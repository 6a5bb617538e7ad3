// The renderer's kernels for every vector width, from one source. Highway
// compiles this file once per target (foreach_target.h re-includes it),
// each time into its own namespace volume_detail::N_<TARGET>: the lane
// operations below and the kernels of VolumeKernelBody.h, built with that
// target's instructions. Only the last part, outside those namespaces,
// is generic code: it checks what the processor runs before handing out
// a wide kernel, so no wide instruction runs before that check.
//
// The widths: one double (Highway's SCALAR target, plain C++), AVX2 (four
// doubles), AVX-512 (eight, Highway's AVX3) on x86-64; NEON (two doubles)
// on aarch64; the one-double width everywhere. Highway's EMU128 (two
// doubles in portable C++) is not used: Highway marks it broken with GCC
// before 12.3, and the processors it would serve run the one-double
// kernel, as they always have.

// Only the targets above; every other one (SSSE3, SSE4, AVX3_DL, SVE,
// 32-bit ARM NEON without doubles...) is left out of this file.
#ifndef HWY_DISABLED_TARGETS
#if defined(__aarch64__)
#define HWY_DISABLED_TARGETS (~(HWY_NEON | HWY_SCALAR))
#elif defined(__x86_64__)
#define HWY_DISABLED_TARGETS (~(HWY_AVX3 | HWY_AVX2 | HWY_SCALAR))
#else
#define HWY_DISABLED_TARGETS (~HWY_SCALAR)
#endif
#endif
// The one-double width is always the SCALAR target, with every compiler.
#define HWY_BROKEN_EMU128 1
// The one-double width is compiled even where a wider one is the baseline
// (NEON on aarch64): PEXARY_SIMD=scalar and the tests use it.
#define HWY_COMPILE_ALL_ATTAINABLE

#include "volume/VolumePlan.h"
#include "volume/VolumeRender.h"
#include "volume/VolumeScalar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "volume/VolumeKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace volume_detail {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// The operations the kernels use, on kWidth doubles (D) or as many 32-bit
// integers (I). Masks select as Highway's IfThenElse does: select(m, a, b)
// is a where m holds, b elsewhere. Every lane performs the scalar
// operation of VolumeScalar.h: IEEE addition, multiplication, division
// and square root give the same doubles in vector form, and conversions
// truncate like truncToInt.
struct Lanes {
    using DF = hn::ScalableTag<double>;
    using DI = hn::Rebind<std::int32_t, DF>;
    using DI64 = hn::Rebind<std::int64_t, DF>;
    using DF32 = hn::Rebind<float, DF>;
    using D = hn::Vec<DF>;
    using I = hn::Vec<DI>;
    using M = hn::Mask<DF>;
    static constexpr int kWidth = int(HWY_LANES(double));
    static_assert(kWidth >= 1 && kWidth <= kLanes && kLanes % kWidth == 0);
    static constexpr unsigned kAll = (1u << kWidth) - 1u;

    static D load(const double* p) { return hn::LoadU(DF(), p); }
    static void store(double* p, D v) { hn::StoreU(v, DF(), p); }
    static D set(double v) { return hn::Set(DF(), v); }
    static D add(D a, D b) { return hn::Add(a, b); }
    static D sub(D a, D b) { return hn::Sub(a, b); }
    static D mul(D a, D b) { return hn::Mul(a, b); }
    static D div(D a, D b) { return hn::Div(a, b); }
    static D sqrt(D a) { return hn::Sqrt(a); }
    static D neg(D a) { return hn::Neg(a); }
    static D min(D a, D b) {
#if HWY_TARGET == HWY_SCALAR
        // Highway's one-lane Min tests for NaN first; the estimate, its
        // only user, never holds one.
        return D(b.raw < a.raw ? b.raw : a.raw);
#else
        return hn::Min(a, b);
#endif
    }
    static D ceil(D a) {
        return hn::Ceil(a);
    }
    static M lt(D a, D b) {
        return a < b;
    }
    static M le(D a, D b) {
        return a <= b;
    }
    static M ge(D a, D b) {
        return a >= b;
    }
    static M neq(D a, D b) {
        return a != b;
    }
    static D select(M m, D ifTrue, D ifFalse) {
#if HWY_TARGET == HWY_SCALAR
        // On the doubles themselves: a choice between the one-lane vector
        // objects goes through memory.
        return D(m.bits ? ifTrue.raw : ifFalse.raw);
#else
        return hn::IfThenElse(m, ifTrue, ifFalse);
#endif
    }
    // Bit l set where lane l of the mask holds.
    static unsigned bits(M m) {
        std::uint8_t b[8] = {};
        hn::StoreMaskBits(DF(), m, b);
        return b[0];
    }
    // n + 1 in the lanes where m holds (small counts, exact in doubles).
    static D countIf(D n, M m) {
#if HWY_TARGET == HWY_AVX3
        // One masked addition.
        return D{_mm512_mask_add_pd(n.raw, m.raw, n.raw, _mm512_set1_pd(1.0))};
#elif HWY_TARGET == HWY_SCALAR
        return D(m.bits ? n.raw + 1.0 : n.raw);
#else
        return hn::Add(n, hn::IfThenElseZero(m, set(1.0)));
#endif
    }

    // 1 / sqrt(r2) within a relative kEstimateError, which emissionByEstimate
    // turns into a proven interval (r2 < 1e13: the charges lie near the
    // cube, so r2 is well inside the float range; below 0.01 any estimate
    // of at least 10 is exact after the cap). Each error is the processor's
    // documented bound, with no more on top than the conversions need: a
    // looser one only sends more layers to the exact field.
#if HWY_TARGET == HWY_AVX3
    // vrsqrt14pd is within 2^-14.
    static constexpr double kEstimateError = 0x1p-14;
    static D rsqrtEstimate(D r2) {
        return D{_mm512_rsqrt14_pd(r2.raw)};
    }
#elif HWY_TARGET == HWY_AVX2
    // The single-precision estimate (vrsqrtps) is within 1.5 * 2^-12; r2
    // rounded to a float moves the root by at most 2^-25, and the way back
    // is exact.
    static constexpr double kEstimateError = 0x1.81p-12;
    static D rsqrtEstimate(D r2) {
        return hn::PromoteTo(DF(), hn::ApproximateReciprocalSqrt(hn::DemoteTo(DF32(), r2)));
    }
#elif HWY_TARGET == HWY_NEON
    // FRSQRTE gives about 8 bits (ARM documents an 8-bit estimate); taking
    // its relative error e0 as at most 2^-7, one Newton step
    // y1 = y0 * (1.5 - 0.5 x y0^2) leaves |e1| <= 1.5 e0^2 + 0.5 |e0|^3 <
    // 1.5 * 2^-14 + 2^-22, and the float conversion and the step's three
    // roundings add under 2^-21: within 2^-13, bounded by 2^-12 as on
    // AVX-512. Without the step, the intervals would be some 40 times wider
    // and far more layers would fall back to the exact field. r2 is raised
    // to 1e-4 first (0 would make the step 0 * inf): below 0.01 both the
    // estimate and the exact term are capped at 10 anyway.
    static constexpr double kEstimateError = 0x1p-12;
    static D rsqrtEstimate(D r2) {
        const DF32 df32;
        const auto x = hn::DemoteTo(df32, hn::Max(r2, set(1e-4)));
        const auto y0 = hn::ApproximateReciprocalSqrt(x);
        const auto t = hn::Mul(hn::Mul(x, hn::Set(df32, 0.5f)), y0);
        return hn::PromoteTo(DF(), hn::Mul(y0, hn::NegMulAdd(t, y0, hn::Set(df32, 1.5f))));
    }
#else
    // One lane: 1 / sqrt(r2) in single precision: r2 rounded to a float
    // (2^-25 in the root), the root and the division (2^-24 each) leave it
    // within 2.5 * 2^-24 and a few units of 2^-48. Plain C++: Highway's
    // one-lane conversion checks the float range first.
    static_assert(kWidth == 1);
    static constexpr double kEstimateError = 0x1.5p-23;
    static D rsqrtEstimate(D r2) {
        return D(double(1.0f / std::sqrt(float(hn::GetLane(r2)))));
    }
#endif

    static I loadI(const std::int32_t* p) {
        return hn::LoadU(DI(), p);
    }
    static void storeI(std::int32_t* p, I v) {
        hn::StoreU(v, DI(), p);
    }
    static I setI(std::int32_t v) {
        return hn::Set(DI(), v);
    }
    static D toDouble(I v) {
        return hn::PromoteTo(DF(), v);
    }
    // Truncation as truncToInt: out of range or NaN as the processor's own
    // conversion, which the plain algorithm's casts use.
    static I truncI(D v) {
#if HWY_TARGET == HWY_AVX3
        // x86's own conversion gives INT_MIN out of range and for NaN
        // (Highway's DemoteTo clamps first).
        return I{_mm512_cvttpd_epi32(v.raw)};
#elif HWY_TARGET == HWY_AVX2
        return I{_mm256_cvttpd_epi32(v.raw)};
#elif HWY_TARGET == HWY_NEON
        // To 64 bits and narrowed, both saturating, NaN to 0: aarch64's own
        // conversion to 32 bits.
        return hn::DemoteTo(DI(), v);
#elif HWY_TARGET == HWY_SCALAR
        // Highway's one-lane conversion saturates by magnitude, which
        // turns (-2^31, -2^31 + 1) into INT_MIN too.
        return I(truncToInt(hn::GetLane(v)));
#else
#error "no conversion like truncToInt for this target"
#endif
    }
    static I minI(I a, I b) {
        return hn::Min(a, b);
    }
    static I maxI(I a, I b) {
        return hn::Max(a, b);
    }
    static unsigned bitsOf(hn::Mask<DI> m) {
        std::uint8_t b[8] = {};
        hn::StoreMaskBits(DI(), m, b);
        return b[0];
    }
    static unsigned bitsGeZero(I v) {
        return kAll & ~bitsOf(v < hn::Zero(DI()));
    }
    static unsigned bitsEq(I v, std::int32_t b) {
        return bitsOf(v == setI(b));
    }
    static unsigned bitsNonZero(I v) {
        return kAll & ~bitsEq(v, 0);
    }
    // addRounded of VolumeScalar.h: the sum wraps, a negative one gains 1.
    static I addRounded(I a, I b) {
        const I sum = hn::Add(a, b);
        return hn::Sub(sum, hn::VecFromMask(DI(), sum < hn::Zero(DI())));
    }
    static I clamp255(I v) {
        return hn::Min(hn::Max(v, hn::Zero(DI())), setI(255));
    }
    static I gatherI(const std::int32_t* base, I i) {
        return hn::GatherIndex(DI(), base, i);
    }
    static hn::Vec<DI64> wide(I i) {
        return hn::PromoteTo(DI64(), i);
    }

    // A lookup in the sixteen entries of an emission step table: a permute
    // where one register holds them all (AVX-512), otherwise a gather.
    static I lookup16(const std::int32_t* table, I i) {
        static_assert(EmissionSteps::kMaxIntervals == 16);
#if HWY_MAX_BYTES == 64 // sixteen 32-bit integers per register
        const hn::ScalableTag<std::int32_t> d16;
        const auto at = hn::IndicesFromVec(d16, hn::ZeroExtendVector(d16, i));
        return hn::LowerHalf(hn::TableLookupLanes(hn::LoadU(d16, table), at));
#else
        return gatherI(table, i);
#endif
    }
    // Lane `lane` of the kLanes values of a unit's row (a permute when one
    // register holds them).
    static I pickI(const std::int32_t* eight, I lane) {
        if constexpr (kWidth == kLanes)
            return hn::TableLookupLanes(loadI(eight), hn::IndicesFromVec(DI(), lane));
        else
            return gatherI(eight, lane);
    }

    // A per-segment table: in one register when it has at most kWidth
    // entries (a permute per lookup), otherwise gathered from memory.
    struct Table {
        const double* values;
        D inRegister;
        bool small;
    };
    static Table table(const std::vector<double>& values, int count) {
        // The arrays hold at least kLanes entries.
        return {values.data(), load(values.data()), kWidth > 1 && count <= kWidth};
    }
    static D lookup(const Table& t, I seg) {
        if (t.small)
            return hn::TableLookupLanes(t.inRegister, hn::IndicesFromVec(DF(), wide(seg)));
        return hn::GatherIndex(DF(), t.values, wide(seg));
    }
};

} // namespace
} // namespace HWY_NAMESPACE
} // namespace volume_detail
HWY_AFTER_NAMESPACE();

#include "volume/VolumeKernelBody.h"

#if HWY_ONCE

namespace volume_detail {
namespace {

// Every width this build has, widest first. The kernels are only pointed
// to here: none of their code runs before kernelRuns says it may.
struct Width {
    VolumeKernel name;
    std::int64_t target;
    Kernels kernels;
};

constexpr Width kWidths[] = {
#if HWY_TARGETS & HWY_AVX3
    {VolumeKernel::Avx512, HWY_AVX3, N_AVX3::kKernels},
#endif
#if HWY_TARGETS & HWY_AVX2
    {VolumeKernel::Avx2, HWY_AVX2, N_AVX2::kKernels},
#endif
#if HWY_TARGETS & HWY_NEON
    {VolumeKernel::Neon, HWY_NEON, N_NEON::kKernels},
#endif
    {VolumeKernel::Scalar, HWY_SCALAR, N_SCALAR::kKernels},
};

const Width* widthOf(VolumeKernel name) {
    for (const Width& w : kWidths)
        if (w.name == name)
            return &w;
    return nullptr;
}

} // namespace

bool kernelRuns(VolumeKernel width) {
    const Width* w = widthOf(width);
    if (!w)
        return false;
    return w->target == HWY_SCALAR || (hwy::SupportedTargets() & w->target) != 0;
}

VolumeKernel widestKernel() {
    for (const Width& w : kWidths)
        if (kernelRuns(w.name))
            return w.name;
    return VolumeKernel::Scalar;
}

Kernels kernelsFor(VolumeKernel width) {
    const Width* w = kernelRuns(width) ? widthOf(width) : widthOf(widestKernel());
    return w->kernels;
}

} // namespace volume_detail

#endif // HWY_ONCE
