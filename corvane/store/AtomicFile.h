#pragma once

#include <functional>
#include <string>

class ByteStream;

// Writes the file at path through write() without ever leaving a partial
// file behind: the bytes go to a new temporary file in the same directory,
// which is synced and then renamed over path. A path that is a symbolic link
// replaces the file it points to, or makes that file when it does not exist
// yet (a link into a missing directory is refused). An existing file keeps
// its permission bits, owner and group. When a replacement could not keep
// them (another user's file) or no temporary file can be made beside it (a
// folder without write permission), a file that may be written is written
// into instead, after write() has produced the whole content in memory, with
// room and the file-size limit checked first. Only what a plain write could
// replace is replaced: an existing path that is not a regular file (a
// device, a pipe, a directory) or that may not be written is refused
// untouched. On any failure (a file-size limit included), and when a
// terminating signal ends the process during the save, the temporary file is
// removed and the file at path is untouched; failures pass on (ArchiveError
// for I/O failures and refusals, or whatever write() threw).
void WriteFileAtomically(const std::string& path, const std::function<void(ByteStream&)>& write);
