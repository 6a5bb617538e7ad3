/*
 * Tests the colour types and the raster through their public calls. Byte colours become doubles
 * from 0 to 1 for arithmetic and return through ToColor, which clamps and rounds; a raster's
 * pixels are addressed as row, then column. The raster tests compare against a freshly made
 * Patterned picture, so a refused or independent operation shows as an unchanged picture.
 */
#include "raster_of.h"

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

using Color = CCorvaneDoc::Color;
using FloatColor = CCorvaneDoc::FloatColor;

namespace {

const Color kWhite(255, 255, 255);

// A picture whose every pixel differs from its neighbours.
Raster Patterned(int width, int height) {
    return RasterOf(width, height, [](int i, int j) {
        // The third channel, i * 16 + j, is unique per pixel up to 16 rows and 16 columns, so a
        // misplaced pixel shows.
        return Color(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j),
                     static_cast<std::uint8_t>(i * 16 + j));
    });
}

} // namespace

TEST(CorvaneColor, DefaultIsWhiteAndFieldsKeepConstructionOrder) {
    EXPECT_EQ(Color(), kWhite);
    const Color c(1, 2, 3);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 2);
    EXPECT_EQ(c.b, 3);
    // No padding: three channels, three bytes.
    EXPECT_EQ(sizeof(Color), 3u);
}

TEST(CorvaneFloatColor, DefaultAndConversionFromColor) {
    const FloatColor white;
    EXPECT_EQ(white.r, 1.0);
    EXPECT_EQ(white.g, 1.0);
    EXPECT_EQ(white.b, 1.0);

    const FloatColor f(Color(255, 0, 51));
    EXPECT_EQ(f.r, 1.0);
    EXPECT_EQ(f.g, 0.0);
    // 51 / 255 is exactly one fifth, so a single division gives the same double as the literal
    // 0.2.
    EXPECT_EQ(f.b, 0.2);
}

TEST(CorvaneFloatColor, ToColorClampsThenAddsHalfAndTruncates) {
    struct Case {
        const char* name;
        FloatColor in;
        Color out;
    };
    // The clamp has to come first: 1e300 does not fit a byte, and converting it would be
    // undefined. 1.2 becomes 1, then 255.5, then 255; 1.49 / 255 becomes 1.99 and truncates to 1.
    const Case cases[] = {
        {"clamped high and low, half rounds up", {1.2, -0.3, 0.5}, {255, 0, 128}},
        {"near the ends", {0.998, 0.002, 0.5019}, {254, 1, 128}},
        {"exact bytes", {0.0, 1.0, 100 / 255.0}, {0, 255, 100}},
        {"just below a half", {0.4 / 255.0, 1.49 / 255.0, 254.4 / 255.0}, {0, 1, 254}},
        {"large and negative", {1e300, -1e300, 0.0}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.in.ToColor(), c.out) << c.name;
    }
}

TEST(CorvaneFloatColor, LuminanceAndArithmetic) {
    EXPECT_DOUBLE_EQ(FloatColor(1.0, 0.0, 0.0).Luminance(), 0.299);
    EXPECT_DOUBLE_EQ(FloatColor(0.0, 1.0, 0.0).Luminance(), 0.587);
    EXPECT_DOUBLE_EQ(FloatColor(0.0, 0.0, 1.0).Luminance(), 0.114);
    EXPECT_EQ(FloatColor(0.2, 0.4, 0.6).Luminance(), 0.299 * 0.2 + 0.587 * 0.4 + 0.114 * 0.6);

    // The arithmetic does not clamp: 3 - 4 stays -1. These values are exact in binary, so they can
    // be compared exactly.
    const FloatColor a(1.0, 2.0, 3.0);
    const FloatColor b(0.5, -1.0, 4.0);
    EXPECT_EQ(a + b, FloatColor(1.5, 1.0, 7.0));
    EXPECT_EQ(a - b, FloatColor(0.5, 3.0, -1.0));
    EXPECT_EQ(a * 2.0, FloatColor(2.0, 4.0, 6.0));
    EXPECT_EQ(a / 4.0, FloatColor(0.25, 0.5, 0.75));
    EXPECT_EQ(a, FloatColor(1.0, 2.0, 3.0)); // operands unchanged
}

