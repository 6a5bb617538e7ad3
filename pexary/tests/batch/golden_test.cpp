// A fixed set of runs touching every step, each reduced to a fingerprint of
// its exit status, standard output, standard error and the saved picture.
// Any change to what a step prints or computes changes a fingerprint.

#include "support/BatchTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace batchtest;

namespace {

std::uint64_t fingerprint(std::uint64_t h, const std::string& bytes) {
    // FNV-1a, 64 bits; the length goes in first so adjacent parts cannot trade bytes.
    const auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (int i = 0; i < 8; ++i)
        mix((unsigned char)(bytes.size() >> (8 * i)));
    for (unsigned char c : bytes)
        mix(c);
    return h;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Rgb pattern(int x, int y) {
    return {(5 * x + 3 * y) % 256, (x * y + 17) % 256, (x ^ (2 * y)) & 255};
}

struct RecordedRun {
    const char* name;
    std::vector<std::string> arguments; // "in.bmp" and "dipole.cfg" are in the working folder
    std::uint64_t expected;
};

void PrintTo(const RecordedRun& run, std::ostream* os) {
    *os << run.name;
}

std::vector<std::string> onB(std::vector<std::string> steps) {
    std::vector<std::string> all = {"--open", "in.bmp", "--select", "7,5"};
    all.insert(all.end(), steps.begin(), steps.end());
    all.insert(all.end(), {"--save", "out.bmp"});
    return all;
}

class GoldenRun : public ::testing::TestWithParam<RecordedRun> {};

TEST_P(GoldenRun, PrintsAndSavesAsRecorded) {
    const RecordedRun& run = GetParam();
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(61, 47, pattern));
    fs::copy_file(fs::path(PEXARY_SAMPLES_DIR) / "dipole.cfg", dir / "dipole.cfg");
    const RunResult result = runPexary(run.arguments, dir.path(), {0, 0, dir.path()});
    std::uint64_t h = 14695981039346656037ull;
    h = fingerprint(h, std::to_string(result.status));
    h = fingerprint(h, result.out);
    h = fingerprint(h, result.err);
    h = fingerprint(h, slurp(dir / "out.bmp"));
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llxull", (unsigned long long)h);
    EXPECT_EQ(h, run.expected) << "fingerprint " << text << "\nstatus " << result.status
                               << "\nout:\n"
                               << result.out << "\nerr:\n"
                               << result.err;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryStep, GoldenRun, ::testing::Values(
    RecordedRun{"help", {"--help"}, 0x392bd278e4f9cefcull},
    RecordedRun{"usage_error", {"--gamma", "11"}, 0x61e10e89a19a468bull},
    RecordedRun{"unknown_step", {"--sepia"}, 0xed7ce798ed8b6b60ull},
    RecordedRun{"disabled_step", {"--new", "--negative"}, 0xb7aebd14c95211aaull},
    RecordedRun{"missing_file", {"--open", "nothing.bmp"}, 0xe934ce2214ca62b1ull},
    RecordedRun{"copy_b_to_c", onB({"--copy-b-to-c"}), 0x74740bbf9d35b97cull},
    RecordedRun{"copy_c_to_b", onB({"--negative", "--copy-c-to-b", "--emboss1"}), 0x3cf2e02b4e23f272ull},
    RecordedRun{"click", {"--open", "in.bmp", "--click", "40,30", "--black-and-white", "--save", "out.bmp"}, 0x099bbd2f6759fdd0ull},
    RecordedRun{"black_and_white", onB({"--black-and-white"}), 0x099bbd2f6759fdd0ull},
    RecordedRun{"negative", onB({"--negative"}), 0x1c8fb15640ad9cf9ull},
    RecordedRun{"delete_r", onB({"--delete-r"}), 0x337c150aec69b5a1ull},
    RecordedRun{"delete_g", onB({"--delete-g"}), 0x5213add5a25306abull},
    RecordedRun{"delete_b", onB({"--delete-b"}), 0x653e2cc6f50c41a6ull},
    RecordedRun{"gamma", onB({"--gamma", "0.45"}), 0x884cd54e2ea6416aull},
    RecordedRun{"brightness", onB({"--brightness", "-40"}), 0xaee2d4890fa3d75aull},
    RecordedRun{"contrast", onB({"--contrast", "1.7"}), 0x5e8768e32352354eull},
    RecordedRun{"blur", onB({"--blur", "3"}), 0xda32b4776c786a67ull},
    RecordedRun{"sharpness", onB({"--sharpness"}), 0x0f9ff1babfa7204aull},
    RecordedRun{"special", onB({"--special", "0,1,0,1,0,1,-2,3,-2,1,0,3,-4,3,0,1,-2,3,-2,1,0,1,0,1,0"}), 0x1413a50a8d9b6d59ull},
    RecordedRun{"emboss1", onB({"--emboss1"}), 0xa884be0f822d766full},
    RecordedRun{"emboss2", onB({"--emboss2"}), 0x86c91e2346158ed8ull},
    RecordedRun{"threshold", onB({"--threshold", "2,3,4"}), 0xf3b32df760b17600ull},
    RecordedRun{"ordered", onB({"--ordered", "3,4,5,8"}), 0x10d16bad39abe352ull},
    RecordedRun{"floyd_steinberg", onB({"--floyd-steinberg", "2,5,3"}), 0xa052d0ceee0dc34bull},
    RecordedRun{"matrix_edges", onB({"--matrix-edges", "30"}), 0xd1f58fe9fb10cafeull},
    RecordedRun{"roberts_edges", onB({"--roberts-edges", "20"}), 0xcacec0357502f24cull},
    RecordedRun{"sobel_edges", onB({"--sobel-edges", "60"}), 0xdac49b68001b69f2ull},
    RecordedRun{"watercolor", onB({"--watercolor"}), 0xc8082d8f2b1c9a33ull},
    RecordedRun{"zoom", onB({"--zoom"}), 0x02126a385fa5ffeeull},
    RecordedRun{"run", onB({"--config", "dipole.cfg", "--run", "9,7,5"}), 0x74740bbf9d35b97cull},
    RecordedRun{"run_switches", onB({"--config", "dipole.cfg", "--absorption", "off", "--emission", "on",
                             "--run", "6,6,6"}), 0x21f0111d0c3cbefeull},
    RecordedRun{"run_without_config", onB({"--run", "4,4,4"}), 0x408a601c307b1b75ull},
    RecordedRun{"quiet_run", {"--quiet", "--open", "in.bmp", "--select", "0,0", "--config", "dipole.cfg",
                      "--run", "5,5,5", "--save", "out.bmp"}, 0x74740bbf9d35b97cull},
    RecordedRun{"export_import", {"--open", "in.bmp", "--select", "7,5", "--negative", "--export", "c.png",
                          "--import", "c.png", "--select", "0,0", "--copy-b-to-c", "--save", "out.bmp"}, 0x1c8fb15640ad9cf9ull},
    RecordedRun{"export_bmp", {"--open", "in.bmp", "--select", "7,5", "--negative", "--export", "out.bmp"}, 0x1c8fb15640ad9cf9ull},
    RecordedRun{"import_missing", {"--import", "nothing.png"}, 0x8a771f476c75c0cbull}
));
// clang-format on

} // namespace
