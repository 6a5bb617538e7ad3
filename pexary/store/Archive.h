#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A byte stream that is either loading (read) or storing (write).
class Archive {
public:
    virtual ~Archive() = default;

    bool isStoring() const { return storing_; }

    // Reads up to n bytes; returns how many came (fewer only at the end of
    // the stream or on a read error).
    virtual std::size_t read(void* buf, std::size_t n) = 0;
    // Writes n bytes. A failure is remembered: see failed().
    virtual void write(const void* buf, std::size_t n) = 0;
    // Bytes still to be read, when the stream can tell (a regular file or
    // memory); std::nullopt otherwise.
    virtual std::optional<std::uint64_t> remaining() const { return std::nullopt; }
    // Reading without a copy: when the stream holds the next n bytes in
    // memory, returns a pointer to them (valid as long as the stream) and
    // moves past them; otherwise returns nullptr and consumes nothing.
    virtual const unsigned char* view(std::uint64_t) { return nullptr; }

    // A write (or the stream itself) failed.
    bool failed() const { return failed_; }
    // The writer gave up after reporting why: whatever was written must not
    // be kept. A reader that refused what it read says so the same way.
    void abandon() { abandoned_ = true; }
    bool abandoned() const { return abandoned_; }

protected:
    explicit Archive(bool storing) : storing_(storing) {}
    void setFailed() { failed_ = true; }

private:
    bool storing_;
    bool failed_ = false;
    bool abandoned_ = false;
};

// Reads from or writes to a byte vector in memory.
class MemoryArchive : public Archive {
public:
    // Loading archive over a copy of `bytes`.
    explicit MemoryArchive(std::vector<unsigned char> bytes);
    // Loading archive over `size` bytes at `data`, not copied: they must
    // outlive the archive.
    MemoryArchive(const unsigned char* data, std::size_t size);
    // Storing archive; the written bytes are in bytes().
    MemoryArchive();
    MemoryArchive(const MemoryArchive&) = delete;
    MemoryArchive& operator=(const MemoryArchive&) = delete;

    std::size_t read(void* buf, std::size_t n) override;
    void write(const void* buf, std::size_t n) override;
    std::optional<std::uint64_t> remaining() const override;
    const unsigned char* view(std::uint64_t n) override;

    const std::vector<unsigned char>& bytes() const { return owned_; }

private:
    std::vector<unsigned char> owned_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

// Reads a regular file. isOpen() tells whether it could be opened; anything
// else (a folder, a named pipe, a device) is refused without waiting on it.
class FileArchive : public Archive {
public:
    explicit FileArchive(const std::string& path);
    ~FileArchive() override;
    FileArchive(const FileArchive&) = delete;
    FileArchive& operator=(const FileArchive&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    std::size_t read(void* buf, std::size_t n) override;
    void write(const void* buf, std::size_t n) override;
    std::optional<std::uint64_t> remaining() const override;

private:
    std::FILE* file_ = nullptr;
    std::optional<std::uint64_t> size_;
    std::uint64_t pos_ = 0;
};

class TemporaryFile;
class IgnoredSignal;

// Writes a file without ever leaving it half-written: the bytes go to a
// temporary file in the same folder, which commit() renames over the target.
// Without a successful commit() the target is left as it was and the
// temporary file is removed (also when a signal such as SIGINT, SIGTERM or
// SIGHUP ends the process). While the archive exists SIGXFSZ is ignored, so
// a file-size limit makes the write fail instead of ending the process.
//
// Only what a plain write could replace is replaced: an existing target
// that is not a regular file (a device, a pipe, a folder) or that may not be
// written is refused, and isOpen() is false. A replaced file keeps its
// permissions, owner and group. Where a replacement could not keep them (the
// file belongs to someone else) or no temporary file can be made beside the
// target (the folder may not be written) but the file itself may be, the
// picture is kept in memory and commit() writes it into the file in place:
// nothing of the file is touched before the whole picture is ready, and a
// signal that ends the process waits until the file holds all of it. A
// symbolic link stays a link: the file it points to is written, or made
// when the link points at a file that does not exist yet in a folder that
// does (in a folder that does not, the save is refused).
class SaveFileArchive : public Archive {
public:
    explicit SaveFileArchive(const std::string& path);
    ~SaveFileArchive() override;
    SaveFileArchive(const SaveFileArchive&) = delete;
    SaveFileArchive& operator=(const SaveFileArchive&) = delete;

    bool isOpen() const { return mode_ != Mode::Refused; }
    // The target is written in place at commit() rather than replaced.
    bool writesInPlace() const { return mode_ == Mode::InPlace; }

    std::size_t read(void* buf, std::size_t n) override;
    void write(const void* buf, std::size_t n) override;

    // Puts the picture in place: renames the flushed temporary file over
    // the target, or writes the kept bytes into it. False if anything failed
    // (a replaced target is then unchanged).
    bool commit();

private:
    enum class Mode { Refused, Replace, InPlace };

    void discard();
    bool writeInPlace();

    Mode mode_ = Mode::Refused;
    std::string target_;
    std::unique_ptr<TemporaryFile> temp_;
    std::FILE* file_ = nullptr;
    std::vector<unsigned char> kept_; // InPlace: the whole picture
    std::unique_ptr<IgnoredSignal> fileSizeSignal_;
};
