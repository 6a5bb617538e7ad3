#include "raster_of.h"

#include "store/AreaDownscale.h"
#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Color = CCorvaneDoc::Color;

namespace {

Raster Noise(int width, int height) {
    std::uint32_t state = 12345;
    return RasterOf(width, height, [&state](int, int) {
        state = state * 1664525u + 1013904223u;
        return Color(static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                     static_cast<std::uint8_t>(state >> 8));
    });
}

// The box filter written out plainly: every source pixel whose square
// [k, k+1) x [l, l+1) overlaps the footprint adds channel / 255 times the
// overlap area, row by row and left to right; the sum is divided by the
// footprint's area, times 255, clamped, plus 0.5, truncated.
Raster Reference(const Raster& src, int dw, int dh) {
    const long long sw = src.GetWidth();
    const long long sh = src.GetHeight();
    Raster dst;
    dst.Resize(dw, dh);
    for (int i = 0; i < dh; ++i) {
        const double y0 = static_cast<double>(sh * i) / dh;
        const double y1 = static_cast<double>(sh * (i + 1)) / dh;
        for (int j = 0; j < dw; ++j) {
            const double x0 = static_cast<double>(sw * j) / dw;
            const double x1 = static_cast<double>(sw * (j + 1)) / dw;
            double r = 0, g = 0, b = 0;
            for (long long k = static_cast<long long>(std::floor(y0)); k < y1; ++k) {
                const double wy = std::min(k + 1.0, y1) - std::max(static_cast<double>(k), y0);
                if (wy <= 0) {
                    continue;
                }
                for (long long l = static_cast<long long>(std::floor(x0)); l < x1; ++l) {
                    const double wx = std::min(l + 1.0, x1) - std::max(static_cast<double>(l), x0);
                    if (wx <= 0) {
                        continue;
                    }
                    const Color c = src.GetPixel(static_cast<int>(k), static_cast<int>(l));
                    const double w = wy * wx;
                    r = r + c.r / 255.0 * w;
                    g = g + c.g / 255.0 * w;
                    b = b + c.b / 255.0 * w;
                }
            }
            const double area = (y1 - y0) * (x1 - x0);
            auto byte = [](double v) {
                v *= 255.0;
                v = v < 0 ? 0 : (v > 255 ? 255 : v);
                return static_cast<std::uint8_t>(v + 0.5);
            };
            dst.SetPixel(i, j, Color(byte(r / area), byte(g / area), byte(b / area)));
        }
    }
    return dst;
}

Raster Downscaled(const Raster& src, int dw, int dh) {
    Raster dst;
    dst.Resize(dw, dh);
    AreaDownscale(src, dst);
    return dst;
}

} // namespace

TEST(CorvaneAreaDownscale, MatchesThePlainBoxFilter) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {
        {700, 500, 350, 250},  // 2 x 2 blocks
        {1000, 800, 350, 280}, // 20/7 source pixels per destination pixel
        {351, 100, 350, 100},  // reduced across only
        {100, 351, 100, 350},  // reduced down only
        {7, 5, 3, 2},          {5, 5, 1, 1},
        {9, 1, 4, 1},          {2000, 1000, 350, 175}, // large enough to be shared among threads
    };
    for (const Case& c : cases) {
        const Raster src = Noise(c.sw, c.sh);
        EXPECT_EQ(Downscaled(src, c.dw, c.dh), Reference(src, c.dw, c.dh))
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(CorvaneAreaDownscale, HalvingAveragesTwoByTwoBlocksInDoublePrecision) {
    Raster src;
    src.Resize(700, 500);
    // Block (0, 0): reds 10, 11 / 12, 13. The mean is 11.5, but the sum of
    // c / 255 in doubles times 255 / 4 lands just below 11.5, so it gives 11.
    src.SetPixel(0, 0, Color(10, 0, 200));
    src.SetPixel(0, 1, Color(11, 0, 200));
    src.SetPixel(1, 0, Color(12, 0, 200));
    src.SetPixel(1, 1, Color(13, 0, 200));
    // Block (0, 1): reds 1, 2 / 3, 4, mean 2.5 exactly, rounds up to 3.
    src.SetPixel(0, 2, Color(1, 0, 0));
    src.SetPixel(0, 3, Color(2, 0, 0));
    src.SetPixel(1, 2, Color(3, 0, 0));
    src.SetPixel(1, 3, Color(4, 0, 0));
    // Block (249, 349), bottom right: 0, 0 / 0, 2 averages to 0.5, rounds to 1.
    src.SetPixel(498, 698, Color(0, 0, 0));
    src.SetPixel(498, 699, Color(0, 0, 0));
    src.SetPixel(499, 698, Color(0, 0, 0));
    src.SetPixel(499, 699, Color(2, 0, 0));

    const Raster dst = Downscaled(src, 350, 250);
    EXPECT_EQ(dst.GetPixel(0, 0), Color(11, 0, 200));
    EXPECT_EQ(dst.GetPixel(0, 1), Color(3, 0, 0));
    EXPECT_EQ(dst.GetPixel(249, 349), Color(1, 0, 0));
    EXPECT_EQ(dst.GetPixel(100, 100), Color(255, 255, 255)); // a white block stays white
}

TEST(CorvaneAreaDownscale, UnreducedDirectionIsReproduced) {
    // Each row one colour: reducing only across must give every row back.
    Raster src;
    src.Resize(351, 100);
    for (int i = 0; i < 100; ++i) {
        const Color c(static_cast<std::uint8_t>(i * 2), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 7));
        for (int j = 0; j < 351; ++j) {
            src.SetPixel(i, j, c);
        }
    }
    const Raster dst = Downscaled(src, 350, 100);
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 350; ++j) {
            ASSERT_EQ(dst.GetPixel(i, j), src.GetPixel(i, 0)) << i << "," << j;
        }
    }

    const Raster same = Noise(40, 30);
    EXPECT_EQ(Downscaled(same, 40, 30), same);
}

TEST(CorvaneAreaDownscale, RefusesTheSameRasterOrALargerTarget) {
    Raster src = Noise(10, 10);
    EXPECT_THROW(AreaDownscale(src, src), InvalidArgumentError);
    EXPECT_EQ(src, Noise(10, 10));

    for (auto [width, height] : {std::pair{11, 10}, std::pair{10, 11}}) {
        Raster dst;
        dst.Resize(width, height);
        const Raster before = dst;
        EXPECT_THROW(AreaDownscale(src, dst), InvalidArgumentError) << width << "x" << height;
        EXPECT_EQ(dst, before);
    }

    // A 400 x 1 picture fits as 350 x 0: nothing to compute, nothing refused.
    Raster flat;
    flat.Resize(350, 0);
    EXPECT_NO_THROW(AreaDownscale(Noise(400, 1), flat));
    EXPECT_EQ(flat.GetWidth(), 350);
}
