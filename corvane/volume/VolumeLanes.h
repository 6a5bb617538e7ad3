#pragma once

// Vector lanes for the renderer's kernels (volume/VolumeKernelBody.h): one
// double, or 2, 4 or 8 doubles in SSE2 / AVX2 / AVX-512 registers, with the
// same operations. Every operation is the correctly rounded IEEE one on each
// lane, as the scalar operators, and every compare is ordered (false for a
// NaN), as the scalar <, <=, > and >=.
//
// Square roots and divisions share one divider, which bounds the field's
// speed: it takes the same time per double from two doubles a register up,
// and twice that for one double alone. With AVX2 and AVX-512, FusedSqrt
// gives the divider's correctly rounded root from the multipliers instead
// (an estimate and fused multiply-adds), so both units work at once; the
// kernels send kFusedRootsOfFour of every four charges' roots there, the
// share that keeps both busy.
//
// Everything here has internal linkage: each kernel translation unit is
// compiled for its own width, and no function of it may be picked by the
// linker for code that runs on any processor.

#include <immintrin.h>

// GCC 12 warns about the undefined pass-through operand inside its own
// AVX-512 intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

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
    static unsigned Bits(Mask m) { return m ? 1u : 0u; }
    static Real Select(Mask m, Real ifTrue, Real ifFalse) { return m ? ifTrue : ifFalse; }
    // "v < floor ? floor : v", a NaN v kept.
    static Real AtLeast(Real floor, Real v) { return v < floor ? floor : v; }
    // Toward zero; only for values that fit an int.
    static Index Truncate(Real v) { return static_cast<int>(v); }
    static Real ToReal(Index i) { return i; }
    static Index Next(Index i) { return i + 1; }
    static Real Gather(const double* base, Index i) { return base[i]; }
    static void StoreIndex(int* p, Index i) { *p = i; }
    static Index LoadIndex(const int* p) { return *p; }
};

#ifdef __SSE2__
// Every x86-64 processor has these: the divider takes two doubles at a time
// as fast as one.
struct Sse2Lanes {
    static constexpr int kCount = 2;
    static constexpr int kFusedRootsOfFour = 0;
    using Real = __m128d;
    using Mask = __m128d;
    using Index = __m128i; // the two lanes' ints in its low half

    static Real Splat(double v) { return _mm_set1_pd(v); }
    static Real Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, Real v) { _mm_storeu_pd(p, v); }
    static Real Add(Real a, Real b) { return _mm_add_pd(a, b); }
    static Real Sub(Real a, Real b) { return _mm_sub_pd(a, b); }
    static Real Mul(Real a, Real b) { return _mm_mul_pd(a, b); }
    static Real Div(Real a, Real b) { return _mm_div_pd(a, b); }
    static Real Sqrt(Real a) { return _mm_sqrt_pd(a); }
    static Mask Less(Real a, Real b) { return _mm_cmplt_pd(a, b); }
    static Mask LessEq(Real a, Real b) { return _mm_cmple_pd(a, b); }
    static Mask Greater(Real a, Real b) { return _mm_cmpgt_pd(a, b); }
    static Mask GreaterEq(Real a, Real b) { return _mm_cmpge_pd(a, b); }
    static Mask IsNaN(Real a) { return _mm_cmpunord_pd(a, a); }
    static Mask Or(Mask a, Mask b) { return _mm_or_pd(a, b); }
    static unsigned Bits(Mask m) { return static_cast<unsigned>(_mm_movemask_pd(m)); }
    static Real Select(Mask m, Real ifTrue, Real ifFalse) {
        return _mm_or_pd(_mm_and_pd(m, ifTrue), _mm_andnot_pd(m, ifFalse));
    }
    // maxpd gives its second operand unless the first is greater.
    static Real AtLeast(Real floor, Real v) { return _mm_max_pd(floor, v); }
    static Index Truncate(Real v) { return _mm_cvttpd_epi32(v); }
    static Real ToReal(Index i) { return _mm_cvtepi32_pd(i); }
    static Index Next(Index i) { return _mm_add_epi32(i, _mm_set1_epi32(1)); }
    static Real Gather(const double* base, Index i) {
        return _mm_set_pd(base[_mm_cvtsi128_si32(_mm_srli_si128(i, 4))],
                          base[_mm_cvtsi128_si32(i)]);
    }
    static void StoreIndex(int* p, Index i) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), i); }
    static Index LoadIndex(const int* p) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
};
#endif

