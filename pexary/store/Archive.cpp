#include "store/Archive.h"

#include "store/TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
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

namespace {

// Writing through a symbolic link replaces the file it points to, not the
// link itself.
std::filesystem::path resolveTarget(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (std::filesystem::is_symlink(p, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(p, ec);
        if (!ec)
            return resolved;
    }
    return p;
}

} // namespace

SaveFileArchive::SaveFileArchive(const std::string& path) : Archive(true) {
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

    const std::filesystem::path target = resolveTarget(path);
    if (target.filename().empty())
        return;
    target_ = target.string();
    auto temp = std::make_unique<TemporaryFile>(target.parent_path().string());
    if (!temp->isOpen())
        return;
    if (targetExists) {
        // Best effort: the owner can only be given back by a process allowed
        // to; the group alone may still be possible.
        if (::fchown(temp->fd(), targetStat.st_uid, targetStat.st_gid) != 0)
            (void)::fchown(temp->fd(), uid_t(-1), targetStat.st_gid);
        (void)::fchmod(temp->fd(), targetStat.st_mode & 07777);
    }
    file_ = ::fdopen(temp->fd(), "wb");
    if (!file_)
        return; // the temporary file closes and removes itself
    temp->release();
    temp_ = std::move(temp);
}

SaveFileArchive::~SaveFileArchive() {
    discard();
}

std::size_t SaveFileArchive::read(void*, std::size_t) {
    return 0;
}

void SaveFileArchive::write(const void* buf, std::size_t n) {
    if (!file_) {
        setFailed();
        return;
    }
    if (n > 0 && std::fwrite(buf, 1, n, file_) != n)
        setFailed();
}

bool SaveFileArchive::commit() {
    if (!file_ || failed() || abandoned()) {
        discard();
        return false;
    }
    bool ok = std::fflush(file_) == 0;
    ok = ::fsync(fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && temp_->renameTo(target_)) {
        temp_.reset();
        return true;
    }
    setFailed();
    discard();
    return false;
}

void SaveFileArchive::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    temp_.reset(); // removes the file unless it was renamed
}
