// The renderer against the plain algorithm (VolumeReference.h): the same
// outcome, the same field range and the same picture, bit for bit, at every
// kernel width the processor runs (VolumeFast.SimdSwitch prints which).

#include "core/VolumeReference.h"
#include "volume/VolumePlan.h"
#include "volume/VolumeRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Scene {
    VRConfig config;
    Grid background;
    VolumeSettings settings;
};

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every width PEXARY_SIMD names, narrowest first.
constexpr VolumeKernel kAllWidths[] = {VolumeKernel::Scalar, VolumeKernel::Neon, VolumeKernel::Avx2,
                                       VolumeKernel::Avx512};

// The kernel widths this processor runs; each is compared with the
// reference.
const std::vector<VolumeKernel>& widths() {
    static const std::vector<VolumeKernel> supported = [] {
        std::vector<VolumeKernel> out;
        for (VolumeKernel k : kAllWidths)
            if (volumeKernelFor(k) == k)
                out.push_back(k);
        return out;
    }();
    return supported;
}

// Renders with every width and compares with the reference.
void expectSameAsReference(const Scene& s, const std::string& name) {
    SCOPED_TRACE(name);
    const VolumeResult want = volume_reference::RenderVolume(s.config, s.background, s.settings);
    for (VolumeKernel kernel : widths()) {
        SCOPED_TRACE(volumeKernelName(kernel));
        const VolumeResult got = RenderVolume(s.config, s.background, s.settings, nullptr, kernel);
        ASSERT_EQ(got.outcome, want.outcome);
        EXPECT_TRUE(sameBits(got.fieldMin, want.fieldMin)) << got.fieldMin << " " << want.fieldMin;
        EXPECT_TRUE(sameBits(got.fieldMax, want.fieldMax)) << got.fieldMax << " " << want.fieldMax;
        if (want.outcome == RenderOutcome::Rendered) {
            EXPECT_TRUE(got.picture == want.picture);
        }
    }
}

