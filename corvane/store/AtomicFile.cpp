#include "store/AtomicFile.h"

#include "store/ArchiveError.h"
#include "store/FileByteStream.h"
#include "store/MemoryByteStream.h"
#include "store/SaveSignals.h"
#include "store/TemporaryFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* why) {
    throw ArchiveError(ArchiveError::Cause::WriteFailed, why);
}

// The file a save through path writes: a symbolic link is followed to the
// file it points to, also one that does not exist yet, which the save then
// makes where the link points (as a careful editor does) instead of putting
// a file in the link's place. Links that go round in a loop, or nest deeper
// than the system follows them, are refused.
std::filesystem::path ResolveTarget(const std::string& path) {
    std::filesystem::path target(path);
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(target, ec)) {
            return target;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) {
            Fail("cannot read the link");
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    Fail("too many levels of links");
}

// Writes the encoded picture over the file at path, which stat found as
// existing: still the same regular file once open, room for all of it
// reserved and the file-size limit checked before the first byte changes, and
// the terminating signals held until it is all written, so that the file is
// either as it was or the whole new picture.
void WriteInPlace(const std::string& path, const struct stat& existing,
                  const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Fail("cannot open the file");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != existing.st_dev ||
        opened.st_ino != existing.st_ino) {
        Fail("the file changed");
    }
    const auto size = static_cast<off_t>(bytes.size());
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        bytes.size() > limit.rlim_cur) {
        Fail("over the file-size limit");
    }
    if (size > 0) {
        const int reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
        if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
            Fail("no room for the file");
        }
    }
    const TerminatingSignalsHeld held;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail("write failed");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
        Fail("write failed");
    }
}

} // namespace

void WriteFileAtomically(const std::string& path, const std::function<void(ByteStream&)>& write) {
    if (path.empty()) {
        Fail("no file name");
    }
    const FileSizeLimitAsError sizeLimit;
    // Only what a plain write could replace is replaced. stat follows links,
    // so type and rights are those of what opening path would reach; the
    // effective ids decide, as they would for the open.
    struct stat existing {};
    const bool targetExists = ::stat(path.c_str(), &existing) == 0;
    if (targetExists && !S_ISREG(existing.st_mode)) {
        Fail("not a regular file"); // a device, a pipe, a directory
    }
    if (targetExists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail("file is read-only");
    }

    const std::filesystem::path target = ResolveTarget(path);
    if (!target.has_filename()) {
        Fail("no file name");
    }
    TemporaryFile temp(target.has_parent_path() ? target.parent_path().string() : ".");
    // A file that may be written but not replaced as it is (no new file can
    // be made beside it, or a new one could not belong to the same owner and
    // group) is written into, once the whole picture is ready.
    const bool replaceable = temp.IsOpen() && (!targetExists || ::fchown(temp.Fd(), existing.st_uid,
                                                                         existing.st_gid) == 0);
    if (targetExists && !replaceable) {
        MemoryByteStream encoded;
        write(encoded);
        WriteInPlace(path, existing, encoded.data());
        return;
    }
    if (!temp.IsOpen()) {
        Fail("cannot create a temporary file");
    }
    if (targetExists) {
        (void)::fchmod(temp.Fd(), existing.st_mode & 07777);
    }
    const int fd = temp.Release();
    FileByteStream stream(fd, FileByteStream::Mode::Write);
    write(stream);
    stream.Flush();
    if (::fsync(fd) != 0) {
        Fail("sync failed");
    }
    stream.Close();
    if (!temp.RenameTo(target.string())) {
        Fail("cannot replace the file");
    }
}
