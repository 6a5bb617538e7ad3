// Exit statuses and texts of the real program in batch mode: steps that end
// in a message, steps that are not available, usage errors, --help and
// --version.

#include "support/BatchTestSupport.h"

#include <map>

#include <sys/stat.h>

using namespace batchtest;

namespace {

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Placeholders in arguments and expected texts: {good} a readable 400 x 300
// picture, {bad} a 32-bit picture the reader refuses, {none} a file that
// does not exist, {fifo} a named pipe nobody writes to, {kept} a file that must be written, {lost}
// a file that must not be.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string stderrText; // exit 1: the whole of stderr; exit 2: its first line
};

// Failures name the row rather than dump its bytes.
void PrintTo(const Refusal& row, std::ostream* os) {
    *os << row.name;
}

class BatchRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BatchRefusal, StopsWithItsStatusAndText) {
    ScratchFolder dir;
    const auto colour = [](int x, int y) { return Rgb{x % 256, y % 256, 90}; };
    writeFile(dir / "good.bmp", bmpFile(400, 300, colour));
    writeFile(dir / "bad.bmp", bmpFile(4, 4, colour, 32));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    const std::map<std::string, std::string> files = {
        {"{good}", dir / "good.bmp"}, {"{bad}", dir / "bad.bmp"},   {"{none}", dir / "none.bmp"},
        {"{fifo}", dir / "fifo"},     {"{kept}", dir / "kept.bmp"}, {"{lost}", dir / "lost.bmp"}};
    const auto substitute = [&](std::string text) {
        for (const auto& [key, value] : files)
            for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        return text;
    };
    const Refusal& row = GetParam();
    std::vector<std::string> arguments;
    bool keeps = false;
    for (const std::string& a : row.arguments) {
        arguments.push_back(substitute(a));
        keeps = keeps || a == "{kept}";
    }

    const RunResult run = runPexary(arguments, dir.path());
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, "");
    const std::string expected = substitute(row.stderrText);
    if (row.status == 1) {
        EXPECT_EQ(run.err, expected + "\n");
    } else {
        EXPECT_EQ(firstLine(run.err), expected);
        EXPECT_NE(run.err.find("pexary --help"), std::string::npos) << run.err;
    }
    // Steps before a failing one stay done; with a usage error none runs.
    EXPECT_EQ(fs::exists(dir / "kept.bmp"), keeps);
    EXPECT_FALSE(fs::exists(dir / "lost.bmp"));
}

