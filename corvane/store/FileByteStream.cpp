/*
 * Buffered reading and writing over a POSIX file descriptor that the stream owns. Reads use up
 * leftover buffer bytes first, then refill the buffer or go straight to the caller's memory;
 * writes gather in the same buffer until it would overflow. One buffer and one pair of indices
 * serve both directions, so a stream keeps a single mode for life. Close reports the write errors
 * that the destructor would swallow.
 */
#include "store/FileByteStream.h"

#include "store/ArchiveError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// read() that retries after signals; returns 0 at the end, throws on error.
std::size_t ReadSome(int fd, void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            throw ArchiveError(ArchiveError::Cause::ReadFailed, "read failed");
        }
    }
}

// One write may take only part of the data: if 3000 of 4096 bytes go out, the next round offers
// the last 1096.
void WriteAll(int fd, const unsigned char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw ArchiveError(ArchiveError::Cause::WriteFailed, "write failed");
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

} // namespace

FileByteStream FileByteStream::OpenRead(const std::string& path) {
    // Without O_NONBLOCK a pipe with no writer blocks the open for good; the
    // flag is dropped again once the file is known to be a regular one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw ArchiveError(ArchiveError::Cause::ReadFailed, "cannot open file");
    }
    // A folder, a pipe or a device opens here but is no picture file to read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ArchiveError(ArchiveError::Cause::ReadFailed, "not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        throw ArchiveError(ArchiveError::Cause::ReadFailed, "cannot open file");
    }
    return FileByteStream(fd, Mode::Read);
}

FileByteStream::FileByteStream(int fd, Mode mode) : m_fd(fd), m_mode(mode), m_buffer(kBufferSize) {
    struct stat st {};
    if (mode == Mode::Read && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The size counts from the current position, so a descriptor handed over partway through a
        // file reports just the rest.
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (position >= 0 && position <= st.st_size) {
            m_fileSize = static_cast<std::uint64_t>(st.st_size - position);
        }
    }
}

FileByteStream::FileByteStream(FileByteStream&& other) noexcept
    : m_fd(other.m_fd), m_mode(other.m_mode), m_buffer(std::move(other.m_buffer)),
      m_begin(other.m_begin), m_end(other.m_end), m_fileSize(other.m_fileSize),
      m_consumed(other.m_consumed) {
    // The source must give up the descriptor, or both destructors would close it.
    other.m_fd = -1;
}

FileByteStream::~FileByteStream() {
    if (m_fd < 0) {
        return;
    }
    if (m_mode == Mode::Write) {
        try {
            Flush();
        } catch (const ArchiveError&) {
            // Callers that care call Flush themselves.
        }
    }
    ::close(m_fd);
}

std::size_t FileByteStream::Fill() {
    m_begin = 0;
    m_end = ReadSome(m_fd, m_buffer.data(), m_buffer.size());
    return m_end;
}

// Short reads are continued, so a result below count means the end of the file was reached.
std::size_t FileByteStream::Read(void* buffer, std::size_t count) {
    if (m_mode != Mode::Read || m_fd < 0) {
        throw ArchiveError(ArchiveError::Cause::ReadFailed, "stream is write-only");
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (m_begin == m_end) {
            // Large requests bypass the buffer: whole picture rows go straight
            // into the caller's memory.
            if (count - done >= m_buffer.size()) {
                const std::size_t n = ReadSome(m_fd, out + done, count - done);
                if (n == 0) {
                    break;
                }
                done += n;
                continue;
            }
            if (Fill() == 0) {
                break;
            }
        }
        const std::size_t n = std::min(count - done, m_end - m_begin);
        std::memcpy(out + done, m_buffer.data() + m_begin, n);
        m_begin += n;
        done += n;
    }
    // Counts bytes delivered, not fetched: after a 100-byte Read of a 10000-byte file the buffer
    // was filled with 4096, yet Remaining gives 9900.
    m_consumed += done;
    return done;
}

void FileByteStream::Write(const void* data, std::size_t count) {
    if (m_mode != Mode::Write || m_fd < 0) {
        throw ArchiveError(ArchiveError::Cause::WriteFailed, "stream is read-only");
    }
    const auto* in = static_cast<const unsigned char*>(data);
    // With 4000 bytes pending, 200 more would make 4200, so the 4000 go out first and the 200 are
    // buffered. Flushing before a large direct write also keeps the bytes in order.
    if (m_end + count > m_buffer.size()) {
        Flush();
        if (count >= m_buffer.size()) {
            WriteAll(m_fd, in, count);
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_end, in, count);
    m_end += count;
}

void FileByteStream::Flush() {
    if (m_mode != Mode::Write || m_fd < 0 || m_end == 0) {
        return;
    }
    const std::size_t pending = m_end;
    // Emptied before writing, so that after a failure the destructor does not send the same bytes
    // again, some of which may already be in the file.
    m_end = 0;
    WriteAll(m_fd, m_buffer.data(), pending);
}

void FileByteStream::Close() {
    if (m_fd < 0) {
        return;
    }
    const int fd = m_fd;
    try {
        Flush();
    } catch (const ArchiveError&) {
        // Given up before rethrowing, so the destructor cannot close a number that may by then
        // belong to another file.
        m_fd = -1;
        ::close(fd);
        throw;
    }
    m_fd = -1;
    // A delayed write error may surface only at close, so a writer must hear of it; a reader has
    // lost nothing.
    if (::close(fd) != 0 && m_mode == Mode::Write) {
        throw ArchiveError(ArchiveError::Cause::WriteFailed, "close failed");
    }
}

std::optional<std::uint64_t> FileByteStream::Remaining() const {
    if (!m_fileSize) {
        return std::nullopt;
    }
    // A file that grew after opening can yield more than the size noted then; the test keeps the
    // unsigned subtraction from wrapping.
    return *m_fileSize > m_consumed ? *m_fileSize - m_consumed : 0;
}
