/*
 * Checks how ImageZones paints grids onto surfaces and how pixels travel from picture A to B to C
 * and back. The painting tests give a grid or the source picture to a PixelBuffer or a per-pixel
 * recorder and compare what landed there. The copy tests load a computed picture A, extract the
 * selection into B, then copy between B and C, checking grids, sizes, flags and painted pixels
 * together. Every test builds its own zones and surfaces, so none depends on another having run.
 */
#include "store/ImageZones.h"
#include "support/PixelBuffer.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// A distinct, in-range colour for every cell of a picture up to 256 wide.
Color sourceColour(int x, int y) {
    // Each component repeats after 256 cells in either direction. Cell (369, 83) gives red 369 -
    // 256 = 113, green 83 and blue (369 + 249) % 256 = 106.
    return Color::fromInts(x % 256, y % 256, (x + 3 * y) % 256);
}

// Builds picture A in memory instead of reading a file. The source size is stored beside the
// grid's own size, so both must be given the same w and h.
ImageZones loadedZones(int w, int h) {
    ImageZones z;
    z.srcWidth = w;
    z.srcHeight = h;
    z.gridA.resize(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            z.gridA.set(x, y, sourceColour(x, y));
    z.fitToZone(350, 350);
    return z;
}

// A surface that implements only setPixel, so painting goes through the
// per-pixel default of ZoneSurface.
class RecordingSurface : public ZoneSurface {
public:
    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) override {
        pixels[{x, y}] = PixelBuffer::Rgb{r, g, b};
        // Counts repeated writes too, which the map hides because a later colour replaces the
        // earlier one.
        ++calls;
    }
    std::map<std::pair<int, int>, PixelBuffer::Rgb> pixels;
    int calls = 0;
};

// Components wrap rather than clamp: 300 paints as 300 - 256 = 44 and -1 as 255. Green stays at 7
// to show that a wrapping neighbour does not spill into it.
TEST(PaintGrid, UsesTheLowEightBitsOfEachComponent) {
    struct WrapCase {
        int component;
        unsigned char painted;
    } cases[] = {{0, 0}, {255, 255}, {256, 0}, {300, 44}, {-1, 255}, {-256, 0}, {511, 255}};
    ImageZones z;
    for (const WrapCase& c : cases) {
        Grid g(1, 1);
        g[0][0] = Color::fromInts(c.component, 7, c.component);
        PixelBuffer surface(2, 2);
        z.paintGrid(g, 1, 1, surface);
        EXPECT_EQ(surface.pixel(0, 0), (PixelBuffer::Rgb{c.painted, 7, c.painted})) << c.component;
    }
}

