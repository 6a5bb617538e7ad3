/*
 * Feeds configuration texts to ReadVRConfig and checks both halves of its answer: the parsed
 * VRConfig, or its absence, and the exact messages raised on the way. Accepted and refused texts
 * sit in tables of named cases, and each passes through load(), which reads from memory under its
 * own message capture. The line reader beneath is tested separately through lines(), since its
 * trouble spots depend on where a line falls in the file rather than on what it says. The last
 * test reads real sample files and renders them.
 */
#include "store/Archive.h"
#include "support/MessageCapture.h"
#include "volume/ConfigReader.h"
#include "volume/VolumeRender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Three sections in fixed order, each a count followed by that many records: absorption (level,
// value), emission (level, three colours), charges (three coordinates, strength). The comments and
// the blank line are there to be skipped, and the second emission record carries a comment behind
// its data.
const std::string kExample = "// absorption\n"
                             "3\n"
                             "0 0\n"
                             "50 0.2\n"
                             "100 1\n"
                             "\n"
                             "2\n"
                             "0 0 0 255\n"
                             "100 255 0 0 // hot\n"
                             "1\n"
                             "0.5 0.5 0.5 1.0\n";

// Builds an expected result whose counts agree with its tables.
VRConfig config(std::vector<CPexaryAbs> abs, std::vector<CPexaryEm> em,
                std::vector<CPexaryQ> charges) {
    VRConfig c;
    // Each count is taken before its table is moved from, as a moved-from vector no longer has a
    // dependable size.
    c.absCount = int(abs.size());
    c.absTable = std::move(abs);
    c.emCount = int(em.size());
    c.emTable = std::move(em);
    c.chargeCount = int(charges.size());
    c.charges = std::move(charges);
    return c;
}

// What kExample must parse to; several accepted cases vary that text without changing this result.
const VRConfig kExampleConfig = config({{0, 0.0}, {50, 0.2}, {100, 1.0}},
                                       {{0, 0, 0, 255}, {100, 255, 0, 0}}, {{0.5, 0.5, 0.5, 1.0}});

// Puts a CR before each LF, so the same text can be read with both kinds of line end.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Outcome of one read. The messages are kept beside the config because a refusal is judged by
// both.
struct Load {
    std::optional<VRConfig> config;
    std::vector<std::string> messages;
};

// The capture is set up before the read so that it sees every message, and its messages are copied
// out before it goes out of scope. Building the bytes from iterators keeps an embedded NUL, which
// a C string would cut off.
Load load(const std::string& text) {
    ScopedMessageCapture capture;
    MemoryArchive file(std::vector<unsigned char>(text.begin(), text.end()));
    Load out;
    out.config = ReadVRConfig(file);
    out.messages = capture.messages;
    return out;
}

// Collects data lines until the reader returns an empty string, which serves as the end mark;
// blank and comment lines therefore must not come back as empty strings, or the list would stop
// early.
std::vector<std::string> lines(const std::string& text) {
    ScopedMessageCapture capture;
    MemoryArchive file(std::vector<unsigned char>(text.begin(), text.end()));
    ConfigLineReader reader(file);
    std::vector<std::string> out;
    for (std::string line = reader.ReadConfigLine(); !line.empty(); line = reader.ReadConfigLine())
        out.push_back(line);
    return out;
}

const std::vector<std::string> kNone;
const std::vector<std::string> kIllegal = {"Illegal file!"};

struct AcceptedCase {
    const char* name;
    std::string text;
    VRConfig expected;
};

