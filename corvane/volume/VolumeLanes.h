// Vector lanes for the renderer's kernels (volume/VolumeKernelBody.h), over
// any Highway vector of doubles: one double, or the 2, 4 or 8 of the
// processor's registers, with the same operations. Every operation is the
// correctly rounded IEEE one on each lane, as the scalar operators, and
// every compare is ordered (false for a NaN), as the scalar <, <=, > and >=.
//
// Square roots and divisions share one divider, which bounds the field's
// speed: it takes the same time per double from two doubles a register up,
// and twice that for one double alone. Where the width has fused
// multiply-adds and a reciprocal root estimate (AVX2, AVX-512, NEON),
// FusedSqrt gives the divider's correctly rounded root from the multipliers
// instead, so both units work at once; the kernels send kFusedRootsOfFour of
// every four charges' roots there, the share that keeps both busy.
//
// Included once per width by volume/VolumeKernel.cpp (hwy/foreach_target.h):
// everything here lives in that width's namespace, compiled for it, so no
// function of it can be picked by the linker for code that runs on any
// processor.

#if defined(CORVANE_VOLUME_LANES_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef CORVANE_VOLUME_LANES_H_
#undef CORVANE_VOLUME_LANES_H_
#else
#define CORVANE_VOLUME_LANES_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#if HWY_ARCH_X86
#include <xmmintrin.h> // rsqrtss: every x86-64 processor has it
#endif

