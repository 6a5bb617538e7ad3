// Vector kernels: eight voxel rows (or eight pixels) per AVX-512 register.
// Every lane performs the scalar operations in the scalar order: IEEE
// addition, multiplication, division and square root give the same doubles
// in vector form, conversions truncate like the scalar ones (out of range
// gives INT_MIN in both), and exp stays the scalar library call. The
// functions carry their own target attribute and run only after the CPU
// check, so the rest of the program stays free of AVX-512.

#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

// GCC 12 warns about the deliberately undefined source operand inside its
// own AVX-512 headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <algorithm>

#define VOLUME_AVX512 __attribute__((target("avx512f,avx512vl,avx512dq")))

namespace volume_detail {

namespace {

VOLUME_AVX512 void fieldBlockAvx512(const Plan& p, int i, int jb, int k0, int k1, double* out) {
    const int nq = p.chargeCount;
    // (px - x)^2 + (py - y)^2 of each charge is the same for every layer;
    // the sum of squares is formed in the order x, y, z, as for one voxel.
    constexpr int kStack = 32;
    alignas(64) double stackXY[kStack * kLanes];
    std::vector<double> heapXY;
    double* xy = stackXY;
    if (nq > kStack) {
        heapXY.resize(std::size_t(nq) * kLanes);
        xy = heapXY.data();
    }
    const __m512d py = _mm512_loadu_pd(&p.py[std::size_t(jb)]);
    for (int c = 0; c < nq; ++c) {
        const double dx = p.px[std::size_t(i)] - p.chargeX[std::size_t(c)];
        const __m512d dy = _mm512_sub_pd(py, _mm512_set1_pd(p.chargeY[std::size_t(c)]));
        _mm512_storeu_pd(xy + std::size_t(c) * kLanes,
                         _mm512_add_pd(_mm512_set1_pd(dx * dx), _mm512_mul_pd(dy, dy)));
    }
    const __m512d floor = _mm512_set1_pd(0.1);
    auto term = [&](int c, double pz) VOLUME_AVX512 {
        const double dz = pz - p.chargeZ[std::size_t(c)];
        __m512d d = _mm512_sqrt_pd(
            _mm512_add_pd(_mm512_loadu_pd(xy + std::size_t(c) * kLanes), _mm512_set1_pd(dz * dz)));
        d = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(d, floor, _CMP_LT_OQ), d, floor);
        return _mm512_div_pd(_mm512_set1_pd(p.chargeQ[std::size_t(c)]), d);
    };
    int k = k0;
    // Two layers at a time keep two independent sums in flight.
    for (; k + 1 < k1; k += 2) {
        const double pz0 = p.pz[std::size_t(k)];
        const double pz1 = p.pz[std::size_t(k) + 1];
        __m512d s0 = _mm512_setzero_pd();
        __m512d s1 = _mm512_setzero_pd();
        for (int c = 0; c < nq; ++c) {
            s0 = _mm512_add_pd(s0, term(c, pz0));
            s1 = _mm512_add_pd(s1, term(c, pz1));
        }
        _mm512_storeu_pd(out + std::size_t(k - k0) * kLanes, s0);
        _mm512_storeu_pd(out + std::size_t(k - k0 + 1) * kLanes, s1);
    }
    for (; k < k1; ++k) {
        const double pz = p.pz[std::size_t(k)];
        __m512d s = _mm512_setzero_pd();
        for (int c = 0; c < nq; ++c)
            s = _mm512_add_pd(s, term(c, pz));
        _mm512_storeu_pd(out + std::size_t(k - k0) * kLanes, s);
    }
}

// Segment index of each lane, as the scalar search finds it: move on while
// the next knot lies below the level.
VOLUME_AVX512 inline __m256i segmentsOf(const std::vector<double>& knot, int count, __m512d level) {
    __m256i s = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    __mmask8 active = 0xFF;
    for (int kk = 1; kk < count && active; ++kk) {
        active = _mm512_mask_cmp_pd_mask(active, _mm512_set1_pd(knot[std::size_t(kk)]), level,
                                         _CMP_LT_OQ);
        s = _mm256_mask_add_epi32(s, active, s, one);
    }
    return s;
}

// Lanes whose lookup fails: the segment's second point does not exist.
VOLUME_AVX512 inline __mmask8 failedLookups(__m256i seg, int count) {
    if (count < 2)
        return 0xFF;
    return _mm256_cmpeq_epi32_mask(seg, _mm256_set1_epi32(count - 1));
}

// A per-segment table: in one register when the table is small (a permute
// per lookup), otherwise gathered from memory.
struct SegmentTable {
    const std::vector<double>* values;
    __m512d inRegister;
};

VOLUME_AVX512 inline SegmentTable segmentTable(const std::vector<double>& values) {
    return {&values, _mm512_loadu_pd(values.data())};
}

VOLUME_AVX512 inline __m512d lookup(const SegmentTable& t, bool small, __m256i seg) {
    if (small)
        return _mm512_permutexvar_pd(_mm512_cvtepi32_epi64(seg), t.inRegister);
    return _mm512_i32gather_pd(seg, t.values->data(), 8);
}

VOLUME_AVX512 bool renderUnitAvx512(const Plan& p, int i, int jb, Scratch& s) {
    const int lanes = std::min(kLanes, p.usedRows - jb);
    const int nz = p.nz;
    __mmask8 used = 0;
    for (int l = 0; l < lanes; ++l)
        if (p.yStart[std::size_t(jb + l)] < p.yStart[std::size_t(jb + l + 1)])
            used = __mmask8(used | (1u << l));

    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d nzv = _mm512_set1_pd(double(nz));
    const __m512d signBit = _mm512_set1_pd(-0.0);
    if (p.absorb || p.emit) {
        fieldBlockAvx512(p, i, jb, 0, nz, s.field.data());
        const __m512d fmin = _mm512_set1_pd(p.fieldMin);
        const __m512d span = _mm512_set1_pd(p.fieldSpan);
        const __m512d hundred = _mm512_set1_pd(100.0);
        const __m512d minusOne = _mm512_set1_pd(-1.0);
        const __m512d zeroD = _mm512_setzero_pd();
        const AbsorptionTable& absT = p.abs;
        const bool absSmall = absT.count <= kRegisterTable;
        const SegmentTable absLevel = segmentTable(absT.level), absValue = segmentTable(absT.value),
                           absSlope = segmentTable(absT.slope), absFlat = segmentTable(absT.flat);
        const EmissionTable& et = p.em;
        const bool emSmall = et.count <= kRegisterTable;
        const SegmentTable emLevel = segmentTable(et.level), emWidth = segmentTable(et.width),
                           emFlat = segmentTable(et.flat);
        const SegmentTable emValue[3] = {segmentTable(et.value[0]), segmentTable(et.value[1]),
                                         segmentTable(et.value[2])};
        const SegmentTable emDelta[3] = {segmentTable(et.delta[0]), segmentTable(et.delta[1]),
                                         segmentTable(et.delta[2])};
        const EmissionSteps& steps = p.emSteps;
        const int breakCount = int(steps.breaks.size());
        const __m512i stepFailed = _mm512_loadu_si512(steps.failed);
        const __m512i stepEmission[3] = {_mm512_loadu_si512(steps.emission[0]),
                                         _mm512_loadu_si512(steps.emission[1]),
                                         _mm512_loadu_si512(steps.emission[2])};
        const __m256i one = _mm256_set1_epi32(1);
        for (int k = 0; k < nz; ++k) {
            const std::size_t at = std::size_t(k) * kLanes;
            const __m512d v = _mm512_loadu_pd(&s.field[at]);
            if (p.emit && steps.usable) {
                // The step of each lane: how many breaks lie at or below v.
                __m256i step = _mm256_setzero_si256();
                for (int m = 0; m < breakCount; ++m)
                    step = _mm256_mask_add_epi32(
                        step,
                        _mm512_cmp_pd_mask(v, _mm512_set1_pd(steps.breaks[std::size_t(m)]),
                                           _CMP_GE_OQ),
                        step, one);
                const __m512i index = _mm512_castsi256_si512(step);
                const __m256i failed =
                    _mm512_castsi512_si256(_mm512_permutexvar_epi32(index, stepFailed));
                if (_mm256_test_epi32_mask(failed, failed) & used)
                    return false;
                for (int ch = 0; ch < 3; ++ch)
                    _mm256_storeu_si256(
                        reinterpret_cast<__m256i*>(&s.emission[ch][at]),
                        _mm512_castsi512_si256(_mm512_permutexvar_epi32(index, stepEmission[ch])));
                if (!p.absorb)
                    continue;
            }
            const __m512d level =
                p.spanZero ? fmin
                           : _mm512_mul_pd(_mm512_div_pd(_mm512_sub_pd(v, fmin), span), hundred);
            if (p.absorb) {
                const __m256i seg = segmentsOf(absT.knot, absT.count, level);
                if (failedLookups(seg, absT.count) & used)
                    return false;
                const __m512d a0 = lookup(absValue, absSmall, seg);
                const __m512d ramp = _mm512_add_pd(
                    _mm512_mul_pd(_mm512_sub_pd(level, lookup(absLevel, absSmall, seg)),
                                  lookup(absSlope, absSmall, seg)),
                    a0);
                const __mmask8 flat =
                    _mm512_cmp_pd_mask(lookup(absFlat, absSmall, seg), zeroD, _CMP_NEQ_UQ);
                const __m512d a = _mm512_mask_blend_pd(flat, ramp, a0);
                _mm512_storeu_pd(&s.expArg[at], _mm512_div_pd(_mm512_xor_pd(a, signBit), nzv));
                _mm512_storeu_pd(&s.factor[at], minusOne);
            }
            if (p.emit && !steps.usable) {
                const __m256i seg = segmentsOf(et.knot, et.count, level);
                if (failedLookups(seg, et.count) & used)
                    return false;
                const __m512d offset = _mm512_sub_pd(level, lookup(emLevel, emSmall, seg));
                const __m512d width = lookup(emWidth, emSmall, seg);
                const __mmask8 flat =
                    _mm512_cmp_pd_mask(lookup(emFlat, emSmall, seg), zeroD, _CMP_NEQ_UQ);
                for (int ch = 0; ch < 3; ++ch) {
                    const __m512d c0 = lookup(emValue[ch], emSmall, seg);
                    const __m512d ramp = _mm512_add_pd(
                        _mm512_div_pd(_mm512_mul_pd(lookup(emDelta[ch], emSmall, seg), offset),
                                      width),
                        c0);
                    const __m512d c = _mm512_mask_blend_pd(flat, ramp, c0);
                    const __m256i rounded = _mm512_cvttpd_epi32(_mm512_add_pd(c, half));
                    const __m256i perLayer = _mm512_cvttpd_epi32(
                        _mm512_add_pd(_mm512_div_pd(_mm512_cvtepi32_pd(rounded), nzv), half));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&s.emission[ch][at]), perLayer);
                }
            }
        }
    }

    const Grid& bg = *p.background;
    Grid& out = *p.picture;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(255);
    const __m512d bound = _mm512_set1_pd(kUnchangedBound);
    const int yEnd = p.yStart[std::size_t(jb + lanes)];
    for (int x = p.xStart[std::size_t(i)]; x < p.xStart[std::size_t(i) + 1]; ++x) {
        const Color* src = bg[x];
        Color* dst = out[x];
        for (int y0 = p.yStart[std::size_t(jb)]; y0 < yEnd; y0 += kLanes) {
            const int n = std::min(kLanes, yEnd - y0);
            const __mmask8 live = __mmask8((1u << n) - 1u);
            alignas(32) std::int32_t idx[kLanes];
            alignas(32) std::int32_t ch[3][kLanes] = {};
            for (int l = 0; l < kLanes; ++l) {
                idx[l] = p.rowOf[std::size_t(y0 + std::min(l, n - 1))] - jb;
                if (l < n) {
                    ch[0][l] = src[y0 + l].r;
                    ch[1][l] = src[y0 + l].g;
                    ch[2][l] = src[y0 + l].b;
                }
            }
            const __m256i lane = _mm256_load_si256(reinterpret_cast<const __m256i*>(idx));
            const __m512i lane64 = _mm512_cvtepi32_epi64(lane);
            __m256i c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(ch[k]));

            for (int k = 0; k < nz; ++k) {
                const std::size_t at = std::size_t(k) * kLanes;
                if (p.absorb) {
                    const __m512d arg =
                        _mm512_permutexvar_pd(lane64, _mm512_loadu_pd(&s.expArg[at]));
                    const __m512d t = _mm512_xor_pd(arg, signBit);
                    const __m256i lo = _mm256_min_epi32(c[0], _mm256_min_epi32(c[1], c[2]));
                    const __m256i hi = _mm256_max_epi32(c[0], _mm256_max_epi32(c[1], c[2]));
                    const __mmask8 unchanged =
                        _mm512_cmp_pd_mask(t, _mm512_setzero_pd(), _CMP_GE_OQ) &
                        _mm256_cmpge_epi32_mask(lo, zero) &
                        _mm512_cmp_pd_mask(_mm512_mul_pd(_mm512_cvtepi32_pd(hi), t), bound,
                                           _CMP_LE_OQ);
                    const __mmask8 need = __mmask8(live & ~unchanged);
                    if (need) {
                        alignas(64) double f[kLanes] = {};
                        for (int l = 0; l < n; ++l) {
                            if (!(need & (1u << l)))
                                continue;
                            const std::size_t slot = at + std::size_t(idx[l]);
                            double fv = s.factor[slot];
                            if (fv < 0.0) { // not computed yet
                                const double a = s.expArg[slot];
                                fv = a == s.lastArg ? s.lastFactor : std::exp(a);
                                s.factor[slot] = fv;
                                s.lastArg = a;
                                s.lastFactor = fv;
                            }
                            f[l] = fv;
                        }
                        const __m512d fv = _mm512_load_pd(f);
                        for (__m256i& v : c) {
                            const __m256i scaled = _mm512_cvttpd_epi32(
                                _mm512_add_pd(_mm512_mul_pd(fv, _mm512_cvtepi32_pd(v)), half));
                            v = _mm256_mask_blend_epi32(need, v, scaled);
                        }
                    }
                }
                if (p.emit)
                    for (int q = 0; q < 3; ++q) {
                        const __m256i e = _mm256_permutevar8x32_epi32(
                            _mm256_loadu_si256(
                                reinterpret_cast<const __m256i*>(&s.emission[q][at])),
                            lane);
                        const __m256i sum = _mm256_add_epi32(c[q], e);
                        // A negative sum rounds toward zero: s + 1.
                        c[q] = _mm256_sub_epi32(sum, _mm256_cmpgt_epi32(zero, sum));
                    }
            }
            for (int k = 0; k < 3; ++k)
                _mm256_store_si256(reinterpret_cast<__m256i*>(ch[k]),
                                   _mm256_min_epi32(_mm256_max_epi32(c[k], zero), top));
            for (int l = 0; l < n; ++l)
                dst[y0 + l] = Color::fromInts(ch[0][l], ch[1][l], ch[2][l]);
        }
    }
    return true;
}

} // namespace

Kernels avx512Kernels() {
    return {fieldBlockAvx512, renderUnitAvx512};
}

bool avx512Supported() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq");
}

} // namespace volume_detail