// Two rows need working out. In "CR eats whatever follows it", the CR after "0 0" swallows the 1
// of "100 1", leaving "00 1", hence level 0 with value 1. In the NUL row the explicit length 22
// covers 13 characters up to the last 4, the NUL and the 8 of " garbage"; without it the string
// would end at the NUL and the row would test nothing.
TEST(VolumeConfig, AcceptedFiles) {
    const std::vector<AcceptedCase> cases = {
        {"example, LF", kExample, kExampleConfig},
        {"example, CR LF", withCrLf(kExample), kExampleConfig},
        {"extra text after the last charge", kExample + "garbage\n7 7 7\n", kExampleConfig},
        {"no line end at the very end", kExample.substr(0, kExample.size() - 1), kExampleConfig},
        {"zero counts", "0\n0\n0\n", VRConfig{}},
        {"count followed by a comment", "3 // three points\n0 0\n50 0.5\n100 1\n0\n0\n",
         config({{0, 0.0}, {50, 0.5}, {100, 1.0}}, {}, {})},
        {"count 2.9 converts as 2", "2.9\n0 0\n100 1\n0\n0\n", config({{0, 0}, {100, 1}}, {}, {})},
        {"third number on an absorption line ignored", "1\n50 0.5 0.7\n0\n0\n",
         config({{50, 0.5}}, {}, {})},
        {"tabs and leading blanks", "\t1\n  \t20\t0.25\n0\n0\n", config({{20, 0.25}}, {}, {})},
        {"CR eats whatever follows it", "2\r\n0 0\r100 1\n0\n0\n",
         config({{0, 0.0}, {0, 1.0}}, {}, {})},
        {"blank lines and comment lines anywhere", "\n\n// a\n//b\n0\n\n// c\n0\n\n\n0\n",
         VRConfig{}},
        {"comment mark on a data line", "0\n1\n10 1 2 3// end\n0\n",
         config({}, {{10, 1, 2, 3}}, {})},
        {"charges take any finite reals", "0\n0\n2\n-1e3 2.5e-1 +7 -0.125\n1 2 3 4 5\n",
         config({}, {}, {{-1e3, 0.25, 7, -0.125}, {1, 2, 3, 4}})},
        {"NUL ends the line's data", std::string("0\n0\n1\n1 2 3 4\0 garbage", 22) + "\n",
         config({}, {}, {{1, 2, 3, 4}})},
        {"very long line", "0\n0 " + std::string(100000, '7') + "\n0\n", VRConfig{}},
        {"range limits", "2\n0 0\n100 1\n2\n0 0 0 0\n100 255 255 255\n0\n",
         config({{0, 0}, {100, 1}}, {{0, 0, 0, 0}, {100, 255, 255, 255}}, {})},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Load got = load(c.text);
        EXPECT_EQ(got.messages, kNone);
        // Must be an ASSERT, since the next line dereferences the optional. It ends the whole
        // test, so rows after a wrongly refused one do not run.
        ASSERT_TRUE(got.config.has_value());
        EXPECT_EQ(*got.config, c.expected);
    }
}

struct RefusedCase {
    const char* name;
    std::string text;
    std::vector<std::string> messages;
};

