/*
 * Renders small scenes with RenderVolume and compares the outcome, the picture and the field range
 * with values worked out by hand. Scenes pair a VRConfig, holding tables, charges and their
 * counts, with a VolumeSettings, holding switches and voxel counts, over a background of one
 * colour. The tests go from flat tables, where position cannot matter, to failing lookups, the
 * field itself and the mapping of pixels to voxel columns. The last one skips rendering and passes
 * a finished result through TakePicture to ImageZones.
 */
#include "support/PixelBuffer.h"
#include "volume/VolumeRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

// The first index of a Grid is the column, so w counts columns and g[x][y] is the pixel at x, y.
Grid filled(int w, int h, Color c) {
    Grid g(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            g[x][y] = c;
    return g;
}

// Absorption and emission tables that give one value at every level.
VRConfig flat(double absorption, int r, int g, int b, std::vector<CPexaryQ> charges) {
    VRConfig c;
    // Two points, at 0 and 100, because a lookup needs both ends of its segment; equal values
    // there make the interpolation constant.
    c.absTable = {{0, absorption}, {100, absorption}};
    c.emTable = {{0, r, g, b}, {100, r, g, b}};
    c.charges = std::move(charges);
    c.absCount = 2;
    c.emCount = 2;
    // Counted from the member, since the parameter has been moved from by now.
    c.chargeCount = int(c.charges.size());
    return c;
}

// Position x, y, z, then strength. With flat tables the position has no effect on the colours.
const std::vector<CPexaryQ> kOneCharge = {{0.3, 0.6, 0.4, 1.0}};

VolumeSettings settings(int absorptionOn, int emissionOn, int nx, int ny, int nz) {
    VolumeSettings s;
    s.absorptionOn = absorptionOn;
    s.emissionOn = emissionOn;
    s.nx = nx;
    s.ny = ny;
    s.nz = nz;
    return s;
}

// One colour is enough for the background and for the result, because flat tables treat the pixels
// alike.
struct UniformCase {
    const char* name;
    VRConfig config;
    VolumeSettings settings;
    Color background;
    Color expected;
};

// Tables that are flat make every pixel alike; expected values by hand.
TEST(VolumeRender, UniformResults) {
    const Color black = Color::fromInts(0, 0, 0);
    // At nz 200, 175/200 + 0.5 = 1.375 truncates to 1, and 200 layers add 200. In the nz 1 cases
    // 60.65 + 0.5 truncates to 61 before the emission is added, hence 71, 81, 91.
    const std::vector<UniformCase> cases = {
        // 255/350 + 0.5 truncates to 1 per layer; 350 is clamped to 255.
        {"emission red saturates at nz 350", flat(0, 255, 0, 0, kOneCharge),
         settings(0, 1, 3, 3, 350), black, Color::fromInts(255, 0, 0)},
        // 174/350 + 0.5 truncates to 0.
        {"emission 174 adds nothing at nz 350", flat(0, 174, 174, 174, kOneCharge),
         settings(0, 1, 3, 3, 350), black, black},
        {"emission 175 adds one per layer at nz 200", flat(0, 175, 0, 0, kOneCharge),
         settings(0, 1, 2, 2, 200), black, Color::fromInts(200, 0, 0)},
        // 255 drops by 1 per layer for 80 layers; 175 * exp(-1/350) + 0.5
        // truncates to 175 again.
        {"absorption 1 takes 255 to 175", flat(1, 0, 0, 0, kOneCharge), settings(1, 0, 3, 3, 350),
         Color::fromInts(255, 175, 100), Color::fromInts(175, 175, 100)},
        // One layer: exp(-0.5) * 100 = 60.65, then + (10, 20, 30).
        {"nz 1: full absorption, then full emission", flat(0.5, 10, 20, 30, kOneCharge),
         settings(1, 1, 2, 2, 1), Color::fromInts(100, 100, 100), Color::fromInts(71, 81, 91)},
        {"both switches off copy B", flat(1, 255, 255, 255, kOneCharge), settings(0, 0, 5, 5, 20),
         Color::fromInts(1, 2, 3), Color::fromInts(1, 2, 3)},
        {"no charges: a constant field of 0", flat(0.5, 10, 20, 30, {}), settings(1, 1, 2, 2, 1),
         Color::fromInts(100, 100, 100), Color::fromInts(71, 81, 91)},
    };
    for (const UniformCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is 4 by 3 pixels whatever nx and ny are; unequal sides would also show up
        // swapped axes.
        const Grid background = filled(4, 3, c.background);
        const VolumeResult got = RenderVolume(c.config, background, c.settings);
        // A fatal check: a case that does not render ends the test, so the picture comparison
        // below never runs on a rejected result.
        ASSERT_EQ(got.outcome, RenderOutcome::Rendered);
        EXPECT_EQ(got.picture, filled(4, 3, c.expected));
    }
}

// Keeps the two tables apart so that a case can break one and leave the other usable; only the
// outcome is compared, not colours.
struct LookupCase {
    const char* name;
    std::vector<CPexaryAbs> abs;
    std::vector<CPexaryEm> em;
    std::vector<CPexaryQ> charges;
    VolumeSettings settings;
    RenderOutcome expected;
};

// A lookup needs the two points of its segment; only switched-on tables are
// read. Picture B covers the whole zone, so every voxel column is looked up.
TEST(VolumeRender, TableLookups) {
    const std::vector<CPexaryAbs> absOk = {{0, 0.1}, {100, 0.9}};
    const std::vector<CPexaryEm> emOk = {{0, 0, 0, 255}, {100, 255, 0, 0}};
    const auto ok = RenderOutcome::Rendered;
    const auto bad = RenderOutcome::ImproperArgument;
    // One failed lookup rejects the whole render: a table ending at 99 lacks a segment only for
    // levels above 99. In the one-voxel cases the charge sits on the centre, so strength 1 gives 1
    // / 0.1 = 10, inside the tables, and strength 20 gives 200, past their last point.
    const std::vector<LookupCase> cases = {
        {"single absorption point, absorption on",
         {{0, 0.5}},
         emOk,
         kOneCharge,
         settings(1, 1, 3, 3, 3),
         bad},
        {"single absorption point, absorption off",
         {{0, 0.5}},
         emOk,
         kOneCharge,
         settings(0, 1, 3, 3, 3),
         ok},
        {"no emission points, emission on", absOk, {}, kOneCharge, settings(1, 1, 3, 3, 3), bad},
        {"no emission points, emission off", absOk, {}, kOneCharge, settings(1, 0, 3, 3, 3), ok},
        {"both tables empty, both switches off", {}, {}, kOneCharge, settings(0, 0, 3, 3, 3), ok},
        {"absorption table ends below 100",
         {{0, 0.1}, {60, 0.5}},
         emOk,
         kOneCharge,
         settings(1, 0, 3, 3, 3),
         bad},
        {"emission table ends below 100",
         absOk,
         {{0, 0, 0, 0}, {99, 1, 1, 1}},
         kOneCharge,
         settings(0, 1, 3, 3, 3),
         bad},
        {"table starting above 0 extrapolates",
         {{30, 0.1}, {100, 0.9}},
         {{40, 0, 0, 255}, {100, 255, 0, 0}},
         kOneCharge,
         settings(1, 1, 3, 3, 3),
         ok},
        // One voxel: fieldMin = fieldMax, and the level is the field itself.
        {"constant field 10 below the last knot",
         absOk,
         emOk,
         {{0.5, 0.5, 0.5, 1.0}},
         settings(1, 1, 1, 1, 1),
         ok},
        {"constant field 200 above the last knot",
         absOk,
         emOk,
         {{0.5, 0.5, 0.5, 20.0}},
         settings(1, 0, 1, 1, 1),
         bad},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        VRConfig config;
        config.absTable = c.abs;
        // The counts are separate fields and must follow the vectors; an empty table gives 0.
        config.absCount = int(c.abs.size());
        config.emTable = c.em;
        config.emCount = int(c.em.size());
        config.charges = c.charges;
        config.chargeCount = int(c.charges.size());
        const VolumeResult got =
            RenderVolume(config, filled(350, 350, Color::fromInts(9, 9, 9)), c.settings);
        EXPECT_EQ(got.outcome, c.expected);
        // A rejected render hands back no partial picture.
        if (got.outcome == RenderOutcome::ImproperArgument) {
            EXPECT_TRUE(got.picture.empty());
        }
    }
}

// A charge exactly at a voxel centre contributes q / 0.1 there.
TEST(VolumeRender, FieldRange) {
    // Both switches are off in these renders, yet the field range is still reported. A single
    // voxel has its centre at 0.5, 0.5, 0.5.
    VRConfig config = flat(0, 0, 0, 0, {{0.5, 0.5, 0.5, 2.0}});
    VolumeResult got = RenderVolume(config, filled(1, 1, Color()), settings(0, 0, 1, 1, 1));
    EXPECT_EQ(got.fieldMin, 20.0);
    EXPECT_EQ(got.fieldMax, 20.0);

    // Charges at the same point add up: 2 / 0.1 - 3 / 0.1 = -10. The count has to be raised by
    // hand after the push.
    config.charges.push_back({0.5, 0.5, 0.5, -3.0});
    config.chargeCount = 2;
    got = RenderVolume(config, filled(1, 1, Color()), settings(0, 0, 1, 1, 1));
    EXPECT_EQ(got.fieldMin, -10.0);

    // Voxel centres 1/6, 1/2, 5/6 along x: the charge sits on the middle one.
    got = RenderVolume(flat(0, 0, 0, 0, {{0.5, 0.5, 0.5, 1.0}}), filled(1, 1, Color()),
                       settings(0, 0, 3, 1, 1));
    EXPECT_EQ(got.fieldMax, 10.0);
    // The outer voxels are 1/3 away, so the minimum is about 3. It is written as the distance
    // formula because EXPECT_EQ compares exactly and a literal 3 could differ in the last bit.
    EXPECT_EQ(got.fieldMin, 1.0 / std::sqrt((1.0 / 6 - 0.5) * (1.0 / 6 - 0.5)));
}

// Pixel column x uses voxel column trunc(nx * x / 350 + 0.5), at most qx - 1.
TEST(VolumeRender, ColumnMapping) {
    // The absorption table stays empty, which is allowed because its switch is off.
    VRConfig config;
    config.emTable = {{0, 0, 0, 0}, {100, 255, 0, 0}};
    config.emCount = 2;
    // Lying far outside the cube, the charge gives neighbouring voxel columns different levels,
    // and so different reds that mark where the column changes.
    config.charges = {{-10.0, 0.5, 0.5, 1.0}}; // the field falls along x
    config.chargeCount = 1;
    const VolumeResult got =
        RenderVolume(config, filled(350, 1, Color()), settings(0, 1, 10, 1, 1));
    ASSERT_EQ(got.outcome, RenderOutcome::Rendered);
    std::set<int> changes;
    for (int x = 1; x < 350; ++x)
        if (!(got.picture[x][0] == got.picture[x - 1][0]))
            changes.insert(x);
    // At x = 17, 10 * 17 / 350 + 0.5 = 0.99 gives column 0; at x = 18 it is 1.01 and gives column
    // 1. Later changes follow 35 pixels apart. There is none at 333, where the formula reaches 10
    // and is held at 9.
    EXPECT_EQ(changes, (std::set<int>{18, 53, 88, 123, 158, 193, 228, 263, 298}));
}

TEST(VolumeRender, RenderedPictureBecomesPictureC) {
    ImageZones zones;
    // Picture C starts as 2 by 2, so the checks below can tell that the 3 by 1 result replaced its
    // size as well as its pixels.
    zones.resizeGrid(zones.gridC, 2, 2);
    zones.cWidth = zones.cHeight = 2;
    VolumeResult result;
    result.outcome = RenderOutcome::Rendered;
    result.picture = filled(3, 1, Color::fromInts(7, 8, 9));
    PixelBuffer surface(4, 4);
    zones.setPictureC(TakePicture(result), surface);
    EXPECT_EQ(zones.cWidth, 3);
    EXPECT_EQ(zones.cHeight, 1);
    EXPECT_EQ(zones.hasC, 1);
    EXPECT_EQ(zones.gridC, filled(3, 1, Color::fromInts(7, 8, 9)));
    // Column 2 lies beyond the old width of 2, so this pixel shows that the new picture was drawn
    // at its own width.
    EXPECT_EQ(surface.pixel(2, 0), (PixelBuffer::Rgb{7, 8, 9}));
}

} // namespace
