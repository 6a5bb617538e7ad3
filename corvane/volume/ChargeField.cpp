#include "volume/ChargeField.h"

#include <cmath>
#include <immintrin.h>

// GCC 12 warns about the undefined pass-through operand inside its own
// AVX-512 intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

double CCorvaneDoc::FieldAt(double x, double y, double z) const {
    double sum = 0.0;
    for (const Charge& c : m_charges) {
        double d = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) + (z - c.z) * (z - c.z));
        // Closer than 0.1 counts as 0.1: a charge at a cell centre gives 10 q.
        if (d < 0.1) {
            d = 0.1;
        }
        sum = sum + c.q / d;
    }
    return sum;
}

namespace {

// The x and y part of each charge's squared distance, summed first as in
// FieldAt: ((x - cx)^2 + (y - cy)^2) + (z - cz)^2.
void PlaneParts(std::span<const CCorvaneDoc::Charge> charges, double x, double y, double* parts) {
    for (std::size_t c = 0; c < charges.size(); ++c) {
        parts[c] =
            (x - charges[c].x) * (x - charges[c].x) + (y - charges[c].y) * (y - charges[c].y);
    }
}

void LineScalar(std::span<const CCorvaneDoc::Charge> charges, const double* parts,
                const double* dz2, int padded, double* out) {
    for (int k = 0; k < padded; ++k) {
        double sum = 0.0;
        for (std::size_t c = 0; c < charges.size(); ++c) {
            double d = std::sqrt(parts[c] + dz2[c * std::size_t(padded) + std::size_t(k)]);
            if (d < 0.1) {
                d = 0.1;
            }
            sum = sum + charges[c].q / d;
        }
        out[k] = sum;
    }
}

// The compare is ordered and quiet: a NaN distance is kept, as "d < 0.1" keeps it.
__attribute__((target("avx2"))) void LineAvx2(std::span<const CCorvaneDoc::Charge> charges,
                                              const double* parts, const double* dz2, int padded,
                                              double* out) {
    const __m256d limit = _mm256_set1_pd(0.1);
    for (int k = 0; k < padded; k += 4) {
        __m256d sum = _mm256_setzero_pd();
        for (std::size_t c = 0; c < charges.size(); ++c) {
            const __m256d s = _mm256_add_pd(_mm256_set1_pd(parts[c]),
                                            _mm256_loadu_pd(dz2 + c * std::size_t(padded) + k));
            __m256d d = _mm256_sqrt_pd(s);
            d = _mm256_blendv_pd(d, limit, _mm256_cmp_pd(d, limit, _CMP_LT_OQ));
            sum = _mm256_add_pd(sum, _mm256_div_pd(_mm256_set1_pd(charges[c].q), d));
        }
        _mm256_storeu_pd(out + k, sum);
    }
    _mm256_zeroupper(); // see ColumnSamples.cpp: exp runs slowly after dirty vector state
}

__attribute__((target("avx512f"))) void LineAvx512(std::span<const CCorvaneDoc::Charge> charges,
                                                   const double* parts, const double* dz2,
                                                   int padded, double* out) {
    const __m512d limit = _mm512_set1_pd(0.1);
    for (int k = 0; k < padded; k += 8) {
        __m512d sum = _mm512_setzero_pd();
        for (std::size_t c = 0; c < charges.size(); ++c) {
            const __m512d s = _mm512_add_pd(_mm512_set1_pd(parts[c]),
                                            _mm512_loadu_pd(dz2 + c * std::size_t(padded) + k));
            __m512d d = _mm512_sqrt_pd(s);
            d = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(d, limit, _CMP_LT_OQ), d, limit);
            sum = _mm512_add_pd(sum, _mm512_div_pd(_mm512_set1_pd(charges[c].q), d));
        }
        _mm512_storeu_pd(out + k, sum);
    }
    _mm256_zeroupper();
}

} // namespace

SimdLevel BestSimdLevel() {
    return SupportedSimdLevels().back();
}

std::vector<SimdLevel> SupportedSimdLevels() {
    std::vector<SimdLevel> levels{SimdLevel::Scalar};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        levels.push_back(SimdLevel::Avx2);
    }
    if (__builtin_cpu_supports("avx512f")) {
        levels.push_back(SimdLevel::Avx512);
    }
    return levels;
}

FieldLines::FieldLines(std::span<const CCorvaneDoc::Charge> charges, int nz)
    : m_charges(charges), m_padded(PaddedLayers(nz)),
      m_dz2(charges.size() * std::size_t(m_padded), 1.0) {
    for (std::size_t c = 0; c < charges.size(); ++c) {
        for (int k = 0; k < nz; ++k) {
            const double z = (k + 0.5) / nz;
            m_dz2[c * std::size_t(m_padded) + std::size_t(k)] =
                (z - charges[c].z) * (z - charges[c].z);
        }
    }
}

void FieldLines::Line(SimdLevel level, double x, double y, double* parts, double* out) const {
    PlaneParts(m_charges, x, y, parts);
    switch (level) {
    case SimdLevel::Avx512:
        LineAvx512(m_charges, parts, m_dz2.data(), m_padded, out);
        break;
    case SimdLevel::Avx2:
        LineAvx2(m_charges, parts, m_dz2.data(), m_padded, out);
        break;
    case SimdLevel::Scalar:
        LineScalar(m_charges, parts, m_dz2.data(), m_padded, out);
        break;
    }
}
