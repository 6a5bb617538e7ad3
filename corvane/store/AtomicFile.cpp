#include "store/AtomicFile.h"

#include "store/ArchiveError.h"
#include "store/FileByteStream.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char* why) {
    throw ArchiveError(ArchiveError::Cause::WriteFailed, why);
}

std::filesystem::path ResolveTarget(const std::string& path) {
    std::error_code ec;
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(target, ec)) {
        auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) {
            return resolved;
        }
    }
    return target;
}

// Creates a new file beside target that nothing else is using; mode 0666
// before the umask, as an ordinary new file would get.
int CreateTemporary(const std::filesystem::path& target, std::string& tempPath) {
    const std::filesystem::path dir =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string stem(".");
    stem += target.filename().string();
    stem += '.';
    auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<unsigned long long>(::getpid()) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", seed);
        std::string name = stem;
        name += suffix;
        name += ".tmp";
        const std::string candidate = (dir / name).string();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    Fail("cannot create a temporary file");
}

} // namespace

void WriteFileAtomically(const std::string& path, const std::function<void(ByteStream&)>& write) {
    if (path.empty()) {
        Fail("no file name");
    }
    const std::filesystem::path target = ResolveTarget(path);
    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) {
        Fail("target is a directory");
    }

    std::string tempPath;
    const int fd = CreateTemporary(target, tempPath);
    try {
        FileByteStream stream(fd, FileByteStream::Mode::Write);
        if (targetExists) {
            // Best effort: the picture keeps the permissions its file had.
            (void)::fchmod(fd, existing.st_mode & 07777);
        }
        write(stream);
        stream.Flush();
        if (::fsync(fd) != 0) {
            Fail("sync failed");
        }
        stream.Close();
        if (::rename(tempPath.c_str(), target.c_str()) != 0) {
            Fail("cannot replace the file");
        }
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
}
