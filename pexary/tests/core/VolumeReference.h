/*
 * Computes a volume render by passing a copy of the background through the layers from k = 0 to nz
 * - 1. RenderVolume makes a Renderer for a single run, which first finds the range of the field.
 * That range scales each field value to a level, and the level selects a segment in the absorption
 * and emission tables. A level without a segment throws, and run turns the exception into the
 * ImproperArgument outcome.
 */
#pragma once

#include "volume/VolumeRender.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace volume_reference {

// The renderer exactly as the algorithm is written, kept as the reference
// for the fast one: FindFieldRange evaluates the field at every voxel, every
// layer evaluates it again at the voxels picture B covers, and the transfer
// functions run for every pixel of every layer, through Color's own
// arithmetic. A lookup outside a table throws, like the bounds-checked
// array it stands for.
class Renderer {
public:
    Renderer(const VRConfig& config, const VolumeSettings& s) : cfg(config), set(s) {}

    // Sums charge over distance at the voxel's centre in a unit cube. With nx = 40, voxel 0 lies
    // at 0.5 / 40 = 0.0125.
    double FieldAt(int i, int j, int k, int nx, int ny, int nz) const {
        const double px = (i + 0.5) / nx;
        const double py = (j + 0.5) / ny;
        const double pz = (k + 0.5) / nz;
        double sum = 0.0;
        for (const CPexaryQ& c : cfg.charges) {
            double d = std::sqrt((px - c.x) * (px - c.x) + (py - c.y) * (py - c.y) +
                                 (pz - c.z) * (pz - c.z));
            // The floor prevents division by zero and limits one charge's share to 10 times q.
            if (d < 0.1)
                d = 0.1;
            sum += c.q / d;
        }
        return sum;
    }

