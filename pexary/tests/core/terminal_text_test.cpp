#include "store/TerminalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

TEST(EscapeControls, ShowsWhatATerminalWouldActOn) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text", "picture 1.bmp", "picture 1.bmp"},
        {"other scripts stay", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.bmp",
         "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.bmp"},
        {"line ends and tab", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"nul and delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"C1 control (CSI)",
         "x\xc2\x9b"
         "31m",
         "x\\u009b31m"},
        {"last C1 and first after", "\xc2\x9f\xc2\xa0", "\\u009f\xc2\xa0"},
        {"bytes that are not UTF-8", "\xff\xfe", "\\xff\\xfe"},
        {"sequence cut short", "ab\xe6\x97", "ab\\xe6\\x97"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeControls(c.in), c.out) << c.name;
}

TEST(ProgressLineText, TimeLeftGrowsCoarser) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "less than a minute left"},
        {59.4, "less than a minute left"},
        {60.0, "about 1 min left"},
        {29.5 * 60, "about 30 min left"},
        {59.6 * 60, "about 1 h 00 min left"},
        {5 * 3600 + 29 * 60 + 10, "about 5 h 29 min left"},
        {250 * 3600.0, "about 250 h 00 min left"},
        {std::nan(""), "about 277777 h 47 min left"}, // as the longest, 1e9 s
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(timeLeftText(seconds), text) << seconds;
}

// The line as a render writes it, with the times given: whole percents for
// a quick job, then tenths and the time left; a shorter line covers the end
// of a longer one, and the share never goes back when the job plans more.
TEST(ProgressLineText, QuickThenSlowJob) {
    struct Step {
        long long done, total;
        double seconds;
        std::string written;
    };
    const Step steps[] = {
        {0, 0, 0.0, "\rRender: 0%"},
        {50, 1000, 1.0, "\rRender: 5%"},
        {59, 1000, 2.0, ""},
        {60, 1000, 3.0, "\rRender: 6%"},
        {60, 1000, 10.0, "\rRender: 6.0%, about 3 min left"}, // 940 units at 6 a second
        {61, 1000, 10.1, "\rRender: 6.1%, about 3 min left"},
        {61, 2000, 10.2, "\rRender: 6.1%, about 5 min left"},
        {1999, 2000, 600.0, "\rRender: 99.9%, less than a minute left"},
        {2000, 2000, 600.1, "\rRender: 100.0%" + std::string(24, ' ')},
    };
    ProgressLine line("Render");
    for (const Step& step : steps)
        EXPECT_EQ(line.update(step.done, step.total, step.seconds), step.written)
            << step.done << " of " << step.total << " after " << step.seconds << " s";
    EXPECT_EQ(line.finish(), "\rRender: done  \n");
}

TEST(ProgressLineText, NothingDoneYetGivesNoEstimate) {
    ProgressLine line("Render");
    EXPECT_EQ(line.update(0, 5000, 30.0), "\rRender: 0.0%");
    EXPECT_EQ(line.update(-3, 5000, 31.0), ""); // a count the job has not settled
    EXPECT_EQ(line.update(9000, 5000, 32.0), "\rRender: 100.0%");
    EXPECT_EQ(line.finish(), "\rRender: done  \n");
}

} // namespace
