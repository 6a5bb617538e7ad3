// The convolution, dithering, edge, watercolor and zoom steps run by the real
// program with no display, each compared byte for byte with the operation
// called on the pixel store, and their parameter refusals.

#include "filters/DitheringParams.h"
#include "filters/EdgeParams.h"
#include "filters/Watercolor.h"
#include "filters/Zoom.h"
#include "support/BatchTestSupport.h"

#include "filters/ConvolutionParams.h"
#include "store/CPexaryDoc.h"
#include "support/PixelBuffer.h"

#include <functional>

using namespace batchtest;

namespace {

using Operation = std::function<void(ImageZones&, ZoneSurface& zoneB, ZoneSurface& zoneC)>;

// One row of the comparison: the same work expressed twice, as command-line arguments and as
// direct calls. The test extracts the selection before it calls reference, and reference must
// leave its result in zone C, since the saved picture is what gets compared.
struct Step {
    const char* name;
    std::vector<std::string> arguments; // after --open and --select
    Operation reference;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Step;
// a failing row is then shown by its name.
void PrintTo(const Step& row, std::ostream* os) {
    *os << row.name;
}

// Each channel follows its own formula and x and y weigh differently, so swapped channels or axes
// change the picture. For non-negative coordinates the values stay within 0 to 255: at (30,20)
// they are 230, 2800 % 256 = 240, and 30 ^ 20 = 10.
Rgb pattern(int x, int y) {
    return {(7 * x + y) % 256, (3 * x * x + 5 * y) % 256, (x ^ y) & 255};
}

class FilterStep : public ::testing::TestWithParam<Step> {};

TEST_P(FilterStep, MatchesTheOperation) {
    ScratchFolder dir;
    const std::string in = dir / "in.bmp";
    // Large enough for a full 350 x 350 zone at 30,20, which ends at 380,370 and so inside the
    // picture.
    writeFile(in, bmpFile(420, 390, pattern));
    std::vector<std::string> arguments = {"--open", in, "--select", "30,20"};
    const Step& step = GetParam();
    arguments.insert(arguments.end(), step.arguments.begin(), step.arguments.end());
    arguments.push_back("--save");
    arguments.push_back(dir / "batch.bmp");
    const RunResult run = runPexary(arguments, dir.path());
    // Stops here on failure, because without batch.bmp the comparison below would mean nothing.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    CPexaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(in));
    PixelBuffer zoneB(350, 350);
    PixelBuffer zoneC(350, 350);
    // Same position as --select above. The selection must be placed and extracted before the
    // reference runs, or the operation would not work on the pixels the program used.
    doc.zones.moveSelectionTo(30, 20);
    doc.zones.extractSelection(zoneB);
    step.reference(doc.zones, zoneB, zoneC);
    ASSERT_TRUE(doc.OnSaveDocument(dir / "reference.bmp"));
    // Compares whole files, headers and row padding included; a mismatch reports only that they
    // differ.
    EXPECT_TRUE(readFile(dir / "batch.bmp") == readFile(dir / "reference.bmp"));
}

// A 5 x 5 kernel stored row by row, index = 5 * row + column: 12 is row 2, column 2, and 20 is row
// 4, column 0. The entries are not symmetric, so a transposed or flipped kernel gives another
// picture.
std::array<int, kSpecialValueCount> specialValues() {
    std::array<int, kSpecialValueCount> v{};
    v[1] = 2;  // row 0, column 1
    v[12] = 5; // the centre
    v[20] = -1;
    return v;
}

// Builds the --special argument from the same array the reference uses, so the two cannot drift
// apart. It starts "0,2,0" and has no trailing comma.
std::string specialText() {
    std::string text;
    for (int v : specialValues()) {
        if (!text.empty())
            text += ',';
        text += std::to_string(v);
    }
    return text;
}

// Row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Steps, FilterStep,
    ::testing::Values(
        Step{"Blur3",
             {"--blur", "3"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 // The option counts kernels from 1 and the array from 0, so --blur 3 is index 2.
                 z.setPictureC(Blur(z, kBlurKernels[2]), c);
             }},
        Step{"Sharpness",
             {"--sharpness"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 z.setPictureC(Sharpness(z, kSharpnessKernel), c);
             }},
        Step{"Special",
             {"--special", specialText()},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 z.setPictureC(Special(z, specialMatrix(specialValues())), c);
             }},
        Step{"Emboss1",
             {"--emboss1"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) { z.setPictureC(Emboss1(z), c); }},
        Step{"Emboss2",
             {"--emboss2"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) { z.setPictureC(Emboss2(z), c); }},
        Step{"Threshold",
             {"--threshold", "2,255,3"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 // 2 and 255 are the two ends of the accepted range, so this row also shows that
                 // both are allowed.
                 z.setPictureC(ThresholdDithering(z, 2, 255, 3), c);
             }},
        Step{"Ordered",
             {"--ordered", "2,3,4,5"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 // Four different numbers in the order R,G,B,SIZE, so a mix-up between them would
                 // show.
                 z.setPictureC(OrderedDithering(z, 2, 3, 4, 5), c);
             }},
        Step{"FloydSteinberg",
             {"--floyd-steinberg", "2,3,4"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 z.setPictureC(FloydSteinberg(z, 2, 3, 4), c);
             }},
        Step{"MatrixEdges",
             {"--matrix-edges", "45"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 z.setPictureC(MatrixEdges(z, 45), c);
             }},
        Step{"RobertsEdgesLevelZero",
             {"--roberts-edges", "0"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 // Zero is a real level and must not be taken for a missing one.
                 z.setPictureC(RobertsEdges(z, 0), c);
             }},
        Step{"SobelEdgesAbove500",
             {"--sobel-edges", "900"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) {
                 z.setPictureC(SobelEdges(z, 900), c);
             }},
        Step{"Watercolor",
             {"--watercolor"},
             [](ImageZones& z, ZoneSurface&, ZoneSurface& c) { z.setPictureC(Watercolor(z), c); }},
        Step{"ZoomTwice",
             {"--zoom", "--copy-c-to-b", "--zoom"},
             [](ImageZones& z, ZoneSurface& b, ZoneSurface& c) {
                 z.setPictureC(Zoom(z), c);
                 // Makes the first result the source of the second zoom, as --copy-c-to-b does;
                 // without it the second zoom would start again from the original selection.
                 z.copyCtoB(b);
                 z.setPictureC(Zoom(z), c);
             }}),
    [](const auto& info) { return info.param.name; });

struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    std::string firstLine;
};

void PrintTo(const Refusal& row, std::ostream* os) {
    *os << row.name;
}

// A separate fixture, since a parameterized fixture is tied to one parameter type.
class FilterStepRefusal : public ::testing::TestWithParam<Refusal> {};

// A parameter outside the dialog's range is a usage error: no step runs.
TEST_P(FilterStepRefusal, IsAUsageError) {
    ScratchFolder dir;
    // The picture and the selection are valid, which leaves the step's parameter as the reason for
    // the refusal.
    writeFile(dir / "in.bmp", bmpFile(8, 8, pattern));
    std::vector<std::string> arguments = {"--open", dir / "in.bmp", "--select", "0,0"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    arguments.push_back("--save");
    arguments.push_back(dir / "out.bmp");
    const RunResult run = runPexary(arguments, dir.path());
    // Status 2 marks a usage error, distinct from the 1 that failures during a run return.
    EXPECT_EQ(run.status, 2);
    // Only the first line is compared; if there is no newline, find gives npos and substr takes
    // the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), GetParam().firstLine);
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
}

// Range rows sit just outside a limit, such as 0 and 5 for 1 to 4. A wrong number of values gets
// the "expected" message quoting the input, and 4.5 is refused as a non-integer before any range
// is mentioned.
INSTANTIATE_TEST_SUITE_P(
    Ranges, FilterStepRefusal,
    ::testing::Values(
        Refusal{
            "BlurKernel5", {"--blur", "5"}, "pexary: --blur: Enter an integer between 1 and 4."},
        Refusal{
            "BlurKernel0", {"--blur", "0"}, "pexary: --blur: Enter an integer between 1 and 4."},
        Refusal{"ThresholdOneLevel",
                {"--threshold", "2,1,2"},
                "pexary: --threshold: G: Enter an integer between 2 and 255."},
        Refusal{"FloydSteinbergTooManyLevels",
                {"--floyd-steinberg", "2,2,256"},
                "pexary: --floyd-steinberg: B: Enter an integer between 2 and 255."},
        Refusal{"OrderedSizeBelow4",
                {"--ordered", "2,2,2,3"},
                "pexary: --ordered: SIZE: Enter an integer between 4 and 1024."},
        Refusal{"OrderedWithoutSize",
                {"--ordered", "2,2,2"},
                "pexary: --ordered: expected R,G,B,SIZE, not '2,2,2'"},
        Refusal{"SpecialWith24Values",
                {"--special", "0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0"},
                "pexary: --special: expected "
                "V0,V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,V11,V12,V13,V14,V15,V16,V17,V18,V19,V20,"
                "V21,V22,V23,V24, not '0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0'"},
        Refusal{"SobelNegativeLevel",
                {"--sobel-edges", "-1"},
                "pexary: --sobel-edges: Enter an integer between 0 and 2147483647."},
        Refusal{"MatrixLevelNotInteger",
                {"--matrix-edges", "4.5"},
                "pexary: --matrix-edges: Enter an integer."}),
    [](const auto& info) { return info.param.name; });

} // namespace
