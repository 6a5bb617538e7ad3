#pragma once

#include "store/Archive.h"
#include "volume/VRConfig.h"

#include <cstddef>
#include <optional>
#include <string>

// Splits a configuration file into its significant lines. Line ends are LF
// or CR LF, and a CR always takes the character after it with it, whatever
// that is. Empty lines are skipped, "//" in the first column makes a comment
// line, "//" later on a line ends its data; a line of blanks is a data line.
class ConfigLineReader {
public:
    explicit ConfigLineReader(Archive& file) : file_(file) {}

    // The next significant line; empty at the end of the file. A file that
    // ends right after a CR is reported with "Illegal file!".
    std::string ReadConfigLine();

private:
    // Appends up to n bytes of the file to the pending text; false at its end.
    bool readMore(std::size_t n);
    bool pendingEmpty() const { return pos_ == pending_.size(); }
    char front() const { return pending_[pos_]; }
    // The pending text starts with "//". A lone "/" at the end of what has
    // been read so far looks one byte further, so that a mark falling across
    // two reads is still a mark.
    bool atCommentMark();

    Archive& file_;
    std::string pending_;
    std::size_t pos_ = 0;
};

// Reads and checks a whole configuration file. Returns the configuration, or
// nothing after showing why the file was refused ("Illegal file!", or
// "Encountered an improper argument." for a negative count). Tables grow as
// their records are read, so a huge count in a short file costs nothing.
std::optional<VRConfig> ReadVRConfig(Archive& file);
