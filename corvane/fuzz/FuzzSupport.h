#pragma once

#include "store/MemoryByteStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

// Shared by the fuzz targets: a broken invariant aborts so libFuzzer keeps
// the input, and a pipe-like stream that cannot tell its size.
inline void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Hands out at most `chunk` bytes a call, as a pipe may.
class PipeStream : public ByteStream {
public:
    PipeStream(std::span<const std::uint8_t> data, std::size_t chunk)
        : m_inner(data), m_chunk(chunk) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        return m_inner.Read(buffer, std::min(count, m_chunk));
    }
    void Write(const void*, std::size_t) override {}

private:
    SpanByteStream m_inner;
    std::size_t m_chunk;
};
