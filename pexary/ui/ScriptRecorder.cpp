#include "ui/ScriptRecorder.h"

#include "store/MessageSink.h"
#include "store/TemporaryFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// The comment before the command: what the script's first argument does.
constexpr const char* kOpenedComment =
    "# Runs the recorded steps again. To run them on another picture, give its path as the\n"
    "# first argument: it is opened in place of the first picture below.\n";
constexpr const char* kImportedComment =
    "# Runs the recorded steps again. To run them on another picture, give its path as the\n"
    "# first argument: it is imported in place of the first picture below.\n";
constexpr const char* kNoPictureComment =
    "# Runs the recorded steps again. They open no picture, so an argument changes nothing.\n";

// The error of a script that is no longer the file last written.
constexpr int kReplaced = -1;

std::string stepLine(std::string_view option, std::string_view argument) {
    std::string line = "  ";
    line += option;
    if (!argument.empty()) {
        line += ' ';
        line += argument;
    }
    return line + " \\\n";
}

// Writes all of text through writer; false, with error set, on a failure or
// a write that makes no progress (a full disk may report either).
bool writeAll(const ScriptRecorder::Writer& writer, int fd, std::string_view text, int& error) {
    while (!text.empty()) {
        const ssize_t written = writer(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            return false;
        }
        text.remove_prefix(std::size_t(written));
    }
    return true;
}

} // namespace

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool namesSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) == 0)
        return ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    std::error_code error;
    const auto normal = [&](const std::string& name) {
        return std::filesystem::absolute(name, error).lexically_normal();
    };
    return normal(first) == normal(second);
}

ScriptRecorder::ScriptRecorder(const std::string& scriptPath, const std::string& programPath,
                               Writer writer)
    : scriptPath_(scriptPath), programPath_(programPath), writer_(std::move(writer)) {
    if (!writer_)
        writer_ = [](int fd, const void* data, std::size_t size) {
            return ::write(fd, data, size);
        };
    // Only a new name or a regular file is written: a symbolic link is not
    // followed and a pipe or a device is never opened.
    struct stat status {};
    if (::lstat(scriptPath.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode))
            throw std::runtime_error(scriptPath + ": it is a symbolic link");
        if (!S_ISREG(status.st_mode))
            throw std::runtime_error(scriptPath + ": it is not a regular file");
        // A file replaced keeps its mode.
        mode_ = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw std::system_error(errno, std::generic_category(), scriptPath);
    }
    // The name is made absolute now: the current folder may change later.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(scriptPath, error);
    const std::filesystem::path where = error ? std::filesystem::path(scriptPath) : full;
    scriptPath_ = where.string();
    folder_ = where.parent_path().string();
    name_ = where.filename().string();
    int failure = 0;
    if (!writeWhole(failure))
        throw std::system_error(failure, std::generic_category(), scriptPath);
}

std::string ScriptRecorder::text() const {
    std::string text = "#!/bin/sh\nprogram=" + shellQuoted(programPath_) + "\n";
    if (steps_.empty())
        return text;
    if (picture_) {
        text += pictureStep_ == "--open" ? kOpenedComment : kImportedComment;
        text += "picture=${1-" + shellQuoted(*picture_) + "}\n";
    } else {
        text += kNoPictureComment;
    }
    text += "\"$program\" \\\n";
    for (const std::string& line : steps_)
        text += line;
    return text;
}

bool ScriptRecorder::writeWhole(int& error) {
    const bool first = device_ == 0 && inode_ == 0;
    if (!first) {
        // Another file in the script's place (a picture saved under its name,
        // say) is not overwritten.
        struct stat status {};
        if (::lstat(scriptPath_.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_dev != device_ || status.st_ino != inode_) {
            error = kReplaced;
            return false;
        }
    }
    TemporaryFile file(folder_);
    if (!file.isOpen()) {
        error = errno;
        return false;
    }
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0) {
        error = errno;
        return false;
    }
    if (mode_ == 0)
        mode_ = status.st_mode & 07777; // a new file's, after the umask
    // Executable wherever it is readable, as chmod +x gives.
    const mode_t mode = mode_ | ((mode_ & 0444) >> 2);
    if (!writeAll(writer_, file.fd(), text(), error))
        return false;
    if (::fchmod(file.fd(), mode) != 0 || ::fsync(file.fd()) != 0) {
        error = errno;
        return false;
    }
    const int fd = file.fd();
    file.release();
    if (::close(fd) != 0) {
        error = errno;
        return false;
    }
    if (!file.renameOver(name_)) {
        error = errno;
        return false;
    }
    device_ = status.st_dev;
    inode_ = status.st_ino;
    return true;
}

void ScriptRecorder::commit(std::string line) {
    if (stopped_)
        return;
    steps_.push_back(std::move(line));
    int error = 0;
    if (writeWhole(error))
        return;
    // The script keeps the steps before this one, each whole.
    steps_.pop_back();
    stopped_ = true;
    const std::string why =
        error == kReplaced ? "it was removed or another file took its place" : std::strerror(error);
    showMessage("Recording stopped: the script \"" + scriptPath_ + "\" cannot be written (" + why +
                "). It holds the steps before this one.");
}

void ScriptRecorder::step(std::string_view option, std::string_view argument) {
    commit(stepLine(option, argument));
}

void ScriptRecorder::picture(std::string_view option, const std::string& path) {
    if (picture_ || stopped_) {
        step(option, shellQuoted(path));
        return;
    }
    // The first picture, wherever it comes: the script's first argument may
    // name another one.
    picture_ = path;
    pictureStep_ = option;
    commit(stepLine(option, "\"$picture\""));
    if (stopped_)
        picture_.reset();
}

void ScriptRecorder::opened(const std::string& path) {
    picture("--open", path);
}

void ScriptRecorder::imported(const std::string& path) {
    picture("--import", path);
}

void ScriptRecorder::renewed() {
    if (!steps_.empty())
        step("--new");
}
