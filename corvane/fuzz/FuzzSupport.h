#pragma once

#include "store/MemoryByteStream.h"
#include "store/MessageSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Shared by the fuzz targets: a broken invariant aborts so libFuzzer keeps
// the input, the messages a call shows, and a pipe-like stream that cannot
// tell its size.
inline void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The messages shown while it lives, instead of showing them.
class MessageCapture : public MessageSink {
public:
    MessageCapture() : m_previous(setMessageSink(this)) {}
    ~MessageCapture() override { setMessageSink(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    void showMessage(const std::string& text, MessageIcon icon) override {
        messages.emplace_back(text, icon);
    }
    std::vector<std::pair<std::string, MessageIcon>> messages;

private:
    MessageSink* m_previous;
};

// A stream that cannot tell its size, as a pipe read through
// FileByteStream: the data arrives `chunk` bytes at a time underneath, and a
// read still returns fewer bytes than asked only at the end of the data, as
// the ByteStream contract requires.
class PipeStream : public ByteStream {
public:
    PipeStream(std::span<const std::uint8_t> data, std::size_t chunk)
        : m_inner(data), m_chunk(chunk) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const std::size_t n = m_inner.Read(out + done, std::min(count - done, m_chunk));
            if (n == 0) {
                break;
            }
            done += n;
        }
        return done;
    }
    void Write(const void*, std::size_t) override {}

private:
    SpanByteStream m_inner;
    std::size_t m_chunk;
};
