#pragma once

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// One integer parameter of a command, as its dialog checks it when OK is
// pressed and batch mode checks it on the command line. A command's
// parameters are a span of these, declared once beside its operation, in the
// order the dialog reads them.
struct IntParam {
    const char* name; // "R", "T": how --help shows it
    int min = INT_MIN;
    int max = INT_MAX;
    // What the dialog shows until a value is accepted, and again after a
    // document is renewed or opened.
    int initial = 0;

    bool IsRanged() const { return min != INT_MIN || max != INT_MAX; }
};

using ParamList = std::span<const IntParam>;

inline constexpr const char* kEnterIntegerText = "Enter an integer.";

// "Enter an integer between 2 and 256."
std::string EnterIntegerBetweenText(const IntParam& param);

// An edit box's text read as an integer: optional blanks, an optional sign,
// decimal digits, optional blanks. A number beyond 32 bits saturates, so the
// range check refuses it instead of reading something small.
std::optional<int> ParseIntText(std::string_view text);

// The text an edit box shows for a value (C locale).
std::string FormatIntText(int value);

// nullopt when text is an integer within param's range, else the message the
// dialog shows: kEnterIntegerText or the range text.
std::optional<std::string> CheckIntText(std::string_view text, const IntParam& param, int& value);
