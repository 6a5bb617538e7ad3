#pragma once

#include <stdexcept>

// A byte stream or file format failure: a refused header, the end of the data
// reached too early, a failed write. File commands catch it and show their own
// fixed message.
class ArchiveError : public std::runtime_error {
public:
    enum class Cause { EndOfFile, BadFormat, ReadFailed, WriteFailed, StoreNotSupported };

    ArchiveError(Cause cause, const char* what);

    Cause cause() const noexcept { return m_cause; }

private:
    Cause m_cause;
};