HWY_BEFORE_NAMESPACE();
namespace corvane_volume {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_NATIVE_FMA
// The correctly rounded sqrt(a) among g and its two neighbours, for positive
// normal a and g within one unit in the last place (ulp) of the root, both
// far enough from the ends of the normal range (the callers check it).
// r = a - g^2 is exact (one fused rounding of a multiple of ulp(g)^2 that
// fits), and the root lies above the midpoint g + ulp/2 exactly when
// r > g ulp (the ulp^2/4 term never decides, as r and g ulp are multiples of
// ulp^2), below g - ulp'/2 exactly when r <= -g ulp' (ulp' the gap below g,
// half of ulp when g is a power of two). A root is never a midpoint.
// Only where MulAdd is one fused rounding: a separate multiply and add would
// round g^2 first and lose r.
template <class L> HWY_INLINE typename L::Real NearestRoot(typename L::Real a, typename L::Real g) {
    using Real = typename L::Real;
    const Real r = L::NegMulAdd(g, g, a);
    const Real up = L::NextUp(g);
    const Real down = L::NextDown(g);
    const Real aboveMidpoint = L::Mul(g, L::Sub(up, g));
    const Real belowMidpoint = L::Mul(g, L::Sub(down, g));
    const Real rounded = L::Select(L::Greater(r, aboveMidpoint), up, g);
    return L::Select(L::LessEq(r, belowMidpoint), down, rounded);
}

// sqrt(a) as NearestRoot, from an estimate y of 1 / sqrt(a) and `steps`
// Newton steps, each taking a relative error e to about 1.5 e^2: one from
// AVX-512's 2^-14 gives e < 1.5 x 2^-28; two from AVX2's single-precision
// 1.5 x 2^-12 give e < 2^-43; NEON's estimate has 8 bits (e < 2^-7 taken
// here, with room to spare), and three steps give e < 2^-13.4, 2^-26.2, then
// 2^-51.8 (two would only reach 2^-26.2, not enough). g = a y is as good, and
//   g <- g + (a - g^2) y / 2
// is off by about (e^2 / 2 + e^2) < 2^-54.2 of the root before its
// rounding when e < 1.5 x 2^-28: within 0.44 + 0.5 ulp, which NearestRoot
// puts right.
template <class L>
HWY_INLINE typename L::Real FusedRoot(typename L::Real a, typename L::Real y, int steps) {
    using Real = typename L::Real;
    const Real half = L::Splat(0.5);
    const Real halfA = L::Mul(a, half);
    for (int step = 0; step < steps; ++step) {
        y = L::MulAdd(y, L::NegMulAdd(halfA, L::Mul(y, y), half), y);
    }
    Real g = L::Mul(a, y);
    g = L::MulAdd(L::NegMulAdd(g, g, a), L::Mul(y, half), g);
    return NearestRoot<L>(a, g);
}
#endif

// The bits of 1.5 x 2^52: adding it to a double of magnitude below 2^51
// rounds that to an integer k and leaves k in the low bits.
constexpr int64_t kShiftedBits = 0x4338000000000000;

// 1 / sqrt(s) from s's bits: halving the bit pattern halves the exponent
// and, piecewise linearly, approximates the mantissa's root; subtracting
// from this constant negates the exponent. Its relative error over every
// normal s stays below 0.0343 (the error repeats with each factor of 4; the
// tests sweep both exponent parities).
constexpr int64_t kMagicRoot = 0x5FE6EB50C7B537A9;
constexpr double kMagicRootError = 0.035;

// rsqrtps / rsqrtss with s rounded to float first: see Lanes.
constexpr double kSingleRootError = 1.5 * 0x1p-12 + 0x1p-24;

// The lanes of the vector type of D, a descriptor of doubles.
template <class D> struct Lanes {
    static constexpr int kCount = static_cast<int>(hn::MaxLanes(D()));
    using Real = hn::Vec<D>;
    using Mask = hn::Mask<D>;
    // The lanes' ints: table slots, always in 0..101.
    using DI = hn::Rebind<int32_t, D>;
    using Index = hn::Vec<DI>;

    static HWY_INLINE Real Splat(double v) { return hn::Set(D(), v); }
    static HWY_INLINE Real Load(const double* p) { return hn::LoadU(D(), p); }
    static HWY_INLINE void Store(double* p, Real v) { hn::StoreU(v, D(), p); }
    static HWY_INLINE Real Add(Real a, Real b) { return hn::Add(a, b); }
    static HWY_INLINE Real Sub(Real a, Real b) { return hn::Sub(a, b); }
    static HWY_INLINE Real Mul(Real a, Real b) { return hn::Mul(a, b); }
    static HWY_INLINE Real Div(Real a, Real b) { return hn::Div(a, b); }
    static HWY_INLINE Real Sqrt(Real a) { return hn::Sqrt(a); }
    static HWY_INLINE Mask Less(Real a, Real b) { return hn::Lt(a, b); }
    static HWY_INLINE Mask LessEq(Real a, Real b) { return hn::Le(a, b); }
    static HWY_INLINE Mask Greater(Real a, Real b) { return hn::Gt(a, b); }
    static HWY_INLINE Mask GreaterEq(Real a, Real b) { return hn::Ge(a, b); }
    static HWY_INLINE Mask IsNaN(Real a) { return hn::IsNaN(a); }
    static HWY_INLINE Mask Or(Mask a, Mask b) { return hn::Or(a, b); }
    static HWY_INLINE bool Any(Mask m) { return !hn::AllFalse(D(), m); }
    // Lane i's mask in bit i.
    static HWY_INLINE unsigned Bits(Mask m) {
        uint8_t bits[8] = {};
        hn::StoreMaskBits(D(), m, bits);
        return bits[0];
    }
    static HWY_INLINE Real Select(Mask m, Real ifTrue, Real ifFalse) {
        return hn::IfThenElse(m, ifTrue, ifFalse);
    }
    // "v < floor ? floor : v", a NaN v kept.
    static HWY_INLINE Real AtLeast(Real floor, Real v) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
        // maxpd gives its second operand unless the first is greater: one
        // instruction instead of a compare and a blend.
        return hn::Max(floor, v);
#else
        // Max leaves a NaN operand's result open elsewhere.
        return hn::IfThenElse(hn::Lt(v, floor), floor, v);
#endif
    }
    // Toward zero; only for values that fit an int.
    static HWY_INLINE Index Truncate(Real v) {
        return hn::DemoteTo(DI(), v);
    }
    static HWY_INLINE Real ToReal(Index i) {
        return hn::PromoteTo(D(), i);
    }
    static HWY_INLINE Index Next(Index i) {
        return hn::Add(i, hn::Set(DI(), 1));
    }
    static HWY_INLINE Real Gather(const double* base, Index i) {
        return hn::GatherIndex(D(), base, hn::PromoteTo(hn::Rebind<int64_t, D>(), i));
    }
    // Each lane's offset from `base` for WindowLookup, when every lane's
    // index lies in [base, base + kCount) for base = min(smallest index,
    // 101 - kCount): then a window [base, base + kCount), and one an entry
    // further, lie inside 102-entry tables. Neighbouring rays mostly read
    // neighbouring entries.
    // Whether every lane holds the same index, that index in `first`.
    static HWY_INLINE bool Uniform(Index i, int& first) {
        first = hn::GetLane(i);
        return hn::AllTrue(DI(), hn::Eq(i, hn::Set(DI(), first)));
    }
    using Offsets = decltype(hn::IndicesFromVec(D(), hn::Zero(hn::Rebind<int64_t, D>())));
    static HWY_INLINE bool Window(Index i, int& base, Offsets& offsets) {
        base = hn::GetLane(hn::MinOfLanes(DI(), i));
        base = base < 101 - kCount ? base : 101 - kCount;
        const Index from = hn::Sub(i, hn::Set(DI(), base));
        if (!hn::AllTrue(DI(), hn::Lt(from, hn::Set(DI(), kCount)))) {
            return false;
        }
        offsets = hn::IndicesFromVec(D(), hn::PromoteTo(hn::Rebind<int64_t, D>(), from));
        return true;
    }
    // table[base + offset] in each lane: the same double a gather reads,
    // from one load and a permutation.
    static HWY_INLINE Real WindowLookup(const double* table, int base, Offsets offsets) {
        return hn::TableLookupLanes(hn::LoadU(D(), table + base), offsets);
    }
    static HWY_INLINE void StoreIndex(int* p, Index i) {
        hn::StoreU(i, DI(), p);
    }
    static HWY_INLINE Index LoadIndex(const int* p) {
        return hn::LoadU(DI(), p);
    }

