/*
 * Pins down what resizing, indexing and copying do to the two pixel containers. Grid is filled
 * with cells that tell their own position, so a misplaced cell is noticed after a resize. RgbGrid
 * is checked for the same resize rules, for cutting components to bytes, and for keeping shared or
 * copied pixels unchanged by later writes.
 */
#include "store/Grid.h"
#include "store/RgbGrid.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Red and green start at 1, so no cell equals the default Color, and blue differs for each
// position in the small grids used here.
Color cellValue(int x, int y) {
    Color c;
    c.r = x + 1;
    c.g = y + 1;
    c.b = 1000 * x + y;
    return c;
}

Grid numbered(int w, int h) {
    Grid g(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            g[x][y] = cellValue(x, y);
    return g;
}

TEST(Grid, IndexingIsColumnThenRow) {
    Grid g = numbered(3, 2);
    EXPECT_EQ(g.width(), 3);
    EXPECT_EQ(g.height(), 2);
    EXPECT_EQ(g[2][1], cellValue(2, 1));
    g[1][0].r = -7;
    EXPECT_EQ(g[1][0].r, -7);
    EXPECT_EQ(g[0][1], cellValue(0, 1));
    EXPECT_EQ(Grid(2, 2)[1][1], Color());
}

struct ResizeCase {
    const char* name;
    int fromW, fromH, toW, toH;
};

// From 2x4 to 4x1, for example, (0,0) and (1,0) keep their values while (2,0) and (3,0) are new.
TEST(Grid, ResizeKeepsSharedCellsAndZeroesNewOnes) {
    const ResizeCase cases[] = {
        {"grow both", 3, 2, 5, 4},          {"shrink both", 5, 4, 2, 3},
        {"wider, shorter", 2, 4, 4, 1},     {"narrower, taller", 4, 2, 1, 5},
        {"wider, same height", 3, 3, 6, 3}, {"much narrower, same height", 40, 3, 2, 3},
        {"slightly narrower", 4, 3, 3, 3},  {"to empty", 3, 3, 0, 0},
        {"from empty", 0, 0, 2, 2},         {"no rows", 3, 3, 3, 0},
        {"unchanged", 3, 3, 3, 3},
    };
    for (const ResizeCase& c : cases) {
        Grid g = numbered(c.fromW, c.fromH);
        g.resize(c.toW, c.toH);
        ASSERT_EQ(g.width(), c.toW) << c.name;
        ASSERT_EQ(g.height(), c.toH) << c.name;
        for (int x = 0; x < c.toW; ++x)
            for (int y = 0; y < c.toH; ++y) {
                // A cell survives only if it lies inside both the old and the new size.
                const bool kept = x < c.fromW && y < c.fromH;
                EXPECT_EQ(g[x][y], kept ? cellValue(x, y) : Color())
                    << c.name << " at " << x << "," << y;
            }
    }
}

TEST(Grid, ShrinkThenGrowDoesNotResurrectDroppedCells) {
    Grid g = numbered(4, 4);
    g.resize(2, 2);
    g.resize(4, 4);
    EXPECT_EQ(g[1][1], cellValue(1, 1));
    // The three positions lie outside the 2x2 grid in both directions, in y only and in x only.
    EXPECT_EQ(g[3][3], Color());
    EXPECT_EQ(g[1][3], Color());
    EXPECT_EQ(g[3][1], Color());
}

TEST(Grid, NegativeSizeIsRefusedAndLeavesTheGrid) {
    Grid g = numbered(2, 2);
    EXPECT_THROW(g.resize(-1, 2), std::invalid_argument);
    EXPECT_THROW(g.resize(2, -1), std::invalid_argument);
    EXPECT_EQ(g, numbered(2, 2));
}

TEST(Grid, ManyColumnsOfNoRowsTakeNoMemory) {
    Grid g;
    // The width is kept although the grid has no cells, so empty() cannot be inferred from the
    // width.
    g.resize(2147483647, 0);
    EXPECT_EQ(g.width(), 2147483647);
    EXPECT_TRUE(g.empty());
}

} // namespace

namespace {

TEST(RgbGrid, ResizeKeepsTheSharedPixelsAndNewOnesAreBlack) {
    RgbGrid g;
    g.resize(2, 3);
    g.set(1, 2, Color::fromInts(10, 20, 30));
    g.set(0, 0, Color::fromInts(300, -1, 7)); // the low 8 bits are kept
    EXPECT_EQ(g.at(0, 0), Color::fromInts(44, 255, 7));
    g.resize(4, 4);
    EXPECT_EQ(g.at(1, 2), Color::fromInts(10, 20, 30));
    EXPECT_EQ(g.at(3, 3), Color());
    // Shrinking must still keep the pixel both sizes share.
    g.resize(1, 1);
    EXPECT_EQ(g.at(0, 0), Color::fromInts(44, 255, 7));
    EXPECT_THROW(g.resize(-1, 1), std::invalid_argument);
}

TEST(RgbGrid, ASharerNeverSeesAChange) {
    RgbGrid g;
    g.resize(2, 1);
    g.set(0, 0, Color::fromInts(1, 2, 3));
    // Both the share and the copy are taken before the second write, which must leave them with
    // the old pixels.
    const auto shown = g.share();
    const RgbGrid copy = g;
    g.set(0, 0, Color::fromInts(9, 9, 9));
    // The first shared element is the red of pixel (0, 0).
    EXPECT_EQ((*shown)[0], 1);
    EXPECT_EQ(copy.at(0, 0), Color::fromInts(1, 2, 3));
    EXPECT_EQ(g.at(0, 0), Color::fromInts(9, 9, 9));
}

} // namespace
