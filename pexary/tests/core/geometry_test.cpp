/*
 * Checks how a source picture is fitted into a square zone and how a click becomes a selection.
 * fitToZone has to run first: it derives the scale, display size, selection size and half frame
 * that clampFrameCenter and placeSelection are then checked against. Clicks are in display pixels,
 * offset by scroll and gap, while the selection origin is in source pixels. Tables give exact
 * results, and a sweep and an extreme size check the bounds.
 */
#include "store/ImageZones.h"

#include <gtest/gtest.h>

namespace {

constexpr int kZone = 350;
constexpr int kGap = 10;

// Sets the source size by hand along with gridA, then fits it, giving the later tests a picture
// ready for clicks.
ImageZones fitted(int w, int h) {
    ImageZones z;
    z.srcWidth = w;
    z.srcHeight = h;
    z.gridA.resize(w, h);
    z.fitToZone(kZone, kZone);
    return z;
}

struct FitCase {
    int srcW, srcH;
    double scale;
    int dispW, dispH;
    int selW, selH;
    int halfW, halfH;
};

// For 700x350 the scale is 350/700 = 0.5, the display 350x175 and the selection 350 source pixels
// each way. Half the frame is 350 * 0.5 / 2 = 87.5, rounded to 88. Small pictures are not
// enlarged: their scale stays 1.
TEST(FitToZone, ScaleDisplaySelectionAndFrame) {
    const FitCase cases[] = {
        {100, 80, 1.0, 100, 80, 100, 80, 50, 40},
        {700, 350, 0.5, 350, 175, 350, 350, 88, 88},
        {1000, 500, 0.35, 350, 175, 350, 350, 61, 61},
        {351, 351, 350.0 / 351.0, 350, 350, 350, 350, 175, 175},
        {1, 1, 1.0, 1, 1, 1, 1, 1, 1},
        {350, 350, 1.0, 350, 350, 350, 350, 175, 175},
        {500, 1000, 0.35, 175, 350, 350, 350, 61, 61},
        {0, 5, 1.0, 0, 5, 0, 5, 0, 3},
    };
    for (const FitCase& c : cases) {
        const ImageZones z = fitted(c.srcW, c.srcH);
        SCOPED_TRACE(testing::Message() << c.srcW << " x " << c.srcH);
        EXPECT_DOUBLE_EQ(z.scale, c.scale);
        EXPECT_EQ(z.dispWidth, c.dispW);
        EXPECT_EQ(z.dispHeight, c.dispH);
        EXPECT_EQ(z.selWidth, c.selW);
        EXPECT_EQ(z.selHeight, c.selH);
        // B and C both start at the selection size, not the display size.
        EXPECT_EQ(z.bWidth, c.selW);
        EXPECT_EQ(z.bHeight, c.selH);
        EXPECT_EQ(z.cWidth, c.selW);
        EXPECT_EQ(z.cHeight, c.selH);
        EXPECT_EQ(z.frameHalfWidth, c.halfW);
        EXPECT_EQ(z.frameHalfHeight, c.halfH);
        EXPECT_EQ(z.gridB.width(), c.selW);
        EXPECT_EQ(z.gridB.height(), c.selH);
        EXPECT_EQ(z.gridC.width(), c.selW);
        EXPECT_EQ(z.gridC.height(), c.selH);
    }
}

TEST(FitToZone, SetsFlagsAndKeepsSelectionOrigin) {
    ImageZones z;
    // Set to 1 beforehand, so the zeros checked below prove that fitting clears them.
    z.hasB = z.hasC = 1;
    z.selX = 17;
    z.selY = 4;
    z.srcWidth = 40;
    z.srcHeight = 30;
    z.gridA.resize(40, 30);
    // Old B and C contents are kept, only hidden by the flags.
    z.gridB.resize(2, 2);
    z.gridB[1][1].r = 99;
    z.fitToZone(kZone, kZone);
    EXPECT_EQ(z.hasA, 1);
    EXPECT_EQ(z.hasB, 0);
    EXPECT_EQ(z.hasC, 0);
    EXPECT_EQ(z.rebuildPending, 1);
    EXPECT_EQ(z.zonesShown, 1);
    EXPECT_EQ(z.selX, 17);
    EXPECT_EQ(z.selY, 4);
    EXPECT_EQ(z.gridB[1][1].r, 99);
    EXPECT_EQ(z.maxWidth, 350);
    EXPECT_EQ(z.maxHeight, 350);
}

struct ClickCase {
    const char* name;
    int srcW, srcH;
    int x, y, scrollX, scrollY;
    FramePoint centre;
    int selX, selY;
};

// For "inside" the half frame is 61, so the origin is (200 - 10 - 61) / 0.35 = 368.6, rounded to
// 369. "Far outside" clamps the centre to 10 + 350 - 61 = 299; the origin would be 651.4 and is
// clamped again to 1000 - 350 = 650. For one pixel the lower bound is 11 and the upper 10, and the
// upper one wins.
TEST(Selection, ClickGivesFrameCentreAndSelectionOrigin) {
    const ClickCase cases[] = {
        {"inside", 1000, 500, 200, 100, 0, 0, {200, 100}, 369, 83},
        {"top-left corner", 1000, 500, 0, 0, 0, 0, {71, 71}, 0, 0},
        {"far outside", 1000, 500, 5000, 5000, 0, 0, {299, 124}, 650, 150},
        {"scrolled", 1000, 500, 200, 100, 30, 20, {200, 100}, 454, 140},
        {"scrolled to the edge", 1000, 500, 200, 100, 300, 300, {-1, -176}, 650, 150},
        {"negative point", 1000, 500, -400, -400, 0, 0, {71, 71}, 0, 0},
        {"small picture, anywhere", 100, 80, 77, 3, 0, 0, {60, 50}, 0, 0},
        {"small picture, far", 100, 80, 900, 900, 0, 0, {60, 50}, 0, 0},
        {"one pixel: bounds cross", 1, 1, 200, 200, 0, 0, {kGap, kGap}, 0, 0},
        {"one pixel, scrolled", 1, 1, 0, 0, 5, 7, {kGap - 5, kGap - 7}, 0, 0},
    };
    for (const ClickCase& c : cases) {
        ImageZones z = fitted(c.srcW, c.srcH);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(z.clampFrameCenter(c.x, c.y, c.scrollX, c.scrollY, kGap), c.centre);
        z.placeSelection(c.x, c.y, c.scrollX, c.scrollY, kGap);
        EXPECT_EQ(z.selX, c.selX);
        EXPECT_EQ(z.selY, c.selY);
    }
}

TEST(Selection, StaysInsideThePictureEverywhere) {
    ImageZones z = fitted(1000, 500);
    // The sweep runs past the 350x175 display on all sides, so both clamped and free positions
    // occur.
    for (int x = -50; x < 400; x += 7)
        for (int y = -50; y < 250; y += 11) {
            z.placeSelection(x, y, 0, 0, kGap);
            ASSERT_GE(z.selX, 0);
            ASSERT_LE(z.selX, z.srcWidth - z.selWidth);
            ASSERT_GE(z.selY, 0);
            ASSERT_LE(z.selY, z.srcHeight - z.selHeight);
        }
}

TEST(Selection, DegenerateHugePictureDoesNotOverflow) {
    // 2^31 - 1 columns of no rows: the selection arithmetic reaches the
    // int range and must saturate, then clamp to the far edge.
    ImageZones z = fitted(2147483647, 0);
    EXPECT_EQ(z.dispWidth, 350);
    z.placeSelection(5000, 5000, 0, 0, kGap);
    // The last origin at which 350 columns still fit into the source.
    EXPECT_EQ(z.selX, 2147483647 - 350);
    EXPECT_EQ(z.selY, 0);
}

} // namespace
