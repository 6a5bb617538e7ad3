#pragma once

#include <functional>
#include <string>

class ByteStream;

// Writes the file at path through write() without ever leaving a partial
// file behind: the bytes go to a new temporary file in the same directory,
// which is synced and then renamed over path. A path that is a symbolic link
// replaces the file it points to. An existing file keeps its permission bits.
// On any failure the temporary file is removed, the file at path is untouched
// and the error passes on (ArchiveError for I/O failures, or whatever write()
// threw).
void WriteFileAtomically(const std::string& path, const std::function<void(ByteStream&)>& write);
