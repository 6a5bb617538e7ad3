// Chains of steps run by the real program with no display, compared byte for
// byte with the same chain carried out on the pixel store directly.

#include "filters/ChannelParams.h"
#include "support/BatchTestSupport.h"

#include "store/CPexaryDoc.h"
#include "support/PixelBuffer.h"

#include <cstdio>
#include <functional>
#include <map>

using namespace batchtest;

namespace {

// Each channel varies differently with x and y, so a shifted selection or swapped channels change
// the bytes. At (37, 21) this gives (24, 216, 48).
Rgb pattern(int x, int y) {
    return {(7 * x + y) % 256, (3 * x + 5 * y) % 256, (x ^ y) & 255};
}

// A malformed point fails the test without stopping it, and a coordinate that was not read stays
// 0.
std::pair<int, int> point(const std::string& text) {
    int x = 0;
    int y = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d,%d", &x, &y), 2) << text;
    return {x, y};
}

// The chain carried out on a document with the pixel store's operations,
// step by step as the menu commands do them, then zone C written to `saveTo`.
void referenceChain(const std::vector<std::string>& steps, const std::string& saveTo) {
    CPexaryDoc doc;
    PixelBuffer zoneB(350, 350);
    PixelBuffer zoneC(350, 350);
    // A reference, so the operations below see the zones as --open and --new leave them.
    ImageZones& z = doc.zones;
    using Op = std::function<void(const std::string&)>;
    // The operations capture this function's locals by reference and must not outlive the call.
    // The ASSERT in --open leaves just its own lambda: the test is marked failed, but the loop
    // goes on to the next step.
    const std::map<std::string, Op> ops = {
        {"--open", [&](const std::string& file) { ASSERT_TRUE(doc.OnOpenDocument(file)); }},
        {"--new", [&](const std::string&) { doc.OnNewDocument(); }},
        {"--select",
         [&](const std::string& p) {
             // Top-left clamped to 0 first, then to the far edge.
             auto [x, y] = point(p);
             x = std::max(x, 0);
             // The far edge is applied last and wins if the bounds conflict: -5 becomes 0 and
             // stays there unless srcWidth - selWidth is negative.
             x = std::min(x, z.srcWidth - z.selWidth);
             y = std::max(y, 0);
             y = std::min(y, z.srcHeight - z.selHeight);
             z.selX = x;
             z.selY = y;
             z.extractSelection(zoneB);
         }},
        {"--click",
         [&](const std::string& p) {
             // The release places the selection from the raw point.
             const auto [x, y] = point(p);
             z.placeSelection(x, y, 0, 0, doc.gap);
             z.extractSelection(zoneB);
         }},
        {"--copy-b-to-c", [&](const std::string&) { z.copyBtoC(zoneC); }},
        {"--copy-c-to-b", [&](const std::string&) { z.copyCtoB(zoneB); }},
        {"--black-and-white", [&](const std::string&) { z.setPictureC(BlackAndWhite(z), zoneC); }},
        {"--negative", [&](const std::string&) { z.setPictureC(Negative(z), zoneC); }},
        {"--delete-r", [&](const std::string&) { z.setPictureC(DeleteRCanal(z), zoneC); }},
        {"--delete-g", [&](const std::string&) { z.setPictureC(DeleteGCanal(z), zoneC); }},
        {"--delete-b", [&](const std::string&) { z.setPictureC(DeleteBCanal(z), zoneC); }},
        {"--gamma",
         [&](const std::string& v) { z.setPictureC(GammaCorrection(z, std::stod(v)), zoneC); }},
        {"--brightness",
         [&](const std::string& v) { z.setPictureC(Brightness(z, std::stoi(v)), zoneC); }},
        {"--contrast",
         [&](const std::string& v) { z.setPictureC(Contrast(z, std::stod(v)), zoneC); }},
        {"--absorption", [](const std::string&) {}},
        {"--emission", [](const std::string&) {}},
    };
    // Steps that take the following list entry as their parameter. One left out here would run
    // with an empty string, and its parameter would then be looked up as a step and fail.
    const std::vector<std::string> withParameter = {"--open",       "--select",     "--click",
                                                    "--gamma",      "--brightness", "--contrast",
                                                    "--absorption", "--emission"};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto op = ops.find(steps[i]);
        // Stops before the end iterator is dereferenced below.
        ASSERT_NE(op, ops.end()) << steps[i];
        const bool takes =
            std::find(withParameter.begin(), withParameter.end(), steps[i]) != withParameter.end();
        // The increment consumes the parameter, so a step listed in withParameter must not come
        // last in a chain.
        op->second(takes ? steps[++i] : std::string());
    }
    ASSERT_TRUE(doc.OnSaveDocument(saveTo));
}

struct Chain {
    // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
    // accepts there.
    const char* name;
    std::vector<std::string> steps; // "{in}" stands for the picture's file
};

