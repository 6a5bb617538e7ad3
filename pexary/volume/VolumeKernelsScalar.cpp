// Scalar kernels: the same work as the vector kernels, one voxel and one
// pixel at a time, for processors without AVX-512.

#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

#include <algorithm>

namespace volume_detail {

namespace {

void fieldBlockScalar(const Plan& p, int i, int jb, int k0, int k1, double* out) {
    for (int k = k0; k < k1; ++k)
        for (int l = 0; l < kLanes; ++l)
            out[(k - k0) * kLanes + l] = fieldAt(p, i, std::min(jb + l, p.ny - 1), k);
}

bool renderUnitScalar(const Plan& p, int i, int jb, Scratch& s) {
    const int lanes = std::min(kLanes, p.usedRows - jb);
    const int nz = p.nz;
    if (p.absorb || p.emit) {
        fieldBlockScalar(p, i, jb, 0, nz, s.field.data());
        for (int k = 0; k < nz; ++k)
            for (int l = 0; l < lanes; ++l) {
                if (p.yStart[jb + l] == p.yStart[jb + l + 1])
                    continue; // no pixel looks this voxel up
                const std::size_t at = std::size_t(k) * kLanes + std::size_t(l);
                const double level = levelOf(p, s.field[at]);
                if (p.absorb) {
                    const AbsorptionTable& t = p.abs;
                    const int seg = segmentOf(t.knot, t.count, level);
                    if (seg < 0)
                        return false;
                    double a = t.value[seg];
                    if (t.flat[seg] == 0.0)
                        a = (level - t.level[seg]) * t.slope[seg] + t.value[seg];
                    s.expArg[at] = -a / nz;
                    s.factor[at] = -1.0;
                }
                if (p.emit) {
                    const EmissionTable& t = p.em;
                    const int seg = segmentOf(t.knot, t.count, level);
                    if (seg < 0)
                        return false;
                    for (int ch = 0; ch < 3; ++ch) {
                        double c = t.value[ch][seg];
                        if (t.flat[seg] == 0.0)
                            c = (t.delta[ch][seg] * (level - t.level[seg])) / t.width[seg] +
                                t.value[ch][seg];
                        const std::int32_t rounded = truncToInt(c + 0.5);
                        s.emission[ch][at] = truncToInt(rounded / double(nz) + 0.5);
                    }
                }
            }
    }

    const Grid& bg = *p.background;
    Grid& out = *p.picture;
    for (int x = p.xStart[i]; x < p.xStart[i + 1]; ++x)
        for (int y = p.yStart[jb]; y < p.yStart[jb + lanes]; ++y) {
            const int l = p.rowOf[y] - jb;
            std::int32_t c[3] = {bg[x][y].r, bg[x][y].g, bg[x][y].b};
            for (int k = 0; k < nz; ++k) {
                const std::size_t at = std::size_t(k) * kLanes + std::size_t(l);
                if (p.absorb) {
                    const double t = -s.expArg[at];
                    const bool unchanged = t >= 0.0 && c[0] >= 0 && c[1] >= 0 && c[2] >= 0 &&
                                           std::max({c[0], c[1], c[2]}) * t <= kUnchangedBound;
                    if (!unchanged) {
                        double f = s.factor[at];
                        if (f < 0.0) { // not computed yet
                            const double arg = s.expArg[at];
                            f = arg == s.lastArg ? s.lastFactor : std::exp(arg);
                            s.factor[at] = f;
                            s.lastArg = arg;
                            s.lastFactor = f;
                        }
                        for (std::int32_t& v : c)
                            v = truncToInt(f * v + 0.5);
                    }
                }
                if (p.emit)
                    for (int ch = 0; ch < 3; ++ch)
                        c[ch] = addRounded(c[ch], s.emission[ch][at]);
            }
            out[x][y] = Color::fromInts(clampChannel(c[0]), clampChannel(c[1]), clampChannel(c[2]));
        }
    return true;
}

} // namespace

Kernels scalarKernels() {
    return {fieldBlockScalar, renderUnitScalar};
}

} // namespace volume_detail
