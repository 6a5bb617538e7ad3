#pragma once

#include <string>
#include <string_view>
#include <utility>

// `text` as it may safely be written to a terminal: control characters, which
// a terminal would act on (line ends, escape sequences), are shown escaped
// instead - "\n", "\t", "\x1b", "\u009b" for a C1 control - and so are bytes
// that are not UTF-8 ("\xff"). Everything else, other scripts included, is
// kept as given. For echoing arguments and file names to standard error.
std::string escapeControls(std::string_view text);

// The line on which batch mode shows a long job's progress on a terminal,
// rewritten in place. A job that ends within kDetailAfterSeconds shows
// whole percents; one that runs longer shows tenths of a percent, so that
// a render of hours still moves, and the time left at the pace so far.
class ProgressLine {
public:
    static constexpr double kDetailAfterSeconds = 10.0;

    explicit ProgressLine(std::string what) : what_(std::move(what)) {}

    // What to write once the job has done `done` of `total` units after
    // `seconds` of running: "\r" and the new line, padded to cover a longer
    // one before it, or "" when the line stays as it is. The share shown
    // never goes back.
    std::string update(long long done, long long total, double seconds);
    // The line's end: "done" in place of the share, and a line feed.
    std::string finish();

private:
    std::string rewrite(const std::string& text);

    std::string what_;
    std::string shown_;
    long long permille_ = 0;
};

// "about 1 h 05 min left" for an estimate in seconds, coarser as it grows.
std::string timeLeftText(double seconds);
