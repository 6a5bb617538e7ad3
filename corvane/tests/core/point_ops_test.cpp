/*
 * Checks the two per-pixel operations, inversion and desaturation, against values worked by hand
 * and for the size and position of their output. The document's operations read zone B and write
 * zone C, so the tests fill B, run one, and read C; DesaturateRaster is also called directly on a
 * source and a destination. Chaining two operations needs CopyToLeft in between.
 */
#include "raster_of.h"

#include "filters/PointOps.h"
#include "store/CCorvaneDoc.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Color = CCorvaneDoc::Color;

Raster rasterOf(int width, int height, const std::vector<Color>& pixels) {
    return RasterOf(width, height, [&](int i, int j) {
        // Row by row, the order in which RasterOf asks; pixels must hold width * height entries,
        // as the index is not checked.
        return pixels[std::size_t(i) * std::size_t(width) + std::size_t(j)];
    });
}

std::string str(const Color& c) {
    std::ostringstream out;
    // The channels are bytes, which a stream would print as characters without the casts.
    out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ')';
    return out.str();
}

struct PixelCase {
    Color in;
    Color expected;
};

// Worked by hand: y * 255 = 0.299 r + 0.587 g + 0.114 b (up to rounding of
// the divisions), plus 0.5, truncated.
TEST(Desaturate, PixelValues) {
    const std::vector<PixelCase> cases = {
        {{255, 0, 0}, {76, 76, 76}},        // 76.245
        {{0, 255, 0}, {150, 150, 150}},     // 149.685
        {{0, 0, 255}, {29, 29, 29}},        // 29.07
        {{255, 255, 255}, {255, 255, 255}}, // 255 (weights sum to 1)
        {{0, 0, 0}, {0, 0, 0}},
        {{128, 128, 128}, {128, 128, 128}},
        {{100, 150, 200}, {141, 141, 141}}, // 140.75
        {{0, 255, 255}, {179, 179, 179}},   // 178.755
        {{10, 20, 30}, {18, 18, 18}},       // 2.99 + 11.74 + 3.42 = 18.15
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(str(c.in));
        Raster out;
        DesaturateRaster(rasterOf(1, 1, {c.in}), out);
        ASSERT_EQ(out.GetWidth(), 1);
        ASSERT_EQ(out.GetHeight(), 1);
        EXPECT_EQ(out.GetPixel(0, 0), c.expected) << str(out.GetPixel(0, 0));
    }
}

TEST(Invert, PixelValues) {
    const std::vector<PixelCase> cases = {
        {{0, 128, 255}, {255, 127, 0}},
        {{255, 255, 255}, {0, 0, 0}},
        {{1, 2, 3}, {254, 253, 252}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(str(c.in));
        CCorvaneDoc doc;
        doc.m_zoneB = rasterOf(1, 1, {c.in});
        doc.Invert();
        EXPECT_EQ(doc.m_zoneC.GetPixel(0, 0), c.expected);
    }
}

// Every pixel comes from the one at the same (row, column), in a picture
// that is not square, and the destination takes the source's size whatever
// it held before. Zone B is only read.
TEST(PointOps, SizesPositionsAndSourceKept) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{1, 1}, Size{3, 2}, Size{2, 5}, Size{350, 200}}) {
        // The earlier size of zone C is empty, larger or differently shaped: 1x400 is narrower yet
        // taller than 350x200, so both dimensions must be replaced.
        for (Size before : {Size{0, 0}, Size{7, 7}, Size{1, 400}}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " over " +
                         std::to_string(before.width) + "x" + std::to_string(before.height));
            std::vector<Color> pixels;
            // The factors 7 and 13 are odd, so a colour comes back only after 256 pixels; at width
            // 350 the pixel one row down is 350 - 256 = 94 steps on in that cycle and differs.
            for (int k = 0; k < size.width * size.height; ++k)
                pixels.push_back(Color(std::uint8_t(k * 7), std::uint8_t(k * 13 + 5),
                                       std::uint8_t(255 - k % 256)));
            CCorvaneDoc doc;
            doc.m_zoneB = rasterOf(size.width, size.height, pixels);
            // Copied before anything runs, so that the expectations and the final comparison do
            // not depend on what the operations do to zone B.
            const Raster zoneB = doc.m_zoneB;

            doc.m_zoneC.Resize(before.width, before.height);
            doc.Invert();
            ASSERT_EQ(doc.m_zoneC.GetWidth(), size.width);
            ASSERT_EQ(doc.m_zoneC.GetHeight(), size.height);
            for (int i = 0; i < size.height; ++i)
                for (int j = 0; j < size.width; ++j) {
                    const Color p = zoneB.GetPixel(i, j);
                    ASSERT_EQ(doc.m_zoneC.GetPixel(i, j),
                              Color(std::uint8_t(255 - p.r), std::uint8_t(255 - p.g),
                                    std::uint8_t(255 - p.b)));
                }

            // Drops the inverted picture, which already has the right size, so that Desaturate has
            // to set size and pixels itself.
            doc.m_zoneC = Raster();
            doc.m_zoneC.Resize(before.width, before.height);
            doc.Desaturate();
            ASSERT_EQ(doc.m_zoneC.GetWidth(), size.width);
            ASSERT_EQ(doc.m_zoneC.GetHeight(), size.height);
            for (int i = 0; i < size.height; ++i)
                for (int j = 0; j < size.width; ++j) {
                    // Takes the expected grey from a 1x1 run, whose values the test above fixes;
                    // here only the position is in question.
                    Raster one;
                    DesaturateRaster(rasterOf(1, 1, {zoneB.GetPixel(i, j)}), one);
                    const Color grey = doc.m_zoneC.GetPixel(i, j);
                    ASSERT_EQ(grey, one.GetPixel(0, 0));
                    ASSERT_TRUE(grey.r == grey.g && grey.g == grey.b);
                }
            EXPECT_EQ(doc.m_zoneB, zoneB);
        }
    }
}

// Invert, Copy Left, Invert gives the starting picture back.
TEST(Invert, TwiceThroughCopyLeft) {
    std::vector<Color> pixels;
    // Each channel runs through all 256 levels: k and k * 5 wrap within a byte, and k / 3 reaches
    // 767 / 3 = 255.
    for (int k = 0; k < 256 * 3; ++k)
        pixels.push_back(Color(std::uint8_t(k), std::uint8_t(k / 3), std::uint8_t(k * 5)));
    CCorvaneDoc doc;
    doc.m_zoneB = rasterOf(256, 3, pixels);
    const Raster start = doc.m_zoneB;
    doc.Invert();
    // Moves the result into zone B, where the second Invert reads; without it that call would
    // produce the negative again.
    doc.CopyToLeft();
    doc.Invert();
    EXPECT_EQ(doc.m_zoneC, start);
}

// Desaturating a grey picture changes nothing: for every level v the
// weights sum to one, so v / 255 * 255 rounds back to v.
TEST(Desaturate, GreyLevelsAreKept) {
    std::vector<Color> pixels;
    for (int v = 0; v < 256; ++v)
        pixels.push_back(Color(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)));
    const Raster grey = rasterOf(256, 1, pixels);
    Raster out;
    DesaturateRaster(grey, out);
    EXPECT_EQ(out, grey);
}

} // namespace
