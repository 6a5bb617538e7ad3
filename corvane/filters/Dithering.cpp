// Ordered dithering compares each channel byte with a threshold (strictly,
// on integers). Floyd-Steinberg runs every row left to right, quantising
// each channel to its own number of levels and passing the error on: 7/16
// right, 3/16 below left, 5/16 below, 1/16 below right. The error buffer has
// one spare entry at either end of a row, so errors aimed outside the picture
// need no test; the spares are never read.

#include "filters/Dithering.h"

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

ThresholdMatrix MakeThresholdMatrix() {
    ThresholdMatrix m{};
    for (std::size_t s = 1; s < 16; s *= 2) {
        for (std::size_t i = 0; i < s; ++i) {
            for (std::size_t j = 0; j < s; ++j) {
                m[i][j] = 4 * m[i][j];
                m[i + s][j + s] = m[i][j] + 1;
                m[i][j + s] = m[i][j] + 2;
                m[i + s][j] = m[i][j] + 3;
            }
        }
    }
    return m;
}

void CCorvaneDoc::OrderedDither() {
    const int width = m_zoneB.GetWidth();
    const int height = m_zoneB.GetHeight();
    m_zoneC.Resize(width, height);
    const ThresholdMatrix m = MakeThresholdMatrix();
    for (int i = 0; i < height; ++i) {
        const auto in = m_zoneB.Row(i);
        const auto out = m_zoneC.Row(i);
        const auto& thresholds = m[std::size_t(i % 16)];
        for (int j = 0; j < width; ++j) {
            const Color p = in[std::size_t(j)];
            const int t = thresholds[std::size_t(j % 16)];
            out[std::size_t(j)] = Color(p.r > t ? 255 : 0, p.g > t ? 255 : 0, p.b > t ? 255 : 0);
        }
    }
}

namespace {

// floor((L - 1) v + 0.5) / (L - 1), with v the channel limited to 0..255;
// the result may exceed 1 when v does, and ToColor then stores 255.
double Quantise(double channel, int levels) {
    const double v = std::min(std::max(channel, 0.0), 255.0);
    const double steps = levels - 1;
    return std::floor(steps * v + 0.5) / steps;
}

} // namespace

void CCorvaneDoc::FloydSteinbergDither(int redLevels, int greenLevels, int blueLevels) {
    // Fewer than two levels would divide by zero; the dialog and the batch
    // parser never pass such counts.
    const int levels[] = {redLevels, greenLevels, blueLevels};
    for (std::size_t k = 0; k < 3; ++k) {
        if (levels[k] < kDitherLevelsParams[k].min || levels[k] > kDitherLevelsParams[k].max) {
            throw InvalidArgumentError("dither levels out of range");
        }
    }
    const int width = m_zoneB.GetWidth();
    const int height = m_zoneB.GetHeight();
    m_zoneC.Resize(width, height);

    // Entry k of a buffer row holds the pending error of column k - 1.
    const FloatColor zero(0, 0, 0);
    std::vector<FloatColor> buffer[2] = {
        std::vector<FloatColor>(std::size_t(width) + 2, zero),
        std::vector<FloatColor>(std::size_t(width) + 2, zero),
    };
    for (int i = 0; i < height; ++i) {
        std::vector<FloatColor>& here = buffer[i % 2];
        std::vector<FloatColor>& below = buffer[(i + 1) % 2];
        const auto in = m_zoneB.Row(i);
        const auto out = m_zoneC.Row(i);
        for (std::size_t j = 0; j < std::size_t(width); ++j) {
            const FloatColor w = here[j + 1] + FloatColor(in[j]);
            here[j + 1] = zero;
            const FloatColor q(Quantise(w.r, redLevels), Quantise(w.g, greenLevels),
                               Quantise(w.b, blueLevels));
            out[j] = q.ToColor();
            const FloatColor e = w - q;
            here[j + 2] = here[j + 2] + e * 0.4375;
            below[j] = below[j] + e * 0.1875;
            below[j + 1] = below[j + 1] + e * 0.3125;
            below[j + 2] = below[j + 2] + e * 0.0625;
        }
    }
}
