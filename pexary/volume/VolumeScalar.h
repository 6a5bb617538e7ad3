#pragma once

// The arithmetic of one voxel and one pixel, in scalar form, shared by the
// kernels and the range search. Every operation is the one the plain
// algorithm performs, in the same order, so the doubles are the same.

#include "volume/VolumePlan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace volume_detail {

// The potential at the centre of voxel (i, j, k): charges summed in file
// order, distances floored at 0.1.
inline double fieldAt(const Plan& p, int i, int j, int k) {
    double sum = 0.0;
    for (int c = 0; c < p.chargeCount; ++c) {
        const double dx = p.px[i] - p.chargeX[c];
        const double dy = p.py[j] - p.chargeY[c];
        const double dz = p.pz[k] - p.chargeZ[c];
        double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < 0.1)
            d = 0.1;
        sum += p.chargeQ[c] / d;
    }
    return sum;
}

inline double levelOf(const Plan& p, double v) {
    return p.spanZero ? p.fieldMin : (v - p.fieldMin) / p.fieldSpan * 100;
}

// The segment search's s for `level` (see SegmentIndex): how many running
// maxima lie below it. A NaN level satisfies no comparison: 0.
inline int segmentSearch(const SegmentIndex& index, double level) {
    const auto below = std::partition_point(index.runningMax.begin(), index.runningMax.end(),
                                            [level](double m) { return m < level; });
    return int(below - index.runningMax.begin());
}

// First point of the segment for `level`; the lookup fails when the result
// plus one is not a point (returned as -1).
inline int segmentOf(const SegmentIndex& index, double level) {
    const int s = segmentSearch(index, level);
    return s + 1 < index.count ? s : -1;
}

// Truncation toward zero as the processor's conversion does it, which is
// what the plain algorithm's casts give outside the int range: on aarch64
// (fcvtzs) a value beyond either end saturates and a NaN gives 0; on x86
// (cvttsd2si), and elsewhere, either gives INT_MIN.
inline std::int32_t truncToInt(double v) {
#if defined(__aarch64__)
    if (v != v)
        return 0;
    if (v <= -2147483649.0)
        return INT_MIN;
    if (v >= 2147483648.0)
        return INT_MAX;
#else
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
#endif
    return std::int32_t(v);
}

// Colour + colour goes through the rounding constructor: an integer sum s
// becomes trunc(s + 0.5), which is s + 1 for a negative s.
inline std::int32_t addRounded(std::int32_t a, std::int32_t b) {
    const std::int32_t s = std::int32_t(std::uint32_t(a) + std::uint32_t(b));
    return s < 0 ? s + 1 : s;
}

// A pixel channel c >= 0 stays c under a factor exp(-t) with t >= 0 when
// c * t <= 0.49: exp(-t) >= 1 - t, so factor * c >= c - c * t - c * 2^-51
// (the library's exp is within one unit in the last place, the product
// rounds once) > c - 0.5, and factor <= 1 gives factor * c + 0.5 < c + 1;
// so trunc(factor * c + 0.5) = c: a block whose voxels all absorb that
// little leaves the pixel alone (BlockShortcut).
constexpr double kUnchangedBound = 0.49;

inline std::int32_t clampChannel(std::int32_t c) {
    return c < 0 ? 0 : c >= 256 ? 255 : c;
}

} // namespace volume_detail
