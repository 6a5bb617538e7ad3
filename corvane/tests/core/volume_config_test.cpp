/*
 * Feeds configuration text to the document's volume loader and checks whether it loads or is
 * refused, and what the document holds afterwards. Text goes through StreamOf and Load, which
 * turns the loader's exceptions into an Outcome. The line readers and the segment filler are also
 * called directly, and the last two tests go through files on disk and OpenConfiguration. The
 * tables come in pairs: an After entry holds the value leaving an index upwards, a Before entry
 * the value arriving from below, and the two differ where a graph jumps.
 */
#include "bmp_bytes.h"

#include "store/ArchiveError.h"
#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/MemoryByteStream.h"
#include "volume/ConfigLines.h"
#include "volume/TransferTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using FloatColor = CCorvaneDoc::FloatColor;

MemoryByteStream StreamOf(const std::string& text) {
    return MemoryByteStream(std::vector<std::uint8_t>(text.begin(), text.end()));
}

enum class Outcome { Loaded, FormatError, InvalidArgument };

// Turns the loader's two refusals into values; any other exception goes on and fails the test. The
// document is the caller's, so its state can be checked after a refusal.
Outcome Load(CCorvaneDoc& doc, const std::string& text) {
    MemoryByteStream in = StreamOf(text);
    try {
        doc.LoadVolumeConfig(in);
        return Outcome::Loaded;
    } catch (const ArchiveError&) {
        return Outcome::FormatError;
    } catch (const InvalidArgumentError&) {
        return Outcome::InvalidArgument;
    }
}

const char* Name(Outcome o) {
    switch (o) {
    case Outcome::Loaded:
        return "loaded";
    case Outcome::FormatError:
        return "format error";
    case Outcome::InvalidArgument:
        return "invalid argument";
    }
    return "?";
}

// Nothing of a configuration is left: what ResetVolumeData gives.
void ExpectNoVolumeData(const CCorvaneDoc& doc) {
    EXPECT_FALSE(doc.m_configLoaded);
    EXPECT_TRUE(doc.m_charges.empty());
    // Knot indices end at 100; the tables have one entry more, 101, which makes 102.
    EXPECT_EQ(doc.m_absorptionAfter, std::vector<double>(102, 0.0));
    EXPECT_EQ(doc.m_absorptionBefore, std::vector<double>(102, 0.0));
    EXPECT_EQ(doc.m_emissionAfter, std::vector<FloatColor>(102, FloatColor(0, 0, 0)));
    EXPECT_EQ(doc.m_emissionBefore, std::vector<FloatColor>(102, FloatColor(0, 0, 0)));
    EXPECT_TRUE(doc.m_absorptionGraph.empty());
    EXPECT_TRUE(doc.m_emissionGraphRed.empty());
    EXPECT_TRUE(doc.m_emissionGraphGreen.empty());
    EXPECT_TRUE(doc.m_emissionGraphBlue.empty());
}

// Absorption climbs from 0.5 to 4 and emission turns from blue to yellow; channels are written as
// 0 to 255 and stored as 0 to 1.
const std::string kValid = "// absorption: index value\n"
                           "2\n0 0.5\n100 4\n"
                           "// emission: index red green blue\n"
                           "2\n0 0 0 255\n100 255 255 0\n"
                           "// charges: x y z q\n"
                           "1\n0.5 0.5 0.5 1\n";

} // namespace

TEST(ConfigLines, RawLinesKeepTheirEndsAndMapHighBytes) {
    MemoryByteStream in = StreamOf("a\r\nb\n\n\x80z\xff\rlast");
    std::string line;
    std::vector<std::string> lines;
    while (ReadRawLine(in, line)) {
        lines.push_back(line);
    }
    // CR and LF each end a line, so CR LF yields an extra line holding just the LF. The bytes 0x80
    // and 0xff come out as question marks, and a last line without an end still counts.
    EXPECT_EQ(lines, (std::vector<std::string>{"a\r", "\n", "b\n", "\n", "?z?\r", "last"}));
    EXPECT_FALSE(ReadRawLine(in, line));
    EXPECT_EQ(line, "");
}