Grid randomPicture(std::mt19937& rng, int w, int h) {
    std::uniform_int_distribution<int> channel(0, 255);
    Grid g(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            g[x][y] = Color::fromInts(channel(rng), channel(rng), channel(rng));
    return g;
}

// Knot levels: mostly ascending from 0 to 100, sometimes with steps (equal
// levels), sometimes not starting at 0, not ending at 100 or not sorted.
std::vector<int> randomLevels(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> level(0, 100);
    std::vector<int> out(static_cast<std::size_t>(n));
    for (int& l : out)
        l = level(rng);
    const int shape = std::uniform_int_distribution<int>(0, 9)(rng);
    if (shape < 7) {
        std::sort(out.begin(), out.end());
        if (n > 0 && shape < 5)
            out.front() = 0;
        if (n > 1 && shape < 6)
            out.back() = 100;
    }
    if (n > 2 && shape == 3)
        out[1] = out[2]; // a step
    return out;
}

Scene randomScene(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    Scene s;
    const int nAbs = pick(0, 9) == 0 ? pick(0, 1) : pick(2, 6);
    for (int level : randomLevels(rng, nAbs)) {
        const int kind = pick(0, 4);
        s.config.absTable.push_back({level, kind == 0 ? 0.0 : kind == 1 ? 1.0 : real(0, 1)});
    }
    const int nEm = pick(0, 9) == 0 ? pick(0, 1) : pick(2, 6);
    for (int level : randomLevels(rng, nEm))
        s.config.emTable.push_back({level, pick(0, 255), pick(0, 255), pick(0, 255)});
    const int nq = pick(0, 6);
    for (int c = 0; c < nq; ++c) {
        CPexaryQ q{real(-0.5, 1.5), real(-0.5, 1.5), real(-0.5, 1.5), real(-3, 3)};
        if (pick(0, 5) == 0)
            q.q = std::round(q.q); // equal strengths make equal extremes likely
        s.config.charges.push_back(q);
    }
    s.config.absCount = int(s.config.absTable.size());
    s.config.emCount = int(s.config.emTable.size());
    s.config.chargeCount = int(s.config.charges.size());

    s.settings.nx = pick(1, 40);
    s.settings.ny = pick(1, 40);
    s.settings.nz = pick(0, 3) == 0 ? pick(100, 350) : pick(1, 30);
    if (pick(0, 3) == 0) // voxel centres on charges: the distance floor
        for (CPexaryQ& q : s.config.charges) {
            q.x = (pick(0, s.settings.nx - 1) + 0.5) / s.settings.nx;
            q.y = (pick(0, s.settings.ny - 1) + 0.5) / s.settings.ny;
            q.z = (pick(0, s.settings.nz - 1) + 0.5) / s.settings.nz;
        }
    s.settings.absorptionOn = pick(0, 3) != 0;
    s.settings.emissionOn = pick(0, 3) != 0;
    const bool wide = pick(0, 4) == 0;
    s.background = randomPicture(rng, wide ? pick(300, 350) : pick(1, 24), pick(1, 24));
    return s;
}

TEST(VolumeFast, MatchesReferenceOnRandomScenes) {
    std::mt19937 rng(20261215);
    for (int n = 0; n < 400; ++n)
        expectSameAsReference(randomScene(rng), "scene " + std::to_string(n));
}

// The range search rules bricks out by bounds; on grids of many bricks,
// including symmetric charges whose extremes recur in several bricks, it
// must still find the exact extremes. Switches off and a one-pixel picture
// keep the reference to its range scan.
TEST(VolumeFast, FieldRangeOnLargeGrids) {
    std::mt19937 rng(99);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    for (int n = 0; n < 30; ++n) {
        Scene s;
        s.background = randomPicture(rng, 1, 1);
        s.settings.nx = pick(40, 160);
        s.settings.ny = pick(40, 160);
        s.settings.nz = pick(40, 160);
        const int nq = pick(1, 4);
        for (int c = 0; c < nq; ++c) {
            const CPexaryQ q{real(-0.3, 1.3), real(-0.3, 1.3), real(-0.3, 1.3), real(-2, 2)};
            s.config.charges.push_back(q);
            if (n % 3 == 0) // mirrored: equal extremes in far-apart bricks
                s.config.charges.push_back({1 - q.x, 1 - q.y, 1 - q.z, q.q});
        }
        s.config.chargeCount = int(s.config.charges.size());
        expectSameAsReference(s, "grid " + std::to_string(n));
    }
}

// Pixels the absorption leaves unchanged skip the layer: channels of every
// value against factors around the bound c * a / nz = 0.49 .. 0.5, and
// flat tables, whose repeated argument reuses the last exp.
TEST(VolumeFast, AbsorptionNearTheUnchangedBound) {
    Scene s;
    s.background = Grid(256, 3);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 3; ++y)
            s.background[x][y] = Color::fromInts(x, 255 - x, y == 0 ? 0 : x);
    s.config.charges = {{0.2, 0.7, 0.5, 1.0}, {0.9, 0.1, 0.2, -0.5}};
    s.config.chargeCount = 2;
    s.settings.absorptionOn = 1;
    s.settings.nx = 30;
    s.settings.ny = 2;
    for (int nz : {1, 7, 350})
        for (double edge : {0.47, 0.49, 0.4999, 0.5, 0.5001, 0.51}) {
            // 255 * a / nz = edge at the top knot; 0 at the bottom
            const double top = std::min(1.0, edge * nz / 255);
            s.config.absTable = {{0, 0.0}, {100, top}};
            s.config.absCount = 2;
            s.settings.nz = nz;
            expectSameAsReference(s, "ramp nz " + std::to_string(nz) + " edge " +
                                         std::to_string(edge));
            s.config.absTable = {{0, top}, {100, top}};
            expectSameAsReference(s, "flat nz " + std::to_string(nz) + " edge " +
                                         std::to_string(edge));
        }
}

