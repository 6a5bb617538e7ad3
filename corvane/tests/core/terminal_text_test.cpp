/*
 * Tests the text meant for a terminal: EscapeControls, which makes control characters and
 * malformed UTF-8 visible, and the progress line, whose percentage and time left come from work
 * done, work planned and elapsed seconds. ProgressLineText remembers what it last wrote, so its
 * steps only make sense in order.
 */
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
    // The nul case gives its length, since a plain literal would end at the zero byte. The CSI
    // literal is split because a hex escape takes every hex digit after it, so the 31 would join
    // the 9b.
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
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeControls(c.in), c.out) << c.name;
    }
}

TEST(ProgressLineText, TimeLeftIsRoundedCoarserAsItGrows) {
    // Minutes are rounded before hours are split off: 59.6 min becomes 60 and shows as 1 h 00 min,
    // not as 60 min.
    const std::pair<double, const char*> cases[] = {
        {0.0, "less than a minute left"},
        {59.4, "less than a minute left"},
        {60.0, "about 1 min left"},
        {29.5 * 60, "about 30 min left"},
        {59.6 * 60, "about 1 h 00 min left"},
        {3 * 3600 + 5 * 60 + 10, "about 3 h 05 min left"},
        {250 * 3600.0, "about 250 h 00 min left"},
        {std::nan(""), "about 277777 h 47 min left"}, // taken as 1e9 s, the longest
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(TimeLeftText(seconds), text) << seconds;
    }
}

// The line a render writes, with the times given rather than read from a
// clock: whole percents at first, tenths and the time left once it runs
// long; a shorter line covers the end of a longer one; a larger plan never
// takes the share back.
TEST(ProgressLineText, QuickThenSlowRender) {
    struct Step {
        long long done, planned;
        double seconds;
        std::string written;
    };
    // An empty string means the text did not change and nothing is written. The percentage is cut,
    // not rounded: 59 of 1000 gives 5%, 1999 of 2000 gives 99.9%. The time follows the new counts
    // even while the share is held: 30 done in 11 s leaves 970, about 356 s or 6 min. The final 24
    // blanks make up for 6 characters replacing 30.
    const Step steps[] = {
        {0, 0, 0.0, "\rRendering volume: 0%"},
        {0, 1000, 0.5, ""},
        {59, 1000, 2.0, "\rRendering volume: 5%"},
        {60, 1000, 9.9, "\rRendering volume: 6%"},
        {60, 1000, 10.0, "\rRendering volume: 6.0%, about 3 min left"}, // 940 at 6 a second
        {60, 1000, 10.2, ""},
        {30, 1000, 11.0, "\rRendering volume: 6.0%, about 6 min left"},
        {61, 2000, 20.0, "\rRendering volume: 6.0%, about 11 min left"},
        {1999, 2000, 900.0, "\rRendering volume: 99.9%, less than a minute left"},
        {2000, 2000, 900.1, "\rRendering volume: 100.0%" + std::string(24, ' ')},
        {2500, 2000, 900.2, ""},
    };
    ProgressLineText line("Rendering volume");
    for (const Step& step : steps) {
        EXPECT_EQ(line.Update(step.done, step.planned, step.seconds), step.written)
            << step.done << " of " << step.planned << " after " << step.seconds << " s";
    }
}

} // namespace
