// Every batch step on small inputs. Each run's record (exit status, what it
// printed, and the saved picture's size, checksum and pixel statistics) is a
// text file in golden/, named after the case; a change in any byte of any
// step's output shows as changed lines there. WORKBENCH_UPDATE_GOLDENS=1
// rewrites the files after an intended change.

#include "GoldenRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Messages name files as given: the runs use names relative to the working
// folder, so the records do not depend on where the tree is checked out.
constexpr const char* kPicture = "shapes-200x150.bmp";
constexpr const char* kBig = "rings-451x377.bmp";
constexpr const char* kConfig = "corvane-dipole.cfg";

struct GoldenCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

// --open, --select 0,0, then the steps.
std::vector<std::string> OnB(std::vector<std::string> steps) {
    std::vector<std::string> all = {"--open", kPicture, "--select", "0,0"};
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

std::vector<std::string> Saved(std::vector<std::string> steps) {
    std::vector<std::string> all = OnB(std::move(steps));
    all.insert(all.end(), {"--save", "out.bmp"});
    return all;
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRun, PrintsAndSavesAsRecorded) {
    const GoldenCase& c = GetParam();
    golden::Scratch dir;
    for (const char* f : {kPicture, kBig, kConfig}) {
        fs::copy_file(fs::path(CORVANE_SAMPLES_DIR) / f, dir.path() / f);
    }
    const golden::Run run = golden::runProgram(CORVANE_EXECUTABLE, c.arguments, dir.path(),
                                               {.workingFolder = dir.path()});
    EXPECT_TRUE(
        golden::matchesGoldenFile(fs::path(GOLDEN_DIR) / (std::string(c.name) + ".txt"),
                                  golden::record(c.arguments, run, dir.path() / "out.bmp")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryStep, GoldenRun, ::testing::Values(
    GoldenCase{"help", {"--help"}},
    GoldenCase{"list_steps", {"--list-steps"}},
    GoldenCase{"version", {"--version"}},
    GoldenCase{"unknown_option", {"--bogus"}},
    GoldenCase{"copy_right", Saved({"--copy-right"})},
    GoldenCase{"save_empty_c", Saved({})},
    GoldenCase{"new_save", {"--new", "--save", "out.bmp"}},
    GoldenCase{"select_big", {"--open", kBig, "--select", "40,20", "--copy-right", "--save", "out.bmp"}},
    GoldenCase{"click_big", {"--open", kBig, "--click", "100,80", "--copy-right", "--save", "out.bmp"}},
    GoldenCase{"desaturate", Saved({"--desaturate"})},
    GoldenCase{"invert", Saved({"--invert"})},
    GoldenCase{"ordered_dithering", Saved({"--ordered-dithering"})},
    GoldenCase{"floyd_steinberg", Saved({"--floyd-steinberg", "3,2,5"})},
    GoldenCase{"floyd_steinberg_out_of_range", OnB({"--floyd-steinberg", "1,2,3"})},
    GoldenCase{"double", Saved({"--double"})},
    GoldenCase{"roberts", Saved({"--roberts", "30"})},
    GoldenCase{"sobel", Saved({"--sobel", "20"})},
    GoldenCase{"sobel_out_of_range", OnB({"--sobel", "400"})},
    GoldenCase{"blur", Saved({"--blur"})},
    GoldenCase{"sharpen", Saved({"--sharpen"})},
    GoldenCase{"emboss", Saved({"--emboss"})},
    GoldenCase{"watercolor", Saved({"--watercolor"})},
    GoldenCase{"copy_left_chain", Saved({"--invert", "--copy-left", "--blur"})},
    GoldenCase{"switch_without_config", OnB({"--absorption", "off"})},
    GoldenCase{"render_absorption_off", Saved({"--config", kConfig, "--absorption", "off", "--render", "6,5,4"})},
    GoldenCase{"render_emission_off", Saved({"--config", kConfig, "--emission", "off", "--render", "4,6,3"})},
    // Both switches start on: this one renders with absorption and emission.
    GoldenCase{"render_both_switches", Saved({"--config", kConfig, "--render", "5,5,5"})},
    GoldenCase{"render_zero_step", OnB({"--config", kConfig, "--render", "0,5,5"})},
    GoldenCase{"render_without_config", OnB({"--render", "5,5,5"})},
    GoldenCase{"missing_config", {"--config", "missing.cfg"}},
    GoldenCase{"missing_picture", {"--open", "missing.bmp"}},
    GoldenCase{"sobel_not_a_number", OnB({"--sobel", "x"})},
    GoldenCase{"export_import", Saved({"--invert", "--export", "out.png", "--import", "out.png", "--select", "0,0", "--copy-right"})},
    GoldenCase{"export_bmp", {"--open", kBig, "--select", "40,20", "--blur", "--export", "out.bmp"}},
    GoldenCase{"import_missing", {"--import", "missing.png"}},
    GoldenCase{"export_nothing", {"--new", "--export", "out.png"}}
));
// clang-format on

} // namespace
