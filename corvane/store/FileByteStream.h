#pragma once

#include "store/ByteStream.h"

#include <string>
#include <vector>

// A buffered stream over an open file descriptor (4096-byte buffer). Read
// streams know their remaining size when the file is a regular file. A write
// stream must be Flush()ed before it is trusted; the destructor flushes too
// but swallows errors.
class FileByteStream : public ByteStream {
public:
    enum class Mode { Read, Write };

    // Opens path for reading; throws ArchiveError(ReadFailed) when it cannot
    // or when path is no regular file (a folder, a pipe, a device), without
    // waiting for a pipe's writer.
    static FileByteStream OpenRead(const std::string& path);

    // Takes ownership of fd (closed by the destructor).
    FileByteStream(int fd, Mode mode);
    FileByteStream(FileByteStream&& other) noexcept;
    FileByteStream& operator=(FileByteStream&&) = delete;
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;
    ~FileByteStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* data, std::size_t count) override;
    std::optional<std::uint64_t> Remaining() const override;

    // Writes out the buffer; throws ArchiveError(WriteFailed).
    void Flush();
    // Flushes, then closes the file; throws ArchiveError(WriteFailed) when
    // either fails. The stream is closed afterwards in any case.
    void Close();

private:
    static constexpr std::size_t kBufferSize = 4096;

    std::size_t Fill();

    int m_fd = -1;
    Mode m_mode;
    std::vector<unsigned char> m_buffer;
    std::size_t m_begin = 0; // read: next unread byte in m_buffer
    std::size_t m_end = 0;   // read: end of valid data; write: bytes pending
    std::optional<std::uint64_t> m_fileSize;
    std::uint64_t m_consumed = 0; // bytes handed to the reader so far
};