TEST(ConfigLines, AnEndlessLineIsRefusedWithoutReadingItAll) {
    // 64 KiB is kept; the next byte of the same line is a refusal, long
    // before the 100 MB such a file may hold.
    const std::string longest(64 * 1024 - 1, '7');
    // 65535 digits and the line end make exactly 64 KiB, so the end of the line counts towards the
    // limit.
    MemoryByteStream fits = StreamOf(longest + "\n");
    std::string line;
    ASSERT_TRUE(ReadRawLine(fits, line));
    EXPECT_EQ(line.size(), 64u * 1024);

    MemoryByteStream endless = StreamOf(std::string(1 << 20, '1'));
    EXPECT_THROW(ReadRawLine(endless, line), ArchiveError);
    EXPECT_LE(line.size(), 64u * 1024);
    // The stream held 1024 KiB, so less than 124 KiB may have been read; a stream that cannot tell
    // what remains counts as 0 and fails.
    EXPECT_GT(endless.Remaining().value_or(0), std::uint64_t{900} * 1024);
}

TEST(ConfigLines, SignificantLinesSkipBlanksAndComments) {
    MemoryByteStream in = StreamOf(" \t\n\r\n  // indented\n//\n\v\f  12 // rest\r\n/ 3\n");
    // Leading white space goes, vertical tab and form feed included, but a comment after a value
    // and the line end stay for the scan to ignore.
    EXPECT_EQ(ReadConfigLine(in), "12 // rest\r");
    EXPECT_EQ(ReadConfigLine(in), "/ 3\n");
    EXPECT_THROW(ReadConfigLine(in), ArchiveError);
}

