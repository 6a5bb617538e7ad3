#include "filters/ConvolutionParams.h"
#include "filters/Watercolor.h"
#include "filters/Zoom.h"
#include "support/FilterPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace filtertest;

namespace {

const Filter watercolor = [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Watercolor(z), s); };
const Filter zoom = [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Zoom(z), s); };
const Filter sharpness = [](ImageZones& z, ZoneSurface& s) {
    z.setPictureC(Sharpness(z, kSharpnessKernel), s);
};

// The median stage written the plain way: for each pixel two away from every
// border and each channel, the 25 window values of B sorted partially by
// exchanges; value 12 replaces the channel.
Grid referenceMedian(const Grid& b, int w, int h) {
    Grid t = b;
    for (int x = 2; x <= w - 3; ++x)
        for (int y = 2; y <= h - 3; ++y)
            for (int Color::*channel : {&Color::r, &Color::g, &Color::b}) {
                int v[25];
                for (int q = 0; q < 5; ++q)
                    for (int r = 0; r < 5; ++r)
                        v[q * 5 + r] = b[x + q - 2][y + r - 2].*channel;
                for (int i = 0; i <= 12; ++i)
                    for (int j = i; j < 25; ++j)
                        if (v[i] > v[j])
                            std::swap(v[i], v[j]);
                t[x][y].*channel = v[12];
            }
    return t;
}

// Watercolor is the sharpness filter applied to the median picture. Pictures
// below 5 in either direction skip the median; components outside 0..255
// take the median's general path.
TEST(Watercolor, IsSharpnessOfTheMedian) {
    struct Case {
        int w, h, lo, hi;
    };
    const std::vector<Case> cases = {
        {1, 1, 0, 255},  {4, 9, 0, 255},     {9, 4, 0, 255},     {5, 5, 0, 255},
        {6, 11, 0, 255}, {23, 17, 100, 110}, {12, 9, -300, 600},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                     std::to_string(c.lo) + ".." + std::to_string(c.hi));
        ImageZones zones = noiseB(c.w, c.h, unsigned(i) + 70, c.lo, c.hi);
        ImageZones median = zonesWithB(c.w, c.h, [&](int, int) { return Color(); });
        median.gridB = referenceMedian(zones.gridB, c.w, c.h);
        EXPECT_EQ(run(zones, watercolor), run(median, sharpness));
    }
}

TEST(Watercolor, FlatAndSpike) {
    // Flat c: c + 4 inside, c + 2 on the sides, c + 1 in the corners.
    struct Case {
        int c, inside, side, corner;
    };
    for (Case k : {Case{100, 104, 102, 101}, Case{0, 0, 0, 0}, Case{252, 255, 254, 253}}) {
        SCOPED_TRACE(k.c);
        ImageZones zones = flatB(7, 6, grey(k.c));
        const Grid& out = run(zones, watercolor);
        EXPECT_EQ(out[3][3], grey(k.inside));
        EXPECT_EQ(out[1][1], grey(k.inside));
        EXPECT_EQ(out[0][3], grey(k.side));
        EXPECT_EQ(out[3][5], grey(k.side));
        EXPECT_EQ(out[6][0], grey(k.corner));
    }
    // A one-pixel spike is removed by the median before sharpening.
    ImageZones spike = zonesWithB(
        7, 7, [](int x, int y) { return x == 3 && y == 3 ? rgb(255, 0, 255) : rgb(100, 90, 80); });
    ImageZones flat = flatB(7, 7, rgb(100, 90, 80));
    EXPECT_EQ(run(spike, watercolor), run(flat, watercolor));
}

struct ZoomCase {
    const char* name;
    int w, h;
    int cw, ch;
    int ox, oy;
};

// B[x][y] unique per pixel and in range, so the source of every C pixel shows.
Color source(int x, int y) {
    return rgb(x % 256, y % 256, (x * 7 + y * 3) % 256);
}

// C pixels at (even, even) copy B[ox + x / 2][oy + y / 2]; the others are
// means of that pixel and its right and lower neighbours.
TEST(Zoom, SizesAndOffsets) {
    const std::vector<ZoomCase> cases = {
        {"100 x 80", 100, 80, 200, 160, 0, 0},
        {"200 x 100", 200, 100, 350, 200, 12, 0},
        {"100 x 300", 100, 300, 200, 350, 0, 62},
        {"350 x 350: source 87 to 261", 350, 350, 350, 350, 87, 87},
        {"1 x 1", 1, 1, 2, 2, 0, 0},
        {"176 x 1", 176, 1, 350, 2, 0, 0},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageZones zones = zonesWithB(c.w, c.h, source);
        const Grid& out = run(zones, zoom);
        ASSERT_EQ(zones.cWidth, c.cw);
        ASSERT_EQ(zones.cHeight, c.ch);
        ASSERT_EQ(out.width(), c.cw);
        ASSERT_EQ(out.height(), c.ch);
        for (int x = 0; x < c.cw; x += 2)
            for (int y = 0; y < c.ch; y += 2)
                ASSERT_EQ(out[x][y], source(c.ox + x / 2, c.oy + y / 2)) << x << "," << y;
    }
}

TEST(Zoom, Means) {
    // C[1][0] is the rounded mean of B[0][0] and B[1][0]; at the right edge
    // the missing neighbour is left out, so C[199][0] is B[99][0] counted
    // twice and halved. The four-pixel means round half up.
    ImageZones zones = zonesWithB(100, 80, [](int x, int y) {
        if (y == 0)
            return x == 0 ? rgb(10, 0, 255) : x == 1 ? rgb(21, 1, 0) : rgb(x, 2 * x, 0);
        if (y == 1 && x == 0)
            return rgb(0, 0, 1);
        if (y == 1 && x == 1)
            return rgb(1, 1, 1);
        return rgb(0, 0, 0);
    });
    const Grid& out = run(zones, zoom);
    EXPECT_EQ(out[1][0], rgb(16, 1, 128)); // 31 / 2, 1 / 2, 255 / 2 rounded
    EXPECT_EQ(out[199][0], rgb(99, 198, 0));
    EXPECT_EQ(out[0][1], rgb(5, 0, 128));   // (10 + 0) / 2, 0, 256 / 2
    EXPECT_EQ(out[1][1], rgb(8, 1, 64));    // 32 / 4, 2 / 4, 257 / 4
    EXPECT_EQ(out[199][159], rgb(0, 0, 0)); // the last pixel alone, nothing to its right or below

    ImageZones one = flatB(1, 1, rgb(1, 2, 3));
    EXPECT_EQ(run(one, zoom), flatB(2, 2, rgb(1, 2, 3)).gridB);
}

// Copy C to B after a zoom gives B picture C's size; a second zoom enlarges
// around the centre again.
TEST(Zoom, Twice) {
    ImageZones zones = zonesWithB(120, 90, source);
    PixelBuffer zoneB(350, 350);
    run(zones, zoom);
    zones.copyCtoB(zoneB);
    EXPECT_EQ(zones.bWidth, 240);
    EXPECT_EQ(zones.bHeight, 180);
    const Grid first = zones.gridB;
    const Grid& out = run(zones, zoom);
    EXPECT_EQ(zones.cWidth, 350);
    EXPECT_EQ(zones.cHeight, 350);
    // ox = (240 - 175) / 2 = 32, oy = (180 - 175) / 2 = 2.
    EXPECT_EQ(out[0][0], first[32][2]);
    EXPECT_EQ(out[348][348], first[32 + 174][2 + 174]);
}

} // namespace