// Failures name the row rather than dump its bytes.
void PrintTo(const Chain& row, std::ostream* os) {
    *os << row.name;
}

class BatchChain : public ::testing::TestWithParam<Chain> {};

// Feeds one list of steps to the program and to referenceChain, then compares the two saved files.
// The lists differ just in the final save, which the reference does through the document itself.
TEST_P(BatchChain, MatchesTheSameChainOnThePixelStore) {
    ScratchFolder dir;
    const std::string in = dir / "in.bmp";
    // Wider and taller than zone B, with a padded row (501 * 3 = 1503).
    writeFile(in, bmpFile(501, 390, pattern));
    std::vector<std::string> steps = GetParam().steps;
    // The placeholder is replaced before the list is copied, so both sides open the same file.
    for (std::string& s : steps)
        if (s == "{in}")
            s = in;

    std::vector<std::string> arguments = steps;
    arguments.push_back("--save");
    arguments.push_back(dir / "batch.bmp");
    // Pictures go beside this folder, not in it, so anything found in it after the run was put
    // there by the program.
    const fs::path home = dir.path() / "home";
    fs::create_directory(home);
    const RunResult run = runPexary(arguments, home);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // The per-user settings (recent-file list) are left alone.
    EXPECT_TRUE(fs::is_empty(home));

    referenceChain(steps, dir / "reference.bmp");
    const Bytes produced = readFile(dir / "batch.bmp");
    const Bytes expected = readFile(dir / "reference.bmp");
    // A BMP file header and info header take 14 + 40 = 54 bytes. Requiring more keeps two empty or
    // pixel-less files from counting as a match.
    ASSERT_GT(expected.size(), 54u);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes instead of both files'
    // bytes.
    EXPECT_TRUE(produced == expected) << "sizes " << produced.size() << " and " << expected.size();
}

// The last chain covers both ends of the clamping, with 900,900 and -5,-5, and opens the picture
// again after --new. It also switches absorption and emission, which do nothing in the reference,
// so in this chain they must leave the program's saved picture unchanged too.
INSTANTIATE_TEST_SUITE_P(
    Chains, BatchChain,
    ::testing::Values(
        Chain{"TwoFiltersCopyBackAThird",
              {"--open", "{in}", "--select", "37,21", "--gamma", "0.5", "--delete-g",
               "--copy-c-to-b", "--contrast", "1.7"}},
        Chain{"MouseClickAndCopiesBothWays",
              {"--open", "{in}", "--click", "200,100", "--brightness", "-40", "--copy-c-to-b",
               "--copy-b-to-c", "--negative", "--copy-c-to-b", "--black-and-white"}},
        Chain{"FreshDocumentInBetweenAndClampedSelection",
              {"--open",     "{in}",       "--select",     "900,900",       "--delete-b",
               "--new",      "--open",     "{in}",         "--absorption",  "on",
               "--emission", "on",         "--absorption", "off",           "--select",
               "-5,-5",      "--contrast", "0.3",          "--copy-c-to-b", "--delete-r"}}),
    [](const auto& info) { return info.param.name; });

// Worked by hand: (10, 20, 30) and (40, 50, 60); negative gives (245, 235,
// 225) and (215, 205, 195); with red deleted, (0, 235, 225) and (0, 205, 195).
TEST(BatchChainByHand, NegativeCopiedBackThenRedDeleted) {
    ScratchFolder dir;
    const std::string in = dir / "two.bmp";
    writeFile(in, bmpFile(2, 1, [](int x, int) {
                  return x == 0 ? Rgb{10, 20, 30} : Rgb{40, 50, 60};
              }));
    // The copy makes the negative the input of --delete-r; without it the saved green and blue
    // would come from the original picture.
    const RunResult run = runPexary({"--open", in, "--select", "0,0", "--negative", "--copy-c-to-b",
                                     "--delete-r", "--save", dir / "out.bmp"},
                                    dir.path());
    // Fatal, since without a successful run there is no output worth reading; the program's own
    // message is shown.
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes saved = readFile(dir / "out.bmp");
    // Two pixels take 6 bytes and BMP rows are padded to a multiple of 4, so the file has 54 + 8 =
    // 62 bytes.
    ASSERT_EQ(saved.size(), 62u);
    // Width 2 and height 1, as little-endian 32-bit fields at offsets 18 and 22 of the file.
    EXPECT_EQ(Bytes(saved.begin() + 18, saved.begin() + 26), (Bytes{2, 0, 0, 0, 1, 0, 0, 0}));
    // BMP stores blue, green, red, so (0, 235, 225) appears as 225, 235, 0. The last two zeros are
    // row padding.
    EXPECT_EQ(Bytes(saved.begin() + 54, saved.end()), (Bytes{225, 235, 0, 195, 205, 0, 0, 0}));
}

} // namespace
