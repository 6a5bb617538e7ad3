#include "store/AtomicFile.h"

#include "store/ArchiveError.h"
#include "store/FileByteStream.h"
#include "store/TemporaryFile.h"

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

} // namespace

void WriteFileAtomically(const std::string& path, const std::function<void(ByteStream&)>& write) {
    if (path.empty()) {
        Fail("no file name");
    }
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
    TemporaryFile temp(target.has_parent_path() ? target.parent_path().string() : ".");
    if (!temp.IsOpen()) {
        Fail("cannot create a temporary file");
    }
    if (targetExists) {
        // Best effort: only a process allowed to can give the owner back; the
        // group alone may still be possible. The permission bits always can.
        if (::fchown(temp.Fd(), existing.st_uid, existing.st_gid) != 0) {
            (void)::fchown(temp.Fd(), static_cast<uid_t>(-1), existing.st_gid);
        }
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
