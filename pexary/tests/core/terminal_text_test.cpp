#include "store/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