// Messages are compared as a whole list, so their number counts too: a lone CR at the end reports
// twice. A negative count has a message of its own, unlike other bad input. The huge count has a
// single record behind it and must end in an ordinary refusal.
TEST(VolumeConfig, RefusedFiles) {
    const std::vector<RefusedCase> cases = {
        {"empty file", "", kIllegal},
        {"only line ends and comments", "\n\r\n// x\n", kIllegal},
        {"blanks then a comment mark is a data line", "   // words\n0\n0\n", kIllegal},
        {"line of blanks where a count is expected", "0\n   \n0\n", kIllegal},
        {"absorption above 1", "1\n50 1.5\n0\n0\n", kIllegal},
        {"absorption below 0", "1\n50 -0.1\n0\n0\n", kIllegal},
        {"absorption NaN", "1\n50 nan\n0\n0\n", kIllegal},
        {"absorption level above 100", "1\n101 0.5\n0\n0\n", kIllegal},
        {"absorption level below 0", "1\n-1 0.5\n0\n0\n", kIllegal},
        {"absorption line with only a level", "1\n50\n0\n0\n", kIllegal},
        {"emission colour 256", "0\n1\n10 0 256 0\n0\n", kIllegal},
        {"emission colour -1", "0\n1\n10 0 0 -1\n0\n", kIllegal},
        {"emission level 101", "0\n1\n101 0 0 0\n0\n", kIllegal},
        {"emission line with three numbers", "0\n1\n10 0 0\n0\n", kIllegal},
        {"charge line with three numbers", "0\n0\n1\n0.5 0.5 0.5\n", kIllegal},
        {"infinite charge", "0\n0\n1\n0.5 0.5 0.5 inf\n", kIllegal},
        {"count and record on one line", "1 0 0\n0\n0\n", kIllegal},
        {"file ends early", "3\n0 0\n50 0.2\n", kIllegal},
        {"word where a count is expected", "three\n", kIllegal},
        {"negative absorption count", "-1\n0\n0\n", {"Encountered an improper argument."}},
        {"negative charge count", "0\n0\n-5\n", {"Encountered an improper argument."}},
        {"lone CR at the end", "1\r", {"Illegal file!", "Illegal file!"}},
        {"huge count in a short file", "2000000000\n0 0\n", kIllegal},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Load got = load(c.text);
        EXPECT_FALSE(got.config.has_value());
        EXPECT_EQ(got.messages, c.messages);
    }
}

// Lines cross the 128-byte reads of the line reader: long data lines and
// comments, and line ends or comment marks that fall across two reads.
TEST(VolumeConfig, LinesAcrossReads) {
    // 301 characters, so the line spans at least three reads; its leading blanks must come back
    // untouched.
    const std::string longData = std::string(300, ' ') + "7";
    const std::string longComment = "//" + std::string(300, 'x');
    EXPECT_EQ(lines(longComment + "\n" + longData + "\n"), std::vector<std::string>{longData});

    // The filler is pad + 1 characters long, so the CR sits at offset pad + 1. At pad 126 that is
    // 127, the last byte of the first read, with the LF opening the second; at pad 124 the two
    // slashes of the next line are split instead. The range leaves room on both sides of the
    // boundary.
    for (int pad = 120; pad < 132; ++pad) {
        SCOPED_TRACE(pad);
        const std::string filler = std::string(std::size_t(pad), ' ') + "1";
        // The comment line vanishes, "2 " keeps the blank before its comment mark, and "3" is
        // returned though no line end follows.
        EXPECT_EQ(lines(filler + "\r\n//c\r\n2 // d\n3"),
                  (std::vector<std::string>{filler, "2 ", "3"}));
        EXPECT_EQ(lines(filler + "//c\n4"), (std::vector<std::string>{filler, "4"}));
    }
}

// The configurations shipped in samples/ load and render a small grid.
TEST(VolumeConfig, SamplesLoadAndRender) {
    // Counts the files really tested, so that a directory without matching samples fails at the
    // end instead of passing with nothing checked.
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PEXARY_SAMPLES_DIR)) {
        // Corvane's samples follow Corvane's reading rules.
        if (entry.path().extension() != ".cfg" ||
            entry.path().filename().string().starts_with("corvane-"))
            continue;
        ++found;
        SCOPED_TRACE(entry.path().string());
        ScopedMessageCapture capture;
        FileArchive file(entry.path().string());
        ASSERT_TRUE(file.isOpen());
        const std::optional<VRConfig> config = ReadVRConfig(file);
        ASSERT_TRUE(config.has_value());
        EXPECT_TRUE(capture.messages.empty());
        VolumeSettings settings;
        settings.absorptionOn = settings.emissionOn = 1;
        // A coarse grid of 20 x 20 x 20 voxels keeps the render short; only its outcome is
        // checked, not the picture.
        settings.nx = settings.ny = settings.nz = 20;
        EXPECT_EQ(RenderVolume(*config, Grid(50, 40), settings).outcome, RenderOutcome::Rendered);
    }
    EXPECT_GE(found, 2);
}

} // namespace
