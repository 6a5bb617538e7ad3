/*
 * Runs a table of picture filters through one set of checks, so a new filter is covered by adding
 * an entry. An entry computes a picture from the zones and hands it to setPictureC along with the
 * surface to paint. The first test walks the table over several earlier states of picture C and
 * compares zones and surface with copies and fills made before the run. The second lets the fill
 * callback throw and compares everything with the state left by an earlier successful filter.
 */
#include "filters/ChannelParams.h"
#include "filters/ConvolutionParams.h"
#include "filters/DitheringParams.h"
#include "filters/EdgeParams.h"
#include "filters/Watercolor.h"
#include "filters/ZoneResult.h"
#include "filters/Zoom.h"
#include "support/FilterPictures.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace filtertest;

namespace {

// One row of the table. The callable takes both the zones and the surface because setPictureC
// needs the two; the name only labels failures.
struct NamedFilter {
    const char* name;
    Filter run;
    bool doubles; // picture C is twice B's size
};

// The table is a function-local static: the first call builds it and later calls return the same
// object. Values and matrix are computed again on later calls but no longer reach the table.
const std::vector<NamedFilter>& filters() {
    std::array<int, kSpecialValueCount> values{};
    // Cycles through -1, 0, 1, 2, so negative, zero and positive values all go into the matrix.
    for (int i = 0; i < kSpecialValueCount; ++i)
        values[std::size_t(i)] = i % 4 - 1;
    // The Special entry captures this by value, because the static table outlives the local.
    const Kernel5 matrix = specialMatrix(values);
    static const std::vector<NamedFilter> all = {
        {"BlackAndWhite", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(BlackAndWhite(z), s); },
         false},
        {"Negative", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Negative(z), s); }, false},
        {"DeleteRCanal", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteRCanal(z), s); },
         false},
        {"DeleteGCanal", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteGCanal(z), s); },
         false},
        {"DeleteBCanal", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteBCanal(z), s); },
         false},
        {"GammaCorrection",
         [](ImageZones& z, ZoneSurface& s) { z.setPictureC(GammaCorrection(z, 2.2), s); }, false},
        {"Brightness", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Brightness(z, -40), s); },
         false},
        {"Contrast", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Contrast(z, 1.5), s); },
         false},
        {"Blur", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Blur(z, blurKernel(2)), s); },
         false},
        {"Sharpness",
         [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Sharpness(z, kSharpnessKernel), s); },
         false},
        {"Special",
         [matrix](ImageZones& z, ZoneSurface& s) { z.setPictureC(Special(z, matrix), s); }, false},
        {"Emboss1", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Emboss1(z), s); }, false},
        {"Emboss2", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Emboss2(z), s); }, false},
        {"ThresholdDithering",
         [](ImageZones& z, ZoneSurface& s) { z.setPictureC(ThresholdDithering(z, 2, 3, 4), s); },
         false},
        {"OrderedDithering",
         [](ImageZones& z, ZoneSurface& s) { z.setPictureC(OrderedDithering(z, 2, 3, 4, 16), s); },
         false},
        {"FloydSteinberg",
         [](ImageZones& z, ZoneSurface& s) { z.setPictureC(FloydSteinberg(z, 2, 3, 4), s); },
         false},
        {"SobelEdges", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(SobelEdges(z, 200), s); },
         false},
        {"RobertsEdges",
         [](ImageZones& z, ZoneSurface& s) { z.setPictureC(RobertsEdges(z, 80), s); }, false},
        {"MatrixEdges", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(MatrixEdges(z, 45), s); },
         false},
        {"Watercolor", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Watercolor(z), s); },
         false},
        {"Zoom", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Zoom(z), s); }, true},
    };
    return all;
}

