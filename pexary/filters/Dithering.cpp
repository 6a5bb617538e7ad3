// "Threshold dithering", "Ordered dithering" and "Floyd-Steinberg": each
// channel of picture B is reduced to its own number of evenly spaced levels.
// Divisions and products of the quantisers are in double, rounded by adding
// 0.5 and truncating toward zero; every stored cell is clamped to 0..255.

#include "filters/Dithering.h"

#include "filters/DitheringParams.h"
#include "filters/ZoneResult.h"

#include <algorithm>

namespace {

int levelValue(int k, int n) {
    return int(double(k) * 255 / (n - 1) + 0.5);
}

// Level counts and matrix sizes outside their declarations are refused by
// the dialogs and batch steps; clamping here keeps any other caller away from
// a division by zero or a matrix of gigabytes.
int validLevels(int n) {
    return std::clamp(n, kDitheringLevelsParam.minValue, kDitheringLevelsParam.maxValue);
}

struct Levels {
    int r;
    int g;
    int b;
};

Levels validLevels(int nR, int nG, int nB) {
    return {validLevels(nR), validLevels(nG), validLevels(nB)};
}

Color quantizeRound(const Color& c, const Levels& n) {
    return Color::fromInts(QuantizeRound(c.r, n.r), QuantizeRound(c.g, n.g),
                           QuantizeRound(c.b, n.b));
}

Color clamped(Color c) {
    c.clamp();
    return c;
}

} // namespace

int QuantizeRound(int c, int n) {
    return levelValue(int(c / 255.0 * (n - 1) + 0.5), n);
}

int QuantizeFloor(int c, int n) {
    return levelValue(int(c / 255.0 * (n - 1)), n);
}

BayerMatrix::BayerMatrix(int requestedSize) {
    side_ = 1;
    while (side_ < requestedSize)
        side_ *= 2;
    // Built in place at its final side: the quadrant rule below is the
    // recursion that doubles the matrix, p being the side built so far.
    const std::size_t stride = std::size_t(side_);
    cells_.assign(stride * stride, 0);
    auto cell = [&](int q, int r) -> int& {
        return cells_[std::size_t(q) * stride + std::size_t(r)];
    };
    for (int p = 1; p < side_; p *= 2) {
        for (int q = 0; q < p; ++q) {
            for (int r = 0; r < p; ++r) {
                cell(q, r) = 4 * cell(q, r);
                cell(q, r + p) = cell(q, r) + 3;
                cell(q + p, r) = cell(q, r) + 2;
                cell(q + p, r + p) = cell(q, r) + 1;
            }
        }
    }
}

ZonePicture ThresholdDithering(const ImageZones& zones, int redLevels, int greenLevels,
                               int blueLevels) {
    const Levels n = validLevels(redLevels, greenLevels, blueLevels);
    const int w = zones.bWidth;
    const int h = zones.bHeight;
    return makePicture(w, h, [&](Grid& c) {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                c[x][y] = clamped(quantizeRound(zones.gridB[x][y], n));
    });
}

// Each channel is floored to a level and raised by one step where its
// distance above that level exceeds the matrix threshold scaled to the step.
ZonePicture OrderedDithering(const ImageZones& zones, int redLevels, int greenLevels,
                             int blueLevels, int matrixSize) {
    const Levels n = validLevels(redLevels, greenLevels, blueLevels);
    const BayerMatrix m(
        std::clamp(matrixSize, kMatrixSizeParam.minValue, kMatrixSizeParam.maxValue));
    const int p = m.side();
    const double cells = double(p) * p - 1;
    auto step = [](int levels) { return int(255.0 / (levels - 1) + 0.5); };
    const int sR = step(n.r);
    const int sG = step(n.g);
    const int sB = step(n.b);
    auto channel = [&](int c, int levels, int s, int threshold) {
        int base = QuantizeFloor(c, levels);
        const int t = int(double(s * threshold) / cells + 0.5);
        if (c - base > t)
            base += s;
        return QuantizeRound(base, levels);
    };
    const int w = zones.bWidth;
    const int h = zones.bHeight;
    return makePicture(w, h, [&](Grid& c) {
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                const Color in = zones.gridB[x][y];
                const int threshold = m.at(x, y);
                c[x][y] = clamped(Color::fromInts(channel(in.r, n.r, sR, threshold),
                                                  channel(in.g, n.g, sG, threshold),
                                                  channel(in.b, n.b, sB, threshold)));
            }
        }
    });
}

// Errors are accumulated in picture C itself, rows top to bottom, each row
// left to right. The error and its shares go through Color arithmetic, so a
// negative difference -n counts as -n + 1 and each share is
// trunc(weight * e + 0.5). Neighbours are not clamped when a share arrives;
// they are quantised and clamped in their own turn. Shares that would fall
// outside the picture are dropped.
ZonePicture FloydSteinberg(const ImageZones& zones, int redLevels, int greenLevels,
                           int blueLevels) {
    const Levels n = validLevels(redLevels, greenLevels, blueLevels);
    const int w = zones.bWidth;
    const int h = zones.bHeight;
    return makePicture(w, h, [&](Grid& c) {
        for (int x = 0; x < w; ++x)
            std::copy_n(zones.gridB[x], h, c[x]);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Color old = c[x][y];
                const Color now = clamped(quantizeRound(old, n));
                c[x][y] = now;
                const Color err = old - now;
                if (x + 1 < w)
                    c[x + 1][y] = c[x + 1][y] + 0.4375 * err;
                if (x - 1 >= 0 && y + 1 < h)
                    c[x - 1][y + 1] = c[x - 1][y + 1] + 0.1875 * err;
                if (y + 1 < h)
                    c[x][y + 1] = c[x][y + 1] + 0.3125 * err;
                if (x + 1 < w && y + 1 < h)
                    c[x + 1][y + 1] = c[x + 1][y + 1] + 0.0625 * err;
            }
        }
    });
}
