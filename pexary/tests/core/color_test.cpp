/*
 * Pins down how Color rounds, clamps and calculates, including negative components, which occur in
 * intermediate results.
 */
#include "store/Color.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    double in;
    int out;
};

TEST(Color, ConstructionAddsHalfAndTruncatesTowardZero) {
    // -5.0 + 0.5 = -4.5 is cut to -4, and -5.6 + 0.5 = -5.1 to -5. 300.0 stays 300, because
    // construction does not clamp.
    const RoundCase cases[] = {{0.0, 0},   {3.5, 4},   {3.49, 3},    {-0.7, 0},   {-0.5, 0},
                               {-5.0, -4}, {-5.6, -5}, {255.4, 255}, {300.0, 300}};
    for (const RoundCase& c : cases) {
        const Color col(c.in, c.in, c.in);
        EXPECT_EQ(col.r, c.out) << c.in;
        EXPECT_EQ(col.g, c.out) << c.in;
        EXPECT_EQ(col.b, c.out) << c.in;
    }
    EXPECT_EQ(Color(), Color(0.0, 0.0, 0.0));
}

TEST(Color, ClampOnlyTouchesOutOfRangeComponents) {
    Color c;
    // The components are assigned directly to get one value just below the range, one just above
    // it and one on its edge.
    c.r = -1;
    c.g = 256;
    c.b = 255;
    c.clamp();
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 255);
}

TEST(Color, ArithmeticRoundsThroughTheConstructor) {
    const Color a = Color::fromInts(10, -20, 30);
    const Color b = Color::fromInts(5, 5, -40);
    // Sum and difference go through the double constructor, so a negative
    // result moves one toward zero: -15 + 0.5 truncates to -14.
    EXPECT_EQ(a + b, Color::fromInts(15, -14, -9));
    // Green is -20 - 5 = -25, and -25 + 0.5 is cut to -24.
    EXPECT_EQ(a - b, Color::fromInts(5, -24, 70));

    Color sum = a;
    sum += b; // plain integer addition
    EXPECT_EQ(sum, Color::fromInts(15, -15, -10));

    Color q = Color::fromInts(7, -7, 9);
    q /= 2.0; // 3.5 + 0.5 -> 4; -3.5 + 0.5 -> -3; 4.5 + 0.5 -> 5
    EXPECT_EQ(q, Color::fromInts(4, -3, 5));

    EXPECT_EQ(0.5 * Color::fromInts(3, -3, 10),
              Color::fromInts(2, -1, 5)); // 1.5 -> 2, -1.5 -> -1, 5.5 -> 5
}

} // namespace
