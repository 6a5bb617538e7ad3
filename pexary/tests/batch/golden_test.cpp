// A fixed set of runs touching every step. Each run's record (exit status,
// what it printed, and the saved picture's size, checksum and pixel
// statistics) is kept as a text file in golden/, named after the case; any
// change to what a step prints or computes shows as changed lines there.
// WORKBENCH_UPDATE_GOLDENS=1 rewrites the files after an intended change.

#include "GoldenRecord.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testfiles;

namespace {

Rgb pattern(int x, int y) {
    return {(5 * x + 3 * y) % 256, (x * y + 17) % 256, (x ^ (2 * y)) & 255};
}

struct GoldenCase {
    const char* name;
    std::vector<std::string> arguments; // "in.bmp" and "dipole.cfg" are in the working folder
};

void PrintTo(const GoldenCase& run, std::ostream* os) {
    *os << run.name;
}

std::vector<std::string> onB(std::vector<std::string> steps) {
    std::vector<std::string> all = {"--open", "in.bmp", "--select", "7,5"};
    all.insert(all.end(), steps.begin(), steps.end());
    all.insert(all.end(), {"--save", "out.bmp"});
    return all;
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRun, PrintsAndSavesAsRecorded) {
    const GoldenCase& run = GetParam();
    golden::Scratch dir;
    writeFile(dir.path() / "in.bmp", bmpFile(61, 47, pattern));
    fs::copy_file(fs::path(PEXARY_SAMPLES_DIR) / "dipole.cfg", dir.path() / "dipole.cfg");
    const golden::Run result = golden::runProgram(PEXARY_EXECUTABLE, run.arguments, dir.path(),
                                                  {.workingFolder = dir.path()});
    EXPECT_TRUE(
        golden::matchesGoldenFile(fs::path(GOLDEN_DIR) / (std::string(run.name) + ".txt"),
                                  golden::record(run.arguments, result, dir.path() / "out.bmp")));
}

// The harness itself: a failure must name the changed lines and only them.
TEST(GoldenHarness, DiffShowsWhatChanged) {
    struct Case {
        const char* expected;
        const char* actual;
        const char* diff;
    };
    const Case cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"a\nb\nc\nd\ne\nf\n", "a\nb\nc\nd\ne\nF\n", "  ...\n  d\n  e\n- f\n+ F\n"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "  ...\n  7\n  8\n+ 9\n"},
        {"x\n", "x", "the texts differ only in their final newline\n"},
        {"", "new\n", "+ new\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(golden::lineDiff(c.expected, c.actual), c.diff) << c.expected << "|" << c.actual;
}

TEST(GoldenHarness, PictureStatisticsReadTheRowsBottomUp) {
    golden::Scratch dir;
    // 2 x 2: bottom row stored first; only the top left pixel is red.
    writeFile(dir.path() / "p.bmp", bmpFile(2, 2, [](int x, int y) {
                  return x == 0 && y == 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 0};
              }));
    const std::string text = golden::describePicture(dir.path() / "p.bmp");
    EXPECT_NE(text.find("size: 2 x 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("red   min   0  mean  63.750  max 255\n"), std::string::npos) << text;
    EXPECT_NE(text.find("| 255,  0,  0           -   0,  0,  0           -\n"), std::string::npos)
        << text;
    EXPECT_EQ(golden::describePicture(dir.path() / "none.bmp"), "picture: none\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryStep, GoldenRun, ::testing::Values(
    GoldenCase{"help", {"--help"}},
    GoldenCase{"list_steps", {"--list-steps"}},
    GoldenCase{"usage_error", {"--gamma", "11"}},
    GoldenCase{"unknown_step", {"--sepia"}},
    GoldenCase{"disabled_step", {"--new", "--negative"}},
    GoldenCase{"missing_file", {"--open", "nothing.bmp"}},
    GoldenCase{"copy_b_to_c", onB({"--copy-b-to-c"})},
    GoldenCase{"copy_c_to_b", onB({"--negative", "--copy-c-to-b", "--emboss1"})},
    GoldenCase{"click", {"--open", "in.bmp", "--click", "40,30", "--black-and-white", "--save", "out.bmp"}},
    GoldenCase{"black_and_white", onB({"--black-and-white"})},
    GoldenCase{"negative", onB({"--negative"})},
    GoldenCase{"delete_r", onB({"--delete-r"})},
    GoldenCase{"delete_g", onB({"--delete-g"})},
    GoldenCase{"delete_b", onB({"--delete-b"})},
    GoldenCase{"gamma", onB({"--gamma", "0.45"})},
    GoldenCase{"brightness", onB({"--brightness", "-40"})},
    GoldenCase{"contrast", onB({"--contrast", "1.7"})},
    GoldenCase{"blur", onB({"--blur", "3"})},
    GoldenCase{"sharpness", onB({"--sharpness"})},
    GoldenCase{"special", onB({"--special", "0,1,0,1,0,1,-2,3,-2,1,0,3,-4,3,0,1,-2,3,-2,1,0,1,0,1,0"})},
    GoldenCase{"emboss1", onB({"--emboss1"})},
    GoldenCase{"emboss2", onB({"--emboss2"})},
    GoldenCase{"threshold", onB({"--threshold", "2,3,4"})},
    GoldenCase{"ordered", onB({"--ordered", "3,4,5,8"})},
    GoldenCase{"floyd_steinberg", onB({"--floyd-steinberg", "2,5,3"})},
    GoldenCase{"matrix_edges", onB({"--matrix-edges", "30"})},
    GoldenCase{"roberts_edges", onB({"--roberts-edges", "20"})},
    GoldenCase{"sobel_edges", onB({"--sobel-edges", "60"})},
    GoldenCase{"watercolor", onB({"--watercolor"})},
    GoldenCase{"zoom", onB({"--zoom"})},
    GoldenCase{"run", onB({"--config", "dipole.cfg", "--run", "9,7,5"})},
    GoldenCase{"run_switches", onB({"--config", "dipole.cfg", "--absorption", "off", "--emission", "on",
                             "--run", "6,6,6"})},
    GoldenCase{"run_without_config", onB({"--run", "4,4,4"})},
    GoldenCase{"quiet_run", {"--quiet", "--open", "in.bmp", "--select", "0,0", "--config", "dipole.cfg",
                      "--run", "5,5,5", "--save", "out.bmp"}},
    GoldenCase{"export_import", {"--open", "in.bmp", "--select", "7,5", "--negative", "--export", "c.png",
                          "--import", "c.png", "--select", "0,0", "--copy-b-to-c", "--save", "out.bmp"}},
    GoldenCase{"export_bmp", {"--open", "in.bmp", "--select", "7,5", "--negative", "--export", "out.bmp"}},
    GoldenCase{"import_missing", {"--import", "nothing.png"}},
    // Both switches start off, so the two runs above leave zone C a copy
    // of zone B; these render with absorption and emission on.
    GoldenCase{"run_both_switches", onB({"--config", "dipole.cfg", "--absorption", "on", "--emission", "on",
                                  "--run", "9,7,5"})},
    GoldenCase{"quiet_run_both_switches", {"--quiet", "--open", "in.bmp", "--select", "0,0", "--config", "dipole.cfg",
                                    "--absorption", "on", "--emission", "on", "--run", "5,5,5",
                                    "--save", "out.bmp"}}
));
// clang-format on

} // namespace
