#include "filters/ConvolutionParams.h"
#include "support/FilterPictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace filtertest;

namespace {

// The convolution written the plain way, with Color arithmetic: products as
// double times Color, the sum divided in place by the in-picture weights.
template <std::size_t K>
Color referenceSum(const Grid& b, int w, int h, const Kernel<K>& kernel, int x, int y) {
    const int half = int(K) / 2;
    Color sum;
    int weightSum = 0;
    for (int q = 0; q < int(K); ++q)
        for (int r = 0; r < int(K); ++r) {
            const int a = x + q - half;
            const int c = y + r - half;
            if (a >= 0 && a < w && c >= 0 && c < h) {
                const int weight = kernel[std::size_t(q)][std::size_t(r)];
                sum += double(weight) * b[a][c];
                weightSum += weight;
            }
        }
    if (weightSum != 0)
        sum /= weightSum;
    return sum;
}

Color noPost(Color c) {
    return c;
}

Color emboss1Post(Color c) {
    return c + Color(128.0, 128.0, 128.0);
}

Color emboss2Post(Color c) {
    const int y = int(((0.299 * c.r + 0.587 * c.g) + 0.114 * c.b) + 0.5);
    const double grey = y + 128;
    return Color(grey, grey, grey);
}

Filter blur(int choice) {
    return
        [choice](ImageZones& z, ZoneSurface& s) { z.setPictureC(Blur(z, blurKernel(choice)), s); };
}

Filter special(const std::array<int, kSpecialValueCount>& values) {
    return [values](ImageZones& z, ZoneSurface& s) {
        z.setPictureC(Special(z, specialMatrix(values)), s);
    };
}

const Filter sharpness = [](ImageZones& z, ZoneSurface& s) {
    z.setPictureC(Sharpness(z, kSharpnessKernel), s);
};
const Filter emboss1 = [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Emboss1(z), s); };
const Filter emboss2 = [](ImageZones& z, ZoneSurface& s) { z.setPictureC(Emboss2(z), s); };

// Every filter against the plain reference, on noise pictures from one pixel
// up, so every border case (one column, one row, windows cut on two sides)
// is met.
TEST(ConvolutionFilters, MatchColorArithmetic) {
    std::array<int, kSpecialValueCount> mixed{};
    std::array<int, kSpecialValueCount> zeroSum{};
    for (int i = 0; i < kSpecialValueCount; ++i) {
        mixed[std::size_t(i)] = (i * 7) % 11 - 4;
        zeroSum[std::size_t(i)] = i % 2 == 0 ? 3 : -3;
    }
    zeroSum[24] = 0;
    zeroSum[0] = 0;
    struct Case {
        const char* name;
        Filter filter;
        std::function<Color(const Grid&, int, int, int, int)> reference;
    };
    auto with3 = [](const Kernel3& k, Color (*post)(Color)) {
        return [k, post](const Grid& b, int w, int h, int x, int y) {
            return post(referenceSum(b, w, h, k, x, y));
        };
    };
    auto with5 = [](const std::array<int, kSpecialValueCount>& v) {
        return [v](const Grid& b, int w, int h, int x, int y) {
            return referenceSum(b, w, h, specialMatrix(v), x, y);
        };
    };
    const std::vector<Case> cases = {
        {"blur 1", blur(1), with3(kBlurKernels[0], noPost)},
        {"blur 2", blur(2), with3(kBlurKernels[1], noPost)},
        {"blur 3", blur(3), with3(kBlurKernels[2], noPost)},
        {"blur 4", blur(4), with3(kBlurKernels[3], noPost)},
        {"sharpness", sharpness, with3(kSharpnessKernel, noPost)},
        {"emboss 1", emboss1, with3(kEmbossKernel, emboss1Post)},
        {"emboss 2", emboss2, with3(kEmbossKernel, emboss2Post)},
        {"special mixed", special(mixed), with5(mixed)},
        {"special zero sum", special(zeroSum), with5(zeroSum)},
    };
    struct Size {
        int w, h;
    };
    const std::vector<Size> sizes = {{1, 1}, {2, 2}, {3, 1}, {1, 3},
                                     {4, 2}, {2, 6}, {7, 5}, {9, 9}};
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Size size = sizes[i];
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(size.w) + "x" +
                         std::to_string(size.h));
            ImageZones zones = noiseB(size.w, size.h, unsigned(i) + 17);
            const Grid& out = run(zones, c.filter);
            for (int x = 0; x < size.w; ++x)
                for (int y = 0; y < size.h; ++y) {
                    Color expected = c.reference(zones.gridB, size.w, size.h, x, y);
                    expected.clamp();
                    ASSERT_EQ(out[x][y], expected) << x << "," << y;
                }
        }
    }
}

