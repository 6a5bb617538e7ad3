#pragma once

#include "store/Archive.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets: a broken invariant aborts so libFuzzer keeps
// the input, and a pipe-like archive that cannot tell its size.
inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Hands out at most `chunk` bytes a call, as a pipe may.
class PipeArchive : public Archive {
public:
    PipeArchive(const unsigned char* data, std::size_t size, std::size_t chunk)
        : Archive(false), inner_(data, size), chunk_(chunk) {}
    std::size_t read(void* buf, std::size_t n) override {
        return inner_.read(buf, std::min(n, chunk_));
    }
    void write(const void*, std::size_t) override {}

private:
    MemoryArchive inner_;
    std::size_t chunk_;
};