#if defined(__AVX2__) && defined(__FMA__)
// The correctly rounded sqrt(a) among g and its two neighbours, for positive
// normal a and g within one unit in the last place (ulp) of the root, both
// far enough from the ends of the normal range (the callers check it).
// r = a - g^2 is exact (one fused rounding of a multiple of ulp(g)^2 that
// fits), and the root lies above the midpoint g + ulp/2 exactly when
// r > g ulp (the ulp^2/4 term never decides, as r and g ulp are multiples of
// ulp^2), below g - ulp'/2 exactly when r <= -g ulp' (ulp' the gap below g,
// half of ulp when g is a power of two). A root is never a midpoint.
template <class L> typename L::Real NearestRoot(typename L::Real a, typename L::Real g) {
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
// AVX-512's 2^-14 gives e < 1.5 x 2^-28, two from AVX2's 1.5 x 2^-12 give
// e < 2^-43. g = a y is as good, and
//   g <- g + (a - g^2) y / 2
// is off by about (e^2 / 2 + e^2) < 2^-54.2 of the root before its
// rounding: within 0.44 + 0.5 ulp, which NearestRoot puts right.
template <class L> typename L::Real FusedRoot(typename L::Real a, typename L::Real y, int steps) {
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

#ifdef __AVX2__
struct Avx2Lanes {
    static constexpr int kCount = 4;
    using Real = __m256d;
    using Mask = __m256d;
    using Index = __m128i;

    static Real Splat(double v) { return _mm256_set1_pd(v); }
    static Real Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, Real v) { _mm256_storeu_pd(p, v); }
    static Real Add(Real a, Real b) { return _mm256_add_pd(a, b); }
    static Real Sub(Real a, Real b) { return _mm256_sub_pd(a, b); }
    static Real Mul(Real a, Real b) { return _mm256_mul_pd(a, b); }
    static Real Div(Real a, Real b) { return _mm256_div_pd(a, b); }
    static Real Sqrt(Real a) { return _mm256_sqrt_pd(a); }
    static Mask Less(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static Mask LessEq(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static Mask Greater(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static Mask GreaterEq(Real a, Real b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static Mask IsNaN(Real a) { return _mm256_cmp_pd(a, a, _CMP_UNORD_Q); }
    static Mask Or(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    static unsigned Bits(Mask m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
    static Real Select(Mask m, Real ifTrue, Real ifFalse) {
        return _mm256_blendv_pd(ifFalse, ifTrue, m);
    }
    static Real AtLeast(Real floor, Real v) { return _mm256_max_pd(floor, v); }
    static Index Truncate(Real v) { return _mm256_cvttpd_epi32(v); }
    static Real ToReal(Index i) { return _mm256_cvtepi32_pd(i); }
    static Index Next(Index i) { return _mm_add_epi32(i, _mm_set1_epi32(1)); }
    static Real Gather(const double* base, Index i) { return _mm256_i32gather_pd(base, i, 8); }
    static void StoreIndex(int* p, Index i) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), i); }
    static Index LoadIndex(const int* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static constexpr int kFusedRootsOfFour = 2;
    // The correctly rounded root of a in [2^-120, 2^120], see FusedRoot.
    static Real FusedSqrt(Real a) {
        const Mask inRange = _mm256_and_pd(_mm256_cmp_pd(a, Splat(0x1p-120), _CMP_GE_OQ),
                                           _mm256_cmp_pd(a, Splat(0x1p120), _CMP_LE_OQ));
        if (Bits(inRange) != 0xFu) {
            return Sqrt(a);
        }
        // The estimate is the single-precision one, hence the narrower range.
        return FusedRoot<Avx2Lanes>(a, _mm256_cvtps_pd(_mm_rsqrt_ps(_mm256_cvtpd_ps(a))), 2);
    }
    static Real MulAdd(Real a, Real b, Real c) { return _mm256_fmadd_pd(a, b, c); }
    static Real NegMulAdd(Real a, Real b, Real c) { return _mm256_fnmadd_pd(a, b, c); }
    static Real NextUp(Real a) {
        return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
    }
    static Real NextDown(Real a) {
        return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
    }
};
#endif

#ifdef __AVX512F__
struct Avx512Lanes {
    static constexpr int kCount = 8;
    using Real = __m512d;
    using Mask = __mmask8;
    using Index = __m256i;

    static Real Splat(double v) { return _mm512_set1_pd(v); }
    static Real Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, Real v) { _mm512_storeu_pd(p, v); }
    static Real Add(Real a, Real b) { return _mm512_add_pd(a, b); }
    static Real Sub(Real a, Real b) { return _mm512_sub_pd(a, b); }
    static Real Mul(Real a, Real b) { return _mm512_mul_pd(a, b); }
    static Real Div(Real a, Real b) { return _mm512_div_pd(a, b); }
    static Real Sqrt(Real a) { return _mm512_sqrt_pd(a); }
    static Mask Less(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask LessEq(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static Mask Greater(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static Mask GreaterEq(Real a, Real b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    static Mask IsNaN(Real a) { return _mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q); }
    static Mask Or(Mask a, Mask b) { return static_cast<Mask>(a | b); }
    static unsigned Bits(Mask m) { return m; }
    static Real Select(Mask m, Real ifTrue, Real ifFalse) {
        return _mm512_mask_blend_pd(m, ifFalse, ifTrue);
    }
    static Real AtLeast(Real floor, Real v) { return _mm512_max_pd(floor, v); }
    static Index Truncate(Real v) { return _mm512_cvttpd_epi32(v); }
    static Real ToReal(Index i) { return _mm512_cvtepi32_pd(i); }
    static Index Next(Index i) { return _mm256_add_epi32(i, _mm256_set1_epi32(1)); }
    static Real Gather(const double* base, Index i) { return _mm512_i32gather_pd(i, base, 8); }
    static void StoreIndex(int* p, Index i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), i);
    }
    static Index LoadIndex(const int* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static constexpr int kFusedRootsOfFour = 3;
    // The correctly rounded root of a in [2^-900, 2^900], see FusedRoot.
    static Real FusedSqrt(Real a) {
        const Mask inRange = static_cast<Mask>(_mm512_cmp_pd_mask(a, Splat(0x1p-900), _CMP_GE_OQ) &
                                               _mm512_cmp_pd_mask(a, Splat(0x1p900), _CMP_LE_OQ));
        if (inRange != 0xFFu) {
            return Sqrt(a);
        }
        return FusedRoot<Avx512Lanes>(a, _mm512_rsqrt14_pd(a), 1);
    }
    static Real MulAdd(Real a, Real b, Real c) { return _mm512_fmadd_pd(a, b, c); }
    static Real NegMulAdd(Real a, Real b, Real c) { return _mm512_fnmadd_pd(a, b, c); }
    static Real NextUp(Real a) {
        return _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(1)));
    }
    static Real NextDown(Real a) {
        return _mm512_castsi512_pd(_mm512_sub_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(1)));
    }
};
#endif

} // namespace
