/*
 * Checks the filters that compute each pixel of picture C from the same pixel of picture B:
 * greyscale, negative, channel removal, gamma, brightness and contrast. A test fills zone B,
 * passes the filter's result to setPictureC together with a surface, and reads gridC. Wrapping
 * these two steps in an Operation lets tables of cases and loops treat the filters alike. Single
 * pixels are compared with values worked by hand, and larger pictures check properties such as
 * direction, position and size.
 */
#include "filters/ChannelParams.h"
#include "store/ImageZones.h"
#include "support/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Short for the tables below.
Color rgb(int r, int g, int b) {
    return Color::fromInts(r, g, b);
}

// Zones whose picture B is `w` x `h` with the given cells, column after column.
ImageZones zonesWithB(int w, int h, const std::vector<Color>& cells) {
    // `cells` needs w * h colours, and the grid must have its size before they are stored. Cell
    // (x, y) is entry x * h + y, so in a 3 x 2 picture (1, 0) is entry 2.
    ImageZones zones;
    zones.bWidth = w;
    zones.bHeight = h;
    zones.resizeGrid(zones.gridB, w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            zones.gridB[x][y] = cells[std::size_t(x) * std::size_t(h) + std::size_t(y)];
    zones.hasB = 1;
    return zones;
}

using Operation = std::function<void(ImageZones&, ZoneSurface&)>;

// The factor is captured by value because the returned function is called after this one has
// ended.
Operation gamma(double g) {
    return [g](ImageZones& z, ZoneSurface& s) { z.setPictureC(GammaCorrection(z, g), s); };
}
Operation brightness(int p) {
    return [p](ImageZones& z, ZoneSurface& s) { z.setPictureC(Brightness(z, p), s); };
}
Operation contrast(double k) {
    return [k](ImageZones& z, ZoneSurface& s) { z.setPictureC(Contrast(z, k), s); };
}

struct NamedOperation {
    const char* name;
    Operation run;
};

// The list is built on the first call and kept, so the reference stays valid. A filter added here
// is covered by the tests that loop over it, for position and for size; the parameters are chosen
// so that they do change pixels.
const std::vector<NamedOperation>& allOperations() {
    static const std::vector<NamedOperation> ops = {
        {"BlackAndWhite",
         [](ImageZones& z, ZoneSurface& s) { z.setPictureC(BlackAndWhite(z), s); }},
        {"Negative", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Negative(z), s); }},
        {"DeleteRCanal", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteRCanal(z), s); }},
        {"DeleteGCanal", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteGCanal(z), s); }},
        {"DeleteBCanal", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteBCanal(z), s); }},
        {"Gamma 2", gamma(2.0)},
        {"Brightness -100", brightness(-100)},
        {"Contrast 3", contrast(3.0)},
    };
    return ops;
}

// Runs the operation on a 1 x 1 picture, where no neighbour can have an influence. That also makes
// it the reference for larger pictures.
Color applyToOnePixel(const Operation& op, Color in) {
    ImageZones zones = zonesWithB(1, 1, {in});
    PixelBuffer surface(4, 4);
    op(zones, surface);
    return zones.gridC[0][0];
}

struct PixelCase {
    const char* name;
    Operation op;
    Color in;
    Color expected;
};

