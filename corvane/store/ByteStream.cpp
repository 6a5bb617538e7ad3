#include "store/ByteStream.h"

#include "store/ArchiveError.h"

#include <algorithm>

std::uint8_t ByteStream::ReadByte() {
    std::uint8_t byte = 0;
    if (Read(&byte, 1) != 1) {
        throw ArchiveError(ArchiveError::Cause::EndOfFile, "unexpected end of file");
    }
    return byte;
}

void ByteStream::Skip(std::uint64_t count) {
    if (auto remaining = Remaining(); remaining && *remaining < count) {
        throw ArchiveError(ArchiveError::Cause::EndOfFile, "unexpected end of file");
    }
    unsigned char chunk[4096];
    while (count > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof chunk));
        const std::size_t got = Read(chunk, want);
        if (got != want) {
            throw ArchiveError(ArchiveError::Cause::EndOfFile, "unexpected end of file");
        }
        count -= got;
    }
}