    // "a b + c", fused where the width has it, else two roundings: only
    // where a bound allows either.
    static HWY_INLINE Real MulPlus(Real a, Real b, Real c) {
        return hn::MulAdd(a, b, c);
    }
    static HWY_INLINE Real MinusMulPlus(Real a, Real b, Real c) {
        return hn::NegMulAdd(a, b, c);
    }
    // Only for numbers (no NaN).
    static HWY_INLINE Real Max(Real a, Real b) {
        return hn::Max(a, b);
    }
    static HWY_INLINE Real Min(Real a, Real b) {
        return hn::Min(a, b);
    }
    // p 2^k for the k that `shifted` = 1.5 x 2^52 + k holds (|k| < 1000):
    // 2^k built from its exponent bits, so the product is exact.
    static HWY_INLINE Real ScaleByPowerOfTwo(Real p, Real shifted) {
        const hn::RebindToSigned<D> di;
        const auto k = hn::Sub(hn::BitCast(di, shifted), hn::Set(di, kShiftedBits - 1023));
        return hn::Mul(p, hn::BitCast(D(), hn::ShiftLeft<52>(k)));
    }

    // An estimate of 1 / sqrt(s) for 0.01 <= s <= 2^42, within relative
    // error kRootEstimateError as the processor's manual documents it, and
    // the Newton steps the certified ray takes from it.
#if HWY_TARGET == HWY_AVX3
    // vrsqrt14pd: "the maximum relative error for this approximation is
    // less than 2^-14". One step: NewtonError gives 1.5 x 2^-28 + 8 u.
    static constexpr double kRootEstimateError = 0x1p-14;
    static constexpr int kRootSteps = 1;
    static HWY_INLINE Real RootEstimate(Real s) {
        return Real{_mm512_rsqrt14_pd(s.raw)};
    }
#elif HWY_ARCH_X86
    // rsqrtps through single precision: |relative error| <= 1.5 x 2^-12
    // (Intel's manual), plus the rounding of s to float (2^-24, halved by
    // the root; taken whole). s lies well inside float's normal range. One
    // step: below 2^-22.2 (two, for the tighter pass: below 2^-43).
    static constexpr double kRootEstimateError = kSingleRootError;
    static constexpr int kRootSteps = 1;
    static HWY_INLINE Real RootEstimate(Real s) {
        const hn::Rebind<float, D> df;
        return hn::PromoteTo(D(), hn::ApproximateReciprocalSqrt(hn::DemoteTo(df, s)));
    }
#elif HWY_TARGET == HWY_NEON && HWY_ARCH_ARM_A64
    // frsqrte: an 8-bit estimate; 2^-7 is taken, with room to spare. Two
    // steps: 1.5 x 2^-14 + ..., then below 2^-26 (three: below 2^-51).
    static constexpr double kRootEstimateError = 0x1p-7;
    static constexpr int kRootSteps = 2;
    static HWY_INLINE Real RootEstimate(Real s) {
        return Real(vrsqrteq_f64(s.raw));
    }
#else
    // No estimate instruction: the bit pattern's halved exponent and
    // mantissa (see MagicRootEstimate), within 0.035.
    static constexpr double kRootEstimateError = kMagicRootError;
    static constexpr int kRootSteps = 3;
    static HWY_INLINE Real RootEstimate(Real s) {
        const hn::RebindToSigned<D> di;
        return hn::BitCast(D(),
                           hn::Sub(hn::Set(di, kMagicRoot), hn::ShiftRight<1>(hn::BitCast(di, s))));
    }
#endif