// Expected values worked by hand from the formulas (see the notes per row).
TEST(ChannelOps, PixelValues) {
    auto bw = [](ImageZones& z, ZoneSurface& s) { z.setPictureC(BlackAndWhite(z), s); };
    // Gamma gives 255 * (c / 255)^g, so 128 with g = 2 becomes 64.25 and then 64. Contrast gives
    // 127.5 + k * (c - 127.5), so 0 with k = 0.5 becomes 63.75 and then 64. A positive brightness
    // is added in full, but a negative one lowers by one less than its amount: -10 turns 100 into
    // 91, and -1 has no effect.
    const std::vector<PixelCase> cases = {
        {"bw white", bw, rgb(255, 255, 255), rgb(255, 255, 255)},
        {"bw black", bw, rgb(0, 0, 0), rgb(0, 0, 0)},
        {"bw red: 76.245", bw, rgb(255, 0, 0), rgb(76, 76, 76)},
        {"bw green: 149.685", bw, rgb(0, 255, 0), rgb(150, 150, 150)},
        {"bw blue: 29.07", bw, rgb(0, 0, 255), rgb(29, 29, 29)},
        {"bw mixed: 140.75", bw, rgb(100, 150, 200), rgb(141, 141, 141)},
        {"negative", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Negative(z), s); },
         rgb(0, 128, 255), rgb(255, 127, 0)},
        {"delete R", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteRCanal(z), s); },
         rgb(10, 20, 30), rgb(0, 20, 30)},
        {"delete G", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteGCanal(z), s); },
         rgb(10, 20, 30), rgb(10, 0, 30)},
        {"delete B", [](ImageZones& z, ZoneSurface& s) { z.setPictureC(DeleteBCanal(z), s); },
         rgb(10, 20, 30), rgb(10, 20, 0)},
        {"gamma 10 on 128 and 255", gamma(10), rgb(0, 128, 255), rgb(0, 0, 255)},
        {"gamma 2: 64.25 and 0.0039", gamma(2), rgb(128, 1, 255), rgb(64, 0, 255)},
        {"gamma 0.5: sqrt(64*255) = 127.75", gamma(0.5), rgb(64, 0, 255), rgb(128, 0, 255)},
        {"gamma 0.00001 lifts 1 to 254.99", gamma(0.00001), rgb(0, 1, 255), rgb(0, 255, 255)},
        {"brightness 0", brightness(0), rgb(10, 20, 30), rgb(10, 20, 30)},
        {"brightness -1 changes nothing", brightness(-1), rgb(0, 20, 255), rgb(0, 20, 255)},
        {"brightness -255 lowers by 254", brightness(-255), rgb(255, 254, 100), rgb(1, 0, 0)},
        {"brightness 255 saturates", brightness(255), rgb(0, 1, 255), rgb(255, 255, 255)},
        {"brightness 10 clamps high", brightness(10), rgb(250, 0, 128), rgb(255, 10, 138)},
        {"brightness -10 is -9", brightness(-10), rgb(5, 100, 9), rgb(0, 91, 0)},
        {"contrast 0.00001: 0..127 give 127", contrast(0.00001), rgb(0, 64, 127),
         rgb(127, 127, 127)},
        {"contrast 0.00001: 128..255 give 128", contrast(0.00001), rgb(128, 200, 255),
         rgb(128, 128, 128)},
        {"contrast 0.5: 63.75 and 191.25", contrast(0.5), rgb(0, 255, 0), rgb(64, 191, 64)},
        {"contrast 10 clamps both ends", contrast(10), rgb(0, 255, 100), rgb(0, 255, 0)},
        {"contrast 2 clamps both ends", contrast(2), rgb(0, 255, 0), rgb(0, 255, 0)},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyToOnePixel(c.op, c.in), c.expected);
    }
}

// Neutral parameters change nothing, for every channel value.
TEST(ChannelOps, NeutralParametersCopyB) {
    // 256 cells fill the 16 x 16 picture. Each channel takes every value from 0 to 255 once, blue
    // too, because 7 has no factor in common with 256.
    std::vector<Color> cells;
    for (int v = 0; v < 256; ++v)
        cells.push_back(rgb(v, 255 - v, (v * 7) % 256));
    const std::vector<Operation> neutral = {
        gamma(1.0),
        contrast(1.0),
        brightness(0),
        brightness(-1),
    };
    for (std::size_t i = 0; i < neutral.size(); ++i) {
        // The index stands for the entry in the list above: 0 is gamma, 1 is contrast, 2 and 3 are
        // brightness.
        SCOPED_TRACE(i);
        ImageZones zones = zonesWithB(16, 16, cells);
        PixelBuffer surface(16, 16);
        neutral[i](zones, surface);
        EXPECT_EQ(zones.gridC, zones.gridB);
    }
}

// Contrast pulls toward 127.5 below factor 1 and pushes away above it; gamma
// below 1 brightens and above 1 darkens. Checked for every channel value.
TEST(ChannelOps, ContrastAndGammaDirection) {
    std::vector<Color> cells;
    for (int v = 0; v < 256; ++v)
        cells.push_back(rgb(v, v, v));
    PixelBuffer surface(256, 1);
    for (double k : {0.3, 0.9}) {
        ImageZones zones = zonesWithB(256, 1, cells);
        zones.setPictureC(Contrast(zones, k), surface);
        // |2 * v - 255| is twice the distance from 127.5, kept in whole numbers. With k = 0.3, 100
        // becomes 119 and the value falls from 55 to 17. Rounding can leave it equal, as for 127
        // with k = 0.9, so the comparison allows that.
        for (int v = 0; v < 256; ++v)
            EXPECT_LE(std::abs(2 * zones.gridC[v][0].r - 255), std::abs(2 * v - 255)) << k << v;
    }
    for (double k : {1.1, 4.0}) {
        ImageZones zones = zonesWithB(256, 1, cells);
        zones.setPictureC(Contrast(zones, k), surface);
        for (int v = 0; v < 256; ++v) {
            const int out = zones.gridC[v][0].r;
            // 0 and 255 are as far from 127.5 as a channel can get, so a clamped result needs no
            // comparison.
            if (out != 0 && out != 255) {
                EXPECT_GE(std::abs(2 * out - 255), std::abs(2 * v - 255)) << k << " " << v;
            }
        }
    }
    // For example, 128 becomes 56 with gamma 2.2 and 187 with 0.45. 0 and 255 stay where they are,
    // which is why equality is allowed at both ends.
    ImageZones darker = zonesWithB(256, 1, cells);
    darker.setPictureC(GammaCorrection(darker, 2.2), surface);
    ImageZones lighter = zonesWithB(256, 1, cells);
    lighter.setPictureC(GammaCorrection(lighter, 0.45), surface);
    for (int v = 0; v < 256; ++v) {
        EXPECT_LE(darker.gridC[v][0].r, v);
        EXPECT_GE(lighter.gridC[v][0].r, v);
    }
}

