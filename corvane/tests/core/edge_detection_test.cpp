/*
 * Tests the Sobel and Roberts edge filters, which read m_zoneB and write a black and white picture
 * to m_zoneC. One test compares them with ReferenceEdges, a direct evaluation per pixel, over
 * small sizes, two kinds of noise and a range of thresholds. The other runs them on small pictures
 * whose edges are drawn out through Map, so it does not depend on ReferenceEdges being right.
 */
#include "raster_of.h"

#include "store/CCorvaneDoc.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Color = CCorvaneDoc::Color;
using FloatColor = CCorvaneDoc::FloatColor;
using EdgeFilter = void (CCorvaneDoc::*)(int);

const Color kWhite(255, 255, 255);
const Color kBlack(0, 0, 0);

// Pixel by pixel from clamped reads, as the operators are written down.
Raster ReferenceEdges(const Raster& src, int threshold, bool sobel) {
    // Takes row and column. Clamping repeats the border pixels outwards, so the reads at i - 1 or
    // j + 1 below need no bounds checks.
    auto L = [&](int i, int j) { return FloatColor(src.GetPixelClamped(i, j)).Luminance(); };
    Raster dst;
    dst.Resize(src.GetWidth(), src.GetHeight());
    for (int i = 0; i < src.GetHeight(); ++i) {
        for (int j = 0; j < src.GetWidth(); ++j) {
            double g1, g2;
            if (sobel) {
                // Left column minus right column with weights 1, 2, 1; dividing by their sum makes
                // a full step from black to white come out as 1, not 4.
                g1 = ((L(i - 1, j - 1) + 2 * L(i, j - 1) + L(i + 1, j - 1)) -
                      (L(i - 1, j + 1) + 2 * L(i, j + 1) + L(i + 1, j + 1))) /
                     4;
                g2 = ((L(i - 1, j - 1) + 2 * L(i - 1, j) + L(i - 1, j + 1)) -
                      (L(i + 1, j - 1) + 2 * L(i + 1, j) + L(i + 1, j + 1))) /
                     4;
            } else {
                // Differences along the two diagonals of the 2 x 2 block that starts at (i, j). At
                // the bottom right pixel clamping folds the block into one pixel, so both are 0
                // and it stays black for any threshold from 0 up.
                g1 = L(i, j) - L(i + 1, j + 1);
                g2 = L(i + 1, j) - L(i, j + 1);
            }
            // Strictly greater, so that a flat area with magnitude 0 stays black even at threshold
            // 0. Thresholds are given in levels of 255 and luminances as fractions, hence the
            // division.
            dst.SetPixel(i, j, std::sqrt(g1 * g1 + g2 * g2) > threshold / 255.0 ? kWhite : kBlack);
        }
    }
    return dst;
}

TEST(EdgeDetection, MatchesOperatorsPixelByPixel) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{2, 2}, Size{3, 1}, Size{1, 3}, Size{19, 7}}) {
        // Smooth noise: neighbours differ by a few levels, so the magnitudes
        // straddle the thresholds.
        std::uint32_t seed = 3;
        // At 19 x 7 the largest channel value is at most 100 + 3 * 6 + 2 * 18 + 7 + 3 = 164, so
        // the casts to 8 bits do not wrap.
        const Raster src = RasterOf(size.width, size.height, [&seed](int i, int j) {
            seed = seed * 1664525u + 1013904223u;
            const int v = 100 + 3 * i + 2 * j + int(seed >> 29);
            return Color(std::uint8_t(v), std::uint8_t(v + (seed >> 30)), std::uint8_t(v - 7));
        });
        const Raster noise = NoiseOf(size.width, size.height, 4);
        for (const Raster* picture : {&src, &noise}) {
            for (int threshold : {0, 1, 2, 3, 5, 15, 100, 360}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                             " threshold " + std::to_string(threshold));
                CCorvaneDoc doc;
                doc.m_zoneB = *picture;
                doc.FindEdgesSobel(threshold);
                EXPECT_EQ(doc.m_zoneC, ReferenceEdges(*picture, threshold, true));
                // The same document is used again: this passes only if the Sobel run left m_zoneB
                // alone and Roberts replaces the whole of m_zoneC.
                doc.FindEdgesRoberts(threshold);
                EXPECT_EQ(doc.m_zoneC, ReferenceEdges(*picture, threshold, false));
            }
        }
    }
}

// 'x' white, '.' black.
Raster Map(std::vector<std::string> rows) {
    return RasterOf(int(rows[0].size()), int(rows.size()), [&](int i, int j) {
        return rows[std::size_t(i)][std::size_t(j)] == 'x' ? kWhite : kBlack;
    });
}

struct EdgeCase {
    const char* name;
    EdgeFilter filter;
    int threshold;
    Raster in;
    Raster expected;
};

TEST(EdgeDetection, WorkedPictures) {
    const Raster vertical = Map({"...xxx", "...xxx", "...xxx"});
    const Raster horizontal = Map({"....", "....", "xxxx", "xxxx"});
    const Raster flat = RasterOf(5, 4, [](int, int) { return Color(30, 160, 90); });
    Raster spot = RasterOf(5, 5, [](int, int) { return Color(100, 100, 100); });
    // At threshold 0 even one level of red must count. Roberts at (i, j) looks no further than i +
    // 1 and j + 1, so the spot marks itself and its neighbours above, left and above left, while
    // Sobel marks the ring around it.
    spot.SetPixel(2, 2, Color(101, 100, 100));
    const auto sobel = &CCorvaneDoc::FindEdgesSobel;
    const auto roberts = &CCorvaneDoc::FindEdgesRoberts;

    const std::vector<EdgeCase> cases = {
        {"sobel, one colour, 0", sobel, 0, flat, Map({".....", ".....", ".....", "....."})},
        {"roberts, one colour, 0", roberts, 0, flat, Map({".....", ".....", ".....", "....."})},
        // |G1| = 1 on both sides of the boundary, above 15 / 255.
        {"sobel, vertical, 15", sobel, 15, vertical, Map({"..xx..", "..xx..", "..xx.."})},
        // G1 = G2 = -1 on the last black column only: 1.41421.
        {"roberts, vertical, 15", roberts, 15, vertical, Map({"..x...", "..x...", "..x..."})},
        // 360 / 255 = 1.41176: above 1, below 1.41421.
        {"sobel, vertical, 360", sobel, 360, vertical, Map({"......", "......", "......"})},
        {"roberts, vertical, 360", roberts, 360, vertical, Map({"..x...", "..x...", "..x..."})},
        {"sobel, horizontal, 15", sobel, 15, horizontal, Map({"....", "xxxx", "xxxx", "...."})},
        {"roberts, horizontal, 15", roberts, 15, horizontal, Map({"....", "xxxx", "....", "...."})},
        // The spot itself is no Sobel edge: its own weight is 0 in both sums.
        {"sobel, one redder pixel, 0", sobel, 0, spot,
         Map({".....", ".xxx.", ".x.x.", ".xxx.", "....."})},
        {"roberts, one redder pixel, 0", roberts, 0, spot,
         Map({".....", ".xx..", ".xx..", ".....", "....."})},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCorvaneDoc doc;
        doc.m_zoneB = c.in;
        (doc.*c.filter)(c.threshold);
        EXPECT_EQ(doc.m_zoneC, c.expected);
    }
}

} // namespace
