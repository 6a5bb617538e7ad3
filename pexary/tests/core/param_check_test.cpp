/*
 * Checks the path from typed parameter text to an accepted value or an error message. The parsers
 * return nothing for text that is not a number, and an extreme value for a number too large to
 * represent. The check functions therefore have two refusals: one asks for a number, the other
 * names the allowed range. Formatting is tied in at the end, where defaults and limits are printed
 * and must parse back to the same values.
 */
#include "filters/ChannelParams.h"
#include "filters/ParamCheck.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// An empty expected value means the text is not an integer at all; too large an integer still has
// a value.
struct IntCase {
    const char* text;
    std::optional<int> expected;
};

TEST(ParamCheck, ParseInt) {
    const std::vector<IntCase> cases = {
        {"0", 0},
        {"42", 42},
        {"  42  ", 42},
        {"\t-3\t", -3},
        {"+7", 7},
        {"-255", -255},
        {"007", 7},
        {"-0", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Beyond 32 bits saturates, so the range check refuses it.
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"--1", std::nullopt},
        {"- 1", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"1.", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE
    };
    // Surrounding blanks and tabs are accepted, but not a blank after the sign or between digits.
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(parseIntText(c.text), c.expected);
    }
}

struct RealCase {
    const char* text;
    std::optional<double> expected;
};

TEST(ParamCheck, ParseReal) {
    // Overflow yields a signed infinity rather than no value, so the range check can answer it.
    // Underflow yields 0.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<RealCase> cases = {
        {"1", 1.0},
        {"1.", 1.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+2.25", 2.25},
        {"  3  ", 3.0},
        {"0.00001", 0.00001},
        {"1e-5", 0.00001},
        {"1E+1", 10.0},
        {"10.0000001", 10.0000001},
        {"0e999999999999", 0.0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"123456789e305", inf},
        {"0.000000001e-400", 0.0},
        {"1e-400", 0.0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"- 1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x1p3", std::nullopt},
        {"2abc", std::nullopt},
    };
    for (const RealCase& c : cases) {
        // The quotes make empty and blank texts visible in a failure message.
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Compared exactly, so parsing must give the same double as the literal in the table.
        EXPECT_EQ(parseRealText(c.text), c.expected);
    }
}

// Reals carry at most 15 significant digits with trailing zeros dropped: 0.1 stays "0.1" and 1/3
// gets fifteen threes. The exponent form starts below 0.0001 and at 1e15.
TEST(ParamCheck, Formatting) {
    EXPECT_EQ(formatIntText(0), "0");
    EXPECT_EQ(formatIntText(-255), "-255");
    EXPECT_EQ(formatRealText(1.0), "1");
    EXPECT_EQ(formatRealText(10.0), "10");
    EXPECT_EQ(formatRealText(0.5), "0.5");
    EXPECT_EQ(formatRealText(0.00001), "1e-05");
    EXPECT_EQ(formatRealText(0.0001), "0.0001");
    EXPECT_EQ(formatRealText(0.1), "0.1");
    EXPECT_EQ(formatRealText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(formatRealText(1e15), "1e+15");
}

// The limits go through the same formatting, hence 1e-05 for a lower limit of 0.00001. For
// IntParam{2, 255, 2} the message uses the first two numbers; the third does not appear.
TEST(ParamCheck, RangeMessages) {
    EXPECT_EQ(intRangeMessage(kBrightnessParam), "Enter an integer between -255 and 255.");
    EXPECT_EQ(realRangeMessage(kGammaParam), "Enter a number between 1e-05 and 10.");
    EXPECT_EQ(realRangeMessage(kContrastParam), "Enter a number between 1e-05 and 10.");
    EXPECT_EQ(intRangeMessage(IntParam{2, 255, 2}), "Enter an integer between 2 and 255.");
}

// The value is a double even for integer parameters, so one type serves both tables. An accepted
// text has a value and an empty message.
struct CheckCase {
    const char* text;
    std::optional<double> value;
    const char* message;
};

// Both limits are inclusive: 10 passes and 10.0000001 does not. "1e400" becomes infinity and gets
// the range message, whereas "nan" is not accepted as a number and gets the other one.
TEST(ParamCheck, ChannelParameters) {
    // The tables keep c_str() pointers into these two strings, so they must live as long as the
    // cases.
    const std::string realRange = "Enter a number between 1e-05 and 10.";
    const std::string intRange = "Enter an integer between -255 and 255.";
    for (const RealParam* param : {&kGammaParam, &kContrastParam}) {
        const std::vector<CheckCase> cases = {
            {"1", 1.0, ""},
            {"0.00001", 0.00001, ""},
            {"1e-05", 0.00001, ""},
            {"10", 10.0, ""},
            {"2.2", 2.2, ""},
            {"0", std::nullopt, realRange.c_str()},
            {"0.000009", std::nullopt, realRange.c_str()},
            {"-1", std::nullopt, realRange.c_str()},
            {"10.0000001", std::nullopt, realRange.c_str()},
            {"1e400", std::nullopt, realRange.c_str()},
            {"", std::nullopt, "Enter a number."},
            {"abc", std::nullopt, "Enter a number."},
            {"nan", std::nullopt, "Enter a number."},
        };
        for (const CheckCase& c : cases) {
            SCOPED_TRACE(std::string("'") + c.text + "'");
            const ParamCheck<double> check = checkRealText(c.text, *param);
            EXPECT_EQ(check.value, c.value);
            EXPECT_EQ(check.message, c.message);
        }
    }
    // "99999999999" saturates to INT_MAX and so fails the range, while "1.5" is refused as not
    // being an integer.
    const std::vector<CheckCase> cases = {
        {"0", 0, ""},
        {"-255", -255, ""},
        {"255", 255, ""},
        {" -1 ", -1, ""},
        {"256", std::nullopt, intRange.c_str()},
        {"-256", std::nullopt, intRange.c_str()},
        {"300", std::nullopt, intRange.c_str()},
        {"99999999999", std::nullopt, intRange.c_str()},
        {"1.5", std::nullopt, "Enter an integer."},
        {"", std::nullopt, "Enter an integer."},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const ParamCheck<int> check = checkIntText(c.text, kBrightnessParam);
        // The optionals hold different types, so presence is compared first and the numbers only
        // when both exist.
        EXPECT_EQ(check.value.has_value(), c.value.has_value());
        if (check.value && c.value) {
            EXPECT_EQ(*check.value, int(*c.value));
        }
        EXPECT_EQ(check.message, c.message);
    }
}

// What a dialog shows (its default) and what a message names (its limits)
// is accepted when typed back.
TEST(ParamCheck, ShownValuesAreAcceptedBack) {
    // The lower limit is the delicate one: 0.00001 is shown as "1e-05" and must parse to the same
    // double, or it would fall below the limit it stands for.
    for (const RealParam* param : {&kGammaParam, &kContrastParam}) {
        for (double v : {param->defaultValue, param->minValue, param->maxValue}) {
            const ParamCheck<double> check = checkRealText(formatRealText(v), *param);
            // Fatal, because the next line dereferences the value.
            ASSERT_TRUE(check.ok()) << formatRealText(v);
            EXPECT_EQ(*check.value, v);
        }
    }
    // The same round trip for integers, including the negative limit -255.
    for (int v :
         {kBrightnessParam.defaultValue, kBrightnessParam.minValue, kBrightnessParam.maxValue}) {
        const ParamCheck<int> check = checkIntText(formatIntText(v), kBrightnessParam);
        ASSERT_TRUE(check.ok());
        EXPECT_EQ(*check.value, v);
    }
}

} // namespace