// The emission of a layer taken from its steps over the field value: few
// steps at large nz, too many at small nz (computed per voxel then), steps
// in the table, a table out of order, and tables too long to be looked up
// in a register.
TEST(VolumeFast, EmissionSteps) {
    std::mt19937 rng(5);
    Scene s;
    s.background = randomPicture(rng, 40, 30);
    s.config.charges = {{0.2, 0.3, 0.4, 1.5}, {0.8, 0.6, 0.5, -1.0}, {0.5, 0.9, 0.1, 0.7}};
    s.config.chargeCount = 3;
    s.settings.nx = 25;
    s.settings.ny = 20;
    std::vector<CPexaryAbs> longAbs;
    std::vector<CPexaryEm> longEm;
    for (int k = 0; k <= 12; ++k) {
        longAbs.push_back({k * 100 / 12, (k % 3) / 2.0});
        longEm.push_back({k * 100 / 12, (k * 40) % 256, 255 - (k * 20) % 256, k % 2 ? 255 : 0});
    }
    const std::vector<std::pair<const char*, std::vector<CPexaryEm>>> tables = {
        {"two points", {{0, 0, 0, 255}, {100, 255, 0, 0}}},
        {"a step at 50",
         {{0, 0, 0, 0}, {50, 10, 20, 30}, {50, 240, 250, 200}, {100, 255, 255, 255}}},
        {"out of order", {{0, 200, 0, 0}, {70, 0, 255, 0}, {30, 0, 0, 255}, {100, 9, 9, 9}}},
        {"starts above 0", {{40, 255, 0, 0}, {100, 0, 255, 0}}},
        {"thirteen points", longEm},
    };
    for (const auto& [name, table] : tables)
        for (int nz : {350, 200, 60, 7, 1})
            for (int absorb : {0, 1}) {
                s.config.emTable = table;
                s.config.emCount = int(table.size());
                s.config.absTable = absorb ? longAbs : std::vector<CPexaryAbs>{};
                s.config.absCount = int(s.config.absTable.size());
                s.settings.nz = nz;
                s.settings.emissionOn = 1;
                s.settings.absorptionOn = absorb;
                expectSameAsReference(s, std::string(name) + ", nz " + std::to_string(nz) +
                                             (absorb ? ", absorbing" : ""));
            }
}

// Strengths whose terms overflow: the field holds infinities and NaNs, the
// range search scans every voxel, and every conversion takes the same path.
TEST(VolumeFast, OverflowingField) {
    Scene s;
    s.background = Grid(5, 4);
    s.config.absTable = {{0, 0.5}, {100, 1.0}};
    s.config.emTable = {{0, 1, 2, 3}, {100, 200, 100, 0}};
    s.config.absCount = s.config.emCount = 2;
    s.settings.absorptionOn = s.settings.emissionOn = 1;
    s.settings.nx = s.settings.ny = s.settings.nz = 4;
    s.config.charges = {{0.1, 0.1, 0.1, 1e308}, {0.9, 0.9, 0.9, -1e308}};
    s.config.chargeCount = 2;
    expectSameAsReference(s, "opposite infinities");
    s.config.charges = {{0.1, 0.1, 0.1, 1e308}, {0.1, 0.1, 0.1, 1e308}};
    expectSameAsReference(s, "one infinity");
    s.config.charges = {{1e200, 0.1, 0.1, 1.0}, {0.5, 0.5, 0.5, 2.0}};
    expectSameAsReference(s, "a charge far away");
}

TEST(VolumeFast, FullSize) {
    std::mt19937 rng(7);
    Scene s;
    s.background = randomPicture(rng, 350, 350);
    s.config.absTable = {{0, 0.0}, {50, 0.2}, {100, 1.0}};
    s.config.emTable = {{0, 0, 0, 255}, {100, 255, 0, 0}};
    s.config.charges = {{0.3, 0.4, 0.5, 1.0}, {0.7, 0.6, 0.4, -1.0}};
    s.config.absCount = 3;
    s.config.emCount = 2;
    s.config.chargeCount = 2;
    s.settings.absorptionOn = s.settings.emissionOn = 1;
    expectSameAsReference(s, "350 x 350 x 350");
}

