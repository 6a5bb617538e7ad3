#include "store/Archive.h"
#include "store/CPexaryDoc.h"
#include "support/MessageCapture.h"
#include "support/PixelBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A 24-bit bottom-up BMP of w x h with a simple pattern.
std::vector<unsigned char> makeBmp(int w, int h) {
    const std::size_t row = 3 * std::size_t(w) + std::size_t(w) % 4;
    std::vector<unsigned char> file(54 + row * std::size_t(h), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, std::uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    file[26] = 1;
    file[28] = 24;
    for (int i = 0; i < h; ++i)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = file.data() + 54 + std::size_t(i) * row + 3 * std::size_t(x);
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(i);
            p[2] = static_cast<unsigned char>(x ^ i);
        }
    return file;
}

const std::vector<unsigned char>& photo() {
    static const std::vector<unsigned char> file = makeBmp(6000, 4000);
    return file;
}

// Opening a large photo: read 6000 x 4000 from memory and fit it. The first
// open into a document has to bring in fresh memory for the grid.
void BM_ReadAndFit6000x4000_FirstOpen(benchmark::State& state) {
    const std::vector<unsigned char>& file = photo();
    ScopedMessageCapture quiet;
    for (auto _ : state) {
        CPexaryDoc doc;
        MemoryArchive ar(file.data(), file.size());
        doc.Serialize(ar);
        benchmark::DoNotOptimize(doc.zones.gridA.data());
        if (doc.zones.hasA != 1)
            state.SkipWithError("picture was not read");
        state.PauseTiming(); // giving the memory back is not part of opening
        doc = CPexaryDoc();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_ReadAndFit6000x4000_FirstOpen)->Unit(benchmark::kMillisecond)->Iterations(4);

// Opening another photo of the same size into the same document (the
// document is reused for every file): the grid's storage is reused.
void BM_ReadAndFit6000x4000_Reopen(benchmark::State& state) {
    const std::vector<unsigned char>& file = photo();
    ScopedMessageCapture quiet;
    CPexaryDoc doc;
    MemoryArchive first(file.data(), file.size());
    doc.Serialize(first);
    for (auto _ : state) {
        MemoryArchive ar(file.data(), file.size());
        doc.Serialize(ar);
        benchmark::DoNotOptimize(doc.zones.gridA.data());
    }
    if (doc.zones.hasA != 1 || !quiet.messages.empty())
        state.SkipWithError("picture was not read");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_ReadAndFit6000x4000_Reopen)->Unit(benchmark::kMillisecond);

// The same through a file (from the page cache): the pixel bytes are read
// into a buffer of their own before the grid is touched.
void BM_ReadAndFit6000x4000_FileReopen(benchmark::State& state) {
    const std::vector<unsigned char>& file = photo();
    std::string path = (std::filesystem::temp_directory_path() / "pexary-bench-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0 || ::write(fd, file.data(), file.size()) != ssize_t(file.size())) {
        state.SkipWithError("cannot write the temporary file");
        return;
    }
    ::close(fd);
    ScopedMessageCapture quiet;
    CPexaryDoc doc;
    doc.OnOpenDocument(path);
    for (auto _ : state) {
        doc.OnOpenDocument(path);
        benchmark::DoNotOptimize(doc.zones.gridA.data());
    }
    if (doc.zones.hasA != 1 || !quiet.messages.empty())
        state.SkipWithError("picture was not read");
    std::filesystem::remove(path);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_ReadAndFit6000x4000_FileReopen)->Unit(benchmark::kMillisecond);

// The last step of every filter: painting a full 350 x 350 zone.
void BM_PaintZone350(benchmark::State& state) {
    ImageZones zones;
    zones.resizeGrid(zones.gridC, 350, 350);
    PixelBuffer surface(350, 350);
    for (auto _ : state) {
        zones.paintGrid(zones.gridC, 350, 350, surface);
        benchmark::DoNotOptimize(surface.bytes().data());
    }
}
BENCHMARK(BM_PaintZone350)->Unit(benchmark::kMicrosecond);

} // namespace
