// The kernels eight doubles (or eight 32-bit integers) per AVX-512
// register. The functions carry their own target attribute and run only
// after the CPU check, so the rest of the program stays free of AVX-512.

#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

// GCC 12 warns about the deliberately undefined source operand inside its
// own AVX-512 headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstdint>
#include <vector>

// Supplies the lane operations that the templates of VolumeKernelBody.h are instantiated with, as
// static functions of one struct. A caller asks avx512Supported first, then takes the two
// instantiated kernels from avx512Kernels. Tables and row values pass through in-register permutes
// where they fit and through gathers otherwise. The three features named here are the ones
// avx512Supported tests, so both lists must change together: the 256-bit mask operations need VL,
// and the 512-bit xor in neg needs DQ.
#define VOLUME_TARGET __attribute__((target("avx512f,avx512vl,avx512dq")))

namespace volume_detail {
namespace {

struct LanesAvx512 {
    static constexpr int kWidth = 8;
    using D = __m512d;
    using I = __m256i;
    using M = __mmask8;

    // The unaligned form, since a std::vector's storage need not start on a 64-byte boundary.
    VOLUME_TARGET static D load(const double* p) { return _mm512_loadu_pd(p); }
    VOLUME_TARGET static void store(double* p, D v) { _mm512_storeu_pd(p, v); }
    VOLUME_TARGET static D set(double v) { return _mm512_set1_pd(v); }
    VOLUME_TARGET static D add(D a, D b) { return _mm512_add_pd(a, b); }
    VOLUME_TARGET static D sub(D a, D b) { return _mm512_sub_pd(a, b); }
    VOLUME_TARGET static D mul(D a, D b) { return _mm512_mul_pd(a, b); }
    VOLUME_TARGET static D div(D a, D b) { return _mm512_div_pd(a, b); }
    VOLUME_TARGET static D sqrt(D a) { return _mm512_sqrt_pd(a); }
    // Flipping the sign bit also turns 0.0 into -0.0, which 0 - a would not.
    VOLUME_TARGET static D neg(D a) { return _mm512_xor_pd(a, _mm512_set1_pd(-0.0)); }
    // If either operand is NaN, the instruction returns b.
    VOLUME_TARGET static D min(D a, D b) { return _mm512_min_pd(a, b); }
    // The estimate is within 2^-14.
    static constexpr double kEstimateError = 0x1p-12;
    // An r2 of 0 gives infinity, so the result needs a cap before it enters a sum.
    VOLUME_TARGET static D rsqrtEstimate(D r2) { return _mm512_rsqrt14_pd(r2); }
    VOLUME_TARGET static D ceil(D a) {
        // The upper four bits of the immediate are zero, which means rounding to whole numbers:
        // 2.1 becomes 3.
        return _mm512_roundscale_pd(a, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    }
    // The ordered comparisons are false for NaN and neq is true for it, as with the C++ operators.
    VOLUME_TARGET static M lt(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    VOLUME_TARGET static M le(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    VOLUME_TARGET static M ge(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    VOLUME_TARGET static M neq(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
    // b is taken where m holds and a elsewhere, the reverse of the order in m ? a : b.
    VOLUME_TARGET static D blend(M m, D a, D b) { return _mm512_mask_blend_pd(m, a, b); }
    VOLUME_TARGET static unsigned bits(M m) { return m; }

    VOLUME_TARGET static I loadI(const std::int32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    VOLUME_TARGET static void storeI(std::int32_t* p, I v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    VOLUME_TARGET static I setI(std::int32_t v) { return _mm256_set1_epi32(v); }
    // Truncates toward zero; NaN and values out of range become INT_MIN.
    VOLUME_TARGET static I truncI(D v) { return _mm512_cvttpd_epi32(v); }
    VOLUME_TARGET static D toDouble(I v) { return _mm512_cvtepi32_pd(v); }
    VOLUME_TARGET static I minI(I a, I b) { return _mm256_min_epi32(a, b); }
    VOLUME_TARGET static I subI(I a, I b) { return _mm256_sub_epi32(a, b); }
    VOLUME_TARGET static I maxI(I a, I b) { return _mm256_max_epi32(a, b); }
    VOLUME_TARGET static unsigned bitsGeZero(I v) {
        return _mm256_cmpge_epi32_mask(v, _mm256_setzero_si256());
    }
    VOLUME_TARGET static unsigned bitsEq(I v, std::int32_t b) {
        return _mm256_cmpeq_epi32_mask(v, _mm256_set1_epi32(b));
    }
    VOLUME_TARGET static unsigned bitsNonZero(I v) { return _mm256_test_epi32_mask(v, v); }
    VOLUME_TARGET static I countIf(I n, M m) {
        // Lanes outside m copy n unchanged.
        return _mm256_mask_add_epi32(n, m, n, _mm256_set1_epi32(1));
    }
    VOLUME_TARGET static I blendBits(unsigned bits, I a, I b) {
        return _mm256_mask_blend_epi32(__mmask8(bits), a, b);
    }
    // A negative sum rounds toward zero: s + 1.
    VOLUME_TARGET static I addRounded(I a, I b) {
        const __m256i sum = _mm256_add_epi32(a, b);
        // The comparison gives -1 where the sum is negative, so subtracting it adds 1: -10 + 3 =
        // -7 becomes -6, while 7 stays 7.
        return _mm256_sub_epi32(sum, _mm256_cmpgt_epi32(_mm256_setzero_si256(), sum));
    }
    VOLUME_TARGET static I clamp255(I v) {
        return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()),
                                _mm256_set1_epi32(255));
    }
    VOLUME_TARGET static I gatherI(const std::int32_t* base, I i) {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), i, 4);
    }
    // The load reads sixteen integers, so the table must have that many. The cast leaves the upper
    // eight indices undefined, which does no harm because the lower half of the result is all that
    // is kept.
    VOLUME_TARGET static I lookup16(const std::int32_t* table, I i) {
        return _mm512_castsi512_si256(
            _mm512_permutexvar_epi32(_mm512_castsi256_si512(i), _mm512_loadu_si512(table)));
    }
    VOLUME_TARGET static D pick(const double* eight, I lane) {
        // The permute wants 64-bit indices and uses their low three bits, so lane must lie in
        // 0..7.
        return _mm512_permutexvar_pd(_mm512_cvtepi32_epi64(lane), _mm512_loadu_pd(eight));
    }
    VOLUME_TARGET static I pickI(const std::int32_t* eight, I lane) {
        // This intrinsic takes the data first and the indices second, unlike the permutexvar ones.
        return _mm256_permutevar8x32_epi32(loadI(eight), lane);
    }

    // A per-segment table: in one register when it has at most eight
    // entries (a permute per lookup), otherwise gathered from memory.
    struct Table {
        const double* values;
        // The first eight entries; lookup uses them when small is set.
        __m512d inRegister;
        bool small;
    };
    VOLUME_TARGET static Table table(const std::vector<double>& values, int count) {
        // Eight doubles are loaded whatever count is, so shorter tables must be padded to that
        // size. With nine entries, index 8 would wrap to entry 0 in a permute, hence the limit.
        return {values.data(), _mm512_loadu_pd(values.data()), count <= kWidth};
    }
    VOLUME_TARGET static D lookup(const Table& t, I seg) {
        if (t.small)
            return _mm512_permutexvar_pd(_mm512_cvtepi32_epi64(seg), t.inRegister);
        // The scale of 8 is the size of a double in bytes; nothing checks seg against the table's
        // end.
        return _mm512_i32gather_pd(seg, t.values, 8);
    }
};

} // namespace
} // namespace volume_detail

#include "volume/VolumeKernelBody.h"

namespace volume_detail {

Kernels avx512Kernels() {
    // Taking these addresses runs no AVX-512 instruction; calling through them does.
    return {fieldBlockOf<LanesAvx512>, renderUnitOf<LanesAvx512>};
}

bool avx512Supported() {
    // Fills in the processor data that the tests below read; repeated calls are harmless.
    __builtin_cpu_init();
    // A processor may have the first feature without the other two, and would then stop at an
    // illegal instruction inside the kernels.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq");
}

} // namespace volume_detail
