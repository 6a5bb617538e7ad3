#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The byte stream that files are read from and written to. Implementations:
// MemoryByteStream and SpanByteStream (store/MemoryByteStream.h) and
// FileByteStream (store/FileByteStream.h).
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Reads up to count bytes into buffer; returns how many arrived (fewer only
    // at the end of the data). Throws ArchiveError(ReadFailed) on an I/O error.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;

    // Writes all count bytes or throws ArchiveError(WriteFailed).
    virtual void Write(const void* data, std::size_t count) = 0;

    // Bytes left to read when the stream knows it, so that a reader can refuse
    // a declared size before allocating it.
    virtual std::optional<std::uint64_t> Remaining() const { return std::nullopt; }

    // One byte; throws ArchiveError(EndOfFile) at the end of the data.
    std::uint8_t ReadByte();

    // Reads and drops count bytes; throws ArchiveError(EndOfFile) if the data
    // ends first.
    void Skip(std::uint64_t count);
};
