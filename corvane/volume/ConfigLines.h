#pragma once

#include <string>

class ByteStream;

// Reading a configuration file line by line. Bytes 0..127 keep their code,
// bytes 128..255 become '?', so the scans only ever see ASCII.

// One raw line: the bytes up to and including the first CR or LF, or up to
// the end of the data. A CR LF pair therefore gives a line ending in CR and a
// line holding only LF. Returns false when nothing was left to read. A line
// longer than 64 KiB throws ArchiveError(BadFormat) once that much is read.
bool ReadRawLine(ByteStream& in, std::string& line);

// The next significant line, leading white space removed: empty lines and
// lines starting with "//" are skipped. Throws ArchiveError(EndOfFile) when
// the data ends first.
std::string ReadConfigLine(ByteStream& in);

// The white space of the C locale: space, tab, LF, VT, FF, CR.
inline bool IsConfigSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
