// The program run without a window, as a script runs it: the real executable,
// started with no display (DISPLAY and QT_QPA_PLATFORM removed from its
// environment), so that creating any window object would make it fail.

#include "../core/bmp_bytes.h"
#include "../core/raster_of.h"
#include "ProgramRun.h"

#include "store/CCorvaneDoc.h"
#include "store/MemoryByteStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Splits at blanks; no argument of these tests contains one.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// A 500 x 400 picture whose pixels all differ along both axes, so that a
// window taken at a wrong place, or with rows and columns swapped, shows.
Raster Pattern() {
    return RasterOf(500, 400, [](int row, int column) {
        return CorvaneColor{static_cast<std::uint8_t>((7 * row + column) % 256),
                            static_cast<std::uint8_t>((3 * column) % 256),
                            static_cast<std::uint8_t>((row ^ column) & 0xFF)};
    });
}

class CorvaneBatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-batch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        WriteBytes(Path("in.bmp"), BmpFileOf(Pattern()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Runs the program with arguments; "@name" stands for a file in the
    // temporary directory.
    Outcome Corvane(const std::string& line) const { return CorvaneWith(Words(line)); }

    // The same with the arguments as they are, spaces and all.
    Outcome CorvaneWith(const std::vector<std::string>& words) const {
        std::vector<std::string> arguments{CORVANE_EXECUTABLE};
        for (const std::string& word : words) {
            arguments.push_back(word.starts_with('@') ? Path(word.substr(1)) : word);
        }
        Outcome run;
        run.status = programrun::Run(arguments, Path("stdout.txt"), Path("stderr.txt"));
        run.out = ReadText(Path("stdout.txt"));
        run.err = ReadText(Path("stderr.txt"));
        return run;
    }

    // The same steps driven on the document itself: the picture loaded,
    // a window extracted, and whatever else the caller does before saving.
    template <class Steps>
    std::vector<std::uint8_t> CoreResult(int row, int column, Steps&& steps) const {
        CCorvaneDoc doc;
        MemoryByteStream in(ReadBytes(Path("in.bmp")));
        EXPECT_TRUE(doc.LoadImage(in));
        doc.ExtractSelection(row, column);
        steps(doc);
        EXPECT_TRUE(doc.SaveImage(Path("expected.bmp")));
        return ReadBytes(Path("expected.bmp"));
    }

    fs::path m_dir;
};

TEST_F(CorvaneBatch, ChainMatchesTheSameStepsOnTheDocument) {
    const Outcome run = Corvane("--open @in.bmp --select 120,30 --invert --desaturate --copy-left "
                                "--invert --save @out.bmp");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const auto expected = CoreResult(30, 120, [](CCorvaneDoc& doc) {
        doc.Invert();
        doc.Desaturate();
        doc.CopyToLeft();
        doc.Invert();
    });
    ASSERT_EQ(expected.size(), 54u + 350u * 350u * 3u + 350u * 2u);
    EXPECT_TRUE(ReadBytes(Path("out.bmp")) == expected);
}

// Where the window lands for --select and --click. The picture is 500 x 400,
// so the fit scale is 0.7, the window 350 x 350, the largest row 50 and the
// largest column 150.
TEST_F(CorvaneBatch, SelectionPlaces) {
    struct Case {
        const char* steps;
        int row;
        int column;
    };
    const Case cases[] = {
        // X is the column: 400 is clamped to 150, Y = 20 is kept.
        {"--select 400,20", 20, 150},
        {"--select -5,99", 50, 0},
        // dx = 200, dy = 130: column trunc(200 / 0.7 - 175 + 0.5) = 111,
        // row trunc(130 / 0.7 - 175 + 0.5) = 11.
        {"--click 216,146", 11, 111},
        // Select mode stays on for the second click, which lands at the
        // corner: trunc(0 / 0.7 - 175 + 0.5) = -174, clamped to 0.
        {"--click 216,146 --click 16,16", 0, 0},
        // A click outside zone A changes nothing.
        {"--select 150,50 --click 366,100 --click 100,15", 50, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const Outcome run =
            Corvane(std::string("--open @in.bmp ") + c.steps + " --copy-right --save @out.bmp");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        const auto expected =
            CoreResult(c.row, c.column, [](CCorvaneDoc& doc) { doc.CopyToRight(); });
        EXPECT_TRUE(ReadBytes(Path("out.bmp")) == expected);
    }
}

// A step that ends in a message stops the run with status 1; the message is
// the box's text, unchanged. The switch step after each would print a line of
// its own if it ran.
TEST_F(CorvaneBatch, StepsEndingInAMessageStopTheRun) {
    BmpHeader eightBits;
    eightBits.bitsPerPixel = 8;
    WriteBytes(Path("eight.bmp"), HeaderBytes(eightBits).fill(4, 0).bytes);

    struct Case {
        const char* steps;
        std::string err;
    };
    const Case cases[] = {
        {"--open @eight.bmp", "The file is not a valid BMP image\n"},
        {"--open @missing.bmp", "Cannot open the file " + Path("missing.bmp") + ".\n"},
        {"--open @in.bmp --select 0,0 --copy-right --save @no/such/folder/out.bmp",
         "Save image failed\n"},
        // A pipe without a writer is refused at once, not waited on.
        {"--open @pipe", "Cannot open the file " + Path("pipe") + ".\n"},
        {"--config @pipe", "File is corrupt or has invalid format\n"},
    };
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const Outcome run = Corvane(std::string(c.steps) + " --emission on");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(CorvaneBatch, DisabledStepsSayWhyAndStop) {
    struct Case {
        const char* steps;
        const char* err;
    };
    const Case cases[] = {
        // The click lands outside zone A: zone B stays empty, so does zone C.
        {"--open @in.bmp --click 10,10 --copy-right --save @out.bmp",
         "corvane: --save: \"Save Image\" is not available: zone C is empty\n"},
        // Refused even though the switch is already on.
        {"--open @in.bmp --absorption on",
         "corvane: --absorption: \"Enable Absorbtion\" is not available: "
         "no configuration is loaded\n"},
        {"--emission off",
         "corvane: --emission: \"Enable Emission\" is not available: no configuration is loaded\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const Outcome run =
            Corvane(std::string(c.steps) + " --select 0,0 --copy-right --save @after.bmp");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(Path("out.bmp")));
        EXPECT_FALSE(fs::exists(Path("after.bmp")));
    }
}

TEST_F(CorvaneBatch, EarlierStepsKeepTheirEffect) {
    const Outcome run =
        Corvane("--open @in.bmp --select 0,0 --copy-right --save @first.bmp --new --copy-right "
                "--save @second.bmp --invert --save @third.bmp");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "corvane: --save: \"Save Image\" is not available: zone C is empty\n");
    EXPECT_TRUE(ReadBytes(Path("first.bmp")) ==
                CoreResult(0, 0, [](CCorvaneDoc& doc) { doc.CopyToRight(); }));
    EXPECT_FALSE(fs::exists(Path("second.bmp")));
    EXPECT_FALSE(fs::exists(Path("third.bmp")));
}

// Usage errors: status 2, the reason and a usage hint, and no step runs - the
// save in front of each would otherwise write its file.
TEST_F(CorvaneBatch, UsageErrorsRunNothing) {
    struct Case {
        const char* steps;
        const char* reason;
    };
    const Case cases[] = {
        {"--bogus", "corvane: unknown option \"--bogus\""},
        {"stray.bmp", "corvane: unexpected argument \"stray.bmp\" (every step starts with --)"},
        {"--select 1", "corvane: --select 1: expected X,Y: integers separated by commas, "
                       "without spaces"},
        {"--select 1,a", "corvane: --select 1,a: expected X,Y: integers separated by commas, "
                         "without spaces"},
        {"--click 1,2,3", "corvane: --click 1,2,3: expected X,Y: integers separated by commas, "
                          "without spaces"},
        {"--click 1,", "corvane: --click 1,: expected X,Y: integers separated by commas, "
                       "without spaces"},
        {"--select 4294967296,0", "corvane: --select 4294967296,0: expected X,Y: integers "
                                  "separated by commas, without spaces"},
        {"--absorption yes", "corvane: --absorption yes: expected on or off"},
        {"--save --invert", "corvane: --save: missing parameter FILE"},
        {"--open", "corvane: --open: missing parameter FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const Outcome run = Corvane(
            std::string("--open @in.bmp --select 0,0 --copy-right --save @out.bmp ") + c.steps);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.reason);
        EXPECT_NE(run.err.find("\nusage: corvane STEP..."), std::string::npos);
        EXPECT_FALSE(fs::exists(Path("out.bmp")));
    }
}

TEST_F(CorvaneBatch, EchoedArgumentsAndFileNamesShowControlCharactersEscaped) {
    // Nothing from the command line can drive the terminal.
    struct Case {
        std::vector<std::string> arguments;
        const char* firstLine;
    };
    const Case cases[] = {
        {{"--bo\x1b[31mgus\n"}, "corvane: unknown option \"--bo\\x1b[31mgus\\n\""},
        {{"--invert", "\x1b]0;title\x07\r\t\xc2\x9b\xff"},
         "corvane: unexpected argument \"\\x1b]0;title\\x07\\r\\t\\u009b\\xff\" (every "
         "step starts with --)"},
        {{"--open", "@no such \x1b[2J\n.bmp"}, "Cannot open the file NAME."},
    };
    for (const Case& c : cases) {
        const Outcome run = CorvaneWith(c.arguments);
        std::string expected = c.firstLine;
        if (const auto at = expected.find("NAME"); at != std::string::npos) {
            expected.replace(at, 4, Path("no such \\x1b[2J\\n.bmp"));
        }
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), expected);
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
        EXPECT_NE(run.status, -1);
    }
}