TEST(CorvaneRaster, ResizeKeepsOverlapAndWhitensTheRest) {
    Raster r;
    EXPECT_EQ(r.GetWidth(), 0);
    EXPECT_EQ(r.GetHeight(), 0);

    r.Resize(3, 2);
    ASSERT_EQ(r.GetWidth(), 3);
    ASSERT_EQ(r.GetHeight(), 2);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(r.GetPixel(i, j), kWhite);
        }
    }

    // With pixels stored in one run, (1, 0) would move from place 2 to place 3 as the width grows,
    // so appending alone would not pass.
    Raster grow = Patterned(2, 2);
    grow.Resize(3, 3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Color expected = (i < 2 && j < 2) ? Patterned(2, 2).GetPixel(i, j) : kWhite;
            EXPECT_EQ(grow.GetPixel(i, j), expected) << i << "," << j;
        }
    }

    // Wider but shorter: the kept rows keep their pixels, the new columns are white.
    Raster mixed = Patterned(3, 3);
    mixed.Resize(4, 2);
    ASSERT_EQ(mixed.GetHeight(), 2);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(mixed.GetPixel(i, j), j < 3 ? Patterned(3, 3).GetPixel(i, j) : kWhite);
        }
    }

    mixed.Resize(0, 0);
    EXPECT_EQ(mixed, Raster());
}

TEST(CorvaneRaster, NegativeSizeIsRefusedAndChangesNothing) {
    Raster r = Patterned(3, 2);
    EXPECT_THROW(r.Resize(-1, 2), InvalidArgumentError);
    EXPECT_THROW(r.Resize(2, -1), InvalidArgumentError);
    // Each call had one valid side, and that side must not have been applied before the throw.
    EXPECT_EQ(r, Patterned(3, 2));
}

TEST(CorvaneRaster, AccessOutsideIsRefused) {
    Raster r = Patterned(10, 4);
    // Row and column need a check each: (0, 10) would be a valid offset, that of (1, 0), if only
    // row * 10 + column were tested.
    const std::pair<int, int> outside[] = {{4, 0}, {-1, 0}, {0, 10}, {0, -1}, {4, 10}};
    for (auto [row, column] : outside) {
        EXPECT_THROW(r.GetPixel(row, column), InvalidArgumentError) << row << "," << column;
        EXPECT_THROW(r.SetPixel(row, column, Color(0, 0, 0)), InvalidArgumentError);
    }
    EXPECT_EQ(r, Patterned(10, 4));
    EXPECT_THROW(r.Row(4), InvalidArgumentError);

    r.SetPixel(3, 9, Color(1, 2, 3));
    EXPECT_EQ(r.GetPixel(3, 9), Color(1, 2, 3));
    EXPECT_EQ(r.Row(3)[9], Color(1, 2, 3));
}

TEST(CorvaneRaster, ClampedAccessRepeatsTheEdges) {
    const Raster r = Patterned(10, 4);
    struct Case {
        int row, column, expectRow, expectColumn;
    };
    const Case cases[] = {
        {-5, 1000, 0, 9}, {2, 3, 2, 3}, {100, -100, 3, 0}, {4, 10, 3, 9}, {-1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.GetPixelClamped(c.row, c.column), r.GetPixel(c.expectRow, c.expectColumn))
            << c.row << "," << c.column;
    }
    // An empty raster has no edge pixel to clamp to.
    EXPECT_THROW(Raster().GetPixelClamped(0, 0), InvalidArgumentError);
}

TEST(CorvaneRaster, CopiesAreIndependent) {
    Raster original = Patterned(3, 2);
    Raster copy = original;
    copy.SetPixel(0, 0, Color(9, 9, 9));
    EXPECT_EQ(original.GetPixel(0, 0), Patterned(3, 2).GetPixel(0, 0));

    Raster assigned;
    assigned = original;
    // Changes the source after the assignment, which shared pixels would reveal.
    original.Resize(1, 1);
    EXPECT_EQ(assigned, Patterned(3, 2));

    Raster& self = assigned;
    // Assigning a raster to itself must not lose its pixels.
    assigned = self;
    EXPECT_EQ(assigned, Patterned(3, 2));
}
