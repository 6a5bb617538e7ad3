// Both detectors work on the luminance 0.299 r + 0.587 g + 0.114 b of the
// channels as fractions of 255. Border rule: positions outside the picture
// take the nearest edge pixel, so the picture's own border is no edge. The
// luminance of every pixel is computed once into a plane with one repeated
// pixel on each side; the gradients then sum exactly what clamped reads give.
// A pixel is white when sqrt(G1 G1 + G2 G2) > threshold / 255.0 (strictly).

#include "filters/EdgeDetection.h"

#include "store/CCorvaneDoc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// L(row, column) for row in -1..height and column in -1..width.
class LuminancePlane {
public:
    explicit LuminancePlane(const Raster& picture)
        : m_stride(std::size_t(picture.GetWidth()) + 2),
          m_values(m_stride * (std::size_t(picture.GetHeight()) + 2)) {
        const int width = picture.GetWidth();
        const int height = picture.GetHeight();
        for (int y = -1; y <= height; ++y) {
            const auto in = picture.Row(std::clamp(y, 0, height - 1));
            double* out = m_values.data() + std::size_t(y + 1) * m_stride;
            for (int x = -1; x <= width; ++x) {
                out[x + 1] = CCorvaneDoc::FloatColor(in[std::size_t(std::clamp(x, 0, width - 1))])
                                 .Luminance();
            }
        }
    }

    // Pointer to L(row, 0); valid from column -1 to width.
    const double* Row(int row) const {
        return m_values.data() + std::size_t(row + 1) * m_stride + 1;
    }

private:
    std::size_t m_stride;
    std::vector<double> m_values;
};

// Writes into `edges` (resized to the picture's size) white where the
// magnitude of gradient(up, mid, down, j) is above threshold / 255.
template <class Gradient>
void FindEdges(const Raster& picture, Raster& edges, int threshold, Gradient gradient) {
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    edges.Resize(width, height);
    if (width == 0 || height == 0) {
        return;
    }
    const LuminancePlane lum(picture);
    const double limit = threshold / 255.0;
    const CCorvaneDoc::Color white(255, 255, 255);
    const CCorvaneDoc::Color black(0, 0, 0);
    for (int i = 0; i < height; ++i) {
        const double* up = lum.Row(i - 1);
        const double* mid = lum.Row(i);
        const double* down = lum.Row(i + 1);
        const auto out = edges.Row(i);
        for (int j = 0; j < width; ++j) {
            double g1 = 0;
            double g2 = 0;
            gradient(up, mid, down, j, g1, g2);
            out[std::size_t(j)] = std::sqrt(g1 * g1 + g2 * g2) > limit ? white : black;
        }
    }
}

} // namespace

void CCorvaneDoc::FindEdgesSobel(int threshold) {
    FindEdges(
        m_zoneB, m_zoneC, threshold,
        [](const double* up, const double* mid, const double* down, int j, double& g1, double& g2) {
            // Left column minus right column, upper row minus lower row.
            g1 = ((up[j - 1] + 2 * mid[j - 1] + down[j - 1]) -
                  (up[j + 1] + 2 * mid[j + 1] + down[j + 1])) /
                 4;
            g2 = ((up[j - 1] + 2 * up[j] + up[j + 1]) - (down[j - 1] + 2 * down[j] + down[j + 1])) /
                 4;
        });
}

void CCorvaneDoc::FindEdgesRoberts(int threshold) {
    FindEdges(
        m_zoneB, m_zoneC, threshold,
        [](const double*, const double* mid, const double* down, int j, double& g1, double& g2) {
            g1 = mid[j] - down[j + 1];
            g2 = down[j] - mid[j + 1];
        });
}