TEST_F(CorvaneBatch, WithoutAStepOrADisplayTheWindowIsRefusedClearly) {
    // No step means the window, which needs a display: a clear message with
    // the status of a usage error, never the toolkit's abort.
    const std::vector<std::string> cases[] = {{}, {""}, {"-x"}, {"@in.bmp"}};
    for (const std::vector<std::string>& arguments : cases) {
        const Outcome run = CorvaneWith(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  "corvane: the window needs a display, and none could be opened.");
        EXPECT_NE(run.err.find("corvane --help lists them"), std::string::npos);
    }
}

TEST_F(CorvaneBatch, HelpListsEveryStepWithItsParameter) {
    // --help wins over anything else on the line, even a malformed step.
    const Outcome run = Corvane("--select x --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* head :
         {"--open FILE ", "--new ", "--select X,Y ", "--click X,Y ", "--save FILE ",
          "--desaturate ", "--invert ", "--copy-right ", "--copy-left ", "--absorption on|off ",
          "--emission on|off ", "--help ", "--version ", "--record SCRIPT "}) {
        EXPECT_NE(run.out.find(std::string("\n  ") + head), std::string::npos) << head;
    }
    EXPECT_TRUE(run.out.starts_with("usage: corvane STEP...\n"));
}

TEST_F(CorvaneBatch, FilterStepsMatchTheirOperations) {
    struct Case {
        const char* step;
        std::function<void(CCorvaneDoc&)> operation;
    };
    const Case cases[] = {
        {"--ordered-dithering", [](CCorvaneDoc& d) { d.OrderedDither(); }},
        {"--floyd-steinberg 3,2,5", [](CCorvaneDoc& d) { d.FloydSteinbergDither(3, 2, 5); }},
        {"--double", [](CCorvaneDoc& d) { d.DoubleSize(); }},
        {"--roberts 20", [](CCorvaneDoc& d) { d.FindEdgesRoberts(20); }},
        {"--sobel 0", [](CCorvaneDoc& d) { d.FindEdgesSobel(0); }},
        {"--blur", [](CCorvaneDoc& d) { d.Blur(); }},
        {"--sharpen", [](CCorvaneDoc& d) { d.Sharpen(); }},
        {"--emboss", [](CCorvaneDoc& d) { d.Emboss(); }},
        {"--watercolor", [](CCorvaneDoc& d) { d.Watercolor(); }},
        // A step's numbers are its own: the second threshold is used.
        {"--sobel 300 --sobel 5", [](CCorvaneDoc& d) { d.FindEdgesSobel(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const Outcome run =
            Corvane(std::string("--open @in.bmp --select 90,40 ") + c.step + " --save @out.bmp");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(ReadBytes(Path("out.bmp")) == CoreResult(40, 90, c.operation));
    }
}

TEST_F(CorvaneBatch, HelpListsTheFilterSteps) {
    const Outcome run = Corvane("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* head :
         {"--ordered-dithering ", "--floyd-steinberg R,G,B ", "--double ", "--roberts T ",
          "--sobel T ", "--blur ", "--sharpen ", "--emboss ", "--watercolor "}) {
        EXPECT_NE(run.out.find(std::string("\n  ") + head), std::string::npos) << head;
    }
    EXPECT_NE(run.out.find("levels per channel (2..256 each)"), std::string::npos);
    EXPECT_NE(run.out.find("threshold T (0..360)"), std::string::npos);
}

// Numbers the dialogs refuse, out of range or no integer at all, are refused
// with the dialogs' messages; a number beyond 32 bits is out of range.
TEST_F(CorvaneBatch, FilterParametersTheDialogsRefuseRunNothing) {
    struct Case {
        const char* steps;
        const char* reason;
    };
    const Case cases[] = {
        {"--floyd-steinberg 1,2,2",
         "corvane: --floyd-steinberg 1,2,2: Enter an integer between 2 and 256."},
        {"--floyd-steinberg 2,2,257",
         "corvane: --floyd-steinberg 2,2,257: Enter an integer between 2 and 256."},
        {"--floyd-steinberg 2,2", "corvane: --floyd-steinberg 2,2: expected R,G,B: integers "
                                  "separated by commas, without spaces"},
        {"--sobel 361", "corvane: --sobel 361: Enter an integer between 0 and 360."},
        {"--roberts -1", "corvane: --roberts -1: Enter an integer between 0 and 360."},
        {"--roberts", "corvane: --roberts: missing parameter T"},
        {"--sobel abc", "corvane: --sobel abc: Enter an integer."},
        {"--roberts 99999999999",
         "corvane: --roberts 99999999999: Enter an integer between 0 and 360."},
        {"--roberts -99999999999",
         "corvane: --roberts -99999999999: Enter an integer between 0 and 360."},
        {"--floyd-steinberg 2,+3,4", "corvane: --floyd-steinberg 2,+3,4: Enter an integer."},
        {"--floyd-steinberg 2,,4", "corvane: --floyd-steinberg 2,,4: Enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const Outcome run =
            Corvane(std::string("--open @in.bmp --select 0,0 --blur --save @out.bmp ") + c.steps);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.reason);
        EXPECT_FALSE(fs::exists(Path("out.bmp")));
    }
}

TEST_F(CorvaneBatch, VersionIsPrinted) {
    const Outcome run = Corvane("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "corvane 1.0\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
