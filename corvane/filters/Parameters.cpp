/*
 * Turns typed text into a checked integer and integers back into text. CheckIntText parses with
 * ParseIntText first, so text that is no integer gets the fixed message, and a number out of range
 * gets the one naming both bounds. The caller's value is written only when both checks pass.
 */
#include "filters/Parameters.h"

#include <cstdint>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string EnterIntegerBetweenText(const IntParam& param) {
    return "Enter an integer between " + FormatIntText(param.min) + " and " +
           FormatIntText(param.max) + ".";
}

std::optional<int> ParseIntText(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Reached by blank text and by a lone sign. "+ 5" gets past here but is refused below, since
    // the blank after the sign is no digit.
    if (text.empty()) {
        return std::nullopt;
    }
    // Stop growing just past the 32-bit range; the rest only saturates.
    constexpr std::int64_t kCeiling = std::int64_t{INT_MAX} + 2;
    std::int64_t magnitude = 0;
    // Digits are still checked once growth stops: "99999999999" stays at 9999999999 after its
    // tenth digit and saturates, while "99999999999x" is refused.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        if (magnitude < kCeiling) {
            magnitude = magnitude * 10 + (c - '0');
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string FormatIntText(int value) {
    // std::to_string of an int never groups digits, whatever the locale.
    return std::to_string(value);
}

std::optional<std::string> CheckIntText(std::string_view text, const IntParam& param, int& value) {
    const std::optional<int> parsed = ParseIntText(text);
    if (!parsed) {
        return std::string(kEnterIntegerText);
    }
    if (*parsed < param.min || *parsed > param.max) {
        return EnterIntegerBetweenText(param);
    }
    value = *parsed;
    return std::nullopt;
}
