#include "filters/ParamCheck.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without surrounding blanks.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Drops a leading '+' or '-' from `text`; true for '-'.
bool takeSign(std::string_view& text) {
    if (text.empty() || (text.front() != '+' && text.front() != '-'))
        return false;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

// Fills "%1" and "%2" of a message template.
std::string fillTemplate(std::string_view pattern, const std::string& first,
                         const std::string& second) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

std::optional<int> parseIntText(std::string_view text) {
    text = trimBlanks(text);
    const bool negative = takeSign(text);
    if (text.empty())
        return std::nullopt;
    // Accumulate the magnitude with a ceiling just past the 32-bit range.
    const std::int64_t ceiling = std::int64_t(INT_MAX) + 1;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        if (magnitude <= ceiling)
            magnitude = magnitude * 10 + (c - '0');
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    return int(value);
}

std::optional<double> parseRealText(std::string_view text) {
    text = trimBlanks(text);
    const bool negative = takeSign(text);
    // Check the shape first: mantissa digits with at most one point, then an
    // optional exponent that must be complete ("1e" is not a number).
    std::size_t i = 0;
    std::size_t intDigits = 0;
    std::size_t fracDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++intDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    const std::size_t mantissaEnd = i;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i >= text.size() || !isDigit(text[i]))
            return std::nullopt;
        while (i < text.size() && isDigit(text[i])) {
            if (exponent < 1000000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;

    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: tell which from the decimal
        // order of the first significant digit (all-zero text never lands here).
        std::int64_t order = std::int64_t(intDigits) - 1;
        for (char c : text.substr(0, mantissaEnd)) {
            if (c == '.')
                continue;
            if (c != '0')
                break;
            --order;
        }
        value = order + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string formatIntText(int value) {
    return std::to_string(value);
}

// Reals are written with 15 significant digits (the guaranteed decimal
// precision of a double) in the shortest of fixed and exponent form, trailing
// zeros dropped - the framework's "%.15g". Fifteen digits give back exactly
// what was declared (0.00001 is not shown as 1.0000000000000001e-05), the
// edit box and the message use the same form, and the exponent has the two
// digits of the C library: the lower limit reads "1e-05", which typed back
// into the box is accepted. to_chars ignores the process locale, so a
// decimal comma never appears.
std::string formatRealText(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

std::string intRangeMessage(const IntParam& param) {
    return fillTemplate("Enter an integer between %1 and %2.", formatIntText(param.minValue),
                        formatIntText(param.maxValue));
}

std::string realRangeMessage(const RealParam& param) {
    return fillTemplate("Enter a number between %1 and %2.", formatRealText(param.minValue),
                        formatRealText(param.maxValue));
}

ParamCheck<int> checkIntText(std::string_view text, const IntParam& param) {
    const std::optional<int> value = parseIntText(text);
    if (!value)
        return {std::nullopt, kEnterIntegerText};
    if (*value < param.minValue || *value > param.maxValue)
        return {std::nullopt, intRangeMessage(param)};
    return {value, {}};
}

ParamCheck<double> checkRealText(std::string_view text, const RealParam& param) {
    const std::optional<double> value = parseRealText(text);
    if (!value)
        return {std::nullopt, kEnterNumberText};
    if (!(*value >= param.minValue && *value <= param.maxValue))
        return {std::nullopt, realRangeMessage(param)};
    return {value, {}};
}

ParamCheck<double> checkFieldText(std::string_view text, const ParamField& field) {
    if (field.kind == FieldKind::Real)
        return checkRealText(text, field.realRange);
    const ParamCheck<int> check = checkIntText(text, field.intRange);
    if (!check.ok())
        return {std::nullopt, check.message};
    return {double(*check.value), {}};
}
