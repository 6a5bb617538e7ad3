#include "volume/ColumnSamples.h"

#include "volume/TransferTables.h"

#include <immintrin.h>

// GCC 12 warns about the undefined pass-through operand inside its own
// AVX-512 intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

void RangeScalar(const double* values, int count, double& min, double& max) {
    for (int k = 0; k < count; ++k) {
        const double v = values[k];
        if (v <= min) {
            min = v;
        }
        if (v >= max) {
            max = v;
        }
    }
}

// minpd(v, m) is "v < m ? v : m": m stays for a NaN v, and v equal to m is
// the same double. The lanes are folded the same way at the end.
__attribute__((target("avx512f"))) void RangeAvx512(const double* values, int count, double& min,
                                                    double& max) {
    __m512d lo = _mm512_set1_pd(min);
    __m512d hi = _mm512_set1_pd(max);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m512d v = _mm512_loadu_pd(values + k);
        lo = _mm512_min_pd(v, lo);
        hi = _mm512_max_pd(v, hi);
    }
    alignas(64) double los[8];
    alignas(64) double his[8];
    _mm512_store_pd(los, lo);
    _mm512_store_pd(his, hi);
    // Each lane's minimum only competes for the minimum: a lane that saw no
    // value still holds the start values.
    for (int lane = 0; lane < 8; ++lane) {
        if (los[lane] <= min) {
            min = los[lane];
        }
        if (his[lane] >= max) {
            max = his[lane];
        }
    }
    _mm256_zeroupper();
    RangeScalar(values + k, count - k, min, max);
}

bool SamplesScalar(const double* values, int count, double min, double range, const double* after,
                   const double* before, const LayerSamples& out) {
    for (int k = 0; k < count; ++k) {
        TableSlot slot{};
        if (!SlotAt((values[k] - min) / range, slot)) {
            return false;
        }
        out.index[k] = slot.a;
        out.fraction[k] = slot.f;
        out.absorption[k] = SampleAbsorption(after, before, slot);
    }
    return true;
}

// Whole blocks of 8 layers only; returns how many layers it did, or -1 when
// some u is not a number. The rest is the scalar loop's, called from outside:
// glibc's exp, called next, runs slowly on some processors while the upper
// halves of the vector registers are dirty, and the compiler does not clean
// them before every call out of a vector function.
__attribute__((target("avx512f"))) int SamplesAvx512(const double* values, int count, double min,
                                                     double range, const double* after,
                                                     const double* before,
                                                     const LayerSamples& out) {
    const __m512d vmin = _mm512_set1_pd(min);
    const __m512d vrange = _mm512_set1_pd(range);
    const __m512d zero = _mm512_setzero_pd();
    const __m512d one = _mm512_set1_pd(1.0);
    const __m512d hundred = _mm512_set1_pd(100.0);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        __m512d u = _mm512_div_pd(_mm512_sub_pd(_mm512_loadu_pd(values + k), vmin), vrange);
        if (_mm512_cmp_pd_mask(u, u, _CMP_UNORD_Q) != 0) {
            _mm256_zeroupper();
            return -1;
        }
        u = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(u, one, _CMP_GT_OQ), u, one);
        u = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(u, zero, _CMP_LT_OQ), u, zero);
        const __m512d scaled = _mm512_mul_pd(u, hundred);
        // Truncation toward zero, as the scalar conversion to int.
        const __m256i index = _mm512_cvttpd_epi32(scaled);
        const __m512d frac = _mm512_sub_pd(scaled, _mm512_cvtepi32_pd(index));
        const __m512d right = _mm512_i32gather_pd(index, after, 8);
        const __m512d left =
            _mm512_i32gather_pd(_mm256_add_epi32(index, _mm256_set1_epi32(1)), before, 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.index + k), index);
        _mm512_storeu_pd(out.fraction + k, frac);
        _mm512_storeu_pd(out.absorption + k,
                         _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(one, frac), right),
                                       _mm512_mul_pd(frac, left)));
    }
    _mm256_zeroupper();
    return k;
}

} // namespace

void ColumnRange(SimdLevel level, const double* values, int count, double& min, double& max) {
    if (level == SimdLevel::Avx512) {
        RangeAvx512(values, count, min, max);
    } else {
        RangeScalar(values, count, min, max);
    }
}

bool SampleColumn(SimdLevel level, const double* values, int count, double min, double range,
                  const double* after, const double* before, const LayerSamples& out) {
    int done = 0;
    if (level == SimdLevel::Avx512) {
        done = SamplesAvx512(values, count, min, range, after, before, out);
        if (done < 0) {
            return false;
        }
    }
    return SamplesScalar(values + done, count - done, min, range, after, before,
                         {out.index + done, out.fraction + done, out.absorption + done});
}
