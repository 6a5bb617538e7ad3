#include "filters/Dithering.h"
#include "filters/DitheringParams.h"
#include "support/FilterPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace filtertest;

namespace {

Filter threshold(int r, int g, int b) {
    return [=](ImageZones& z, ZoneSurface& s) { z.setPictureC(ThresholdDithering(z, r, g, b), s); };
}
Filter ordered(int r, int g, int b, int size) {
    return [=](ImageZones& z, ZoneSurface& s) {
        z.setPictureC(OrderedDithering(z, r, g, b, size), s);
    };
}
Filter floydSteinberg(int r, int g, int b) {
    return [=](ImageZones& z, ZoneSurface& s) { z.setPictureC(FloydSteinberg(z, r, g, b), s); };
}

// Channel values 0..255 of the picture's red channel, one per column.
ImageZones everyValue() {
    return zonesWithB(256, 1, [](int x, int) { return rgb(x, x, x); });
}

TEST(Dithering, Quantisers) {
    struct Case {
        int c, n, round, floor;
    };
    const std::vector<Case> cases = {
        {127, 2, 0, 0},
        {128, 2, 255, 0},
        {254, 2, 255, 0},
        {255, 2, 255, 255},
        // With 255 levels, level k is trunc(k * 255 / 254 + 0.5): level 127
        // is 128, so 127 rounds up to it and floors to 126.
        {127, 255, 128, 126},
        {126, 255, 126, 125},
        {64, 3, 128, 0},
        {63, 3, 0, 0},
        {170, 4, 170, 170},
        {169, 4, 170, 85},
        {42, 4, 0, 0},
        {43, 4, 85, 0},
        // Outside 0..255, as during error diffusion: the index and the level
        // leave the range too, rounding toward zero.
        {-40, 2, 0, 0},
        {300, 2, 255, 255},
        {400, 2, 510, 255},
        {-200, 3, -127, -127},
        {-300, 3, -127, -254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("c " + std::to_string(c.c) + ", n " + std::to_string(c.n));
        EXPECT_EQ(QuantizeRound(c.c, c.n), c.round);
        EXPECT_EQ(QuantizeFloor(c.c, c.n), c.floor);
    }
}

TEST(Dithering, BayerMatrix) {
    // As seen on the screen, row y, column x.
    const int rows[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const BayerMatrix m(4);
    ASSERT_EQ(m.side(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(m.at(x, y), rows[y][x]) << x << "," << y;
            EXPECT_EQ(m.at(x + 8, y + 4), rows[y][x]); // indexed modulo the side
        }
    struct Size {
        int requested, side;
    };
    for (Size s :
         {Size{1, 1}, Size{2, 2}, Size{5, 8}, Size{16, 16}, Size{17, 32}, Size{1024, 1024}}) {
        SCOPED_TRACE(s.requested);
        const BayerMatrix b(s.requested);
        ASSERT_EQ(b.side(), s.side);
        std::vector<bool> seen(std::size_t(s.side) * std::size_t(s.side));
        for (int x = 0; x < s.side; ++x)
            for (int y = 0; y < s.side; ++y) {
                const int v = b.at(x, y);
                ASSERT_TRUE(v >= 0 && std::size_t(v) < seen.size() && !seen[std::size_t(v)]);
                seen[std::size_t(v)] = true;
            }
    }
}

TEST(Dithering, ThresholdLevels) {
    struct Case {
        const char* name;
        int n;
        std::set<int> values; // the levels that may appear
    };
    const std::vector<Case> cases = {
        {"2 levels", 2, {0, 255}},
        {"3 levels", 3, {0, 128, 255}},
        {"4 levels", 4, {0, 85, 170, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageZones zones = everyValue();
        const Grid& out = run(zones, threshold(c.n, c.n, c.n));
        std::set<int> seen;
        for (int v = 0; v < 256; ++v)
            seen.insert(out[v][0].r);
        EXPECT_EQ(seen, c.values);
    }
    ImageZones zones = everyValue();
    const Grid& two = run(zones, threshold(2, 2, 2));
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(two[v][0].r, v <= 127 ? 0 : 255) << v;

    // Red 2, green 255, blue 2 levels: each channel with its own count;
    // 255 levels keep every value but 127, which becomes 128.
    ImageZones mixed = everyValue();
    const Grid& out = run(mixed, threshold(2, 255, 2));
    for (int v = 0; v < 256; ++v) {
        const int two = v <= 127 ? 0 : 255;
        EXPECT_EQ(out[v][0], rgb(two, v == 127 ? 128 : v, two)) << v;
    }
}

TEST(Dithering, Ordered) {
    // 2 levels, size 4, flat 128: the threshold is 17 M, so the cells where
    // M is 0..7 rise to 255 - exactly half of every 4 x 4 block.
    ImageZones grey128 = flatB(8, 8, grey(128));
    const Grid& out = run(grey128, ordered(2, 2, 2, 4));
    const BayerMatrix m(4);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(out[x][y], grey(m.at(x, y) <= 7 ? 255 : 0)) << x << "," << y;

    for (int v : {0, 255}) {
        ImageZones flat = flatB(6, 5, grey(v));
        EXPECT_EQ(run(flat, ordered(2, 3, 7, 4)), flat.gridB) << v;
    }

    // A size that is not a power of two uses the next one up.
    ImageZones a = noiseB(20, 17, 4);
    ImageZones b = noiseB(20, 17, 4);
    EXPECT_EQ(run(a, ordered(2, 3, 4, 5)), run(b, ordered(2, 3, 4, 8)));
    EXPECT_NE(run(a, ordered(2, 3, 4, 4)), run(b, ordered(2, 3, 4, 8)));

    // Worked by hand, 3 levels (step 128) and size 4: at (0, 0) M is 0 and
    // 100 lies above its floor level 0, so it rises to 128; at (0, 3) M is
    // 15, the threshold 128, and 100 stays at 0. At (1, 0) M is 8 and the
    // threshold trunc(128 * 8 / 15 + 0.5) = 68: red 200 is 72 above its
    // floor 128 and rises, green 196 is exactly 68 above and does not.
    ImageZones worked = zonesWithB(2, 4, [](int x, int y) {
        return x == 0 ? rgb(100, 100, 100) : y == 0 ? rgb(200, 196, 195) : grey(0);
    });
    const Grid& w = run(worked, ordered(3, 3, 3, 4));
    EXPECT_EQ(w[0][0], grey(128));
    EXPECT_EQ(w[0][3], grey(0));
    EXPECT_EQ(w[1][0], rgb(255, 128, 128));
}

// The plain error diffusion, one channel at a time on int values, written
// from the rules: rounding by adding 0.5 and truncating toward zero.
std::vector<std::vector<int>> referenceFloydSteinberg(std::vector<std::vector<int>> c, int n) {
    auto round = [](double v) { return int(v + 0.5); };
    auto quantize = [&](int v) {
        const int k = round(v / 255.0 * (n - 1));
        return std::clamp(round(k * 255.0 / (n - 1)), 0, 255);
    };
    const int w = int(c.size());
    const int h = int(c[0].size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int old = c[x][y];
            c[x][y] = quantize(old);
            const int err = round(old - c[x][y]);
            if (x + 1 < w)
                c[x + 1][y] += round(7.0 / 16 * err);
            if (x >= 1 && y + 1 < h)
                c[x - 1][y + 1] += round(3.0 / 16 * err);
            if (y + 1 < h)
                c[x][y + 1] += round(5.0 / 16 * err);
            if (x + 1 < w && y + 1 < h)
                c[x + 1][y + 1] += round(1.0 / 16 * err);
        }
    return c;
}

TEST(Dithering, FloydSteinbergAgainstReference) {
    struct Case {
        int w, h, nR, nG, nB;
    };
    const std::vector<Case> cases = {
        {1, 1, 2, 2, 2}, {1, 6, 2, 3, 4},    {6, 1, 2, 3, 4},
        {2, 2, 3, 5, 9}, {7, 5, 2, 17, 255}, {16, 9, 4, 6, 100},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ImageZones zones = noiseB(c.w, c.h, unsigned(i) + 40);
        const Grid& out = run(zones, floydSteinberg(c.nR, c.nG, c.nB));
        for (auto [channel, n] :
             {std::pair{&Color::r, c.nR}, std::pair{&Color::g, c.nG}, std::pair{&Color::b, c.nB}}) {
            std::vector<std::vector<int>> in(std::size_t(c.w), std::vector<int>(std::size_t(c.h)));
            for (int x = 0; x < c.w; ++x)
                for (int y = 0; y < c.h; ++y)
                    in[std::size_t(x)][std::size_t(y)] = zones.gridB[x][y].*channel;
            const auto expected = referenceFloydSteinberg(in, n);
            for (int x = 0; x < c.w; ++x)
                for (int y = 0; y < c.h; ++y)
                    ASSERT_EQ(out[x][y].*channel, expected[std::size_t(x)][std::size_t(y)])
                        << "levels " << n << " at " << x << "," << y;
        }
    }
}

TEST(Dithering, FloydSteinbergWorked) {
    // One column: only the downward share (5/16) moves. 100 -> 0 sends 31
    // down; 131 -> 255 leaves -124, which counts as -123 and sends
    // trunc(-38.4375 + 0.5) = -37; 63 -> 0.
    ImageZones column = flatB(1, 3, grey(100));
    const Grid& down = run(column, floydSteinberg(2, 2, 2));
    EXPECT_EQ(down[0][0], grey(0));
    EXPECT_EQ(down[0][1], grey(255));
    EXPECT_EQ(down[0][2], grey(0));

    // 3 levels on 2 x 2 (B[x][y]: 190, 250 on top, 41, 100 below). 190 ->
    // 128 sends 27 right, 19 down, 4 diagonally; the right neighbour holds
    // 277, unclamped, so it still sends 4 down-left and 7 down; 41 + 19 + 4 =
    // 64 reaches level 128 (with a clamp on arrival it would be 60 -> 0), and
    // its -64 counts as -63, sending -27 right: 100 + 4 + 7 - 27 = 84 -> 128.
    ImageZones square = zonesWithB(2, 2, [](int x, int y) {
        const int v[2][2] = {{190, 41}, {250, 100}};
        return grey(v[x][y]);
    });
    const Grid& out = run(square, floydSteinberg(3, 3, 3));
    EXPECT_EQ(out[0][0], grey(128));
    EXPECT_EQ(out[1][0], grey(255));
    EXPECT_EQ(out[0][1], grey(128));
    EXPECT_EQ(out[1][1], grey(128));

    // Two levels on a picture that already holds only 0 and 255: no error.
    ImageZones blackWhite = zonesWithB(
        9, 7, [](int x, int y) { return (x * 3 + y * y) % 5 < 2 ? grey(0) : rgb(255, 0, 255); });
    EXPECT_EQ(run(blackWhite, floydSteinberg(2, 2, 2)), blackWhite.gridB);
}

} // namespace
