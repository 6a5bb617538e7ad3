#pragma once

// Vector lanes for the renderer's kernels (volume/VolumeKernelBody.h): one
// double, or 4 or 8 doubles in AVX2 / AVX-512 registers, with the same
// operations. Every operation is the correctly rounded IEEE one on each
// lane, as the scalar operators, and every compare is ordered and quiet
// (false for a NaN), as the scalar <, <=, > and >=.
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
    // Toward zero; only for values that fit an int.
    static Index Truncate(Real v) { return static_cast<int>(v); }
    static Real ToReal(Index i) { return i; }
    static Index Next(Index i) { return i + 1; }
    static Real Gather(const double* base, Index i) { return base[i]; }
    static void StoreIndex(int* p, Index i) { *p = i; }
    static Index LoadIndex(const int* p) { return *p; }
};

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
    static Index Truncate(Real v) { return _mm256_cvttpd_epi32(v); }
    static Real ToReal(Index i) { return _mm256_cvtepi32_pd(i); }
    static Index Next(Index i) { return _mm_add_epi32(i, _mm_set1_epi32(1)); }
    static Real Gather(const double* base, Index i) { return _mm256_i32gather_pd(base, i, 8); }
    static void StoreIndex(int* p, Index i) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), i); }
    static Index LoadIndex(const int* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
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
};
#endif

} // namespace
