// Opening a 6000 x 4000 photo from a file as File > Open does (read into
// picture A, fit zone A), next to ImageMagick's
// `convert FILE -resize 350x350 out.bmp` on the same file. Both report the
// peak memory they added (peak_MB) beside the file's size (file_MB).

#include "store/CPexaryDoc.h"
#include "support/MessageCapture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The photo as a file in the temporary folder, removed at exit. Rows are
// written one by one so that making it costs no picture-sized memory.
const std::string& photoPath() {
    struct File {
        std::string path;
        File() {
            path = (fs::temp_directory_path() /
                    ("pexary-photo-" + std::to_string(::getpid()) + ".bmp"))
                       .string();
            std::ofstream out(path, std::ios::binary);
            const std::uint32_t row = 3 * kWidth + kWidth % 4;
            unsigned char header[54] = {'B', 'M'};
            auto put32 = [&](int at, std::uint32_t v) {
                for (int i = 0; i < 4; ++i)
                    header[at + i] = static_cast<unsigned char>(v >> (8 * i));
            };
            put32(2, 54 + row * kHeight);
            put32(10, 54);
            put32(14, 40);
            put32(18, kWidth);
            put32(22, kHeight);
            header[26] = 1;
            header[28] = 24;
            out.write(reinterpret_cast<const char*>(header), sizeof header);
            std::vector<unsigned char> line(row, 0);
            std::uint32_t state = 1;
            for (int i = 0; i < kHeight; ++i) {
                for (int x = 0; x < 3 * kWidth; ++x) {
                    state = state * 1664525u + 1013904223u;
                    line[std::size_t(x)] =
                        static_cast<unsigned char>((x / 3 + i) / 24 + (state >> 28));
                }
                out.write(reinterpret_cast<const char*>(line.data()), std::streamsize(line.size()));
            }
        }
        ~File() { std::remove(path.c_str()); }
    };
    static const File file;
    return file.path;
}

double fileMegabytes() {
    return double(fs::file_size(photoPath())) / (1024.0 * 1024.0);
}

// Kilobytes of a field of /proc/self/status (VmRSS, VmHWM).
long statusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            long kb = 0;
            value >> kb;
            return kb;
        }
    return 0;
}

// Starts the process's high-water mark afresh at its present size.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out.flush());
}

void BM_OpenAndFitPhoto(benchmark::State& state) {
    const std::string& path = photoPath();
    ScopedMessageCapture quiet;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool measured = resetPeak();
        const long before = statusKb("VmRSS");
        auto doc = std::make_unique<CPexaryDoc>();
        state.ResumeTiming();
        doc->OnOpenDocument(path);
        benchmark::DoNotOptimize(doc->zones.gridA.data());
        state.PauseTiming();
        if (measured)
            peakMb = std::max(peakMb, double(statusKb("VmHWM") - before) / 1024.0);
        if (doc->zones.hasA != 1 || !quiet.messages.empty())
            state.SkipWithError("the photo was not read");
        doc.reset(); // giving the memory back is not part of opening
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["file_MB"] = fileMegabytes();
}
BENCHMARK(BM_OpenAndFitPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The yardstick: ImageMagick reading the same file and reducing it to fit
// 350 x 350. Skipped when ImageMagick is not installed.
void BM_ImageMagickConvertResizePhoto(benchmark::State& state) {
    const std::string& path = photoPath();
    const std::string out = path + ".350.bmp";
    double peakMb = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"convert", path, "-resize", "350x350", out};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (::posix_spawnp(&child, "convert", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("ImageMagick's convert is not installed");
            break;
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(child, &status, 0, &usage);
        std::error_code ec;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || fs::file_size(out, ec) == 0) {
            state.SkipWithError("convert failed (is ImageMagick installed?)");
            break;
        }
        peakMb = std::max(peakMb, double(usage.ru_maxrss) / 1024.0);
    }
    std::remove(out.c_str());
    state.counters["peak_MB"] = peakMb;
    state.counters["file_MB"] = fileMegabytes();
}
BENCHMARK(BM_ImageMagickConvertResizePhoto)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
