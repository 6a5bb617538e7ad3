#include "store/Archive.h"

#include "store/TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- MemoryArchive ---------------------------------------------------------

MemoryArchive::MemoryArchive(std::vector<unsigned char> bytes)
    : Archive(false), owned_(std::move(bytes)), data_(owned_.data()), size_(owned_.size()) {}

MemoryArchive::MemoryArchive(const unsigned char* data, std::size_t size)
    : Archive(false), data_(data), size_(size) {}

MemoryArchive::MemoryArchive() : Archive(true) {}

std::size_t MemoryArchive::read(void* buf, std::size_t n) {
    if (isStoring())
        return 0;
    const std::size_t count = std::min(n, size_ - pos_);
    if (count > 0)
        std::memcpy(buf, data_ + pos_, count);
    pos_ += count;
    return count;
}

void MemoryArchive::write(const void* buf, std::size_t n) {
    if (!isStoring()) {
        setFailed();
        return;
    }
    const auto* p = static_cast<const unsigned char*>(buf);
    owned_.insert(owned_.end(), p, p + n);
}

std::optional<std::uint64_t> MemoryArchive::remaining() const {
    if (isStoring())
        return std::nullopt;
    return size_ - pos_;
}

const unsigned char* MemoryArchive::view(std::uint64_t n) {
    if (isStoring() || n > size_ - pos_)
        return nullptr;
    const unsigned char* p = data_ + pos_;
    pos_ += std::size_t(n);
    return p;
}

// ---- FileArchive -----------------------------------------------------------

FileArchive::FileArchive(const std::string& path) : Archive(false) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may
    // never come; with it the open returns at once and the type is checked
    // before anything is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    // Only a regular file has an end and a size: a folder, a pipe or a
    // device is refused.
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return;
    }
    size_ = std::uint64_t(st.st_size);
    file_ = f;
}

FileArchive::~FileArchive() {
    if (file_)
        std::fclose(file_);
}

std::size_t FileArchive::read(void* buf, std::size_t n) {
    if (!file_)
        return 0;
    const std::size_t count = std::fread(buf, 1, n, file_);
    if (count < n && std::ferror(file_))
        setFailed();
    pos_ += count;
    return count;
}

void FileArchive::write(const void*, std::size_t) {
    setFailed();
}

std::optional<std::uint64_t> FileArchive::remaining() const {
    if (!size_)
        return std::nullopt;
    return *size_ > pos_ ? *size_ - pos_ : 0;
}

// ---- SaveFileArchive -------------------------------------------------------

// Ignores a signal while it exists and then puts its action back.
class IgnoredSignal {
public:
    explicit IgnoredSignal(int sig) : sig_(sig) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        set_ = ::sigaction(sig_, &ignore, &before_) == 0;
    }
    ~IgnoredSignal() {
        if (set_)
            ::sigaction(sig_, &before_, nullptr);
    }
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;

private:
    int sig_;
    struct sigaction before_ {};
    bool set_ = false;
};

namespace {

// Writing through a symbolic link writes the file it points to, not the
// link itself; a link to a file that does not exist yet makes that file
// where the link points, as a careful editor does (its folder must exist).
// Nothing when the links go round in a loop or nest deeper than the system
// follows them.
std::optional<std::filesystem::path> resolveTarget(const std::string& path) {
    std::filesystem::path target(path);
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(target, ec))
            return target;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            return std::nullopt;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return std::nullopt;
}

// Writes all n bytes at the descriptor's position, through interruptions.
bool writeAll(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        n -= std::size_t(done);
    }
    return true;
}

} // namespace

SaveFileArchive::SaveFileArchive(const std::string& path)
    : Archive(true), fileSizeSignal_(std::make_unique<IgnoredSignal>(SIGXFSZ)) {
    if (path.empty())
        return;
    // stat follows links: the type and rights are those of what a plain
    // write would open.
    struct stat targetStat {};
    const bool targetExists = ::stat(path.c_str(), &targetStat) == 0;
    // The effective ids decide, as they would for opening the file itself.
    if (targetExists && (!S_ISREG(targetStat.st_mode) ||
                         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0))
        return;

    const std::optional<std::filesystem::path> resolved = resolveTarget(path);
    if (!resolved || resolved->filename().empty())
        return;
    const std::filesystem::path& target = *resolved;
    target_ = target.string();
    auto temp = std::make_unique<TemporaryFile>(target.parent_path().string());
    // A file that may be written keeps its owner and group only if the
    // replacement can take them; otherwise it is written in place.
    const bool replaceable =
        temp->isOpen() &&
        (!targetExists || ::fchown(temp->fd(), targetStat.st_uid, targetStat.st_gid) == 0);
    if (!replaceable) {
        if (targetExists)
            mode_ = Mode::InPlace;
        return; // the temporary file, if any, closes and removes itself
    }
    if (targetExists)
        (void)::fchmod(temp->fd(), targetStat.st_mode & 07777);
    file_ = ::fdopen(temp->fd(), "wb");
    if (!file_)
        return;
    temp->release();
    temp_ = std::move(temp);
    mode_ = Mode::Replace;
}

SaveFileArchive::~SaveFileArchive() {
    discard();
}

std::size_t SaveFileArchive::read(void*, std::size_t) {
    return 0;
}

void SaveFileArchive::write(const void* buf, std::size_t n) {
    if (mode_ == Mode::InPlace) {
        const auto* p = static_cast<const unsigned char*>(buf);
        kept_.insert(kept_.end(), p, p + n);
        return;
    }
    if (!file_) {
        setFailed();
        return;
    }
    if (n > 0 && std::fwrite(buf, 1, n, file_) != n)
        setFailed();
}

bool SaveFileArchive::commit() {
    if (mode_ == Mode::Refused || failed() || abandoned()) {
        discard();
        return false;
    }
    if (mode_ == Mode::InPlace) {
        const bool ok = writeInPlace();
        if (!ok)
            setFailed();
        kept_ = {};
        return ok;
    }
    bool ok = std::fflush(file_) == 0;
    ok = ::fsync(fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && temp_->renameOver(std::filesystem::path(target_).filename().string())) {
        temp_.reset();
        return true;
    }
    setFailed();
    discard();
    return false;
}

bool SaveFileArchive::writeInPlace() {
    // From the first change to the file to the cut of its old tail, a signal
    // that ends the process would leave neither picture: the new bytes
    // followed by the rest of the old file. It waits until the file is whole.
    const HeldSignals held;
    // Never onto something that has become a pipe or a device meanwhile, and
    // without waiting for a reader.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The room is taken first, so a full disk or a file-size limit refuses
    // the save before any byte of the old picture is overwritten (where the
    // file system can reserve room at all).
    const auto size = off_t(kept_.size());
    if (ok && size > st.st_size && ::fallocate(fd, 0, 0, size) != 0)
        ok = errno == EOPNOTSUPP || errno == ENOSYS;
    ok = ok && writeAll(fd, kept_.data(), kept_.size());
    ok = ok && ::ftruncate(fd, size) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void SaveFileArchive::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    temp_.reset(); // removes the file unless it was renamed
}
