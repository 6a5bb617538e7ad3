/*
 * Tests the neighbourhood filters at two levels: the raster functions Convolve3x3, Convolve5x5 and
 * MedianFilter, and the CCorvaneDoc methods built on the same arithmetic. Noise pictures go
 * through both the tested code and the plain reference loops here, and the results must be equal
 * byte for byte. The document tests put a picture in m_zoneB, call a filter and read m_zoneC, plus
 * m_scratch for the two-stage filters. Small pictures with results worked out by hand stand beside
 * them, so an error shared by reference and filter would still show.
 */
#include "raster_of.h"

#include "filters/Convolve.h"
#include "filters/MedianFilter.h"
#include "filters/PointOps.h"
#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Color = CCorvaneDoc::Color;
using FloatColor = CCorvaneDoc::FloatColor;

// Straightforward pixel-by-pixel convolution with clamped reads, the sums in
// the order m outer, n inner, offset last.
Raster ReferenceConvolve(const Raster& src, int size, double scale, double offset,
                         const std::vector<double>& kernel) {
    // The kernel's middle entry, 1 for size 3 and 2 for size 5, lies over the pixel itself. Entry
    // (0, 0) therefore weighs the neighbour above and to the left; the kernel is not mirrored.
    const int c = size / 2;
    Raster dst;
    dst.Resize(src.GetWidth(), src.GetHeight());
    for (int i = 0; i < src.GetHeight(); ++i) {
        for (int j = 0; j < src.GetWidth(); ++j) {
            FloatColor s(0, 0, 0);
            for (int m = 0; m < size; ++m) {
                for (int n = 0; n < size; ++n) {
                    // The scale goes into the weight before the pixel is multiplied. Scaling the
                    // finished sum instead could round differently in the last bits and now and
                    // then change a byte, and the tests compare exactly.
                    const double w = kernel[std::size_t(m * size + n)] * scale;
                    s = s + FloatColor(src.GetPixelClamped(i + m - c, j + n - c)) * w;
                }
            }
            s = s + FloatColor(offset, offset, offset);
            // Conversion to bytes happens once, after the offset, so partial sums may leave 0..1
            // without being cut off.
            dst.SetPixel(i, j, s.ToColor());
        }
    }
    return dst;
}

// Per channel: the size x size clamped neighbourhood sorted, middle entry.
Raster ReferenceMedian(const Raster& src, int size) {
    const int h = (size - 1) / 2;
    Raster dst;
    dst.Resize(src.GetWidth(), src.GetHeight());
    for (int i = 0; i < src.GetHeight(); ++i) {
        for (int j = 0; j < src.GetWidth(); ++j) {
            std::vector<int> r, g, b;
            for (int k = 0; k < size; ++k) {
                for (int l = 0; l < size; ++l) {
                    // Near the border the clamped read returns the same edge pixel several times,
                    // and each repeat counts as an entry of its own. The lists thus hold size x
                    // size values everywhere.
                    const Color p = src.GetPixelClamped(i + k - h, j + l - h);
                    r.push_back(p.r);
                    g.push_back(p.g);
                    b.push_back(p.b);
                }
            }
            // Each channel is sorted by itself, so the resulting colour need not occur anywhere in
            // the source.
            std::sort(r.begin(), r.end());
            std::sort(g.begin(), g.end());
            std::sort(b.begin(), b.end());
            // For an odd size this is the true middle: 5 x 5 gives 25 entries and index 12, with
            // 12 entries on either side.
            const std::size_t mid = r.size() / 2;
            dst.SetPixel(i, j,
                         Color(std::uint8_t(r[mid]), std::uint8_t(g[mid]), std::uint8_t(b[mid])));
        }
    }
    return dst;
}

// The entries add up to 74, which is why Blur is expected to scale by 0.0135135... = 1 / 74; a
// picture of one colour then keeps its colour.
const std::vector<double> kBlur = {1, 2, 3, 2, 1, 2, 4, 5, 4, 2, 3, 5, 6,
                                   5, 3, 2, 4, 5, 4, 2, 1, 2, 3, 2, 1};
