/*
 * Runs a program as a child process, turns what it left behind into one text and checks that text
 * against a stored one. runProgram fills a Run, record joins it with the pixel statistics of
 * describePicture, and matchesGoldenFile either stores the text or reports the result of lineDiff.
 * The comparison is byte for byte, so whatever goes into the text has to come out the same on each
 * run. Scratch stands apart and supplies a folder that lives as long as the object.
 */
#include "GoldenRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace golden {

namespace {

// A file that cannot be opened reads as an empty string, so callers test for existence first.
// Binary mode keeps the bytes as they are.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A newline ends a line and does not start another: "a\n\nb\n" gives "a", "" and "b". "a" and
// "a\n" give the same list, so callers must treat the final newline themselves.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Each line behind "| " ("|" alone for an empty one) so trailing blanks
// and empty lines stay visible; a
// missing final newline is said, since it is part of the bytes.
void appendStream(std::ostringstream& os, const char* name, const std::string& text) {
    if (text.empty()) {
        os << name << ": empty\n";
        return;
    }
    os << name << ":\n";
    for (const std::string& line : splitLines(text))
        os << (line.empty() ? "|" : "| ") << line << '\n';
    if (text.back() != '\n')
        os << "(no newline at the end)\n";
}

// Starts at the highest byte and shifts down: 2C 01 gives 0x012C, 300. There is no bounds check,
// so the caller makes sure that at + bytes lies within b; more than 4 bytes would not fit the
// result.
std::uint32_t readLe(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | (unsigned char)b[at + i];
    return v;
}

std::string format(const char* pattern, double a, double b, double c) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

} // namespace