struct Expect {
    int x, y;
    Color c;
};

// The worked values: renormalisation at the borders and the rounding of
// negative products toward zero.
TEST(ConvolutionFilters, WorkedValues) {
    const auto centre90 = [] {
        return zonesWithB(3, 3, [](int x, int y) { return grey(x == 1 && y == 1 ? 90 : 0); });
    };
    struct Case {
        const char* name;
        std::function<ImageZones()> picture;
        Filter filter;
        std::vector<Expect> expected;
    };
    const std::vector<Case> cases = {
        {"blur 1, centre 90: 90/9, 90/6, 90/4",
         centre90,
         blur(1),
         {{1, 1, grey(10)},
          {1, 0, grey(15)},
          {0, 1, grey(15)},
          {2, 1, grey(15)},
          {1, 2, grey(15)},
          {0, 0, grey(23)},
          {2, 0, grey(23)},
          {0, 2, grey(23)},
          {2, 2, grey(23)}}},
        {"blur 2, centre 90: 180/10, 90/7, 90/5",
         centre90,
         blur(2),
         {{1, 1, grey(18)}, {1, 0, grey(13)}, {0, 0, grey(18)}}},
        {"sharpness, flat 100: -100 counts as -99",
         [] { return flatB(5, 4, grey(100)); },
         sharpness,
         {{2, 2, grey(104)},
          {1, 1, grey(104)},
          {0, 2, grey(102)},
          {2, 0, grey(102)},
          {4, 1, grey(102)},
          {2, 3, grey(102)},
          {0, 0, grey(101)},
          {4, 3, grey(101)}}},
        {"sharpness, flat 0",
         [] { return flatB(3, 3, grey(0)); },
         sharpness,
         {{1, 1, grey(0)}, {0, 0, grey(0)}, {1, 0, grey(0)}}},
        {"sharpness, flat 253 clamps inside",
         [] { return flatB(3, 3, grey(253)); },
         sharpness,
         {{1, 1, grey(255)}, {1, 0, grey(255)}, {0, 0, grey(254)}}},
        // Inside the weights sum to 0; left column and bottom row to -1 (the
        // sign flips), right column and top row to +1; top-right corner to
        // +2, bottom-left to -2, the other two corners to 0.
        {"emboss 1, flat 100",
         [] { return flatB(4, 4, grey(100)); },
         emboss1,
         {{1, 1, grey(130)},
          {2, 2, grey(130)},
          {0, 1, grey(226)},
          {1, 3, grey(226)},
          {3, 2, grey(229)},
          {2, 0, grey(229)},
          {0, 0, grey(129)},
          {3, 3, grey(129)},
          {3, 0, grey(228)},
          {0, 3, grey(227)}}},
        {"emboss 1, flat 0",
         [] { return flatB(3, 3, grey(0)); },
         emboss1,
         {{1, 1, grey(128)}, {0, 0, grey(128)}}},
        {"emboss 1, colour channels apart",
         [] { return flatB(3, 3, rgb(0, 50, 200)); },
         emboss1,
         {{1, 1, rgb(128, 130, 130)}, {0, 1, rgb(128, 176, 255)}}},
        {"emboss 2, flat 100", [] { return flatB(3, 3, grey(100)); }, emboss2, {{1, 1, grey(130)}}},
        // Left column: sum 2 - c, weights -1, so (0, 50, 200) gives (0, 48,
        // 198) and the grey trunc(28.176 + 22.572 + 0.5) = 51.
        {"emboss 2, sign flip then grey",
         [] { return flatB(3, 3, rgb(0, 50, 200)); },
         emboss2,
         {{0, 1, grey(179)}}},
        // Only the right neighbour (38) is set: the sum is -37, whose grey
        // -36.5 rounds toward zero to -36.
        {"emboss 2, negative grey rounds toward zero",
         [] {
             return zonesWithB(3, 3, [](int x, int y) { return grey(x == 2 && y == 1 ? 38 : 0); });
         },
         emboss2,
         {{1, 1, grey(92)}}},
        {"emboss 1, same picture",
         [] {
             return zonesWithB(3, 3, [](int x, int y) { return grey(x == 2 && y == 1 ? 38 : 0); });
         },
         emboss1,
         {{1, 1, grey(91)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageZones zones = c.picture();
        const Grid& out = run(zones, c.filter);
        for (const Expect& e : c.expected)
            EXPECT_EQ(out[e.x][e.y], e.c) << e.x << "," << e.y;
    }
}

// A single 1 in box 1005 (dialog row 0, column 1) is W[0][1]: C[x][y] =
// B[x - 2][y - 1], black where that pixel lies outside (no in-picture
// weight, sum 0): the typed matrix is applied transposed.
TEST(ConvolutionFilters, SpecialSingleOneShiftsTransposed) {
    std::array<int, kSpecialValueCount> values{};
    values[1] = 1;
    ImageZones zones = noiseB(6, 5, 8);
    const Grid& out = run(zones, special(values));
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y) {
            const Color expected = x >= 2 && y >= 1 ? zones.gridB[x - 2][y - 1] : Color();
            EXPECT_EQ(out[x][y], expected) << x << "," << y;
        }
}

// Invariants: every blur keeps a flat picture flat, borders included; a
// 1 x 1 window holds only the centre; the identity matrix copies B; an
// all-zero matrix makes C black.
TEST(ConvolutionFilters, Invariants) {
    std::array<int, kSpecialValueCount> identity{};
    identity[12] = 1; // box 1016, the centre
    ImageZones copied = noiseB(6, 5, 3);
    EXPECT_EQ(run(copied, special(identity)), copied.gridB);

    for (int choice = 1; choice <= 4; ++choice) {
        SCOPED_TRACE(choice);
        for (Color c : {rgb(0, 0, 0), rgb(7, 128, 255), rgb(255, 255, 255)}) {
            ImageZones zones = flatB(5, 3, c);
            EXPECT_EQ(run(zones, blur(choice)), zones.gridB);
        }
    }
    const Color pixel = rgb(12, 200, 99);
    const std::vector<std::pair<Filter, Color>> onePixel = {
        {blur(3), pixel},     {sharpness, pixel},     {emboss1, grey(128)},
        {emboss2, grey(128)}, {special({}), grey(0)},
    };
    for (const auto& [filter, expected] : onePixel) {
        ImageZones zones = flatB(1, 1, pixel);
        EXPECT_EQ(run(zones, filter)[0][0], expected);
    }
    ImageZones zones = noiseB(4, 4, 5);
    const Grid& out = run(zones, special({}));
    EXPECT_EQ(out, Grid(4, 4));
}

// Any integer is a valid matrix value: weights at the ends of the 32-bit
// range neither overflow nor wrap.
TEST(ConvolutionFilters, SpecialWithExtremeWeights) {
    std::array<int, kSpecialValueCount> allMax{};
    allMax.fill(INT_MAX);
    ImageZones flat = flatB(6, 6, rgb(200, 0, 255));
    EXPECT_EQ(run(flat, special(allMax)), flat.gridB);

    std::array<int, kSpecialValueCount> centreMin{};
    centreMin[12] = INT_MIN;
    centreMin[0] = INT_MAX;
    ImageZones zones = flatB(5, 5, grey(255));
    const Grid& out = run(zones, special(centreMin));
    // (INT_MAX * 255 + INT_MIN * 255 + 1) / -1 = 254 where both weigh in;
    // the centre alone divides back to 255.
    EXPECT_EQ(out[2][2], grey(254));
    EXPECT_EQ(out[0][0], grey(255));
}

} // namespace