// Each cell of C comes from the cell of B at the same place alone (the zone
// C protocol itself is checked for every operation in filter_protocol_test).
TEST(ChannelOps, EachCellComesFromTheSameCellOfB) {
    // Every channel differs from cell to cell, so a swapped position is noticed even after a
    // filter has removed one channel.
    std::vector<Color> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(rgb(40 * i, 255 - 30 * i, (97 * i) % 256));
    for (const NamedOperation& op : allOperations()) {
        SCOPED_TRACE(op.name);
        ImageZones zones = zonesWithB(3, 2, cells);
        // The expected values are computed from this copy, so they do not depend on what the
        // operation does to the zones.
        const Grid gridB = zones.gridB;
        PixelBuffer surface(6, 5);
        op.run(zones, surface);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                EXPECT_EQ(zones.gridC[x][y], applyToOnePixel(op.run, gridB[x][y]));
    }
}

TEST(ChannelOps, OnePixelBGivesOnePixelC) {
    for (const NamedOperation& op : allOperations()) {
        SCOPED_TRACE(op.name);
        ImageZones zones = zonesWithB(1, 1, {rgb(12, 34, 56)});
        // The surface is far larger than the picture: the size of C must follow B and not the area
        // it is drawn on.
        PixelBuffer surface(350, 350);
        op.run(zones, surface);
        EXPECT_EQ(zones.cWidth, 1);
        EXPECT_EQ(zones.cHeight, 1);
        EXPECT_EQ(zones.gridC.width(), 1);
        EXPECT_EQ(zones.gridC.height(), 1);
    }
}

// Negative, Copy C to B, Negative gives back the first picture.
TEST(ChannelOps, NegativeTwiceThroughCopyCtoB) {
    std::vector<Color> cells;
    for (int i = 0; i < 350 * 4; ++i)
        cells.push_back(rgb(i % 256, (i * 3) % 256, (i * 11) % 256));
    ImageZones zones = zonesWithB(350, 4, cells);
    // A copy is needed because copyCtoB replaces picture B before the comparison.
    const Grid original = zones.gridB;
    PixelBuffer zoneB(350, 350), zoneC(350, 350);
    zones.setPictureC(Negative(zones), zoneC);
    // Negative reads B, so without this copy the second call would just produce the first negative
    // again. With it, 255 - (255 - v) gives back v exactly.
    zones.copyCtoB(zoneB);
    zones.setPictureC(Negative(zones), zoneC);
    EXPECT_EQ(zones.gridC, original);
}

// The same operation can be repeated on the same B with other parameters.
TEST(ChannelOps, RepeatedWithOtherParameters) {
    ImageZones zones = zonesWithB(2, 1, {rgb(100, 100, 100), rgb(200, 50, 0)});
    PixelBuffer surface(2, 1);
    zones.setPictureC(Brightness(zones, 100), surface);
    EXPECT_EQ(zones.gridC[1][0], rgb(255, 150, 100));
    // Works from B and not from the brighter C before it: 100 - 99 = 1, where starting from C
    // would give 200 - 99 = 101.
    zones.setPictureC(Brightness(zones, -100), surface);
    EXPECT_EQ(zones.gridC[0][0], rgb(1, 1, 1));
    EXPECT_EQ(zones.gridC[1][0], rgb(101, 0, 0));
    // The surface must show the latest result as well, not only the grid.
    EXPECT_EQ(surface.pixel(1, 0), (PixelBuffer::Rgb{101, 0, 0}));
}

// Parameters beyond what the dialogs accept still give channels in 0..255.
TEST(ChannelOps, ExtremeParametersStayInRange) {
    // In C++, converting an infinite, NaN or too large double to int is undefined, so such results
    // have to be limited while they are still doubles. With gamma NaN, 0 and 200 have no numeric
    // result and are expected as 0, while 255 gives pow(1, NaN) = 1 and stays 255.
    const std::vector<PixelCase> cases = {
        {"brightness INT_MAX", brightness(2147483647), rgb(0, 200, 255), rgb(255, 255, 255)},
        {"brightness INT_MIN", brightness(-2147483647 - 1), rgb(0, 200, 255), rgb(0, 0, 0)},
        {"contrast 1e300", contrast(1e300), rgb(0, 200, 255), rgb(0, 255, 255)},
        {"contrast -1e300", contrast(-1e300), rgb(0, 200, 255), rgb(255, 0, 0)},
        {"gamma -3: pow(0, -3) is infinite", gamma(-3), rgb(0, 200, 255), rgb(255, 255, 255)},
        {"gamma 0: pow(c, 0) is 1", gamma(0), rgb(0, 200, 255), rgb(255, 255, 255)},
        {"gamma NaN: pow(1, NaN) is 1", gamma(std::nan("")), rgb(0, 200, 255), rgb(0, 0, 255)},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyToOnePixel(c.op, c.in), c.expected);
    }
}

} // namespace