Run runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const fs::path& home, const ChildOptions& options) {
    // The "=" makes the prefix test match a whole name, so "HOME=" leaves HOMEPAGE alone. The two
    // set again below are dropped first, or the child would get them twice.
    static const char* const kDropped[] = {
        "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "HOME=", "XDG_CONFIG_HOME="};
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const bool drop = std::any_of(std::begin(kDropped), std::end(kDropped), [&](const char* d) {
            return std::strncmp(*e, d, std::strlen(d)) == 0;
        });
        if (!drop)
            environment.push_back(*e);
    }
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());

    // The pointer arrays refer into these strings, so neither vector may change once they are
    // filled. All of it is built before the fork, because a child forked from a threaded process
    // cannot safely allocate memory.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Run result;
    int outPipe[2];
    int errPipe[2];
    // Returns the untouched Run, whose status is -1.
    if (::pipe(outPipe) != 0)
        return result;
    if (::pipe(errPipe) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    // If the fork fails, pid is -1: the parent closes the write ends, reads end of file from both
    // pipes at once, skips waitpid and returns status -1.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            ::close(fd);
        // Setup failures end with 126 and a failed execve with 127, as in a shell. _exit skips the
        // exit handlers and stdio buffers copied from the test process, which would otherwise run
        // or be written twice.
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
            ::_exit(126);
        // Set in the child just before execve, so the limits bind the program and not the test
        // process. Soft and hard limit get the same value.
        const std::pair<int, rlim_t> wanted[] = {{RLIMIT_AS, options.addressSpaceBytes},
                                                 {RLIMIT_FSIZE, options.fileSizeBytes}};
        for (const auto& [resource, value] : wanted) {
            const rlimit limit{value, value};
            if (value != 0 && ::setrlimit(resource, &limit) != 0)
                ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    // Both pipes are read as they fill, so a chatty child never blocks on a
    // full pipe while the other one is waited on.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Counts the streams not yet at their end. End of file comes only when no write end is open
    // any more, which is why the parent closed its own copies above; otherwise this loop would
    // wait forever.
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            ADD_FAILURE() << "poll failed while reading " << program;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll skips negative descriptors and clears their revents. Any event leads to a read,
            // since a hang-up may come without POLLIN and only a read result of 0 shows the end.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, std::size_t(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Descriptors are still open here only after poll has failed.
    for (const pollfd& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    // Waiting also reaps the child. An exit with 3 gives 3, a kill by signal 9 gives -9.
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

std::string describePicture(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error))
        return "picture: none\n";
    const std::string bytes = slurp(file);
    // FNV-1a over every byte: any changed byte of the file changes it.
    std::uint64_t h = 14695981039346656037ull;
    // As unsigned char the byte 0xFF is 255; a signed char would be sign-extended and flip the
    // high bits of h as well.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Only the file name is written, so the folder, which may be a scratch one, does not alter the
    // text.
    std::ostringstream os;
    char head[128];
    std::snprintf(head, sizeof head, "picture: %s, %zu bytes, fnv1a-64 %016llx\n",
                  file.filename().c_str(), bytes.size(), (unsigned long long)h);
    os << head;

    // The two BMP headers take 14 + 40 = 54 bytes. The size test comes first because the reads
    // after it are unchecked.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || readLe(bytes, 28, 2) != 24 ||
        readLe(bytes, 30, 4) != 0) {
        os << "not an uncompressed 24-bit BMP\n";
        return os.str();
    }
    const std::int64_t width = std::int32_t(readLe(bytes, 18, 4));
    // A negative height means the rows are stored top first. The 64-bit type lets even the lowest
    // 32-bit value be negated.
    const std::int64_t rawHeight = std::int32_t(readLe(bytes, 22, 4));
    const std::int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    const std::size_t offset = readLe(bytes, 10, 4);
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
    const std::int64_t stride = (width * 3 + 3) / 4 * 4;
    // The order matters: width 0 would make stride 0 and the division invalid, and an offset past
    // the end would wrap the subtraction. Dividing avoids a product of stride and height that
    // might overflow.
    if (width <= 0 || height <= 0 || offset > bytes.size() ||
        (bytes.size() - offset) / std::uint64_t(stride) < std::uint64_t(height)) {
        os << "pixel rows missing or size unreadable\n";
        return os.str();
    }
    os << "size: " << width << " x " << height << '\n';

    // Per channel in R, G, B order (the file stores B, G, R); the grid's
    // cells are the 4 x 4 parts of the picture, top row first.
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};
    double sum[3] = {0, 0, 0};
    double cellSum[4][4][3] = {};
    double cellCount[4][4] = {};
    for (std::int64_t y = 0; y < height; ++y) {
        // y counts from the top of the picture; in a bottom-up file of 100 rows, y = 0 is stored
        // row 99.
        const std::int64_t row = rawHeight < 0 ? y : height - 1 - y;
        const char* p = bytes.data() + offset + row * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            // Cells differ by at most one pixel when the size is no multiple of 4: for width 10,
            // columns 0-2, 3-4, 5-7 and 8-9.
            const int cy = int(y * 4 / height);
            const int cx = int(x * 4 / width);
            for (int c = 0; c < 3; ++c) {
                const int v = (unsigned char)p[3 * x + 2 - c];
                low[c] = std::min(low[c], v);
                high[c] = std::max(high[c], v);
                sum[c] += v;
                cellSum[cy][cx][c] += v;
            }
            cellCount[cy][cx] += 1;
        }
    }
    const double count = double(width) * double(height);
    static const char* const kNames[] = {"red  ", "green", "blue "};
    for (int c = 0; c < 3; ++c)
        os << kNames[c]
           << format(" min %3.0f  mean %7.3f  max %3.0f\n", low[c], sum[c] / count, high[c]);
    os << "mean colour of 4 x 4 cells:\n";
    for (int cy = 0; cy < 4; ++cy) {
        os << "|";
        for (int cx = 0; cx < 4; ++cx) {
            const double n = cellCount[cy][cx];
            os << (n == 0 ? std::string("           -") // fewer than 4 pixels that way
                          : format(" %3.0f,%3.0f,%3.0f", cellSum[cy][cx][0] / n,
                                   cellSum[cy][cx][1] / n, cellSum[cy][cx][2] / n));
        }
        os << '\n';
    }
    return os.str();
}

