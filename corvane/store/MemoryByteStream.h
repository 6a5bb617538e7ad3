#pragma once

#include "store/ByteStream.h"

#include <cstdint>
#include <span>
#include <vector>

// A stream over bytes it owns: reads from a read position, writes append.
class MemoryByteStream : public ByteStream {
public:
    MemoryByteStream() = default;
    explicit MemoryByteStream(std::vector<std::uint8_t> data) : m_data(std::move(data)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* data, std::size_t count) override;
    std::optional<std::uint64_t> Remaining() const override;

    const std::vector<std::uint8_t>& data() const { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// A read-only stream over bytes owned elsewhere; they must outlive it.
class SpanByteStream : public ByteStream {
public:
    explicit SpanByteStream(std::span<const std::uint8_t> data) : m_data(data) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    // Always throws ArchiveError(WriteFailed).
    void Write(const void* data, std::size_t count) override;
    std::optional<std::uint64_t> Remaining() const override;

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};
