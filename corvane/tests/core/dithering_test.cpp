/*
 * Tests the two ways CCorvaneDoc reduces a picture to few levels, both reading m_zoneB and writing
 * m_zoneC. For OrderedDither, the matrix from MakeThresholdMatrix is checked first and then used
 * to predict each output pixel from its position within a 16 x 16 tile. For FloydSteinbergDither,
 * where a pixel also depends on those handled before it, small pictures are worked through by hand
 * and noise is checked only for the set of values that appear. Level counts outside 2..256 must be
 * refused without touching zone C.
 */
#include "raster_of.h"

#include "filters/Dithering.h"
#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using Color = CCorvaneDoc::Color;

Raster Uniform(int width, int height, Color c) {
    return RasterOf(width, height, [c](int, int) { return c; });
}

// Rows of grey levels, top to bottom.
Raster GreyRows(std::vector<std::vector<int>> rows) {
    return RasterOf(int(rows[0].size()), int(rows.size()), [&](int i, int j) {
        const auto v = std::uint8_t(rows[std::size_t(i)][std::size_t(j)]);
        return Color(v, v, v);
    });
}

TEST(ThresholdMatrix, RowsAndEveryLevelOnce) {
    const ThresholdMatrix m = MakeThresholdMatrix();
    const std::vector<std::pair<int, std::array<int, 16>>> rows = {
        {0, {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170}},
        {1, {192, 64, 224, 96, 200, 72, 232, 104, 194, 66, 226, 98, 202, 74, 234, 106}},
        {8, {3, 131, 35, 163, 11, 139, 43, 171, 1, 129, 33, 161, 9, 137, 41, 169}},
        {15, {255, 127, 223, 95, 247, 119, 215, 87, 253, 125, 221, 93, 245, 117, 213, 85}},
    };
    for (const auto& [row, values] : rows) {
        EXPECT_EQ(m[std::size_t(row)], values) << "row " << row;
    }
    // The matrix has 16 x 16 = 256 entries, so 256 different values between 0 and 255 mean that
    // each level occurs exactly once.
    std::set<int> levels;
    for (const auto& row : m)
        levels.insert(row.begin(), row.end());
    EXPECT_EQ(levels.size(), 256u);
    EXPECT_EQ(*levels.begin(), 0);
    EXPECT_EQ(*levels.rbegin(), 255);
}

// A 37 x 20 picture: whole and partial 16 x 16 tiles.
TEST(OrderedDither, UniformPictures) {
    // 37 = 2 x 16 + 5 and 20 = 16 + 4, so tiles are cut off at the right and at the bottom.
    const ThresholdMatrix m = MakeThresholdMatrix();
    for (const Color in :
         {Color(0, 0, 0), Color(255, 255, 255), Color(128, 128, 128), Color(255, 0, 128)}) {
        SCOPED_TRACE(std::to_string(in.r) + "," + std::to_string(in.g) + "," +
                     std::to_string(in.b));
        CCorvaneDoc doc;
        doc.m_zoneB = Uniform(37, 20, in);
        doc.OrderedDither();
        // ASSERT ends the test on a wrong size, before the loops could read pixels outside the
        // picture.
        ASSERT_EQ(doc.m_zoneC.GetWidth(), 37);
        ASSERT_EQ(doc.m_zoneC.GetHeight(), 20);
        int whiteInFirstTile = 0;
        for (int i = 0; i < 20; ++i) {
            for (int j = 0; j < 37; ++j) {
                const Color out = doc.m_zoneC.GetPixel(i, j);
                // Full intensity is dark only where the threshold is 255;
                // 128 is light where the threshold is 0..127.
                auto expected = [&](std::uint8_t v) -> std::uint8_t {
                    // No threshold lies below 0, so black stays black at each position.
                    if (v == 0)
                        return 0;
                    if (v == 255)
                        return (i % 16 == 15 && j % 16 == 0) ? 0 : 255;
                    // The comparison is strict: a threshold equal to the value gives dark. For 128
                    // that leaves the thresholds 0..127, exactly half of a tile.
                    return m[std::size_t(i % 16)][std::size_t(j % 16)] < v ? 255 : 0;
                };
                ASSERT_EQ(out, Color(expected(in.r), expected(in.g), expected(in.b)))
                    << "at " << i << "," << j;
                if (i < 16 && j < 16 && out.b == 255)
                    ++whiteInFirstTile;
            }
        }
        if (in.b == 128) {
            // Each level occurs once in a tile, so 128 of its 256 pixels are light. In row 0 the
            // even columns hold thresholds up to 42 and the odd ones start at 128, which gives
            // strict alternation.
            EXPECT_EQ(whiteInFirstTile, 128);
            for (int j = 0; j < 16; ++j)
                EXPECT_EQ(doc.m_zoneC.GetPixel(0, j).b, j % 2 == 0 ? 255 : 0) << j;
        }
    }
}

// The levels are the counts for red, green and blue, in that order.
struct LevelsCase {
    const char* name;
    std::array<int, 3> levels;
    Raster in;
    Raster expected;
};