// The entries add up to 1, so flat areas pass through unchanged without any scale.
const std::vector<double> kSharpen = {0, -1, 0, -1, 5, -1, 0, -1, 0};
// The entries add up to 0: the result is above minus below plus right minus left. Flat areas give
// 0, and the offset of 0.5 turns that into 128.
const std::vector<double> kEmboss = {0, 1, 0, -1, 0, 1, 0, -1, 0};

Raster Uniform(int width, int height, Color c) {
    return RasterOf(width, height, [c](int, int) { return c; });
}

std::string SizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

struct Size {
    int width, height;
};
// The first four sizes are narrower or lower than even the 3 x 3 kernel, so clamping works on
// opposite sides at once; 6 x 4 is still lower than the 5 x 5 one.
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 1}, {1, 3}, {6, 4}, {19, 7}};

// Asymmetric kernels with negative entries, scales and offsets that push
// sums outside 0..1, so the kernel's orientation, the border rule and the
// clamping in ToColor all show.
TEST(Convolve, MatchesPixelByPixelSums) {
    // The generator starts from a constant, so a failing trial repeats identically on the next
    // run.
    std::uint32_t seed = 11;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) * 4.0 - 2.0; // -2..2
    };
    for (const Size size : kSizes) {
        // The seed has moved on by 3 x 36 draws since the previous size, so each size gets noise
        // of a different seed.
        const Raster src = NoiseOf(size.width, size.height, seed);
        for (int trial = 0; trial < 3; ++trial) {
            SCOPED_TRACE(SizeName(size.width, size.height) + " trial " + std::to_string(trial));
            std::array<double, 9> k3;
            std::array<double, 25> k5;
            for (double& v : k3)
                v = next();
            for (double& v : k5)
                v = next();
            // With next() in -2..2, the scale lies in -1..1 and the offset in -0.5..0.5.
            const double scale = next() * 0.5;
            const double offset = next() * 0.25;

            Raster out;
            Convolve3x3(src, out, scale, offset, k3);
            EXPECT_EQ(out, ReferenceConvolve(src, 3, scale, offset, {k3.begin(), k3.end()}));
            // The output still holds the 3 x 3 result here, so a function that added to old
            // contents instead of replacing them would fail.
            Convolve5x5(src, out, scale, offset, k5);
            EXPECT_EQ(out, ReferenceConvolve(src, 5, scale, offset, {k5.begin(), k5.end()}));
        }
    }
}

TEST(MedianFilter, MatchesSortedLists) {
    for (const Size size : kSizes) {
        // Size 1 must return the source itself, and size 7 reaches past the border at each pixel
        // of most of these pictures.
        for (int median : {1, 3, 5, 7}) {
            SCOPED_TRACE(SizeName(size.width, size.height) + " size " + std::to_string(median));
            const Raster src = NoiseOf(size.width, size.height, std::uint32_t(median * 31));
            Raster out;
            MedianFilter(src, out, median);
            EXPECT_EQ(out, ReferenceMedian(src, median));
        }
    }
}

