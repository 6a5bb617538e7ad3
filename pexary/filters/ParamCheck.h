#pragma once

#include "filters/ParamRange.h"

#include <optional>
#include <string>
#include <string_view>

// Reading a parameter typed into an edit box (or given on the command line),
// the way the dialogs' data exchange reads it, with the standard refusals.

inline constexpr const char* kEnterIntegerText = "Enter an integer.";
inline constexpr const char* kEnterNumberText = "Enter a number.";

// An integer in decimal: optional blanks, an optional sign, at least one
// digit, optional blanks, nothing else. Values beyond the 32-bit range
// saturate to INT_MIN / INT_MAX, so a huge number is refused by the range
// check rather than read as something small. nullopt for anything else.
std::optional<int> parseIntText(std::string_view text);

// A real in plain decimal or exponent form ("2", "-.5", "1.", "1e-5"), with
// optional blanks around it and '.' as the decimal point whatever the locale.
// Hexadecimal, "inf" and "nan" are not numbers here (a NaN would slip past
// every range check). Magnitudes beyond double give +-infinity, tiny ones 0.
std::optional<double> parseRealText(std::string_view text);

// The text an edit box shows for a value.
std::string formatIntText(int value);
std::string formatRealText(double value);

// "Enter an integer between %1 and %2." / "Enter a number between %1 and %2."
// with the limits filled in.
std::string intRangeMessage(const IntParam& param);
std::string realRangeMessage(const RealParam& param);

// Outcome of reading one parameter: the value, or the message to show.
template <class T> struct ParamCheck {
    std::optional<T> value;
    std::string message;

    bool ok() const { return value.has_value(); }
};

// Parse, then range-check (limits included): "Enter an integer." when the
// text is not an integer, the range message when it lies outside the limits.
ParamCheck<int> checkIntText(std::string_view text, const IntParam& param);
ParamCheck<double> checkRealText(std::string_view text, const RealParam& param);

// One field of a command's parameters, checked as its dialog checks the
// edit box; an integer comes back exactly as a double.
ParamCheck<double> checkFieldText(std::string_view text, const ParamField& field);