// PEXARY_SIMD chooses the width of a render that asks for the best one; a
// width the processor lacks (or the build: NEON on x86-64, AVX on aarch64),
// or a name it does not know, gives the widest it has. Prints the widths
// the comparisons with the reference run at.
TEST(VolumeFast, SimdSwitch) {
    std::string names;
    for (VolumeKernel k : widths())
        names += std::string(names.empty() ? "" : " ") + volumeKernelName(k);
    std::printf("[ widths   ] volume kernels compared with the reference: %s\n", names.c_str());
    RecordProperty("volume_kernel_widths", names);
    ASSERT_FALSE(widths().empty());
    EXPECT_EQ(widths().front(), VolumeKernel::Scalar);
    const VolumeKernel widest = widths().back();

    const char* saved = std::getenv("PEXARY_SIMD");
    const std::string kept = saved ? saved : "";
#if defined(__aarch64__)
    // Every aarch64 processor has NEON.
    EXPECT_EQ(widest, VolumeKernel::Neon);
#endif
    auto runs = [](VolumeKernel k) {
        return std::find(widths().begin(), widths().end(), k) != widths().end();
    };
    std::vector<std::pair<std::string, VolumeKernel>> cases = {
        {"AVX2", widest}, {"", widest}, {"sse2", widest}, {"best", widest}};
    for (VolumeKernel k : kAllWidths)
        cases.emplace_back(volumeKernelName(k), runs(k) ? k : widest);
    for (const auto& [name, want] : cases) {
        const char* value = name.c_str();
        setenv("PEXARY_SIMD", value, 1);
        EXPECT_EQ(volumeKernelFor(VolumeKernel::Best), want) << "PEXARY_SIMD=" << value;
        // An explicit request is not overridden.
        EXPECT_EQ(volumeKernelFor(VolumeKernel::Scalar), VolumeKernel::Scalar);
    }
    unsetenv("PEXARY_SIMD");
    EXPECT_EQ(volumeKernelFor(VolumeKernel::Best), widest);
    EXPECT_EQ(volumeKernelFor(VolumeKernel::Avx512), widest);
    if (saved)
        setenv("PEXARY_SIMD", kept.c_str(), 1);
}