    void FindFieldRange(int nx, int ny, int nz) {
        // Starting from a real voxel keeps the range right when the whole field is negative.
        fieldMin = fieldMax = FieldAt(0, 0, 0, nx, ny, nz);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k) {
                    const double v = FieldAt(i, j, k, nx, ny, nz);
                    if (v > fieldMax)
                        fieldMax = v;
                    if (v < fieldMin)
                        fieldMin = v;
                }
    }

    // Valid only after FindFieldRange. A range of -2 to 6 puts the value 0 at level 25. A constant
    // field would divide by zero, so its own value serves as the level, unscaled.
    double levelOf(double v) const {
        if (fieldMax != fieldMin)
            return (v - fieldMin) / (fieldMax - fieldMin) * 100;
        return fieldMin;
    }

    // First point of the segment holding `level`; throws when its second
    // point does not exist.
    template <class Point> static int segment(const std::vector<Point>& table, double level) {
        const int n = int(table.size());
        int s = 0;
        // The strict comparison leaves a level equal to a point in the segment that ends there.
        // With points at 0, 50 and 100, level 50 gives segment 0 and level 70 gives segment 1. A
        // level below the first point also gets segment 0 and is extrapolated.
        while (s < n - 1 && table.at(s + 1).level < level)
            ++s;
        // Reached by a level above the last point, and by any level when the table has fewer than
        // two points.
        if (s + 1 >= n)
            throw std::out_of_range("transfer function lookup");
        return s;
    }

    double AbsorptionFactor(double v, int nz) const {
        const double level = levelOf(v);
        const int s = segment(cfg.absTable, level);
        const CPexaryAbs& p0 = cfg.absTable[s];
        const CPexaryAbs& p1 = cfg.absTable[s + 1];
        double a = p0.absorption;
        // Two points at one level would divide by zero, so the first one's value is used. Between
        // (50, 0.2) and (100, 1), level 75 gives 25 * 0.8 / 50 + 0.2 = 0.6.
        if (p0.level != p1.level)
            a = (level - p0.level) * ((p1.absorption - p0.absorption) / (p1.level - p0.level)) +
                p0.absorption;
        return std::exp(-a / nz);
    }

    Color EmissionColor(double v, int nz) const {
        const double level = levelOf(v);
        const int s = segment(cfg.emTable, level);
        const CPexaryEm& p0 = cfg.emTable[s];
        const CPexaryEm& p1 = cfg.emTable[s + 1];
        double r = p0.r, g = p0.g, b = p0.b;
        if (p0.level != p1.level) {
            // Here the product comes before the division, while absorption computes its slope
            // first. Reordering either can change the last bits of the result.
            const int dl = p1.level - p0.level;
            r = ((p1.r - p0.r) * (level - p0.level)) / dl + p0.r;
            g = ((p1.g - p0.g) * (level - p0.level)) / dl + p0.g;
            b = ((p1.b - p0.b) * (level - p0.level)) / dl + p0.b;
        }
        Color c(r, g, b);
        // Each layer adds one nz-th of the table's colour, so the total does not grow with the
        // number of layers.
        c /= nz;
        return c;
    }

    VolumeResult run(const Grid& background) {
        const int nx = set.nx, ny = set.ny, nz = set.nz;
        const int bWidth = background.width(), bHeight = background.height();
        VolumeResult result;
        FindFieldRange(nx, ny, nz);
        result.fieldMin = fieldMin;
        result.fieldMax = fieldMax;

        // Counts the voxel columns the picture covers. A width of 300 in a zone of 350 with nx =
        // 40 gives int(34.29 + 1) = 35. A full-width picture gives 41, which is cut to 40 below.
        int qx = int(double(bWidth) / set.zoneWidth * nx + 1);
        int qy = int(double(bHeight) / set.zoneHeight * ny + 1);
        if (qx < 1)
            qx = 1;
        if (qy < 1)
            qy = 1;
        if (qx > nx)
            qx = nx;
        if (qy > ny)
            qy = ny;

        Grid acc = background;
        std::vector<double> F(std::size_t(qx) * std::size_t(qy));
        try {
            for (int k = 0; k < nz; ++k) {
                for (int n = 0; n < qx; ++n)
                    for (int c = 0; c < qy; ++c)
                        F[std::size_t(n) * qy + c] = FieldAt(n, c, k, nx, ny, nz);
                for (int x = 0; x < bWidth; ++x)
                    for (int y = 0; y < bHeight; ++y) {
                        // Rounds to the nearest column, which can land one past the end: x = 349
                        // of 350 with nx = 40 gives 40, so it is cut to 39.
                        int i = int(double(nx * x) / set.zoneWidth + 0.5);
                        if (i >= qx)
                            i = qx - 1;
                        int j = int(double(ny * y) / set.zoneHeight + 0.5);
                        if (j >= qy)
                            j = qy - 1;
                        // Absorption comes before emission, so a layer dims what reaches it but
                        // not its own light. With both switches off no table is consulted.
                        Color a = acc[x][y];
                        const double v = F[std::size_t(i) * qy + j];
                        if (set.absorptionOn == 1)
                            a = AbsorptionFactor(v, nz) * a;
                        if (set.emissionOn == 1)
                            a = a + EmissionColor(v, nz);
                        acc[x][y] = a;
                    }
            }
        } catch (const std::out_of_range&) {
            // The field range is already in the result here, but no picture is.
            result.outcome = RenderOutcome::ImproperArgument;
            return result;
        }
        // Clamping waits until the last layer, since later absorption may still bring a bright sum
        // back into range.
        for (int x = 0; x < bWidth; ++x)
            for (int y = 0; y < bHeight; ++y)
                acc[x][y].clamp();
        result.picture = std::move(acc);
        result.outcome = RenderOutcome::Rendered;
        return result;
    }

    // Held by reference, so both must outlive the Renderer.
    const VRConfig& cfg;
    const VolumeSettings& set;
    double fieldMin = 0.0;
    double fieldMax = 0.0;
};

inline VolumeResult RenderVolume(const VRConfig& config, const Grid& background,
                                 const VolumeSettings& settings) {
    return Renderer(config, settings).run(background);
}

} // namespace volume_reference
