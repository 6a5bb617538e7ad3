/*
 * Pins down which texts an integer parameter accepts, what refusal a bad text gets, and that a
 * refused text leaves the caller's value alone.
 */
#include "filters/Parameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Parameters, EditBoxTextIsReadAsTheDialogsReadIt) {
    const IntParam levels{"R", 2, 256};
    struct Case {
        const char* text;
        std::optional<int> value; // nullopt: refused
        const char* message;      // the refusal shown
    };
    // Text that is no integer gets a message without the range. 4294967298 is 2^32 + 2, so a
    // parser that wrapped would return 2 and accept it.
    const Case cases[] = {
        {"2", 2, nullptr},
        {" +256\t", 256, nullptr},
        {"1", std::nullopt, "Enter an integer between 2 and 256."},
        {"257", std::nullopt, "Enter an integer between 2 and 256."},
        // Far beyond 32 bits: saturates and is refused as out of range, not
        // wrapped into range.
        {"4294967298", std::nullopt, "Enter an integer between 2 and 256."},
        {"-99999999999999999999", std::nullopt, "Enter an integer between 2 and 256."},
        {"", std::nullopt, "Enter an integer."},
        {"-", std::nullopt, "Enter an integer."},
        {"1 2", std::nullopt, "Enter an integer."},
        {"3.0", std::nullopt, "Enter an integer."},
        {"0x10", std::nullopt, "Enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // -7 lies outside 2 to 256, so no accepted text could produce it and a stray write shows.
        int value = -7;
        const std::optional<std::string> refusal = CheckIntText(c.text, levels, value);
        if (c.value) {
            EXPECT_FALSE(refusal);
            EXPECT_EQ(value, *c.value);
        } else {
            EXPECT_EQ(refusal, std::optional<std::string>(c.message));
            EXPECT_EQ(value, -7); // untouched
        }
    }
    EXPECT_EQ(ParseIntText("2147483647"), 2147483647);
    // Written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(ParseIntText("-2147483648"), -2147483647 - 1);
}

} // namespace