TEST(VolumeConfig, AcceptsAndRefuses) {
    struct Case {
        const char* name;
        std::string text;
        Outcome expected;
    };
    // Numbers are scanned from the start of a line and the rest is ignored, so 3.7 gives a count
    // of 3. In an emission line the same rule refuses 3.5: the scan takes 3, and .5 is no integer
    // for the next channel. 4294967297 is 2^32 + 1 and would load as a count of 1 if it wrapped. A
    // negative knot count means none, whereas a negative charge count is an invalid argument. With
    // 2000000000 charges promised, the missing second line must be what ends the load.
    const std::vector<Case> cases = {
        {"three zero counts", "0\n0\n0\n", Outcome::Loaded},
        {"the example", kValid, Outcome::Loaded},
        {"blank, indented comments, CR LF",
         "\r\n   \r\n\t// absorption\r\n  //\r\n0\r\n  // emission\r\n0\r\n0\r\n", Outcome::Loaded},
        {"a single slash is no comment", "/\n0\n0\n0\n", Outcome::FormatError},
        {"count followed by a word", "1 knots\n3 1\n0\n0\n", Outcome::Loaded},
        {"count 3.7 reads 3", "3.7\n1 1\n2 2\n3 3\n0\n0\n", Outcome::Loaded},
        {"count starting with a letter", "x3\n0\n0\n", Outcome::FormatError},
        {"count beyond 32 bits", "4294967297\n1 1\n0\n0\n", Outcome::FormatError},
        {"empty file", "", Outcome::FormatError},
        {"only comments", "// 0\n// 0\n// 0\n", Outcome::FormatError},
        {"absorption 25 (no upper limit)", "1\n10 25\n0\n0\n", Outcome::Loaded},
        {"absorption -0.001", "1\n10 -0.001\n0\n0\n", Outcome::FormatError},
        {"absorption index 101", "1\n101 1\n0\n0\n", Outcome::FormatError},
        {"absorption index -1", "1\n-1 1\n0\n0\n", Outcome::FormatError},
        {"absorption knot without value", "1\n10\n0\n0\n", Outcome::FormatError},
        {"emission channel 256", "0\n1\n10 0 256 0\n0\n", Outcome::FormatError},
        {"emission channel -1", "0\n1\n10 0 0 -1\n0\n", Outcome::FormatError},
        {"emission index 101", "0\n1\n101 0 0 0\n0\n", Outcome::FormatError},
        {"emission knot with three fields", "0\n1\n10 0 0\n0\n", Outcome::FormatError},
        {"emission channel 3.5 stops the scan", "0\n1\n10 3.5 0 0\n0\n", Outcome::FormatError},
        {"charge with three fields", "0\n0\n1\n0.5 0.5 0.5\n", Outcome::FormatError},
        {"two charges promised, one given", "0\n0\n2\n0.5 0.5 0.5 1\n", Outcome::FormatError},
        {"negative absorption count means no knots", "-2\n0\n0\n", Outcome::Loaded},
        {"negative emission count means no knots", "0\n-5\n0\n", Outcome::Loaded},
        {"negative charge count", "0\n0\n-1\n", Outcome::InvalidArgument},
        {"huge charge count, short file", "0\n0\n2000000000\n0.5 0.5 0.5 1\n",
         Outcome::FormatError},
        {"lines after the last charge are not read", "0\n0\n0\nwhatever\n", Outcome::Loaded},
        {"byte 0xE9 in a comment", "// caf\xe9\n0\n0\n0\n", Outcome::Loaded},
        {"byte 0xE9 after the numbers", "1\n10 2 \xe9\n0\n0\n", Outcome::Loaded},
        {"byte 0xE9 where a number should start",
         "1\n10 \xe9"
         "2\n0\n0\n",
         Outcome::FormatError},
        {"reals in every notation the C library reads", "0\n0\n1\n+.5 5e-1 0x1p-1 -inf\n",
         Outcome::Loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCorvaneDoc doc;
        const Outcome got = Load(doc, c.text);
        EXPECT_EQ(got, c.expected) << Name(got);
        EXPECT_EQ(doc.m_configLoaded, c.expected == Outcome::Loaded);
        if (c.expected != Outcome::Loaded) {
            // A refusal can come after the knots have been read, so whatever was taken in so far
            // must be gone too.
            ExpectNoVolumeData(doc);
        }
    }
}

TEST(VolumeConfig, ExampleFillsGraphsTablesAndCharges) {
    CCorvaneDoc doc;
    ASSERT_EQ(Load(doc, kValid), Outcome::Loaded);
    ASSERT_EQ(doc.m_absorptionGraph.size(), 2u);
    EXPECT_EQ(doc.m_absorptionGraph[1].x, 1.0);
    EXPECT_EQ(doc.m_absorptionGraph[1].y, 4.0);
    ASSERT_EQ(doc.m_emissionGraphBlue.size(), 2u);
    EXPECT_EQ(doc.m_emissionGraphBlue[0].y, 1.0);
    EXPECT_EQ(doc.m_emissionGraphRed[1].y, 1.0);
    EXPECT_EQ(doc.m_emissionGraphGreen[1].y, 1.0);
    EXPECT_EQ(doc.m_emissionGraphBlue[1].y, 0.0);
    // Knots at 0 and 100: linear in between, both ends completed.
    EXPECT_EQ(doc.m_absorptionAfter[0], 0.5);
    EXPECT_EQ(doc.m_absorptionBefore[0], 0.5);
    EXPECT_EQ(doc.m_absorptionAfter[50], 0.5 * 0.5 + 0.5 * 4);
    // No segment starts at the last knot, yet the After entry at 100 takes its value; a last knot
    // below 100 leaves 0 there, as the single-knot test shows.
    EXPECT_EQ(doc.m_absorptionAfter[100], 4.0);
    EXPECT_EQ(doc.m_absorptionBefore[101], 0.0);
    EXPECT_EQ(doc.m_emissionAfter[100], FloatColor(1, 1, 0));
    EXPECT_EQ(doc.m_emissionBefore[0], FloatColor(0, 0, 1));
    // At 51 the blue end weighs 49 / 100 and the yellow end 51 / 100, which gives about (0.51,
    // 0.51, 0.49).
    EXPECT_EQ(doc.m_emissionAfter[51],
              FloatColor(0, 0, 1) * (49 / 100.0) + FloatColor(1, 1, 0) * (51 / 100.0));
    ASSERT_EQ(doc.m_charges.size(), 1u);
    EXPECT_EQ(doc.m_charges[0].q, 1.0);
}

TEST(VolumeConfig, ScanStopsAtAHighByteInsideANumber) {
    CCorvaneDoc doc;
    // The high byte ends each number: the count is 1, not 15, and the value 2, not 25. The
    // literals are split so that the 5 does not join the hex escape.
    ASSERT_EQ(Load(doc, "1\xe9"
                        "5\n10 2\xe9"
                        "5\n0\n0\n"),
              Outcome::Loaded);
    ASSERT_EQ(doc.m_absorptionGraph.size(), 1u);
    EXPECT_EQ(doc.m_absorptionGraph[0].y, 2.0);
}

TEST(VolumeConfig, JumpAtARepeatedIndex) {
    CCorvaneDoc doc;
    ASSERT_EQ(Load(doc, "4\n0 1.0\n50 1.0\n50 3.0\n100 3.0\n0\n0\n"), Outcome::Loaded);
    // The segment ending at 50 sets Before to 1 and the one starting there sets After to 3; the
    // zero-width segment between them adds nothing.
    EXPECT_EQ(doc.m_absorptionAfter[50], 3.0);
    EXPECT_EQ(doc.m_absorptionBefore[50], 1.0);
    EXPECT_EQ(doc.m_absorptionAfter[25], 1.0);
    EXPECT_EQ(doc.m_absorptionBefore[25], 1.0);
    EXPECT_EQ(doc.m_absorptionAfter[100], 3.0);
    EXPECT_EQ(doc.m_absorptionBefore[100], 3.0);
}

TEST(VolumeConfig, SingleKnotRisesFromZeroAndEndsThere) {
    CCorvaneDoc doc;
    ASSERT_EQ(Load(doc, "1\n40 2.0\n1\n40 255 0 51\n0\n"), Outcome::Loaded);
    // A segment from value 0 at index 0 leads up to the knot: at i = 10 it gives 2 * 10 / 40 =
    // 0.5.
    for (int i = 1; i < 40; ++i) {
        EXPECT_EQ(doc.m_absorptionAfter[i], 2.0 * i / 40) << i;
        EXPECT_EQ(doc.m_absorptionBefore[i], 2.0 * i / 40) << i;
    }
    EXPECT_EQ(doc.m_absorptionAfter[0], 0.0);
    EXPECT_EQ(doc.m_absorptionBefore[40], 2.0);
    EXPECT_EQ(doc.m_emissionBefore[40], FloatColor(1.0, 0.0, 0.2));
    // Starts at 40 because nothing follows the knot, while the Before loop below starts at 41, as
    // Before at 40 holds the knot's 2.0.
    for (int i = 40; i < 102; ++i) {
        EXPECT_EQ(doc.m_absorptionAfter[i], 0.0) << i;
        EXPECT_EQ(doc.m_emissionAfter[i], FloatColor(0, 0, 0)) << i;
    }
    for (int i = 41; i < 102; ++i) {
        EXPECT_EQ(doc.m_absorptionBefore[i], 0.0) << i;
    }
}

// Knots need not increase: a segment going back writes only its two ends.
TEST(TransferTables, DecreasingSegmentWritesOnlyItsEnds) {
    std::vector<double> after(102, 7.0), before(102, 7.0);
    FillAbsorptionSegment(after, before, 80, 20, 1.0, 2.0);
    // A segment of zero width writes nothing, not even its ends: entry 30 keeps 7.0 in both
    // tables.
    FillAbsorptionSegment(after, before, 30, 30, 5.0, 6.0);
    for (int i = 0; i < 102; ++i) {
        EXPECT_EQ(after[i], i == 80 ? 1.0 : 7.0) << i;
        EXPECT_EQ(before[i], i == 20 ? 2.0 : 7.0) << i;
    }
}

TEST(VolumeConfig, FailedLoadDiscardsAnEarlierConfiguration) {
    CCorvaneDoc doc;
    doc.m_absorptionEnabled = false;
    ASSERT_EQ(Load(doc, kValid), Outcome::Loaded);
    // Fails only at the missing second charge, and the earlier configuration is still not brought
    // back.
    EXPECT_EQ(Load(doc, "0\n0\n2\n0.5 0.5 0.5 1\n"), Outcome::FormatError);
    ExpectNoVolumeData(doc);
    // The switches are not the loader's business.
    EXPECT_FALSE(doc.m_absorptionEnabled);
    EXPECT_TRUE(doc.m_emissionEnabled);
    // A new load replaces everything of the one before.
    ASSERT_EQ(Load(doc, kValid), Outcome::Loaded);
    ASSERT_EQ(Load(doc, "0\n0\n0\n"), Outcome::Loaded);
    EXPECT_TRUE(doc.m_charges.empty());
    EXPECT_TRUE(doc.m_absorptionGraph.empty());
    EXPECT_EQ(doc.m_absorptionAfter, std::vector<double>(102, 0.0));
}

TEST(VolumeConfig, OpenConfigurationReportsEveryFailureOnce) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("corvane-config-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto write = [&](const char* name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is used.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    const std::string good = write("good.cfg", kValid);
    // The negative charge count is refused as an invalid argument, yet the message is the same as
    // for the other failures.
    const std::string bad = write("bad.cfg", "0\n0\n-3\n");
    const std::pair<std::string, MessageIcon> message{"File is corrupt or has invalid format",
                                                      MessageIcon::Warning};
    CapturingSink sink;
    CCorvaneDoc doc;

    EXPECT_TRUE(doc.OpenConfiguration(good));
    EXPECT_TRUE(doc.m_configLoaded);
    EXPECT_TRUE(sink.messages.empty());

    // Not there, or a folder: the reader never starts, the loaded data stays.
    EXPECT_FALSE(doc.OpenConfiguration((dir / "missing.cfg").string()));
    EXPECT_FALSE(doc.OpenConfiguration(dir.string()));
    EXPECT_TRUE(doc.m_configLoaded);
    EXPECT_EQ(doc.m_charges.size(), 1u);

    EXPECT_FALSE(doc.OpenConfiguration(bad));
    ExpectNoVolumeData(doc);
    // One message each for the missing file, the folder and the bad file.
    EXPECT_EQ(sink.messages, (std::vector<std::pair<std::string, MessageIcon>>(3, message)));
    fs::remove_all(dir);
}

TEST(VolumeConfig, ShippedSamplesLoad) {
    namespace fs = std::filesystem;
    int found = 0;
    for (const auto& entry : fs::directory_iterator(CORVANE_SAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".cfg")) { // every sample, Pexary's included: one file layout
            SCOPED_TRACE(name);
            CapturingSink sink;
            CCorvaneDoc doc;
            EXPECT_TRUE(doc.OpenConfiguration(entry.path().string()));
            EXPECT_FALSE(doc.m_charges.empty());
            EXPECT_FALSE(doc.m_absorptionGraph.empty());
            ++found;
        }
    }
    // Without a minimum the test would pass on a folder with no .cfg file.
    EXPECT_GE(found, 2);
}
