/*
 * Tests DoubleSize, which reads m_zoneB and leaves a picture of twice the size, cropped to at most
 * 350 pixels a side, in m_zoneC. The expected pixels come from a written-out table, from Doubled,
 * which recomputes a pixel of the uncropped result, and from Mean over chosen source pixels. The
 * tests fill m_zoneB, call DoubleSize and then read m_zoneC; m_zoneB must survive the call, since
 * two of them take their expectations from it afterwards.
 */
#include "raster_of.h"

#include "store/CCorvaneDoc.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Color = CCorvaneDoc::Color;
using FloatColor = CCorvaneDoc::FloatColor;

// Pixel (h, l) of the whole doubled picture, from clamped reads with the
// weights (2 - a)(2 - b), a(2 - b), (2 - a)b, ab.
Color Doubled(const Raster& b, int h, int l) {
    const int a = h % 2, bb = l % 2, r = h / 2, c = l / 2;
    // The four weights add up to 4 for either parity of h and l, hence the division below. Even h
    // and l give one source pixel the whole weight and copy it; h = 1, l = 0 gives 2 and 2, the
    // mean of two rows.
    const FloatColor s = FloatColor(b.GetPixelClamped(r, c)) * (2 - a) * (2 - bb) +
                         FloatColor(b.GetPixelClamped(r + 1, c)) * a * (2 - bb) +
                         FloatColor(b.GetPixelClamped(r, c + 1)) * (2 - a) * bb +
                         FloatColor(b.GetPixelClamped(r + 1, c + 1)) * a * bb;
    return (s / 4).ToColor();
}

Color Mean(std::vector<Color> colors) {
    FloatColor s(0, 0, 0);
    for (const Color c : colors)
        s = s + FloatColor(c);
    return (s / double(colors.size())).ToColor();
}

TEST(DoubleSize, TwoByTwo) {
    CCorvaneDoc doc;
    const std::vector<Color> b = {{0, 0, 0}, {255, 255, 255}, {100, 100, 100}, {50, 150, 250}};
    doc.m_zoneB = RasterOf(2, 2, [&](int i, int j) { return b[std::size_t(i * 2 + j)]; });
    doc.DoubleSize();
    // Row 0, column 1 is (0 + 255) / 2 = 127.5, so 128 also pins the rounding of halves upward. At
    // the far edges the clamped neighbour is the pixel itself, which repeats the last row and
    // column.
    const std::vector<std::vector<Color>> rows = {
        {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {255, 255, 255}},
        {{50, 50, 50}, {101, 126, 151}, {153, 203, 253}, {153, 203, 253}},
        {{100, 100, 100}, {75, 125, 175}, {50, 150, 250}, {50, 150, 250}},
        {{100, 100, 100}, {75, 125, 175}, {50, 150, 250}, {50, 150, 250}},
    };
    ASSERT_EQ(doc.m_zoneC.GetWidth(), 4);
    ASSERT_EQ(doc.m_zoneC.GetHeight(), 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(doc.m_zoneC.GetPixel(i, j), rows[std::size_t(i)][std::size_t(j)])
                << i << "," << j;
}

// Sizes, crop offsets into the doubled picture, and every pixel against the
// doubled picture's formula.
TEST(DoubleSize, SizesAndCentreCrop) {
    struct Case {
        int width, height;
        int width2, height2;
        // An offset is (doubled side - 350) / 2 where that side exceeds 350, else 0: width 200
        // gives (400 - 350) / 2 = 25.
        int rowOffset, columnOffset;
    };
    const std::vector<Case> cases = {
        {1, 1, 2, 2, 0, 0},          {3, 5, 6, 10, 0, 0},    {175, 175, 350, 350, 0, 0},
        {176, 2, 350, 4, 0, 1},      {2, 176, 4, 350, 1, 0}, {350, 350, 350, 350, 175, 175},
        {200, 100, 350, 200, 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CCorvaneDoc doc;
        doc.m_zoneB = NoiseOf(c.width, c.height, std::uint32_t(c.width * 1000 + c.height));
        doc.DoubleSize();
        ASSERT_EQ(doc.m_zoneC.GetWidth(), c.width2);
        ASSERT_EQ(doc.m_zoneC.GetHeight(), c.height2);
        for (int i = 0; i < c.height2; ++i)
            for (int j = 0; j < c.width2; ++j)
                ASSERT_EQ(doc.m_zoneC.GetPixel(i, j),
                          Doubled(doc.m_zoneB, i + c.rowOffset, j + c.columnOffset))
                    << i << "," << j;
    }
}

// What the crops show, in source pixels.
TEST(DoubleSize, CropsStartWhereTheyShould) {
    CCorvaneDoc doc;
    doc.m_zoneB = NoiseOf(1, 1, 5);
    doc.DoubleSize();
    EXPECT_EQ(doc.m_zoneC, RasterOf(2, 2, [&](int, int) { return doc.m_zoneB.GetPixel(0, 0); }));

    // 176 wide: output column 0 is doubled column 1, the mean of columns 0, 1.
    doc.m_zoneB = NoiseOf(176, 1, 6);
    doc.DoubleSize();
    const Raster& b = doc.m_zoneB;
    EXPECT_EQ(doc.m_zoneC.GetPixel(0, 0), Mean({b.GetPixel(0, 0), b.GetPixel(0, 1)}));
    EXPECT_EQ(doc.m_zoneC.GetPixel(0, 1), b.GetPixel(0, 1));

    // 350 x 350: doubled row and column 175 first, source 87..262.
    doc.m_zoneB = NoiseOf(350, 350, 7);
    // b is a reference to the member, so it now reads the 350 x 350 picture.
    doc.DoubleSize();
    EXPECT_EQ(doc.m_zoneC.GetPixel(0, 0), Mean({b.GetPixel(87, 87), b.GetPixel(88, 87),
                                                b.GetPixel(87, 88), b.GetPixel(88, 88)}));
    EXPECT_EQ(doc.m_zoneC.GetPixel(1, 1), b.GetPixel(88, 88));
    // Output 349 is doubled 349 + 175 = 524, an even index, so source pixel 262 arrives unmixed.
    EXPECT_EQ(doc.m_zoneC.GetPixel(349, 349), b.GetPixel(262, 262));
}

} // namespace