// The arguments go in as given, joined by blanks without quotes, so a path that changes between
// runs would change the record.
std::string record(const std::vector<std::string>& arguments, const Run& run,
                   const fs::path& picture) {
    std::ostringstream os;
    os << "arguments:";
    for (const std::string& a : arguments)
        os << ' ' << a;
    os << "\nstatus: " << run.status << '\n';
    appendStream(os, "standard output", run.out);
    appendStream(os, "standard error", run.err);
    os << describePicture(picture);
    return os.str();
}

std::string lineDiff(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return {};
    const std::vector<std::string> a = splitLines(expected);
    const std::vector<std::string> b = splitLines(actual);
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if (n * m > 4'000'000) // records are short; say so rather than build a huge table
        return "the texts differ; too long to compare line by line\n";
    // Longest common subsequence from the back, then walk it from the front.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // common[i][j] is the length of the longest common subsequence of a from i and b from j; the
    // extra row and column stay 0. For a = x, y and b = y, common[1][0] = 1 beats common[0][1] =
    // 0, so the walk removes x and keeps y.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
    // text points into a or b, which stay unchanged until the output is built.
    struct Line {
        char mark;
        const std::string* text;
    };
    std::vector<Line> lines;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            lines.push_back({' ', &a[i]});
            ++i;
            ++j;
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            // Removed lines before added ones, as diff prints them.
            lines.push_back({'-', &a[i++]});
        } else {
            lines.push_back({'+', &b[j++]});
        }
    }
    std::ostringstream os;
    bool skipped = false;
    // A line is printed if a marked one lies within two places: a single change at index 10 prints
    // 8 to 12, with "..." standing for 0 to 7. Lines left out at the end get no "...". The test k
    // >= 2 keeps the unsigned start from wrapping.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        bool near = false;
        for (std::size_t d = k >= 2 ? k - 2 : 0; d <= k + 2 && d < lines.size(); ++d)
            near = near || lines[d].mark != ' ';
        if (!near) {
            skipped = true;
            continue;
        }
        if (skipped)
            os << "  ...\n";
        skipped = false;
        os << lines[k].mark << ' ' << *lines[k].text << '\n';
    }
    // splitLines hides a final newline, so texts that differ only there yield no marked line and
    // nothing printed. This message keeps the result non-empty for unequal texts.
    if (lines.empty() || os.str().empty())
        os << "the texts differ only in their final newline\n";
    return os.str();
}

::testing::AssertionResult matchesGoldenFile(const fs::path& expected, const std::string& actual) {
    const char* update = std::getenv("WORKBENCH_UPDATE_GOLDENS");
    if (update && std::strcmp(update, "1") == 0) {
        // Written beside and renamed, so an interrupted update leaves the
        // old record whole.
        const fs::path part = expected.string() + ".part";
        {
            // The inner block closes the stream before the rename. Opening truncates a leftover
            // part file, and the flush brings out write errors that buffering would hide.
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out << actual;
            if (!out.flush())
                return ::testing::AssertionFailure() << "cannot write " << part;
        }
        std::error_code error;
        fs::rename(part, expected, error);
        if (error)
            return ::testing::AssertionFailure() << "cannot write " << expected;
        return ::testing::AssertionSuccess();
    }
    std::error_code error;
    // Without this test a missing file would read as empty and be reported as a difference.
    if (!fs::exists(expected, error))
        return ::testing::AssertionFailure()
               << expected << " is missing (WORKBENCH_UPDATE_GOLDENS=1 writes it); the run gave:\n"
               << actual;
    const std::string want = slurp(expected);
    if (want == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "differs from " << expected << " (- expected, + this run):\n"
           << lineDiff(want, actual);
}

Scratch::Scratch() {
    std::random_device seed;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = base / ("golden-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(seed() % 1000000000u));
        std::error_code error;
        // True only if this call made the folder; a name already taken gives false and another
        // number is tried, so two objects never share one.
        if (fs::create_directory(p, error)) {
            m_path = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

// The error_code form does not throw, which in a destructor would end the program; a folder that
// cannot be removed is left behind.
Scratch::~Scratch() {
    std::error_code error;
    fs::remove_all(m_path, error);
}

} // namespace golden
