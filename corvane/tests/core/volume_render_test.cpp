#include "raster_of.h"
#include "volume_reference.h"

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/MemoryByteStream.h"
#include "volume/ChargeField.h"
#include "volume/ColumnSamples.h"
#include "volume/RenderProgress.h"
#include "volume/TransferTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Color = CCorvaneDoc::Color;
using FloatColor = CCorvaneDoc::FloatColor;
using Charge = CCorvaneDoc::Charge;

constexpr double kInf = std::numeric_limits<double>::infinity();

Raster Patterned(int width, int height) {
    return RasterOf(width, height, [](int i, int j) {
        return Color(static_cast<std::uint8_t>(i * 7 + j), static_cast<std::uint8_t>(j * 3),
                     static_cast<std::uint8_t>(255 - i));
    });
}

void LoadText(CCorvaneDoc& doc, const std::string& text) {
    MemoryByteStream in(std::vector<std::uint8_t>(text.begin(), text.end()));
    doc.LoadVolumeConfig(in);
}

std::string Real(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// Absorption rising to 3 with a jump, emission from blue to yellow.
const std::string kTables = "3\n0 0\n60 1.5\n60 3\n3\n0 0 0 255\n50 255 0 0\n100 255 255 0\n";

std::string ConfigOf(const std::string& tables, const std::vector<Charge>& charges) {
    std::string text = tables + std::to_string(charges.size()) + "\n";
    for (const Charge& c : charges) {
        text += Real(c.x) + " " + Real(c.y) + " " + Real(c.z) + " " + Real(c.q) + "\n";
    }
    return text;
}

struct Outcome {
    bool completed = false;
    bool invalidArgument = false;
    Raster zoneC;
};

Outcome RunFast(CCorvaneDoc doc, int nx, int ny, int nz) {
    Outcome o;
    try {
        o.completed = doc.RenderVolume(nx, ny, nz);
    } catch (const InvalidArgumentError&) {
        o.invalidArgument = true;
    }
    o.zoneC = doc.m_zoneC;
    return o;
}

Outcome RunReference(CCorvaneDoc doc, int nx, int ny, int nz) {
    Outcome o;
    try {
        RenderVolumeReference(doc, nx, ny, nz);
        o.completed = true;
    } catch (const InvalidArgumentError&) {
        o.invalidArgument = true;
    }
    o.zoneC = doc.m_zoneC;
    return o;
}

void ExpectSameAsReference(const CCorvaneDoc& doc, int nx, int ny, int nz) {
    const Outcome fast = RunFast(doc, nx, ny, nz);
    const Outcome reference = RunReference(doc, nx, ny, nz);
    EXPECT_EQ(fast.completed, reference.completed);
    EXPECT_EQ(fast.invalidArgument, reference.invalidArgument);
    ASSERT_EQ(fast.zoneC.GetWidth(), reference.zoneC.GetWidth());
    ASSERT_EQ(fast.zoneC.GetHeight(), reference.zoneC.GetHeight());
    int differing = 0;
    for (int i = 0; i < fast.zoneC.GetHeight(); ++i) {
        for (int j = 0; j < fast.zoneC.GetWidth(); ++j) {
            if (!(fast.zoneC.GetPixel(i, j) == reference.zoneC.GetPixel(i, j)) && differing++ < 3) {
                ADD_FAILURE() << "pixel (" << i << ", " << j << ") differs";
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

CCorvaneDoc DocWith(const std::string& config, int width, int height) {
    CCorvaneDoc doc;
    LoadText(doc, config);
    doc.m_zoneB = Patterned(width, height);
    return doc;
}

} // namespace

TEST(VolumeField, ChargesSummedWithTheirDistanceFloor) {
    CCorvaneDoc doc;
    EXPECT_EQ(doc.FieldAt(0.3, 0.4, 0.5), 0.0);
    doc.m_charges = {{0.5, 0.5, 0.5, 2.0}};
    EXPECT_EQ(doc.FieldAt(0.5, 0.5, 0.5), 20.0);  // at the charge: 10 q, not infinite
    EXPECT_EQ(doc.FieldAt(0.55, 0.5, 0.5), 20.0); // closer than 0.1
    EXPECT_EQ(doc.FieldAt(0.5, 0.5, -1.5), 1.0);
    EXPECT_EQ(doc.FieldAt(0.5, 3.5, 4.5), 0.4); // distance 5
    doc.m_charges.push_back({0.5, 0.5, 2.5, -1.0});
    EXPECT_EQ(doc.FieldAt(0.5, 0.5, 1.5), 2.0 + -1.0);
}

TEST(VolumeField, TransferLookupClampsInterpolatesAndRefusesNaN) {
    CCorvaneDoc doc;
    for (int i = 0; i < 102; ++i) {
        doc.m_absorptionAfter[i] = i;
        doc.m_absorptionBefore[i] = 1000 + i;
        doc.m_emissionAfter[i] = FloatColor(i, 0, -i);
        doc.m_emissionBefore[i] = FloatColor(1000 + i, 1, 0);
    }
    struct Case {
        double u, absorption;
    };
    const Case cases[] = {
        {-3.0, 0.0},  {0.0, 0.0},
        {-kInf, 0.0}, {0.25, 25.0},
        {1.0, 100.0}, // 101 has weight 0
        {7.0, 100.0}, {kInf, 100.0},
        {0.5, 50.0},  {0.255, (1 - (0.255 * 100.0 - 25)) * 25 + (0.255 * 100.0 - 25) * 1026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(doc.AbsorptionAt(c.u), c.absorption);
        EXPECT_EQ(doc.EmissionAt(c.u).r, c.absorption);
    }
    const double f = 0.255 * 100.0 - 25;
    EXPECT_EQ(doc.EmissionAt(0.255), FloatColor(25, 0, -25) * (1 - f) + FloatColor(1026, 1, 0) * f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(doc.AbsorptionAt(nan), InvalidArgumentError);
    EXPECT_THROW(doc.EmissionAt(nan), InvalidArgumentError);
}

// Every vector width gives FieldAt's doubles, near charges, far from them,
// with odd layer counts and values that are not numbers.
TEST(VolumeField, LineKernelsMatchFieldAt) {
    const std::vector<std::vector<Charge>> sets = {
        {},
        {{0.5, 0.5, 0.5, 1.0}},
        {{0.25, 0.75, 0.5, 3.0}, {0.3, 0.1, 0.9, -2.5}, {1e-3, 0.5, 0.0714285714285714, 7.0}},
        {{0.5, 0.5, 0.5, kInf}, {0.2, 0.2, 0.2, -kInf}},
        {{std::nan(""), 0.5, 0.5, 1.0}, {0.5, 0.5, 0.5, 1e308}},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> position(-0.5, 1.5), strength(-5, 5);
    std::vector<Charge> many;
    for (int c = 0; c < 40; ++c) {
        many.push_back({position(rng), position(rng), position(rng), strength(rng)});
    }
    std::vector<std::vector<Charge>> all = sets;
    all.push_back(many);
    for (const SimdLevel level : SupportedSimdLevels()) {
        for (std::size_t s = 0; s < all.size(); ++s) {
            CCorvaneDoc doc;
            doc.m_charges = all[s];
            for (const int nz : {1, 7, 8, 9, 350}) {
                SCOPED_TRACE(testing::Message()
                             << "level " << int(level) << ", set " << s << ", nz " << nz);
                const FieldLines lines(doc.m_charges, nz);
                std::vector<double> parts(lines.Charges()), out(PaddedLayers(nz));
                for (const double x : {0.5, 0.05, 0.35714285714285715}) {
                    lines.Line(level, x, 0.5, parts.data(), out.data());
                    for (int k = 0; k < nz; ++k) {
                        const double expected = doc.FieldAt(x, 0.5, (k + 0.5) / nz);
                        if (std::isnan(expected)) {
                            EXPECT_TRUE(std::isnan(out[k])) << k;
                        } else {
                            EXPECT_EQ(out[k], expected) << k;
                        }
                    }
                }
            }
        }
    }
}

// The per-column vector passes against the renderer's scalar steps, on
// every width this processor runs, for lengths around the vector width.
TEST(VolumeField, ColumnPassesMatchTheScalarSteps) {
    CCorvaneDoc doc;
    LoadText(doc, "4\n0 0.25\n30 2\n30 0.5\n100 3\n3\n0 0 0 255\n50 255 0 0\n100 255 255 0\n0\n");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> value(-2.0, 12.0);
    std::vector<double> values(40);
    for (double& v : values) {
        v = value(rng);
    }
    values[5] = 0.0; // u exactly 0 and 1, and beyond both ends
    values[6] = 10.0;
    values[17] = kInf;
    values[18] = -kInf;
    for (const SimdLevel level : SupportedSimdLevels()) {
        for (const int count : {0, 1, 7, 8, 9, 16, 17, 40}) {
            SCOPED_TRACE(testing::Message() << "level " << int(level) << ", " << count);
            double min = 1.7976931348623157e308, max = 2.2250738585072014e-308;
            double expectedMin = min, expectedMax = max;
            std::vector<double> withNaN(values.begin(), values.begin() + count);
            if (count > 2) {
                withNaN[2] = nan;
            }
            for (const double v : withNaN) {
                if (v <= expectedMin) {
                    expectedMin = v;
                }
                if (v >= expectedMax) {
                    expectedMax = v;
                }
            }
            ColumnRange(level, withNaN.data(), count, min, max);
            EXPECT_EQ(min, expectedMin);
            EXPECT_EQ(max, expectedMax);

            std::vector<int> index(count);
            std::vector<double> fraction(count), absorption(count);
            const LayerSamples samples{index.data(), fraction.data(), absorption.data()};
            const double* after = doc.m_absorptionAfter.data();
            const double* before = doc.m_absorptionBefore.data();
            ASSERT_TRUE(
                SampleColumn(level, values.data(), count, 0.0, 10.0, after, before, samples));
            for (int k = 0; k < count; ++k) {
                const double u = (values[k] - 0.0) / 10.0;
                EXPECT_EQ(absorption[k], doc.AbsorptionAt(u)) << k;
                EXPECT_EQ(SampleEmission(doc.m_emissionAfter.data(), doc.m_emissionBefore.data(),
                                         {index[k], fraction[k]}),
                          doc.EmissionAt(u))
                    << k;
            }
            if (count > 2) {
                EXPECT_FALSE(
                    SampleColumn(level, withNaN.data(), count, 0.0, 10.0, after, before, samples));
            }
        }
    }
}

// The ray of a pixel only ever reads a cell column of the grid that the range
// pass visits: floor(n (p + 0.5) / 350) < n for every layer count and pixel.
TEST(RenderVolume, RaysStayInsideTheGridUpTo350Pixels) {
    for (int n = 1; n <= 350; ++n) {
        for (int p = 0; p < 350; ++p) {
            const double cell = std::floor(n * ((p + 0.5) / 350.0));
            ASSERT_GE(cell, 0.0);
            ASSERT_LT(cell, n) << n << " layers, pixel " << p;
        }
    }
}

TEST(RenderVolume, BothSwitchesOffCopiesZoneB) {
    // One layer each way makes max - min zero: every u is NaN, but with both
    // switches off nothing looks a table up.
    CCorvaneDoc doc = DocWith(ConfigOf(kTables, {{0.5, 0.5, 0.5, 1.0}}), 31, 17);
    doc.m_absorptionEnabled = false;
    doc.m_emissionEnabled = false;
    doc.m_zoneC = Patterned(3, 40);
    ASSERT_TRUE(doc.RenderVolume(1, 1, 1));
    EXPECT_EQ(doc.m_zoneC, doc.m_zoneB);
}

TEST(RenderVolume, ZeroAbsorptionTableLeavesZoneB) {
    CCorvaneDoc doc = DocWith(ConfigOf("0\n0\n", {{0.3, 0.6, 0.5, 2.0}}), 40, 30);
    doc.m_emissionEnabled = false;
    ASSERT_TRUE(doc.RenderVolume(5, 6, 7));
    EXPECT_EQ(doc.m_zoneC, doc.m_zoneB);
}

// With one layer each way and a switch on, the first lookup fails: zone C
// keeps the new size with its old pixels where old and new overlap, white
// elsewhere.
TEST(RenderVolume, SingleCellFailsAfterResizingZoneC) {
    for (const bool emission : {false, true}) {
        CCorvaneDoc doc = DocWith(ConfigOf(kTables, {{0.5, 0.5, 0.5, 1.0}}), 3, 3);
        doc.m_emissionEnabled = emission;
        doc.m_absorptionEnabled = !emission;
        const Raster old = Patterned(2, 4);
        doc.m_zoneC = old;
        EXPECT_THROW(doc.RenderVolume(1, 1, 1), InvalidArgumentError);
        ASSERT_EQ(doc.m_zoneC.GetWidth(), 3);
        ASSERT_EQ(doc.m_zoneC.GetHeight(), 3);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(doc.m_zoneC.GetPixel(i, j), j < 2 ? old.GetPixel(i, j) : Color());
            }
        }
    }
}

TEST(RenderVolume, LayerCountsOutsideTheDialogRangeChangeNothing) {
    CCorvaneDoc doc = DocWith(ConfigOf(kTables, {{0.5, 0.5, 0.5, 1.0}}), 3, 3);
    doc.m_zoneC = Patterned(2, 4);
    for (const auto& [nx, ny, nz] : {std::tuple{0, 5, 5}, {5, 351, 5}, {5, 5, -1}}) {
        EXPECT_THROW(doc.RenderVolume(nx, ny, nz), InvalidArgumentError);
        EXPECT_EQ(doc.m_zoneC, Patterned(2, 4));
    }
}

// X layers 2: pixel columns 0..174 sample x = 0.25, 175..349 sample x = 0.75;
// a 100-wide zone B only ever sees x = 0.25.
TEST(RenderVolume, ColumnsMapOntoTheirCellAcross350Pixels) {
    const std::string config = ConfigOf(kTables, {{0.1, 0.5, 0.5, 1.0}, {0.9, 0.2, 0.5, 0.5}});
    CCorvaneDoc wide = DocWith(config, 350, 2);
    wide.m_zoneB = RasterOf(350, 2, [](int, int) { return Color(10, 20, 30); });
    ASSERT_TRUE(wide.RenderVolume(2, 1, 9));
    for (int j = 0; j < 350; ++j) {
        EXPECT_EQ(wide.m_zoneC.GetPixel(0, j), wide.m_zoneC.GetPixel(0, j < 175 ? 0 : 349)) << j;
    }
    EXPECT_FALSE(wide.m_zoneC.GetPixel(0, 174) == wide.m_zoneC.GetPixel(0, 175));

    CCorvaneDoc narrow = DocWith(config, 100, 2);
    narrow.m_zoneB = RasterOf(100, 2, [](int, int) { return Color(10, 20, 30); });
    ASSERT_TRUE(narrow.RenderVolume(2, 1, 9));
    for (int j = 0; j < 100; ++j) {
        EXPECT_EQ(narrow.m_zoneC.GetPixel(1, j), wide.m_zoneC.GetPixel(0, 0)) << j;
    }
}

// One case per shortcut of the fast renderer, each against the reference.
TEST(RenderVolume, ShortcutsMatchTheReference) {
    struct Case {
        const char* name;
        std::string config;
        int width, height, nx, ny, nz;
        bool absorption, emission;
    };
    const std::vector<Charge> two = {{0.2, 0.7, 0.3, 1.5}, {0.8, 0.4, 0.6, -0.7}};
    const std::vector<Case> cases = {
        {"field reused by the rays", ConfigOf(kTables, two), 35, 35, 35, 35, 20, true, true},
        {"cell columns shared by many pixels", ConfigOf(kTables, two), 350, 40, 3, 2, 11, true,
         true},
        {"flat absorption reuses exp", ConfigOf("2\n0 1.5\n100 1.5\n0\n", two), 40, 30, 20, 20, 30,
         true, false},
        {"zero absorption skips exp", ConfigOf("4\n0 0\n40 0\n40 2\n70 0\n0\n", two), 50, 30, 25,
         20, 30, true, false},
        {"switches off skip the field", ConfigOf(kTables, {{0.5, 0.5, 0.5, std::nan("")}}), 20, 20,
         4, 4, 4, false, false},
        {"all charges negative: max stays tiny", ConfigOf(kTables, {{0.5, 0.5, 0.5, -1}}), 30, 30,
         10, 10, 10, true, true},
        {"no charges: u is 0 everywhere", ConfigOf(kTables, {}), 30, 30, 10, 10, 10, true, true},
        // 10 q overflows to infinity at the cells beside the charge: their
        // u is NaN, the rays before them complete.
        {"failure part way", ConfigOf(kTables, {{0.7, 0.6, 0.5, 1e308}}), 60, 50, 5, 5, 5, true,
         true},
        {"zone B larger than 350", ConfigOf(kTables, two), 400, 360, 4, 3, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCorvaneDoc doc = DocWith(c.config, c.width, c.height);
        doc.m_absorptionEnabled = c.absorption;
        doc.m_emissionEnabled = c.emission;
        doc.m_zoneC = Patterned(70, 7);
        ExpectSameAsReference(doc, c.nx, c.ny, c.nz);
    }
}

TEST(RenderVolume, RandomSmallConfigurationsMatchTheReference) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto below = [&](int n) { return static_cast<int>(unit(rng) * n); };
    for (int round = 0; round < 300; ++round) {
        std::string tables;
        for (const bool absorptionTable : {true, false}) {
            const int knots = below(5);
            tables += std::to_string(knots) + "\n";
            int index = 0;
            for (int n = 0; n < knots; ++n) {
                // Mostly increasing, sometimes repeated or going back.
                index = std::min(100, below(4) == 0 ? index : below(101));
                char line[80];
                if (absorptionTable) {
                    std::snprintf(line, sizeof line, "%d %.17g\n", index, unit(rng) * 4);
                } else {
                    std::snprintf(line, sizeof line, "%d %d %d %d\n", index, below(256), below(256),
                                  below(256));
                }
                tables += line;
            }
        }
        const int nx = 1 + below(9), ny = 1 + below(9), nz = 1 + below(12);
        std::vector<Charge> charges;
        for (int c = below(5); c > 0; --c) {
            Charge charge{unit(rng) * 1.4 - 0.2, unit(rng) * 1.4 - 0.2, unit(rng) * 1.4 - 0.2,
                          unit(rng) * 6 - 3};
            if (below(4) == 0) { // exactly at a cell centre
                charge.x = (below(nx) + 0.5) / nx;
                charge.z = (below(nz) + 0.5) / nz;
            }
            charges.push_back(charge);
        }
        const int width = below(60), height = below(60);
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << width << " x " << height
                                        << " over " << nx << " x " << ny << " x " << nz);
        CCorvaneDoc doc = DocWith(ConfigOf(tables, charges), width, height);
        doc.m_absorptionEnabled = below(4) != 0;
        doc.m_emissionEnabled = below(4) != 0;
        doc.m_zoneC = Patterned(below(70), below(70));
        ExpectSameAsReference(doc, nx, ny, nz);
    }
}

TEST(RenderVolume, FullSizeMatchesTheReference) {
    CCorvaneDoc doc = DocWith(ConfigOf(kTables, {{0.3, 0.3, 0.5, 1.0},
                                                 {0.7, 0.4, 0.2, 2.0},
                                                 {0.5, 0.8, 0.8, -1.5},
                                                 {0.5, 0.5, 0.5, 0.5}}),
                              350, 350);
    ExpectSameAsReference(doc, 350, 350, 350);
}

namespace {

// Cancels once the render has reported reaching a given percentage.
class CancelAt : public RenderProgress {
public:
    explicit CancelAt(int percent) : m_at(percent) {}
    std::vector<int> seen;

protected:
    void OnPercent(int percent) override {
        seen.push_back(percent);
        if (percent >= m_at) {
            Cancel();
        }
    }

private:
    int m_at;
};

} // namespace

TEST(RenderVolume, ProgressRisesToAHundredAndCancelChangesNothing) {
    CCorvaneDoc doc =
        DocWith(ConfigOf(kTables, {{0.3, 0.3, 0.5, 1.0}, {0.7, 0.4, 0.2, 2.0}}), 350, 350);
    const Raster old = Patterned(12, 5);

    CancelAt never(101);
    doc.m_zoneC = old;
    ASSERT_TRUE(doc.RenderVolume(350, 350, 350, &never));
    EXPECT_EQ(never.Percent(), 100);
    ASSERT_FALSE(never.seen.empty());
    EXPECT_TRUE(std::is_sorted(never.seen.begin(), never.seen.end()));
    const Raster rendered = doc.m_zoneC;

    for (const int at : {0, 30, 80}) {
        SCOPED_TRACE(at);
        CancelAt cancel(at);
        if (at == 0) {
            cancel.Cancel();
        }
        doc.m_zoneC = old;
        EXPECT_FALSE(doc.RenderVolume(350, 350, 350, &cancel));
        EXPECT_EQ(doc.m_zoneC, old);
        EXPECT_LT(cancel.Percent(), 100);
    }
    // Nothing of a cancelled render lingers in the next one.
    ASSERT_TRUE(doc.RenderVolume(350, 350, 350));
    EXPECT_EQ(doc.m_zoneC, rendered);
}
