#include "raster_of.h"
#include "volume_reference.h"

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/JobProgress.h"
#include "store/MemoryByteStream.h"
#include "volume/FieldRange.h"
#include "volume/RenderCrew.h"
#include "volume/SimdLevel.h"
#include "volume/VolumeKernel.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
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

// The widths this processor runs; the first call says which on the test
// output.
const std::vector<SimdLevel>& TestedWidths() {
    static const std::vector<SimdLevel> widths = [] {
        std::vector<SimdLevel> levels = SupportedSimdLevels();
        std::printf("volume kernels checked at:");
        for (const SimdLevel level : levels) {
            std::printf(" %s", SimdLevelName(level));
        }
        std::printf("\n");
        return levels;
    }();
    return widths;
}

// Renders in its scope use the given width, through the documented switch.
class ScopedWidth {
public:
    explicit ScopedWidth(SimdLevel level) {
        if (const char* old = std::getenv("CORVANE_SIMD")) {
            m_old = old;
        }
        setenv("CORVANE_SIMD", SimdLevelName(level), 1);
    }
    ~ScopedWidth() {
        if (m_old) {
            setenv("CORVANE_SIMD", m_old->c_str(), 1);
        } else {
            unsetenv("CORVANE_SIMD");
        }
    }
    ScopedWidth(const ScopedWidth&) = delete;
    ScopedWidth& operator=(const ScopedWidth&) = delete;

private:
    std::optional<std::string> m_old;
};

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