// Picture C gets its size whatever it held before, and nothing of what it
// held shows through; C is painted into the top-left of the surface (the
// rest keeps its pixels) with every component in 0..255; hasC is set; A, B
// and the selection stay as they were.
TEST(FilterProtocol, ZoneC) {
    struct Size {
        int w, h;
    };
    // Unequal sides, so a filter that swaps width and height fails the size checks.
    const int w = 7;
    const int h = 6;
    for (const NamedFilter& f : filters()) {
        // For a doubling filter the expected C is 14x12, otherwise 7x6.
        const int cw = f.doubles ? 2 * w : w;
        const int ch = f.doubles ? 2 * h : h;
        // Keeps the picture C of the first start size, 0x0, where no old cell can show through.
        // The later runs must reproduce it exactly.
        Grid fresh;
        // Empty, larger than any expected C, a single column of nine rows, and already the right
        // size. The last one catches old cells surviving where no resize is needed.
        for (Size before : {Size{0, 0}, Size{20, 20}, Size{1, 9}, Size{cw, ch}}) {
            SCOPED_TRACE(std::string(f.name) + " after C " + std::to_string(before.w) + "x" +
                         std::to_string(before.h));
            // The comparison with fresh relies on equal arguments giving the same picture B on
            // each pass.
            ImageZones zones = noiseB(w, h, 99);
            zones.cWidth = before.w;
            zones.cHeight = before.h;
            zones.resizeGrid(zones.gridC, before.w, before.h);
            // Red and green lie outside 0..255, so a leftover cell fails the range check below as
            // well as the comparison with fresh.
            for (int x = 0; x < before.w; ++x)
                for (int y = 0; y < before.h; ++y)
                    zones.gridC[x][y] = rgb(-77, 999, 13);
            zones.resizeGrid(zones.gridA, 3, 3);
            zones.selX = 1;
            zones.selY = 2;
            const RgbGrid gridA = zones.gridA;
            const Grid gridB = zones.gridB;

            // Larger than the biggest C, 14x12, so there are always pixels to the right and below
            // that must keep the fill colour.
            PixelBuffer surface(30, 25);
            surface.fill({9, 8, 7});
            f.run(zones, surface);

            EXPECT_EQ(zones.cWidth, cw);
            EXPECT_EQ(zones.cHeight, ch);
            // Fatal, unlike the checks above: the pixel loop indexes gridC up to cw and ch, which
            // would run out of bounds on a smaller grid.
            ASSERT_EQ(zones.gridC.width(), cw);
            ASSERT_EQ(zones.gridC.height(), ch);
            EXPECT_EQ(zones.hasC, 1);
            EXPECT_EQ(zones.gridA, gridA);
            EXPECT_EQ(zones.gridB, gridB);
            EXPECT_EQ(zones.bWidth, w);
            EXPECT_EQ(zones.bHeight, h);
            EXPECT_EQ(zones.selX, 1);
            EXPECT_EQ(zones.selY, 2);
            // Only the first pass finds fresh empty; there the comparison that follows is
            // trivially true.
            if (fresh.empty())
                fresh = zones.gridC;
            EXPECT_EQ(zones.gridC, fresh);
            for (int y = 0; y < 25; ++y)
                for (int x = 0; x < 30; ++x) {
                    const PixelBuffer::Rgb shown = surface.pixel(x, y);
                    if (x < cw && y < ch) {
                        const Color c = zones.gridC[x][y];
                        // Checked before the casts below, since a narrowing cast would wrap 256 to
                        // 0 and hide the bad value.
                        ASSERT_TRUE(c.r >= 0 && c.r <= 255 && c.g >= 0 && c.g <= 255 && c.b >= 0 &&
                                    c.b <= 255);
                        ASSERT_EQ(shown, (PixelBuffer::Rgb{static_cast<unsigned char>(c.r),
                                                           static_cast<unsigned char>(c.g),
                                                           static_cast<unsigned char>(c.b)}));
                    } else {
                        ASSERT_EQ(shown, (PixelBuffer::Rgb{9, 8, 7})) << x << "," << y;
                    }
                }
        }
    }
}

// A filter that runs out of memory halfway leaves zone C, its size, its
// flag and its surface as they were.
TEST(FilterProtocol, FailureLeavesZoneCAsItWas) {
    ImageZones zones = noiseB(7, 6, 5);
    PixelBuffer surface(30, 25);
    // A successful run first, so that there is a real picture, a set flag and a painted surface to
    // lose.
    zones.setPictureC(BlackAndWhite(zones), surface);
    const ImageZones before = zones;
    const std::vector<unsigned char> surfaceBefore = surface.bytes();
    // The size 12x11 differs from the current 7x6, so resizing C before the picture is complete
    // would show up in the checks.
    EXPECT_THROW(zones.setPictureC(makePicture(12, 11,
                                               [](Grid& c) {
                                                   // One cell is written before the throw, so the
                                                   // failure comes with work already begun.
                                                   c[0][0] = rgb(1, 2, 3);
                                                   throw std::bad_alloc();
                                               }),
                                   surface),
                 std::bad_alloc);
    EXPECT_EQ(zones.gridC, before.gridC);
    EXPECT_EQ(zones.cWidth, before.cWidth);
    EXPECT_EQ(zones.cHeight, before.cHeight);
    EXPECT_EQ(zones.hasC, 1);
    EXPECT_EQ(surface.bytes(), surfaceBefore);
}

} // namespace