    // Only the full vectors of the widths that have them: the one-double
    // kernel keeps the divider's roots.
#if HWY_NATIVE_FMA && (HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX2 ||                         \
                       (HWY_TARGET == HWY_NEON && HWY_ARCH_ARM_A64))
    static constexpr bool kFullVector =
        kCount == static_cast<int>(hn::MaxLanes(hn::ScalableTag<double>()));
#else
    static constexpr bool kFullVector = false;
#endif
#if HWY_TARGET == HWY_AVX3
    static constexpr int kFusedRootsOfFour = kFullVector ? 3 : 0;
#else
    static constexpr int kFusedRootsOfFour = kFullVector ? 2 : 0;
#endif

#if HWY_NATIVE_FMA
    static HWY_INLINE Real MulAdd(Real a, Real b, Real c) {
        return hn::MulAdd(a, b, c);
    }
    static HWY_INLINE Real NegMulAdd(Real a, Real b, Real c) {
        return hn::NegMulAdd(a, b, c);
    }
    static HWY_INLINE Real NextUp(Real a) {
        const hn::RebindToSigned<D> di;
        return hn::BitCast(D(), hn::Add(hn::BitCast(di, a), hn::Set(di, 1)));
    }
    static HWY_INLINE Real NextDown(Real a) {
        const hn::RebindToSigned<D> di;
        return hn::BitCast(D(), hn::Sub(hn::BitCast(di, a), hn::Set(di, 1)));
    }
    // The correctly rounded root of a, see FusedRoot; the divider's outside
    // the range the estimate and the proof hold in.
    static HWY_INLINE Real FusedSqrt(Real a) {
#if HWY_TARGET == HWY_AVX2
        // The estimate is the single-precision one, hence the narrower range.
        const Mask inRange = hn::And(hn::Ge(a, Splat(0x1p-120)), hn::Le(a, Splat(0x1p120)));
        if (!hn::AllTrue(D(), inRange)) {
            return Sqrt(a);
        }
        const hn::Rebind<float, D> df;
        return FusedRoot<Lanes>(
            a, hn::PromoteTo(D(), hn::ApproximateReciprocalSqrt(hn::DemoteTo(df, a))), 2);
#else
        const Mask inRange = hn::And(hn::Ge(a, Splat(0x1p-900)), hn::Le(a, Splat(0x1p900)));
        if (!hn::AllTrue(D(), inRange)) {
            return Sqrt(a);
        }
#if HWY_TARGET == HWY_AVX3
        return FusedRoot<Lanes>(a, Real{_mm512_rsqrt14_pd(a.raw)}, 1);
#elif HWY_TARGET == HWY_NEON && HWY_ARCH_ARM_A64
        return FusedRoot<Lanes>(a, Real(vrsqrteq_f64(a.raw)), 3);
#else
        return Sqrt(a);
#endif
#endif
    }
