#pragma once

#include <string>
#include <string_view>
#include <utility>

// `text` as it may safely be written to a terminal: control characters, which
// a terminal would act on (line ends, escape sequences), are shown escaped
// instead - "\n", "\t", "\x1b", "\u009b" for a C1 control - and so are bytes
// that are not UTF-8 ("\xff"). Everything else, other scripts included, is
// kept as given. For echoing arguments and file names to standard error.
std::string EscapeControls(std::string_view text);

// The text of the line on which batch mode shows a long job's progress on
// a terminal, rewritten in place. For the job's first kDetailAfterSeconds
// it shows whole percents, as a quick job needs; after that tenths of a
// percent, so that a render of hours visibly moves, and the time left at
// the pace so far.
class ProgressLineText {
public:
    static constexpr double kDetailAfterSeconds = 10.0;

    explicit ProgressLineText(std::string what) : m_what(std::move(what)) {}

    // What to write when the job has done `done` of `planned` units after
    // `seconds`: a carriage return and the line, with spaces over the end of
    // a longer line before it, or "" when the line stays as it is. The share
    // shown never goes back, also when the job plans more work.
    std::string Update(long long done, long long planned, double seconds);

private:
    std::string m_what;
    std::string m_shown;
    long long m_permille = 0;
};

// An estimate of the time left, rounded coarser as it grows:
// "less than a minute left", "about 12 min left", "about 3 h 05 min left".
std::string TimeLeftText(double seconds);