// The segment search's semantics on tables that are not plain ramps:
// levels below 0 and above 100, out of order, steps (equal levels), a last
// level below 100 (a lookup above it fails), one point, none, and tables
// of thousands of points. Each against fields that cover 0..100 and single
// voxels, whose level is the field value itself: exactly on a point's
// level, one unit in the last place either side, outside 0..100, NaN.
TEST(VolumeFast, TrickyTables) {
    std::vector<std::pair<std::string, std::vector<int>>> tables = {
        {"beyond 0 and 100", {-50, -5, 0, 30, 130, 200}},
        {"descending", {100, 60, 50, 20, 0}},
        {"a dip", {0, 80, 40, 60, 100}},
        {"steps", {0, 0, 30, 30, 50, 50, 100, 100}},
        {"ends at 60", {0, 20, 60}},
        {"starts at 50", {50, 70, 100}},
        {"one point", {40}},
        {"no points", {}},
    };
    std::vector<int> ramp, saw;
    for (int n = 0; n < 3000; ++n) {
        ramp.push_back(n * 100 / 2999);
        saw.push_back((n * 37) % 101 + (n % 500 == 0 ? -20 : 0));
    }
    saw.back() = 100;
    tables.push_back({"3000 points ascending", ramp});
    tables.push_back({"3000 points in a saw", saw});

    auto sceneWith = [](const std::vector<int>& levels) {
        Scene s;
        for (std::size_t n = 0; n < levels.size(); ++n) {
            s.config.absTable.push_back({levels[n], double((n * 7) % 10) / 9.0});
            s.config.emTable.push_back(
                {levels[n], int(n * 40 % 256), 255 - int(n * 90 % 256), n % 2 ? 255 : 30});
        }
        s.config.absCount = s.config.emCount = int(levels.size());
        s.settings.absorptionOn = s.settings.emissionOn = 1;
        return s;
    };
    std::mt19937 rng(11);
    for (const auto& [name, levels] : tables) {
        Scene s = sceneWith(levels);
        s.background = randomPicture(rng, 30, 20);
        s.config.charges = {{0.2, 0.3, 0.4, 1.5}, {0.8, 0.6, 0.5, -1.0}};
        s.config.chargeCount = 2;
        s.settings.nx = 25;
        s.settings.ny = 18;
        for (int nz : {3, 40}) {
            s.settings.nz = nz;
            expectSameAsReference(s, name + ", a field over 0..100, nz " + std::to_string(nz));
        }
        // One voxel whose only charge lies at distance 1: the field is q.
        s.background = randomPicture(rng, 3, 2);
        s.settings.nx = s.settings.ny = s.settings.nz = 1;
        for (double q : {0.0, 30.0, std::nextafter(30.0, 0.0), std::nextafter(30.0, 100.0), 50.0,
                         std::nextafter(50.0, 0.0), 100.0, std::nextafter(100.0, 200.0), 59.5, 60.0,
                         60.25, -3.0, 250.0, -0.25, std::nan("")}) {
            s.config.charges = {{0.5, 0.5, -0.5, q}};
            s.config.chargeCount = 1;
            expectSameAsReference(s, name + ", one voxel of " + std::to_string(q));
        }
    }
}

// Records the percentages a render reports and cancels once one reaches
// `at` (never when above 100).
class CancelAt : public RenderProgress {
public:
    explicit CancelAt(int at) : at_(at) {}
    std::vector<int> seen;

protected:
    void onPercent(int percent) override {
        seen.push_back(percent);
        if (percent >= at_)
            cancel();
    }

private:
    int at_;
};

Scene sixteenCharges(int n) {
    std::mt19937 rng(3);
    Scene s;
    s.background = randomPicture(rng, n, n);
    s.config.absTable = {{0, 0.0}, {100, 1.0}};
    s.config.emTable = {{0, 0, 0, 255}, {100, 255, 0, 0}};
    s.config.absCount = s.config.emCount = 2;
    for (int c = 0; c < 16; ++c)
        s.config.charges.push_back({0.05 * c, 1 - 0.06 * c, 0.5, c % 2 ? 1.0 : -1.0});
    s.config.chargeCount = 16;
    s.settings.nx = s.settings.ny = s.settings.nz = n;
    s.settings.zoneWidth = s.settings.zoneHeight = n;
    s.settings.absorptionOn = s.settings.emissionOn = 1;
    return s;
}

// The bar rises steadily: in the range search too (with both switches off
// it is all the work there is), then through the layers, to 100.
TEST(VolumeFast, ProgressRisesThroughBothPasses) {
    Scene s = sixteenCharges(160);
    for (int switches : {0, 1}) {
        SCOPED_TRACE(switches ? "switches on" : "switches off: the range search only");
        s.settings.absorptionOn = s.settings.emissionOn = switches;
        CancelAt watch(101);
        ASSERT_EQ(RenderVolume(s.config, s.background, s.settings, &watch).outcome,
                  RenderOutcome::Rendered);
        ASSERT_FALSE(watch.seen.empty());
        EXPECT_TRUE(std::is_sorted(watch.seen.begin(), watch.seen.end()));
        EXPECT_GT(watch.seen.front(), 0);
        EXPECT_LT(watch.seen.front(), 100) << "no progress before the end";
        EXPECT_EQ(watch.seen.back(), 100);
        EXPECT_EQ(watch.percent(), 100);
    }
}