// Worked through with the weights 7/16 right, 3/16 below left, 5/16 below,
// 1/16 below right; 100 / 255 = 0.392 is below one half.
TEST(FloydSteinbergDither, WorkedPictures) {
    // With three levels, 0.392 x 2 = 0.784 rounds to level 1 of 0..2, which is one half and is
    // stored as 128. In the negative case, 200 becomes 255 with an error of -0.216, of which 7/16
    // is -0.094. The middle pixel hands on 7/16 of that, -0.041, and 130 / 255 = 0.510 falls to
    // 0.469, so it turns dark. Had the limited value 0 been used for the error, the last pixel
    // would have turned light.
    const std::vector<LevelsCase> cases = {
        {"1 x 1 of 100", {2, 2, 2}, GreyRows({{100}}), GreyRows({{0}})},
        {"1 x 1 of 100, three red levels",
         {3, 2, 2},
         GreyRows({{100}}),
         RasterOf(1, 1, [](int, int) { return Color(128, 0, 0); })},
        // 0.392 + 7/16 of 0.392 = 0.564.
        {"error to the right", {2, 2, 2}, GreyRows({{100, 100}}), GreyRows({{0, 255}})},
        // 0.392 + 5/16 of 0.392 = 0.515.
        {"error below", {2, 2, 2}, GreyRows({{100}, {100}}), GreyRows({{0}, {255}})},
        {"2 x 2 of 100",
         {2, 2, 2},
         GreyRows({{100, 100}, {100, 100}}),
         GreyRows({{0, 255}, {0, 0}})},
        // Swapping any two of the three weights below changes the last row.
        {"three directions below",
         {2, 2, 2},
         GreyRows({{200, 60, 200}, {100, 160, 160}}),
         GreyRows({{255, 0, 255}, {0, 255, 0}})},
        // The middle pixel's sum is negative: it is limited to 0 for the
        // level only, and its whole error, -0.094, passes on to 130.
        {"negative sum passes its error on",
         {2, 2, 2},
         GreyRows({{200, 0, 130}}),
         GreyRows({{255, 0, 0}})},
    };
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCorvaneDoc doc;
        doc.m_zoneB = c.in;
        doc.FloydSteinbergDither(c.levels[0], c.levels[1], c.levels[2]);
        EXPECT_EQ(doc.m_zoneC, c.expected);
    }
}

// On noise: 256 levels keep every byte; fewer levels give only the values
// ToColor(k / (L - 1)).
TEST(FloydSteinbergDither, OnlyTheLevelsAppear) {
    const Raster noise = NoiseOf(41, 23, 9);
    {
        CCorvaneDoc doc;
        doc.m_zoneB = noise;
        // With 256 levels each byte is itself a level, so there is no error worth passing on.
        doc.FloydSteinbergDither(256, 256, 256);
        EXPECT_EQ(doc.m_zoneC, noise);
    }
    // Five levels lie 63.75 apart, which rounds to 64, 128, 191 and 255; four lie exactly 85
    // apart.
    const std::vector<std::pair<std::array<int, 3>, std::array<std::set<int>, 3>>> cases = {
        {{2, 2, 2}, {{{0, 255}, {0, 255}, {0, 255}}}},
        {{3, 2, 2}, {{{0, 128, 255}, {0, 255}, {0, 255}}}},
        {{2, 5, 4}, {{{0, 255}, {0, 64, 128, 191, 255}, {0, 85, 170, 255}}}},
    };
    for (const auto& [levels, allowed] : cases) {
        SCOPED_TRACE(std::to_string(levels[0]) + "," + std::to_string(levels[1]) + "," +
                     std::to_string(levels[2]));
        CCorvaneDoc doc;
        doc.m_zoneB = noise;
        doc.FloydSteinbergDither(levels[0], levels[1], levels[2]);
        std::array<std::set<int>, 3> seen;
        for (int i = 0; i < noise.GetHeight(); ++i)
            for (const Color c : doc.m_zoneC.Row(i)) {
                seen[0].insert(c.r);
                seen[1].insert(c.g);
                seen[2].insert(c.b);
            }
        // Equality asks for more than the absence of foreign values: each permitted level must
        // also turn up somewhere in the noise.
        EXPECT_EQ(seen, allowed);
        EXPECT_EQ(doc.m_zoneB, noise);
    }
}

TEST(FloydSteinbergDither, LevelsOutsideTheRangeAreRefused) {
    // The bad count stands in the red, green or blue place in turn, so checking only one channel
    // would not pass. One level would also make the divisor L - 1 zero.
    for (const std::array<int, 3> levels :
         {std::array{1, 2, 2}, std::array{2, 257, 2}, std::array{2, 2, 0}, std::array{-5, 2, 2}}) {
        CCorvaneDoc doc;
        doc.m_zoneB = NoiseOf(3, 3, 1);
        // Zone C gets a size different from zone B, so even a mere resize before the refusal would
        // be noticed.
        doc.m_zoneC = NoiseOf(2, 2, 2);
        const Raster before = doc.m_zoneC;
        EXPECT_THROW(doc.FloydSteinbergDither(levels[0], levels[1], levels[2]),
                     InvalidArgumentError);
        EXPECT_EQ(doc.m_zoneC, before);
    }
    // The declared parameter limits have to agree with the refusals above, where 1 and 257 lie
    // just outside.
    for (const IntParam& param : kDitherLevelsParams) {
        EXPECT_EQ(param.min, 2) << param.name;
        EXPECT_EQ(param.max, 256) << param.name;
    }
}

} // namespace