// Refusals leave both Rasters as they were.
TEST(Neighbourhood, Refusals) {
    const Raster picture = NoiseOf(4, 3, 5);
    const Raster other = NoiseOf(2, 2, 6);
    // In place, a filter would overwrite pixels that later neighbourhoods still have to read,
    // hence the refusal. An even size such as 4 has no centre pixel.
    const std::vector<std::pair<std::string, std::function<void(Raster&, Raster&)>>> cases = {
        {"3x3 in place", [](Raster& a, Raster&) { Convolve3x3(a, a, 1, 0, {}); }},
        {"5x5 in place", [](Raster& a, Raster&) { Convolve5x5(a, a, 1, 0, {}); }},
        {"sharpen in place", [](Raster& a, Raster&) { SharpenRaster(a, a); }},
        {"median in place", [](Raster& a, Raster&) { MedianFilter(a, a, 5); }},
        {"median size 4", [](Raster& a, Raster& b) { MedianFilter(a, b, 4); }},
        {"median size 0", [](Raster& a, Raster& b) { MedianFilter(a, b, 0); }},
        {"median size -1", [](Raster& a, Raster& b) { MedianFilter(a, b, -1); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        // Fresh copies for each case, so a change made by one call cannot affect the next.
        Raster a = picture;
        Raster b = other;
        EXPECT_THROW(call(a, b), InvalidArgumentError);
        EXPECT_EQ(a, picture);
        EXPECT_EQ(b, other);
    }
}

// The document's filters are the raster functions with their kernels; the
// two-stage ones keep their intermediate picture in m_scratch.
TEST(ConvolutionFilters, KernelsAndStages) {
    for (const Size size : {Size{1, 1}, Size{5, 5}, Size{23, 9}}) {
        SCOPED_TRACE(SizeName(size.width, size.height));
        CCorvaneDoc doc;
        doc.m_zoneB = NoiseOf(size.width, size.height, 77);
        // One document runs all four filters in turn. Comparing each result with this copy shows
        // that they start from zone B and not from the zone C left by the filter before.
        const Raster b = doc.m_zoneB;

        doc.Blur();
        EXPECT_EQ(doc.m_zoneC, ReferenceConvolve(b, 5, 0.013513513513513514, 0.0, kBlur));
        doc.Sharpen();
        EXPECT_EQ(doc.m_zoneC, ReferenceConvolve(b, 3, 1.0, 0.0, kSharpen));

        doc.Emboss();
        Raster grey;
        DesaturateRaster(b, grey);
        // The first stage must still be in m_scratch after the call; Watercolor below then
        // replaces it with its median picture.
        EXPECT_EQ(doc.m_scratch, grey);
        EXPECT_EQ(doc.m_zoneC, ReferenceConvolve(grey, 3, 1.0, 0.5, kEmboss));

        doc.Watercolor();
        const Raster median = ReferenceMedian(b, 5);
        EXPECT_EQ(doc.m_scratch, median);
        EXPECT_EQ(doc.m_zoneC, ReferenceConvolve(median, 3, 1.0, 0.0, kSharpen));
        EXPECT_EQ(doc.m_zoneB, b);
    }
}

using DocFilter = void (CCorvaneDoc::*)();

struct PictureCase {
    const char* name;
    DocFilter filter;
    Raster in;
    Raster expected;
};

// Black picture with the pixels listed set to the grey levels given.
Raster BlackWith(int width, int height, std::vector<std::array<int, 3>> spots) {
    Raster r = Uniform(width, height, Color(0, 0, 0));
    for (const auto& [row, column, v] : spots)
        r.SetPixel(row, column, Color(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)));
    return r;
}

// Rows of grey levels, top to bottom.
Raster GreyRows(std::vector<std::vector<int>> rows) {
    // The width comes from the first row, so there must be at least one row and all rows must be
    // equally long.
    return RasterOf(int(rows[0].size()), int(rows.size()), [&](int i, int j) {
        const auto v = std::uint8_t(rows[std::size_t(i)][std::size_t(j)]);
        return Color(v, v, v);
    });
}

TEST(ConvolutionFilters, WorkedPictures) {
    const Color odd(10, 200, 77);
    const Color mid(128, 128, 128);
    // The red pixel is not on the border, so clamping never repeats it: it is at most 1 of the 25
    // entries in a 5 x 5 window. The median is white everywhere, and sharpening leaves plain white
    // as it is.
    Raster lonePixel = Uniform(5, 5, Color(255, 255, 255));
    lonePixel.SetPixel(2, 2, Color(255, 0, 0));
    Raster ninetiesAround100 = Uniform(3, 3, Color(90, 90, 90));
    ninetiesAround100.SetPixel(1, 1, Color(100, 100, 100));

    // Emboss at a vertical boundary: with 0 on the left and 255 on the right, right minus left is
    // 1, and 1 + 0.5 is clamped to 255. At a horizontal boundary with black above white, above
    // minus below is -1, and -1 + 0.5 is clamped to 0. Away from the boundary the differences
    // cancel and leave 0.5, stored as 128.
    const std::vector<PictureCase> cases = {
        // 6, 1 and 5 of 74 parts of white: 20.7, 3.4 and 17.2.
        {"blur of a white pixel", &CCorvaneDoc::Blur, BlackWith(7, 7, {{3, 3, 255}}),
         BlackWith(7, 7, {{1, 1, 3},  {1, 2, 7},  {1, 3, 10}, {1, 4, 7},  {1, 5, 3},
                          {2, 1, 7},  {2, 2, 14}, {2, 3, 17}, {2, 4, 14}, {2, 5, 7},
                          {3, 1, 10}, {3, 2, 17}, {3, 3, 21}, {3, 4, 17}, {3, 5, 10},
                          {4, 1, 7},  {4, 2, 14}, {4, 3, 17}, {4, 4, 14}, {4, 5, 7},
                          {5, 1, 3},  {5, 2, 7},  {5, 3, 10}, {5, 4, 7},  {5, 5, 3}})},
        // Centre 5 x 100 - 4 x 90 = 140; edges 5 x 90 - 3 x 90 - 100 = 80;
        // corners see only 90s, repeated beyond the border.
        {"sharpen 100 among 90s", &CCorvaneDoc::Sharpen, ninetiesAround100,
         GreyRows({{90, 80, 90}, {80, 140, 80}, {90, 80, 90}})},
        {"sharpen of a white pixel", &CCorvaneDoc::Sharpen, BlackWith(5, 5, {{2, 2, 255}}),
         BlackWith(5, 5, {{2, 2, 255}})},
        {"emboss of a vertical boundary", &CCorvaneDoc::Emboss,
         GreyRows({{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}}),
         GreyRows({{128, 255, 255, 128}, {128, 255, 255, 128}, {128, 255, 255, 128}})},
        {"emboss of a horizontal boundary", &CCorvaneDoc::Emboss,
         GreyRows({{0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {255, 255, 255}}),
         GreyRows({{128, 128, 128}, {0, 0, 0}, {0, 0, 0}, {128, 128, 128}})},
        {"watercolor of a lone red pixel", &CCorvaneDoc::Watercolor, lonePixel,
         Uniform(5, 5, Color(255, 255, 255))},
        {"blur of one colour", &CCorvaneDoc::Blur, Uniform(6, 5, odd), Uniform(6, 5, odd)},
        {"sharpen of one colour", &CCorvaneDoc::Sharpen, Uniform(6, 5, odd), Uniform(6, 5, odd)},
        {"watercolor of one colour", &CCorvaneDoc::Watercolor, Uniform(6, 5, odd),
         Uniform(6, 5, odd)},
        {"emboss of one colour", &CCorvaneDoc::Emboss, Uniform(6, 5, odd), Uniform(6, 5, mid)},
        {"blur of 1 x 1", &CCorvaneDoc::Blur, Uniform(1, 1, odd), Uniform(1, 1, odd)},
        {"sharpen of 1 x 1", &CCorvaneDoc::Sharpen, Uniform(1, 1, odd), Uniform(1, 1, odd)},
        {"watercolor of 1 x 1", &CCorvaneDoc::Watercolor, Uniform(1, 1, odd), Uniform(1, 1, odd)},
        {"emboss of 1 x 1", &CCorvaneDoc::Emboss, Uniform(1, 1, odd), Uniform(1, 1, mid)},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCorvaneDoc doc;
        doc.m_zoneB = c.in;
        (doc.*c.filter)();
        EXPECT_EQ(doc.m_zoneC, c.expected);
    }
}

} // namespace