// A cancelled render, wherever it stands, returns no picture, and its
// threads stop within the piece of work they hold: after the cancel, the
// bar moves at most one more step. (How fast it stops is measured in the benchmarks.)
TEST(VolumeFast, CancelStopsTheRenderAndReturnsNothing) {
    Scene s = sixteenCharges(160);
    CancelAt before(101);
    before.cancel();
    const VolumeResult none = RenderVolume(s.config, s.background, s.settings, &before);
    EXPECT_EQ(none.outcome, RenderOutcome::Cancelled);
    EXPECT_TRUE(none.picture.empty());
    EXPECT_TRUE(before.seen.empty());

    for (int switches : {0, 1})
        for (int at : {1, 20, 60, 99}) {
            SCOPED_TRACE("switches " + std::to_string(switches) + ", at " + std::to_string(at));
            s.settings.absorptionOn = s.settings.emissionOn = switches;
            CancelAt cancel(at);
            const VolumeResult got = RenderVolume(s.config, s.background, s.settings, &cancel);
            EXPECT_EQ(got.outcome, RenderOutcome::Cancelled);
            EXPECT_TRUE(got.picture.empty());
            const auto reached = std::find_if(cancel.seen.begin(), cancel.seen.end(),
                                              [at](int percent) { return percent >= at; });
            ASSERT_NE(reached, cancel.seen.end());
            EXPECT_LE(cancel.seen.back(), *reached + 1);
        }
}

// Starts threads until the n-th start, which fails as pthread_create does
// under a process or memory limit, and so does every start after it.
std::atomic<int> startsBeforeRefusal{0};

std::thread refusingStart(std::function<void()> body) {
    if (startsBeforeRefusal-- <= 0)
        throw std::system_error(EAGAIN, std::generic_category(), "thread");
    return std::thread(std::move(body));
}

// Asks the render for `count` threads, started by refusingStart, until the
// test ends.
class RefusedThreads {
public:
    RefusedThreads(int count, int starts) {
        startsBeforeRefusal = starts;
        volume_detail::threadSupply() = {count, refusingStart};
    }
    ~RefusedThreads() { volume_detail::threadSupply() = {}; }
};

// Every index runs once, on whatever threads started, and what one throws
// reaches the caller after all have ended.
TEST(VolumeThreads, RunParallelFinishesOnTheThreadsItGets) {
    for (int starts : {0, 1, 2, 5}) {
        SCOPED_TRACE(std::to_string(starts) + " threads start");
        const RefusedThreads refused(6, starts);
        std::vector<std::atomic<int>> ran(6);
        volume_detail::runParallel(6, [&](int t) { ++ran[std::size_t(t)]; });
        for (const std::atomic<int>& r : ran)
            EXPECT_EQ(r, 1);
        EXPECT_THROW(volume_detail::runParallel(6,
                                                [&](int t) {
                                                    if (t == 3)
                                                        throw std::bad_alloc();
                                                }),
                     std::bad_alloc);
    }
}

// A render that gets fewer threads than it asks for, down to the calling
// thread alone, still finishes with the same picture.
TEST(VolumeThreads, RenderFinishesWhenThreadsAreRefused) {
    Scene s = sixteenCharges(48);
    const VolumeResult want = volume_reference::RenderVolume(s.config, s.background, s.settings);
    for (int starts : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(starts) + " threads start");
        const RefusedThreads refused(8, starts);
        for (VolumeKernel kernel : widths()) {
            SCOPED_TRACE(volumeKernelName(kernel));
            const VolumeResult got =
                RenderVolume(s.config, s.background, s.settings, nullptr, kernel);
            ASSERT_EQ(got.outcome, RenderOutcome::Rendered);
            EXPECT_TRUE(sameBits(got.fieldMin, want.fieldMin));
            EXPECT_TRUE(sameBits(got.fieldMax, want.fieldMax));
            EXPECT_TRUE(got.picture == want.picture);
        }
    }
}

} // namespace