#endif
};

// One double in plain C++: the one-double kernel. Highway's one-lane vectors
// would work too, but through masks, clamping conversions and one-lane
// gathers they cost about a sixth more time per render.
struct ScalarLanes {
    static constexpr int kCount = 1;
    static constexpr int kFusedRootsOfFour = 0;
    using Real = double;
    using Mask = bool;
    using Index = int;

    static Real Splat(double v) { return v; }
    static Real Load(const double* p) { return *p; }
    static void Store(double* p, Real v) { *p = v; }
    static Real Add(Real a, Real b) { return a + b; }
    static Real Sub(Real a, Real b) { return a - b; }
    static Real Mul(Real a, Real b) { return a * b; }
    static Real Div(Real a, Real b) { return a / b; }
    static Real Sqrt(Real a) { return __builtin_sqrt(a); }
    static Mask Less(Real a, Real b) { return a < b; }
    static Mask LessEq(Real a, Real b) { return a <= b; }
    static Mask Greater(Real a, Real b) { return a > b; }
    static Mask GreaterEq(Real a, Real b) { return a >= b; }
    static Mask IsNaN(Real a) { return a != a; }
    static Mask Or(Mask a, Mask b) { return a || b; }
    static bool Any(Mask m) { return m; }
    static unsigned Bits(Mask m) { return m ? 1u : 0u; }
    static Real Select(Mask m, Real ifTrue, Real ifFalse) { return m ? ifTrue : ifFalse; }
    // "v < floor ? floor : v", a NaN v kept.
    static Real AtLeast(Real floor, Real v) { return v < floor ? floor : v; }
    // Toward zero; only for values that fit an int.
    static Index Truncate(Real v) { return static_cast<int>(v); }
    static Real ToReal(Index i) { return i; }
    static Index Next(Index i) { return i + 1; }
    static Real Gather(const double* base, Index i) { return base[i]; }
    static bool Uniform(Index i, int& first) {
        first = i;
        return true;
    }
    // One lane reads its entry with one load: no window needed.
    struct Offsets {};
    static bool Window(Index, int&, Offsets&) { return false; }
    static Real WindowLookup(const double* table, int base, Offsets) { return table[base]; }
    static void StoreIndex(int* p, Index i) { *p = i; }
    static Index LoadIndex(const int* p) { return *p; }
    static Real FusedSqrt(Real a) { return Sqrt(a); }

    static Real MulPlus(Real a, Real b, Real c) { return a * b + c; }
    static Real MinusMulPlus(Real a, Real b, Real c) { return c - a * b; }
    static Real Max(Real a, Real b) { return a < b ? b : a; }
    static Real Min(Real a, Real b) { return b < a ? b : a; }
    static Real ScaleByPowerOfTwo(Real p, Real shifted) {
        int64_t k;
        __builtin_memcpy(&k, &shifted, sizeof k);
        const int64_t bits = (k - (kShiftedBits - 1023)) << 52;
        double scale;
        __builtin_memcpy(&scale, &bits, sizeof scale);
        return p * scale;
    }
#if HWY_ARCH_X86
    // rsqrtss, part of every x86-64 processor: as rsqrtps in Lanes.
    static constexpr double kRootEstimateError = kSingleRootError;
    static constexpr int kRootSteps = 1;
    static Real RootEstimate(Real s) {
        return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(static_cast<float>(s))));
    }
#else
    static constexpr double kRootEstimateError = kMagicRootError;
    static constexpr int kRootSteps = 3;
    static Real RootEstimate(Real s) {
        int64_t bits;
        __builtin_memcpy(&bits, &s, sizeof bits);
        bits = kMagicRoot - (bits >> 1);
        double y;
        __builtin_memcpy(&y, &bits, sizeof y);
        return y;
    }
#endif
};

} // namespace HWY_NAMESPACE
} // namespace corvane_volume
HWY_AFTER_NAMESPACE();

#endif
