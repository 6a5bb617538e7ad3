/*
 * Byte streams over memory: one appends what is written and can read it back, the other only reads
 * and refuses writes. Both read through one helper that advances their position.
 */
#include "store/MemoryByteStream.h"

#include "store/ArchiveError.h"

#include <algorithm>
#include <cstring>

namespace {

// Both streams read the same way from bytes and a read position.
std::size_t ReadAt(std::span<const std::uint8_t> data, std::size_t& position, void* buffer,
                   std::size_t count) {
    // Capping n at what is left keeps position from passing the size, so this subtraction cannot
    // wrap; at the end the result is 0.
    const std::size_t n = std::min(count, data.size() - position);
    if (n > 0) {
        std::memcpy(buffer, data.data() + position, n);
    }
    position += n;
    return n;
}

} // namespace

std::size_t MemoryByteStream::Read(void* buffer, std::size_t count) {
    return ReadAt(m_data, m_position, buffer, count);
}

void MemoryByteStream::Write(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Appending leaves the read position alone, so new bytes follow the unread ones.
    m_data.insert(m_data.end(), bytes, bytes + count);
}

std::optional<std::uint64_t> MemoryByteStream::Remaining() const {
    return m_data.size() - m_position;
}

std::size_t SpanByteStream::Read(void* buffer, std::size_t count) {
    return ReadAt(m_data, m_position, buffer, count);
}

void SpanByteStream::Write(const void*, std::size_t) {
    throw ArchiveError(ArchiveError::Cause::WriteFailed, "stream is read-only");
}

std::optional<std::uint64_t> SpanByteStream::Remaining() const {
    return m_data.size() - m_position;
}
