// The kernels four doubles (or four 32-bit integers) per AVX2 register.
// The functions carry their own target attribute and run only after the
// CPU check, so the rest of the program stays free of AVX2.

#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

// GCC 12 warns about the deliberately undefined source operand inside its
// own gather intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstdint>
#include <vector>

#define VOLUME_TARGET __attribute__((target("avx2")))

namespace volume_detail {
namespace {

struct LanesAvx2 {
    static constexpr int kWidth = 4;
    using D = __m256d;
    using I = __m128i;
    using M = __m256d; // all ones in the lanes where a comparison holds

    VOLUME_TARGET static D load(const double* p) { return _mm256_loadu_pd(p); }
    VOLUME_TARGET static void store(double* p, D v) { _mm256_storeu_pd(p, v); }
    VOLUME_TARGET static D set(double v) { return _mm256_set1_pd(v); }
    VOLUME_TARGET static D add(D a, D b) { return _mm256_add_pd(a, b); }
    VOLUME_TARGET static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
    VOLUME_TARGET static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
    VOLUME_TARGET static D div(D a, D b) { return _mm256_div_pd(a, b); }
    VOLUME_TARGET static D sqrt(D a) { return _mm256_sqrt_pd(a); }
    VOLUME_TARGET static D neg(D a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    VOLUME_TARGET static D min(D a, D b) { return _mm256_min_pd(a, b); }
    // The single-precision estimate is within 1.5 * 2^-12; the conversions
    // add a few units of 2^-24. (The charges lie near the cube, so r2 is
    // well inside the float range.)
    static constexpr double kEstimateError = 0x1p-10;
    VOLUME_TARGET static D rsqrtEstimate(D r2) {
        return _mm256_cvtps_pd(_mm_rsqrt_ps(_mm256_cvtpd_ps(r2)));
    }
    VOLUME_TARGET static D ceil(D a) {
        return _mm256_round_pd(a, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    }
    VOLUME_TARGET static M lt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    VOLUME_TARGET static M le(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    VOLUME_TARGET static M ge(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    VOLUME_TARGET static M neq(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    VOLUME_TARGET static D blend(M m, D a, D b) { return _mm256_blendv_pd(a, b, m); }
    VOLUME_TARGET static unsigned bits(M m) { return unsigned(_mm256_movemask_pd(m)); }

    VOLUME_TARGET static I loadI(const std::int32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    VOLUME_TARGET static void storeI(std::int32_t* p, I v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    VOLUME_TARGET static I setI(std::int32_t v) { return _mm_set1_epi32(v); }
    VOLUME_TARGET static I truncI(D v) { return _mm256_cvttpd_epi32(v); }
    VOLUME_TARGET static D toDouble(I v) { return _mm256_cvtepi32_pd(v); }
    VOLUME_TARGET static I minI(I a, I b) { return _mm_min_epi32(a, b); }
    VOLUME_TARGET static I subI(I a, I b) { return _mm_sub_epi32(a, b); }
    VOLUME_TARGET static I maxI(I a, I b) { return _mm_max_epi32(a, b); }
    VOLUME_TARGET static unsigned bitsOf(I m) {
        return unsigned(_mm_movemask_ps(_mm_castsi128_ps(m)));
    }
    VOLUME_TARGET static unsigned bitsGeZero(I v) {
        return ~bitsOf(_mm_cmpgt_epi32(_mm_setzero_si128(), v)) & 0xFu;
    }
    VOLUME_TARGET static unsigned bitsEq(I v, std::int32_t b) {
        return bitsOf(_mm_cmpeq_epi32(v, _mm_set1_epi32(b)));
    }
    VOLUME_TARGET static unsigned bitsNonZero(I v) { return ~bitsEq(v, 0) & 0xFu; }
    // The low halves of the 64-bit comparison lanes are -1 where it holds.
    VOLUME_TARGET static I countIf(I n, M m) {
        const __m256i low = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(m),
                                                        _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
        return _mm_sub_epi32(n, _mm256_castsi256_si128(low));
    }
    VOLUME_TARGET static I blendBits(unsigned bits, I a, I b) {
        const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
        const __m128i m = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(bits)), bit), bit);
        return _mm_blendv_epi8(a, b, m);
    }
    // A negative sum rounds toward zero: s + 1.
    VOLUME_TARGET static I addRounded(I a, I b) {
        const __m128i sum = _mm_add_epi32(a, b);
        return _mm_sub_epi32(sum, _mm_cmpgt_epi32(_mm_setzero_si128(), sum));
    }
    VOLUME_TARGET static I clamp255(I v) {
        return _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(255));
    }
    VOLUME_TARGET static I gatherI(const std::int32_t* base, I i) {
        return _mm_i32gather_epi32(reinterpret_cast<const int*>(base), i, 4);
    }
    VOLUME_TARGET static I lookup16(const std::int32_t* table, I i) { return gatherI(table, i); }
    VOLUME_TARGET static D pick(const double* eight, I lane) {
        return _mm256_i32gather_pd(eight, lane, 8);
    }
    VOLUME_TARGET static I pickI(const std::int32_t* eight, I lane) { return gatherI(eight, lane); }

    // A per-segment table: in one register when it has at most four
    // entries (a permute per lookup), otherwise gathered from memory.
    struct Table {
        const double* values;
        __m256d inRegister;
        bool small;
    };
    VOLUME_TARGET static Table table(const std::vector<double>& values, int count) {
        return {values.data(), _mm256_loadu_pd(values.data()), count <= kWidth};
    }
    VOLUME_TARGET static D lookup(const Table& t, I seg) {
        if (!t.small)
            return _mm256_i32gather_pd(t.values, seg, 8);
        // Double s is the 32-bit halves 2s and 2s + 1.
        const __m256i s64 = _mm256_slli_epi64(_mm256_cvtepi32_epi64(seg), 1);
        const __m256i halves = _mm256_or_si256(
            s64, _mm256_slli_epi64(_mm256_add_epi64(s64, _mm256_set1_epi64x(1)), 32));
        return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(t.inRegister), halves));
    }
};

} // namespace
} // namespace volume_detail

#include "volume/VolumeKernelBody.h"

namespace volume_detail {

Kernels avx2Kernels() {
    return {fieldBlockOf<LanesAvx2>, renderUnitOf<LanesAvx2>};
}

bool avx2Supported() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace volume_detail