void ExpectSame(const Outcome& fast, const Outcome& reference) {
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

// The fast renderer at every width this processor runs against the
// reference, failures included.
void ExpectSameAsReference(const CCorvaneDoc& doc, int nx, int ny, int nz) {
    const Outcome reference = RunReference(doc, nx, ny, nz);
    for (const SimdLevel level : TestedWidths()) {
        SCOPED_TRACE(SimdLevelName(level));
        const ScopedWidth width(level);
        ExpectSame(RunFast(doc, nx, ny, nz), reference);
    }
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

TEST(VolumeSimd, SwitchFallsBackToTheBestWidthBelowTheOneAsked) {
    using L = SimdLevel;
    const std::vector<L> x86{L::Scalar, L::Sse2, L::Avx2, L::Avx512};
    const std::vector<L> arm{L::Scalar, L::Neon};
    struct Case {
        const char* request;
        std::vector<L> supported;
        L chosen;
    };
    const Case cases[] = {
        {"", x86, L::Avx512},
        {"avx2", x86, L::Avx2},
        {"sse2", x86, L::Sse2},
        {"scalar", x86, L::Scalar},
        {"avx512", {L::Scalar, L::Sse2, L::Avx2}, L::Avx2},
        {"avx512", {L::Scalar, L::Sse2}, L::Sse2},
        {"avx2", {L::Scalar}, L::Scalar},
        {"", {L::Scalar, L::Sse2}, L::Sse2},
        {"AVX2", {L::Scalar, L::Sse2, L::Avx2}, L::Avx2}, // names no width: the best
        {"sse", x86, L::Avx512},
        // The other architecture's names: the widest not wider.
        {"neon", x86, L::Sse2},
        {"", arm, L::Neon},
        {"neon", arm, L::Neon},
        {"avx512", arm, L::Neon},
        {"sse2", arm, L::Neon},
        {"scalar", arm, L::Scalar},
        {"neon", {L::Scalar}, L::Scalar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(SimdLevelFor(c.request, c.supported), c.chosen);
    }
    EXPECT_EQ(SupportedSimdLevels().front(), L::Scalar);
}

// The program asks the processor for its widths without Highway's library:
// it must find exactly the widths Highway finds, no wider (whose
// instructions could fault) and no narrower.
TEST(VolumeSimd, ProcessorCheckFindsHighwaysWidths) {
    EXPECT_EQ(SupportedSimdLevels(), SimdLevelsOf(hwy::SupportedTargets()));
}

// Some widths take the field's square roots from multiply-adds instead of
// the divider: each root must still be sqrt's own, near the midpoints
// between two doubles, at the powers of two and outside the range where the
// multiply-adds are used.
TEST(VolumeField, RootsAreSqrtsOwnAtEveryWidth) {
    std::mt19937_64 rng(11);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  4.0,
                                  0.01,
                                  3.0,
                                  kInf,
                                  -kInf,
                                  -1.0,
                                  0x1p-1074,
                                  0x1p-1022,
                                  0x1p-900,
                                  0x1p900,
                                  0x1p1023,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::uniform_int_distribution<std::uint64_t> bits;
    const auto fromBits = [](std::uint64_t b) {
        double v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    };
    const auto toBits = [](double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (int i = 0; i < 400000; ++i) {
        // Any positive double, mostly normal ones.
        values.push_back(fromBits(bits(rng) >> 1));
        // Exact squares and their neighbours: the roots nearest a midpoint.
        const double root = fromBits((bits(rng) & 0x000FFFFFFFFFFFFFull) |
                                     (std::uint64_t(1023 - 400 + int(bits(rng) % 800)) << 52));
        values.push_back(fromBits(toBits(root * root) + bits(rng) % 5 - 2));
        // Powers of two and their neighbours.
        const double power = std::ldexp(1.0, int(bits(rng) % 2000) - 1000);
        values.push_back(fromBits(toBits(power) + bits(rng) % 5 - 2));
        // The squared distances of a unit cube.
        values.push_back(std::ldexp(double(bits(rng) >> 11), -53) * 3.0);
    }
    std::vector<double> roots(values.size());
    for (const SimdLevel level : TestedWidths()) {
        SCOPED_TRACE(SimdLevelName(level));
        VolumeKernelFor(level).fieldRoots(values.data(), roots.data(),
                                          static_cast<int>(values.size()));
        int wrong = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double expected = std::sqrt(values[i]);
            if (toBits(roots[i]) != toBits(expected) &&
                !(std::isnan(roots[i]) && std::isnan(expected))) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << "sqrt(" << Real(values[i]) << ") gave " << Real(roots[i]);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The multiply-adds' estimate is nearly always right already, so the step
// that picks the rounded root among an estimate and its neighbours gets
// estimates one unit off here, at powers of two too, at each width that
// takes roots from multiply-adds.
TEST(VolumeField, RootEstimatesOneUnitOffAreRounded) {
    std::mt19937_64 rng(13);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::vector<double> squares;
    std::vector<double> estimates;
    std::vector<double> roots;
    for (int i = 0; i < 200000; ++i) {
        double a = std::ldexp(1.0 + double(bits(rng) >> 12) * 0x1p-52, int(bits(rng) % 1600) - 800);
        if (i % 4 == 0) {
            a = std::ldexp(1.0, 2 * (int(bits(rng) % 800) - 400)); // a root that is a power of two
            a = i % 8 == 0 ? std::nextafter(a, 0.0) : std::nextafter(a, kInf);
        }
        const double root = std::sqrt(a);
        for (const double estimate :
             {std::nextafter(root, 0.0), root, std::nextafter(root, kInf)}) {
            squares.push_back(a);
            estimates.push_back(estimate);
            roots.push_back(root);
        }
    }
    squares.resize(squares.size() / 8 * 8);
    std::vector<double> out(squares.size());
    const std::vector<SimdLevel>& widths = TestedWidths();
    std::printf("rounding of fused roots checked at:");
    for (const SimdLevel level : widths) {
        const auto nearestRoots = VolumeKernelFor(level).nearestRoots;
        if (nearestRoots == nullptr) {
            continue;
        }
        std::printf(" %s", SimdLevelName(level));
        SCOPED_TRACE(SimdLevelName(level));
        std::fill(out.begin(), out.end(), 0.0);
        nearestRoots(squares.data(), estimates.data(), out.data(), static_cast<int>(out.size()));
        int wrong = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != roots[i] && ++wrong <= 5) {
                ADD_FAILURE() << "sqrt(" << Real(squares[i]) << ") from " << Real(estimates[i])
                              << " gave " << Real(out[i]);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    std::printf("\n");
}

// The range pass leaves out the blocks that cannot hold an extreme: its
// result must still be the plain scan's, start values and NaN rule included,
// at every width.
TEST(VolumeFieldRange, MatchesThePlainScan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> position(-0.5, 1.5), strength(-5, 5);
    std::vector<Charge> many;
    for (int c = 0; c < 300; ++c) {
        many.push_back({position(rng), position(rng), position(rng), strength(rng)});
    }
    struct Case {
        const char* name;
        std::vector<Charge> charges;
    };
    const std::vector<Case> cases = {
        {"no charges: 0 everywhere", {}},
        {"one at a cell centre", {{0.5, 0.5, 0.5, 1.0}}},
        {"plateaus of equal value", {{0.25, 0.75, 0.5, 3.0}, {0.75, 0.25, 0.5, 3.0}}},
        {"mixed signs", {{0.25, 0.75, 0.5, 3.0}, {0.3, 0.1, 0.9, -2.5}, {1e-3, 0.5, 0.07, 7.0}}},
        {"all negative: max stays tiny", {{0.5, 0.5, 0.5, -1.0}, {0.1, 0.9, 0.2, -0.5}}},
        {"tiny strengths", {{0.2, 0.2, 0.2, 1e-310}, {0.8, 0.8, 0.8, -3e-320}}},
        {"far away", {{1e200, 0.5, 0.5, 1.0}, {0.5, -1e155, 0.5, -2.0}, {0.5, 0.5, 1e300, 3.0}}},
        {"infinite strengths", {{0.5, 0.5, 0.5, kInf}, {0.2, 0.2, 0.2, -kInf}}},
        {"overflow beside a charge", {{0.7, 0.6, 0.5, 1e308}}},
        {"not a number", {{nan, 0.5, 0.5, 1.0}, {0.5, 0.5, 0.5, 2.0}}},
        {"many", many},
    };
    for (const Case& c : cases) {
        CCorvaneDoc doc;
        doc.m_charges = c.charges;
        for (const auto& [nx, ny, nz] :
             {std::tuple{1, 1, 1}, {7, 9, 17}, {33, 20, 40}, {70, 64, 50}}) {
            double min = kFieldMinStart;
            double max = kFieldMaxStart;
            for (int i = 0; i < ny; ++i) {
                for (int j = 0; j < nx; ++j) {
                    for (int k = 0; k < nz; ++k) {
                        const double v =
                            doc.FieldAt((j + 0.5) / nx, (i + 0.5) / ny, (k + 0.5) / nz);
                        if (v <= min) {
                            min = v;
                        }
                        if (v >= max) {
                            max = v;
                        }
                    }
                }
            }
            std::vector<double> x, y, z, q;
            for (const Charge& charge : c.charges) {
                x.push_back(charge.x);
                y.push_back(charge.y);
                z.push_back(charge.z);
                q.push_back(charge.q);
            }
            const FieldGrid grid{x.data(), y.data(), z.data(), q.data(), static_cast<int>(q.size()),
                                 nx,       ny,       nz};
            for (const SimdLevel level : TestedWidths()) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << nx << " x " << ny << " x "
                                                << nz << ", " << SimdLevelName(level));
                RenderCrew crew(nullptr, 1);
                FieldExtremes found{};
                ASSERT_TRUE(FindFieldRange(VolumeKernelFor(level), grid, 0, crew, found));
                EXPECT_EQ(found.min, min);
                EXPECT_EQ(found.max, max);
            }
        }
    }
}

// The units a render has reported, counted as they arrive.
class UnitsSeen : public JobProgress {
public:
    std::atomic<int> reports{0};
    std::atomic<long long> done{0};

protected:
    void OnUnits(long long unitsDone, long long /*planned*/) override {
        ++reports;
        done = unitsDone;
    }
};

// What the watcher had been told when the range pass evaluated its first
// block of cells: everything before that was the bounds' work.
UnitsSeen* g_watched = nullptr;
std::atomic<int> g_reportsBeforeCells{-1};
std::atomic<long long> g_doneBeforeCells{-1};
const VolumeKernel* g_kernel = nullptr;

void RecordingBlockRange(const FieldGrid& grid, const CellBlock& block, double* scratch,
                         double& min, double& max) {
    int none = -1;
    if (g_reportsBeforeCells.compare_exchange_strong(none, g_watched->reports.load())) {
        g_doneBeforeCells = g_watched->done.load();
    }
    g_kernel->blockRange(grid, block, scratch, min, max);
}

// With many charges the bounds take a while before any cell is evaluated:
// the progress moves through them too, whatever the number of charges.
TEST(RenderVolume, RangePassProgressMovesWhileBounding) {
    for (const int charges : {1, 1000, 10000}) {
        SCOPED_TRACE(charges);
        std::mt19937 rng(static_cast<unsigned>(charges));
        std::uniform_real_distribution<double> at(-0.2, 1.2);
        std::vector<double> x, y, z, q;
        for (int c = 0; c < charges; ++c) {
            x.push_back(at(rng));
            y.push_back(at(rng));
            z.push_back(at(rng));
            q.push_back(at(rng) - 0.5);
        }
        const FieldGrid grid{x.data(), y.data(), z.data(), q.data(), charges, 48, 40, 64};
        g_kernel = &VolumeKernelFor(TestedWidths().back());
        VolumeKernel recording = *g_kernel;
        recording.blockRange = RecordingBlockRange;
        UnitsSeen watcher;
        g_watched = &watcher;
        g_reportsBeforeCells = -1;
        RenderCrew crew(&watcher, 1);
        FieldExtremes found{};
        ASSERT_TRUE(FindFieldRange(recording, grid, 0, crew, found));
        EXPECT_GE(g_reportsBeforeCells.load(), 1);
        EXPECT_GT(g_doneBeforeCells.load(), 0);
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
        {"range from the blocks that can hold an extreme", ConfigOf(kTables, two), 35, 35, 35, 35,
         20, true, true},
        {"a row of columns that does not fill the last vector", ConfigOf(kTables, two), 13, 9, 13,
         9, 5, true, true},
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
class CancelAt : public JobProgress {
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

    // 99: shown when a pass ends at the plan's total, with more passes to come.
    for (const int at : {0, 30, 80, 99}) {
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

// ---- The certified ray ----------------------------------------------------

namespace {

// Relative error of an approximation against a long double reference.
double RelativeError(double approximation, long double exact) {
    return static_cast<double>(
        std::fabs((static_cast<long double>(approximation) - exact) / exact));
}

// The charges in the kernels' layout.
struct ChargeColumnsForTest {
    std::vector<double> x, y, z, q;
    explicit ChargeColumnsForTest(const std::vector<Charge>& charges) {
        for (const Charge& c : charges) {
            x.push_back(c.x);
            y.push_back(c.y);
            z.push_back(c.z);
            q.push_back(c.q);
        }
    }
};

// Renders at every width against the reference, and returns the tallies of
// the widths' renders.
std::vector<RayTally> TalliesMatchingTheReference(const CCorvaneDoc& doc, int nx, int ny, int nz) {
    const Outcome reference = RunReference(doc, nx, ny, nz);
    std::vector<RayTally> tallies;
    for (const SimdLevel level : TestedWidths()) {
        SCOPED_TRACE(SimdLevelName(level));
        const ScopedWidth width(level);
        ExpectSame(RunFast(doc, nx, ny, nz), reference);
        tallies.push_back(LastRayTally());
    }
    return tallies;
}

} // namespace

TEST(CertifiedRay, RootEstimatesAndNewtonStepsStayInsideTheirBounds) {
    // log-spaced over the squared distances the ray meets, and both
    // exponent parities swept finely (the estimates' errors repeat with
    // each factor of 4).
    std::vector<double> s;
    for (double v = 0.01; v < 0x1p42; v *= 1.0001) {
        s.push_back(v);
    }
    for (int i = 0; i < (1 << 18); ++i) {
        s.push_back(1.0 + 3.0 * i / (1 << 18));
    }
    for (const SimdLevel level : TestedWidths()) {
        SCOPED_TRACE(SimdLevelName(level));
        const VolumeKernel& kernel = VolumeKernelFor(level);
        std::vector<double> y(s.size());
        // The first pass's steps and the tighter pass's one more.
        for (int steps = 0; steps <= kernel.rootSteps + 1; ++steps) {
            SCOPED_TRACE(steps);
            kernel.reciprocalRoots(s.data(), y.data(), static_cast<int>(s.size()), steps);
            double worst = 0.0;
            for (std::size_t i = 0; i < s.size(); ++i) {
                worst = std::max(
                    worst, RelativeError(y[i], 1.0L / std::sqrt(static_cast<long double>(s[i]))));
            }
            const double bound = NewtonError(kernel.rootEstimateError, steps);
            EXPECT_LE(worst, bound);
            std::printf("%s, %d steps: worst %.3g of the bound %.3g\n", SimdLevelName(level), steps,
                        worst / bound, bound);
        }
    }
}

TEST(CertifiedRay, ExpsStayInsideTheirBounds) {
    // Each plan over its whole reach: the reduced one at its widest and
    // narrowest, the direct ones.
    for (const double reach : {700.0, 0.0626, 0.0625, 0.0103, kExpShortReach, 3.0 / 350}) {
        SCOPED_TRACE(reach);
        const ExpPlan plan = ExpPlanFor(reach);
        std::vector<double> x;
        for (int i = -200000; i <= 200000; ++i) {
            x.push_back(reach * i / 200000);
        }
        // The C library's exp, the one the straightforward form calls,
        // within the 4 ulp the bounds take for it.
        double worstLibrary = 0.0;
        for (const double v : x) {
            worstLibrary = std::max(
                worstLibrary, RelativeError(std::exp(v), std::exp(static_cast<long double>(v))));
        }
        EXPECT_LE(worstLibrary, 8 * 0x1p-53);
        double worstOfAll = 0.0;
        for (const SimdLevel level : TestedWidths()) {
            SCOPED_TRACE(SimdLevelName(level));
            std::vector<double> e(x.size());
            VolumeKernelFor(level).approximateExps(x.data(), e.data(), static_cast<int>(x.size()),
                                                   reach);
            double worst = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                worst =
                    std::max(worst, RelativeError(e[i], std::exp(static_cast<long double>(x[i]))));
            }
            EXPECT_LE(worst, plan.error);
            worstOfAll = std::max(worstOfAll, worst);
            std::printf("%s, reach %g: worst %.3g u of %.3g u, library %.3g u\n",
                        SimdLevelName(level), reach, worst * 0x1p53, plan.error * 0x1p53,
                        worstLibrary * 0x1p53);
        }
        // Each plan at its widest reach: the bound is tight enough that
        // half of it is exceeded (by the one-double width, which rounds
        // every product and sum on its own).
        if (reach == 700.0 || reach == kExpDirectReach || reach == kExpShortReach) {
            EXPECT_GT(worstOfAll, plan.error / 2);
        }
    }
}

TEST(CertifiedRay, DecidesMostColumnsOfAFullSizeScene) {
    CCorvaneDoc doc = DocWith(ConfigOf(kTables, {{0.3, 0.3, 0.5, 1.0},
                                                 {0.7, 0.4, 0.2, 2.0},
                                                 {0.5, 0.8, 0.8, -1.5},
                                                 {0.5, 0.5, 0.5, 0.5}}),
                              350, 350);
    for (const SimdLevel level : TestedWidths()) {
        SCOPED_TRACE(SimdLevelName(level));
        const ScopedWidth width(level);
        ASSERT_TRUE(doc.RenderVolume(350, 350, 350));
        const RayTally tally = LastRayTally();
        EXPECT_EQ(tally.columns, 350 * 350);
        std::printf("%s: of %lld columns %lld to the tighter pass, %lld exact\n",
                    SimdLevelName(level), tally.columns, tally.tighter, tally.exact);
        EXPECT_LT(tally.exact, tally.columns / 50);
    }
}

TEST(CertifiedRay, PixelsAHairFromARoundingBoundaryAreComputedExactly) {
    // Constant absorption A and no emission: every pixel is ToColor(b T),
    // T = exp(-A / nz) multiplied in nz times, which the test computes as
    // the straightforward form does. Bisecting A down to neighbouring
    // doubles across the point where a channel's byte steps from n + 1 to n
    // leaves b T x 255 within a few units of n + 0.5 on both sides: no
    // approximation may decide such a pixel.
    const int nz = 3;
    const auto literalT = [&](double a) {
        double t = 1.0;
        for (int k = 0; k < nz; ++k) {
            t = t * std::exp(-a / nz);
        }
        return t;
    };
    for (const int level : {7, 128, 254}) {
        const double b = level / 255.0;
        const int n = level / 3;
        const auto byteOf = [&](double a) {
            return corvane_detail::ChannelToByte(b * literalT(a));
        };
        const double guess = -std::log((n + 0.5) / level);
        double low = guess - 0.01;  // byte n + 1 or more
        double high = guess + 0.01; // byte n or less
        ASSERT_GT(byteOf(low), n);
        ASSERT_LE(byteOf(high), n);
        while (std::nextafter(low, high) < high) {
            const double middle = low + (high - low) / 2;
            (byteOf(middle) > n ? low : high) = middle;
        }
        for (const double a : {low, high}) {
            SCOPED_TRACE(testing::Message() << "channel " << level << ", A " << Real(a));
            CCorvaneDoc doc = DocWith(ConfigOf("2\n0 " + Real(a) + "\n100 " + Real(a) + "\n0\n",
                                               {{0.2, 0.7, 0.3, 1.5}, {0.8, 0.4, 0.6, -0.7}}),
                                      0, 0);
            doc.m_zoneB = RasterOf(9, 7, [&](int, int) {
                return Color(static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                             static_cast<std::uint8_t>(level));
            });
            doc.m_emissionEnabled = false;
            for (const RayTally& tally : TalliesMatchingTheReference(doc, 4, 3, nz)) {
                EXPECT_GT(tally.columns, 0);
                EXPECT_EQ(tally.exact, tally.columns);
            }
        }
    }
}

TEST(CertifiedRay, TablesJumpingAtEveryEntryMatchTheReference) {
    // Every entry of every table jumps, so wherever a position's bounds
    // straddle an integer the column must go to the exact ray; the cell of
    // the largest value sits on 100 itself, with a jump there too.
    std::mt19937 rng(28);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long long exact = 0;
    for (int scene = 0; scene < 12; ++scene) {
        SCOPED_TRACE(scene);
        std::vector<Charge> charges;
        for (int c = 0; c < 1 + scene % 4; ++c) {
            charges.push_back({unit(rng), unit(rng), unit(rng), unit(rng) * 4 - 1});
        }
        CCorvaneDoc doc = DocWith(ConfigOf("0\n0\n", charges), 350, 350);
        for (std::size_t m = 0; m <= 101; ++m) {
            // Steep as well: up to 600 apart, the largest absorption taken.
            doc.m_absorptionAfter[m] = unit(rng) * (scene % 2 == 0 ? 3 : 600);
            doc.m_absorptionBefore[m] = unit(rng) * (scene % 2 == 0 ? 3 : 600);
            doc.m_emissionAfter[m] = FloatColor(unit(rng), unit(rng), unit(rng));
            doc.m_emissionBefore[m] = FloatColor(unit(rng), unit(rng), unit(rng));
        }
        doc.m_absorptionBefore[101] = 0.0;
        doc.m_emissionBefore[101] = FloatColor(0, 0, 0);
        for (const RayTally& tally : TalliesMatchingTheReference(doc, 9, 8, 7 + scene)) {
            EXPECT_GT(tally.columns, 0);
            exact += tally.exact;
        }
    }
    EXPECT_GT(exact, 0);
}

TEST(CertifiedRay, InputsOutsideTheProvenRangesTakeTheExactRay) {
    struct Case {
        const char* name;
        std::string absorption;
        std::vector<Charge> charges;
        bool certified;
    };
    const std::vector<Charge> two = {{0.2, 0.7, 0.3, 1.5}, {0.8, 0.4, 0.6, -0.7}};
    const auto flat = [](double a) { return "2\n0 " + Real(a) + "\n100 " + Real(a) + "\n"; };
    const std::vector<Case> cases = {
        {"absorption at the limit", flat(600), two, true},
        {"absorption past the limit", flat(600.5), two, false},
        {"exp underflows in one layer", flat(1e6), two, false},
        {"a charge beyond 2^20", flat(1), {{0.5, 0.5, 2e6, 1}, {0.1, 0.2, 0.3, 1}}, false},
        {"a charge at the largest q", flat(1), {{0.5, 0.5, 0.5, 0x1p500}}, true},
        {"a charge past the largest q", flat(1), {{0.5, 0.5, 0.5, 0x1p501}}, false},
        {"a nearly flat field", flat(2), {{0.5, 0.5, 5e5, 1}}, false},
        {"a flat field", flat(2), {{0.5, 0.5, 0.5, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCorvaneDoc doc =
            DocWith(ConfigOf(c.absorption + "2\n0 10 20 30\n100 250 200 100\n", c.charges), 20, 20);
        for (const RayTally& tally : TalliesMatchingTheReference(doc, 6, 5, 1 + c.certified)) {
            EXPECT_EQ(tally.columns > 0, c.certified);
        }
    }
}

// The field's smallest and largest value over the cell centres of an
// nx x ny x nz grid, scanned cell by cell as the literal form does.
std::pair<double, double> PlainFieldRange(const CCorvaneDoc& doc, int nx, int ny, int nz) {
    double min = 1.7976931348623157e308, max = 2.2250738585072014e-308;
    for (int i = 0; i < ny; ++i) {
        for (int j = 0; j < nx; ++j) {
            for (int k = 0; k < nz; ++k) {
                const double v = doc.FieldAt((j + 0.5) / nx, (i + 0.5) / ny, (k + 0.5) / nz);
                min = std::min(min, v);
                max = v >= max ? v : max;
            }
        }
    }
    return {min, max};
}

// Every decided column's intervals hold the E and T the straightforward form
// computes for it, at every width and in both passes, over the rows 0,
// rowStep, 2 rowStep, ... of an nx x ny x nz grid; returns how many columns
// were decided and checked.
int ExpectIntervalsHold(const CCorvaneDoc& doc, const std::vector<Charge>& charges, int nx, int ny,
                        int nz, int rowStep) {
    int checked = 0;
    const auto [min, max] = PlainFieldRange(doc, nx, ny, nz);
    // The tables' jumps, slopes and largest entries, as the renderer
    // hands them over.
    RayBounds bounds{};
    std::array<std::vector<double>, 8> tables;
    for (std::size_t m = 0; m <= 101; ++m) {
        const FloatColor& after = doc.m_emissionAfter[m];
        const FloatColor& before = doc.m_emissionBefore[m];
        for (const auto& [table, v] :
             {std::pair{0, doc.m_absorptionAfter[m]}, std::pair{1, doc.m_absorptionBefore[m]},
              std::pair{2, after.r}, std::pair{3, before.r}, std::pair{4, after.g},
              std::pair{5, before.g}, std::pair{6, after.b}, std::pair{7, before.b}}) {
            tables[std::size_t(table)].push_back(v);
        }
    }
    double* slopes[4] = {&bounds.absorptionSlope, &bounds.emissionSlope[0],
                         &bounds.emissionSlope[1], &bounds.emissionSlope[2]};
    double* largest[4] = {&bounds.absorptionMax, &bounds.emissionMax[0], &bounds.emissionMax[1],
                          &bounds.emissionMax[2]};
    for (std::size_t t = 0; t < 4; ++t) {
        const std::vector<double>& after = tables[2 * t];
        const std::vector<double>& before = tables[2 * t + 1];
        for (std::size_t m = 0; m <= 100; ++m) {
            *slopes[t] = std::max(*slopes[t], std::fabs(before[m + 1] - after[m]) * 1.0001);
            *largest[t] = std::max({*largest[t], std::fabs(after[m]), std::fabs(before[m + 1])});
            if (m > 0 && after[m] != before[m]) {
                bounds.jumps[m] = 1.0;
            }
        }
    }
    ChargeColumnsForTest columns(charges);
    const FieldGrid grid{columns.x.data(),
                         columns.y.data(),
                         columns.z.data(),
                         columns.q.data(),
                         static_cast<int>(charges.size()),
                         nx,
                         ny,
                         nz};
    std::vector<double> xs(static_cast<std::size_t>(nx));
    for (int j = 0; j < nx; ++j) {
        xs[std::size_t(j)] = (j + 0.5) / nx;
    }
    std::vector<double> scratch(std::size_t(ScratchDoubles(grid.charges, nz)));
    for (const SimdLevel level : TestedWidths()) {
        SCOPED_TRACE(SimdLevelName(level));
        const VolumeKernel& kernel = VolumeKernelFor(level);
        for (const bool tighter : {false, true}) {
            for (int i = 0; i < ny; i += rowStep) {
                const double y = (i + 0.5) / ny;
                const RayRow row{&grid,
                                 xs.data(),
                                 nx,
                                 y,
                                 min,
                                 max - min,
                                 true,
                                 true,
                                 tables[0].data(),
                                 tables[1].data(),
                                 {tables[2].data(), tables[4].data(), tables[6].data()},
                                 {tables[3].data(), tables[5].data(), tables[7].data()}};
                std::vector<LightRange> ranges(static_cast<std::size_t>(nx));
                kernel.certifiedRayRow(row, bounds, scratch.data(), ranges.data(), tighter);
                for (int j = 0; j < nx; ++j) {
                    const LightRange& r = ranges[std::size_t(j)];
                    if (!r.decided) {
                        continue;
                    }
                    ++checked;
                    double t = 1.0;
                    FloatColor e(0, 0, 0);
                    for (int k = nz - 1; k >= 0; --k) {
                        const double u =
                            (doc.FieldAt(xs[std::size_t(j)], y, (k + 0.5) / nz) - min) /
                            (max - min);
                        e = e + doc.EmissionAt(u) * (t / nz);
                        t = t * std::exp(-doc.AbsorptionAt(u) / nz);
                    }
                    const double es[3] = {e.r, e.g, e.b};
                    for (int ch = 0; ch < 3; ++ch) {
                        EXPECT_LE(r.eLow[ch], es[ch]) << "column " << j << ", row " << i;
                        EXPECT_GE(r.eHigh[ch], es[ch]) << "column " << j << ", row " << i;
                    }
                    EXPECT_LE(r.tLow, t) << "column " << j << ", row " << i;
                    EXPECT_GE(r.tHigh, t) << "column " << j << ", row " << i;
                }
            }
        }
    }
    return checked;
}

TEST(CertifiedRay, IntervalsHoldTheStraightforwardLight) {
    // The proof itself, without the pixels' rounding to hide a slip: every
    // decided column's intervals hold the E and T the straightforward form
    // computes for it, at every width and in both passes.
    std::mt19937 rng(2828);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int checked = 0;
    for (int scene = 0; scene < 9; ++scene) {
        SCOPED_TRACE(scene);
        std::vector<Charge> charges;
        for (int c = 0; c < 1 + scene % 5; ++c) {
            charges.push_back({unit(rng) * 1.2 - 0.1, unit(rng) * 1.2 - 0.1, unit(rng) * 1.2 - 0.1,
                               unit(rng) * 4 - 1});
        }
        CCorvaneDoc doc = DocWith(ConfigOf(kTables, charges), 0, 0);
        if (scene % 3 == 1) { // a jump at every entry, steep
            for (std::size_t m = 0; m <= 100; ++m) {
                doc.m_absorptionAfter[m] = unit(rng) * 600;
                doc.m_absorptionBefore[m + 1] = unit(rng) * 600;
                doc.m_emissionAfter[m] = FloatColor(unit(rng), unit(rng), unit(rng));
                doc.m_emissionBefore[m + 1] = FloatColor(unit(rng), unit(rng), unit(rng));
            }
        }
        const int n = 16, nz = 5 + 7 * scene;
        checked += ExpectIntervalsHold(doc, charges, n, n, nz, 5);
    }
    EXPECT_GT(checked, 1000);
}

TEST(CertifiedRay, NeighbouringRaysReadTheEntriesAGatherReads) {
    // A row of 350 rays under one charge off the cube's side: the table
    // position falls from 100 at the near side by up to about one entry a
    // column, so the rays side by side read entries 0 to 8 apart, at the
    // top of the tables too, where the window they are read from stops at
    // the last entry. The tables jump at every entry, so an entry read from
    // the wrong place is far outside the intervals.
    std::mt19937 rng(2829);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<Charge> charges{{-0.5, 0.5, 0.5, 1.0}};
    CCorvaneDoc doc = DocWith(ConfigOf(kTables, charges), 0, 0);
    for (std::size_t m = 0; m <= 100; ++m) {
        doc.m_absorptionAfter[m] = unit(rng) * 600;
        doc.m_absorptionBefore[m + 1] = unit(rng) * 600;
        doc.m_emissionAfter[m] = FloatColor(unit(rng), unit(rng), unit(rng));
        doc.m_emissionBefore[m + 1] = FloatColor(unit(rng), unit(rng), unit(rng));
    }
    EXPECT_GT(ExpectIntervalsHold(doc, charges, 350, 2, 12, 1), 1000);
}

TEST(CertifiedRay, BoundsHoldAtTheEdgeTheyGuard) {
    // Each bound fed the inputs it is built for at their worst: positions
    // a whole reach apart on the steepest stretch of a table, every
    // absorption lookup off by the whole rA the same way, every emission
    // lookup off by the whole rC. The gap then reaches more than half of
    // each bound and must not pass it.
    constexpr double kSlope = 6.0; // per entry: the table is 6 m at entry m
    CCorvaneDoc doc = DocWith(ConfigOf(kTables, {{0.5, 0.5, 0.5, 1.0}}), 0, 0);
    for (std::size_t m = 0; m <= 101; ++m) {
        doc.m_absorptionAfter[m] = kSlope * static_cast<double>(m);
        doc.m_absorptionBefore[m] = kSlope * static_cast<double>(m);
    }
    const struct {
        double position, reach;
    } lookups[] = {{41.7, 0.6}, {41.7, -0.6}, {10.2, 0.3}, {99.25, 0.75}, {0.5, -0.5}};
    for (const auto& c : lookups) {
        SCOPED_TRACE(c.position);
        // The certified ray's lookup at its own position...
        const int a = static_cast<int>(c.position);
        const double f = c.position - a;
        const double here = (1 - f) * doc.m_absorptionAfter[std::size_t(a)] +
                            f * doc.m_absorptionBefore[std::size_t(a) + 1];
        // ...and the straightforward form's a reach away.
        const double there = doc.AbsorptionAt((c.position + c.reach) / 100);
        const double bound = LookupBound(kSlope * (1 + 0x1p-50), std::fabs(c.reach), 606.0);
        EXPECT_LE(std::fabs(there - here), bound);
        EXPECT_GT(std::fabs(there - here), bound / 2);
    }

    const int nz = 25;
    for (const SimdLevel level : TestedWidths()) {
        SCOPED_TRACE(SimdLevelName(level));
        const VolumeKernel& kernel = VolumeKernelFor(level);
        // The ray's exp as the kernel takes it, of fl(A fl(-1 / nz)).
        const auto approximateExp = [&](double a) {
            const double x = a * (-1.0 / nz);
            double e = 0.0;
            kernel.approximateExps(&x, &e, 1, std::fabs(x) * (1 + 0x1p-40));
            return e;
        };
        const double reachOf200 = 200.0 * (1 + 0x1p-40) / nz;
        const double expError = ExpPlanFor(reachOf200).error;
        for (const double lookup : {0.05, -0.05, 0.4}) {
            SCOPED_TRACE(lookup);
            // A constant absorption 200 here, 200 + lookup for the
            // straightforward form.
            double t = 1.0, tHere = 1.0;
            for (int k = 0; k < nz; ++k) {
                t = t * std::exp(-(200.0 + lookup) / nz);
                tHere = tHere * approximateExp(200.0);
            }
            const double lambda =
                TransmissionBound(std::fabs(lookup), 200.0 + std::fabs(lookup), nz, expError);
            const double gap = std::fabs(std::log(static_cast<long double>(t) / tHere));
            EXPECT_LE(gap, lambda);
            EXPECT_GT(gap, lambda / 2);
        }
        for (const double lookup : {0.01, -0.01, 0.2}) {
            SCOPED_TRACE(lookup);
            // A constant emission 0.4 here, 0.4 + lookup for the
            // straightforward form, under a constant absorption 30.
            double t = 1.0, e = 0.0, tHere = 1.0, eHere = 0.0, weights = 0.0;
            for (int k = 0; k < nz; ++k) {
                e = e + (0.4 + lookup) * (t / nz);
                t = t * std::exp(-30.0 / nz);
                const double w = tHere * (1.0 / nz);
                weights = weights + w;
                eHere = eHere + 0.4 * w;
                tHere = tHere * approximateExp(30.0);
            }
            const double lambda = TransmissionBound(LookupBound(0.0, 0.0, 30.0), 30.0, nz,
                                                    ExpPlanFor(30.0 * (1 + 0x1p-40) / nz).error);
            const double tau = lambda * (1 + lambda) * (1 + 0x1p-40);
            const double bound =
                EmissionBound(weights, tau, std::fabs(lookup), 0.4 + std::fabs(lookup), nz);
            EXPECT_LE(std::fabs(e - eHere), bound);
            EXPECT_GT(std::fabs(e - eHere), bound / 2);
        }
    }
}

TEST(CertifiedRay, PositionsStayWithinTheirBound) {
    // One charge in the plane of a layer: there the charge's term is all of
    // S, the sum the bound is built on, so the bound is as tight as the
    // estimate's error allows; several charges of both signs besides.
    const std::vector<std::vector<Charge>> scenes = {
        {{0.5, 0.5, 0.5, 1.0}},
        {{0.37, 0.61, 0.5, -2.0}},
        {{0.3, 0.3, 0.5, 1.0}, {0.7, 0.4, 0.2, 2.0}, {0.5, 0.8, 0.8, -1.5}, {0.5, 0.5, 0.5, 0.5}},
    };
    const int n = 48, nz = 15; // layer 7's centre is z = 0.5
    for (std::size_t scene = 0; scene < scenes.size(); ++scene) {
        SCOPED_TRACE(scene);
        const std::vector<Charge>& charges = scenes[scene];
        CCorvaneDoc doc = DocWith(ConfigOf(kTables, charges), 0, 0);
        const auto [min, max] = PlainFieldRange(doc, n, n, nz);
        ChargeColumnsForTest columns(charges);
        const FieldGrid grid{columns.x.data(),
                             columns.y.data(),
                             columns.z.data(),
                             columns.q.data(),
                             static_cast<int>(charges.size()),
                             n,
                             n,
                             nz};
        std::vector<double> xs(n);
        for (int j = 0; j < n; ++j) {
            xs[std::size_t(j)] = (j + 0.5) / n;
        }
        std::vector<double> scratch(std::size_t(ScratchDoubles(grid.charges, nz)));
        for (const SimdLevel level : TestedWidths()) {
            SCOPED_TRACE(SimdLevelName(level));
            for (const bool tighter : {false, true}) {
                double worst = 0.0;
                for (int i = 0; i < n; ++i) {
                    const double y = (i + 0.5) / n;
                    const RayRow row{&grid,
                                     xs.data(),
                                     n,
                                     y,
                                     min,
                                     max - min,
                                     true,
                                     true,
                                     doc.m_absorptionAfter.data(),
                                     doc.m_absorptionBefore.data(),
                                     {},
                                     {}};
                    std::vector<double> positions(std::size_t(n * nz));
                    std::vector<double> reaches(std::size_t{n});
                    VolumeKernelFor(level).certifiedPositions(row, scratch.data(), positions.data(),
                                                              reaches.data(), tighter);
                    for (int j = 0; j < n; ++j) {
                        for (int k = 0; k < nz; ++k) {
                            double u = (doc.FieldAt(xs[std::size_t(j)], y, (k + 0.5) / nz) - min) /
                                       (max - min);
                            u = u > 1 ? 1 : u < 0 ? 0 : u;
                            const double gap =
                                std::fabs(positions[std::size_t(j * nz + k)] - u * 100.0);
                            worst = std::max(worst, gap / reaches[std::size_t(j)]);
                        }
                    }
                }
                EXPECT_LE(worst, 1.0);
                std::printf("%s%s, scene %zu: position off by %.3g of its bound at most\n",
                            SimdLevelName(level), tighter ? " (tighter)" : "", scene, worst);
            }
        }
    }
}