// A chain that would write {lost} if it ran at all.
std::vector<std::string> runnable(std::vector<std::string> tail) {
    std::vector<std::string> arguments = {"--open",     "{good}", "--select", "0,0",
                                          "--negative", "--save", "{lost}"};
    arguments.insert(arguments.end(), tail.begin(), tail.end());
    return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    EndsInAMessage, BatchRefusal,
    ::testing::Values(
        Refusal{"RefusedFile",
                {"--open", "{good}", "--select", "0,0", "--negative", "--save", "{kept}", "--open",
                 "{bad}", "--save", "{lost}"},
                1,
                "Mismatch file format!"},
        Refusal{
            "MissingFile", {"--open", "{none}", "--save", "{lost}"}, 1, "Failed to open document."},
        // Waiting for a writer would never end.
        Refusal{
            "NamedPipe", {"--open", "{fifo}", "--save", "{lost}"}, 1, "Failed to open document."},
        Refusal{"NamedPipeAsConfiguration",
                {"--config", "{fifo}", "--save", "{lost}"},
                1,
                "Cannot open the configuration file "
                "\"{fifo}\"."},
        Refusal{"NothingInZoneC",
                {"--open", "{good}", "--save", "{lost}"},
                1,
                "You haven't image in zone C!"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NotAvailable, BatchRefusal,
    ::testing::Values(
        Refusal{"FilterWithoutSelection",
                {"--open", "{good}", "--negative", "--save", "{lost}"},
                1,
                "pexary: --negative: \"Negative\" is not available: zone B holds no picture"},
        Refusal{"CopyBackWithZoneCEmpty",
                {"--open", "{good}", "--select", "5,5", "--copy-c-to-b", "--save", "{lost}"},
                1,
                "pexary: --copy-c-to-b: \"Copy C to B\" is not available: zone C holds no "
                "picture"},
        Refusal{"NewEmptiesTheZones",
                {"--open", "{good}", "--select", "0,0", "--negative", "--save", "{kept}", "--new",
                 "--delete-r", "--save", "{lost}"},
                1,
                "pexary: --delete-r: \"Delete R-canal\" is not available: zone B holds no "
                "picture"},
        Refusal{"SelectWithoutPicture",
                {"--select", "1,1", "--save", "{lost}"},
                1,
                "pexary: --select: not available: no picture is loaded"},
        Refusal{"ClickWithoutPictureSelectsNothing",
                {"--click", "1,1", "--gamma", "2", "--save", "{lost}"},
                1,
                "pexary: --gamma: \"Gamma correction\" is not available: zone B holds no "
                "picture"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    UsageError, BatchRefusal,
    ::testing::Values(
        Refusal{"GammaZero", runnable({"--gamma", "0"}), 2,
                "pexary: --gamma: Enter a number between 1e-05 and 10."},
        Refusal{"GammaAboveTen", runnable({"--gamma", "10.5"}), 2,
                "pexary: --gamma: Enter a number between 1e-05 and 10."},
        Refusal{"ContrastBelowLowest", runnable({"--contrast", "9e-6"}), 2,
                "pexary: --contrast: Enter a number between 1e-05 and 10."},
        Refusal{"BrightnessAbove", runnable({"--brightness", "256"}), 2,
                "pexary: --brightness: Enter an integer between -255 and 255."},
        Refusal{"BrightnessBelow", runnable({"--brightness", "-256"}), 2,
                "pexary: --brightness: Enter an integer between -255 and 255."},
        Refusal{"BrightnessNotInteger", runnable({"--brightness", "1.5"}), 2,
                "pexary: --brightness: Enter an integer."},
        Refusal{"GammaNotNumber", runnable({"--gamma", "abc"}), 2,
                "pexary: --gamma: Enter a number."},
        Refusal{"GammaNotANumber", runnable({"--gamma", "nan"}), 2,
                "pexary: --gamma: Enter a number."},
        Refusal{"PointWithOneNumber", runnable({"--select", "5"}), 2,
                "pexary: --select: expected X,Y, not '5'"},
        Refusal{"PointWithThreeNumbers", runnable({"--click", "5,6,7"}), 2,
                "pexary: --click: expected X,Y, not '5,6,7'"},
        Refusal{"PointNotInteger", runnable({"--select", "5,y"}), 2,
                "pexary: --select: Y: Enter an integer."},
        Refusal{"SwitchNeitherOnNorOff", runnable({"--absorption", "yes"}), 2,
                "pexary: --absorption: expected on or off, not 'yes'"},
        Refusal{"UnknownOption", runnable({"--bogus"}), 2, "pexary: unknown option '--bogus'"},
        Refusal{"ParameterMissingAtEnd", runnable({"--gamma"}), 2,
                "pexary: --gamma: missing parameter G"},
        Refusal{"ParameterMissingBeforeStep",
                {"--open", "--negative", "--save", "{lost}"},
                2,
                "pexary: --open: missing parameter FILE"},
        Refusal{"EmptyFileToOpen", runnable({"--open", ""}), 2, "pexary: --open: empty file name"},
        Refusal{"EmptyFileToSave", runnable({"--save", ""}), 2, "pexary: --save: empty file name"},
        Refusal{"EmptyConfigFile", runnable({"--config", ""}), 2,
                "pexary: --config: empty file name"},
        Refusal{"StrayFileName", runnable({"{good}"}), 2, "pexary: unexpected argument '{good}'"},
        Refusal{"NoSteps", {"--quiet"}, 2, "pexary: no steps given"},
        // Echoed arguments cannot drive the terminal: control characters show
        // escaped.
        Refusal{"EscapeSequenceInAnOption",
                {"--bo\x1b[31mgus\n"},
                2,
                "pexary: unknown option '--bo\\x1b[31mgus\\n'"},
        Refusal{"ControlsInAStrayArgument", runnable({"\x1b]0;title\x07\r\t\xc2\x9b\xff"}), 2,
                "pexary: unexpected argument '\\x1b]0;title\\x07\\r\\t\\u009b\\xff'"}),
    [](const auto& info) { return info.param.name; });

TEST(BatchCommandLine, WithoutAStepOrADisplayTheWindowIsRefusedClearly) {
    // No step means the window, which needs a display: a clear message with
    // the status of a usage error, never the toolkit's abort.
    ScratchFolder dir;
    const std::vector<std::string> cases[] = {{}, {""}, {"-x"}, {"picture.bmp"}};
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.empty() ? "no arguments" : "'" + arguments[0] + "'");
        const RunResult run = runPexary(arguments, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(firstLine(run.err),
                  "pexary: the window needs a display, and none could be opened.");
        EXPECT_NE(run.err.find("'pexary --help' lists them"), std::string::npos);
    }
}

// Every step and its ranges are checked against the step table by the
// command consistency tests; here the program prints the text and the
// options that are no steps.
TEST(BatchCommandLine, HelpListsTheOptions) {
    ScratchFolder dir;
    const RunResult run = runPexary({"--help"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* entry : {"--open FILE", "--gamma G", "--quiet", "--help", "--version",
                              "\n  --record SCRIPT ", "-255 to 255", "1e-05 to 10"})
        EXPECT_NE(run.out.find(entry), std::string::npos) << entry;
}

TEST(BatchCommandLine, HelpAndVersionRunNoStep) {
    ScratchFolder dir;
    // Negative would not be available; nothing runs.
    const RunResult help = runPexary({"--negative", "--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("--negative"), std::string::npos);

    const RunResult version = runPexary({"--version", "--negative"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pexary 1.0\n");
    EXPECT_EQ(version.err, "");
}

TEST(BatchCommandLine, QuietAndSwitchesRunSilently) {
    ScratchFolder dir;
    const RunResult run = runPexary(
        {"--quiet", "--new", "--absorption", "on", "--absorption", "on", "--emission", "off"},
        dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

} // namespace