TEST(PaintGrid, LandsTopLeftAndLeavesTheRestOfTheSurface) {
    ImageZones z;
    Grid g(2, 3);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y)
            g[x][y] = Color::fromInts(10 * x, 10 * y, 1);
    PixelBuffer surface(4, 4);
    // Painted cells have blue 1, so the marker cannot be mistaken for one of them.
    const PixelBuffer::Rgb marker{9, 9, 9};
    surface.fill(marker);
    z.paintGrid(g, 2, 3, surface);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            const PixelBuffer::Rgb expected =
                x < 2 && y < 3 ? PixelBuffer::Rgb{static_cast<unsigned char>(10 * x),
                                                  static_cast<unsigned char>(10 * y), 1}
                               : marker;
            EXPECT_EQ(surface.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(PaintGrid, BulkAndPerPixelSurfacesAgreeOnLargePictures) {
    // Tall and wide enough for the painter to work in several strips.
    ImageZones z = loadedZones(700, 300);
    PixelBuffer bulk(700, 300);
    RecordingSurface perPixel;
    z.paintSource(bulk);
    z.paintSource(perPixel);
    // Together with the loop below, this exact count shows that no pixel was painted twice.
    EXPECT_EQ(perPixel.calls, 700 * 300);
    for (int x = 0; x < 700; ++x)
        for (int y = 0; y < 300; ++y) {
            const Color c = sourceColour(x, y);
            const PixelBuffer::Rgb expected{static_cast<unsigned char>(c.r),
                                            static_cast<unsigned char>(c.g),
                                            static_cast<unsigned char>(c.b)};
            ASSERT_EQ(bulk.pixel(x, y), expected) << x << "," << y;
            ASSERT_EQ((perPixel.pixels[{x, y}]), expected) << x << "," << y;
        }
}

TEST(PaintGrid, SurfaceSmallerThanThePictureIsClipped) {
    ImageZones z = loadedZones(20, 10);
    PixelBuffer surface(5, 4);
    z.paintSource(surface);
    // The last pixel that fits. Its blue, 4 + 3 * 3 = 13, shows that the fourth row still comes
    // from the picture's fourth row after clipping.
    EXPECT_EQ(surface.pixel(4, 3), (PixelBuffer::Rgb{4, 3, 13}));
}

TEST(ExtractSelection, CopiesTheSelectionIntoB) {
    ImageZones z = loadedZones(1000, 500);
    z.placeSelection(200, 100, 0, 0, 10); // selX 369, selY 83
    ASSERT_EQ(z.selX, 369);
    ASSERT_EQ(z.selY, 83);
    PixelBuffer zoneB(350, 350);
    z.extractSelection(zoneB);
    EXPECT_EQ(z.hasB, 1);
    // The sizes are asserted first because the loop below indexes the grid up to 349 in both
    // directions.
    ASSERT_EQ(z.bWidth, 350);
    ASSERT_EQ(z.bHeight, 350);
    ASSERT_EQ(z.gridB.width(), 350);
    ASSERT_EQ(z.gridB.height(), 350);
    for (int x = 0; x < 350; ++x)
        for (int y = 0; y < 350; ++y)
            ASSERT_EQ(z.gridB[x][y], sourceColour(x + 369, y + 83)) << x << "," << y;
    // The far corner of the selection is source cell (718, 432), still inside the 1000 x 500
    // picture.
    const Color c = sourceColour(369 + 349, 83 + 349);
    EXPECT_EQ(zoneB.pixel(349, 349),
              (PixelBuffer::Rgb{static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                static_cast<unsigned char>(c.b)}));
}

TEST(ExtractSelection, SmallPictureIsCopiedWhole) {
    ImageZones z = loadedZones(100, 80);
    // The point lies beyond the 100 x 80 picture, yet the copy must still start at cell (0, 0).
    z.placeSelection(300, 300, 0, 0, 10);
    PixelBuffer zoneB(350, 350);
    z.extractSelection(zoneB);
    ASSERT_EQ(z.gridB.width(), 100);
    ASSERT_EQ(z.gridB.height(), 80);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 80; ++y)
            ASSERT_EQ(z.gridB[x][y], z.gridA.at(x, y)) << x << "," << y;
}

TEST(Copies, BToCAndBackKeepBothFlags) {
    ImageZones z = loadedZones(30, 20);
    PixelBuffer zoneB(350, 350);
    PixelBuffer zoneC(350, 350);
    z.extractSelection(zoneB);
    z.copyBtoC(zoneC);
    EXPECT_EQ(z.hasB, 1);
    EXPECT_EQ(z.hasC, 1);
    EXPECT_EQ(z.cWidth, 30);
    EXPECT_EQ(z.cHeight, 20);
    EXPECT_EQ(z.gridC, z.gridB);
    EXPECT_EQ(zoneC.pixel(29, 19), zoneB.pixel(29, 19));

    // A result of another size (as a zoom makes) travels back to B.
    z.cWidth = 50;
    z.cHeight = 60;
    z.resizeGrid(z.gridC, 50, 60);
    // This cell lies outside the earlier 30 x 20 picture, so it reaches zone B only if the copy
    // uses the new size.
    z.gridC[49][59] = Color::fromInts(1, 2, 3);
    z.copyCtoB(zoneB);
    EXPECT_EQ(z.bWidth, 50);
    EXPECT_EQ(z.bHeight, 60);
    EXPECT_EQ(z.hasB, 1);
    EXPECT_EQ(z.hasC, 1);
    EXPECT_EQ(z.gridB, z.gridC);
    EXPECT_EQ(zoneB.pixel(49, 59), (PixelBuffer::Rgb{1, 2, 3}));
    // The selection size is unchanged by copies.
    EXPECT_EQ(z.selWidth, 30);
    EXPECT_EQ(z.selHeight, 20);
}

// The smallest picture: no step may round its size down to 0.
TEST(Copies, OneByOnePicture) {
    ImageZones z = loadedZones(1, 1);
    PixelBuffer zoneB(350, 350);
    PixelBuffer zoneC(350, 350);
    z.placeSelection(0, 0, 0, 0, 10);
    z.extractSelection(zoneB);
    z.copyBtoC(zoneC);
    EXPECT_EQ(z.cWidth, 1);
    EXPECT_EQ(z.cHeight, 1);
    EXPECT_EQ(z.gridC[0][0], sourceColour(0, 0));
}

} // namespace
