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

std::string StepLine(std::string_view option, std::string_view argument) {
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
bool WriteAll(const ScriptRecorder::Writer& writer, int fd, std::string_view text, int& error) {
    while (!text.empty()) {
        const ssize_t written = writer(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

bool NamesSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) == 0) {
        return ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    std::error_code error;
    const auto normal = [&](const std::string& name) {
        return std::filesystem::absolute(name, error).lexically_normal();
    };
    return normal(first) == normal(second);
}

ScriptRecorder::ScriptRecorder(const std::string& scriptPath, const std::string& programPath,
                               Writer writer)
    : m_scriptPath(scriptPath), m_programPath(programPath), m_writer(std::move(writer)) {
    if (!m_writer) {
        m_writer = [](int fd, const void* data, std::size_t size) {
            return ::write(fd, data, size);
        };
    }
    // Only a new name or a regular file is written: a symbolic link is not
    // followed and a pipe or a device is never opened.
    struct stat status {};
    if (::lstat(scriptPath.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode)) {
            throw std::runtime_error(scriptPath + ": it is a symbolic link");
        }
        if (!S_ISREG(status.st_mode)) {
            throw std::runtime_error(scriptPath + ": it is not a regular file");
        }
        // A file replaced keeps its mode.
        m_mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw std::system_error(errno, std::generic_category(), scriptPath);
    }
    // The name is made absolute now: the current folder may change later.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(scriptPath, error);
    if (!error) {
        m_scriptPath = full.string();
    }
    m_folder = std::filesystem::path(m_scriptPath).parent_path().string();
    int failure = 0;
    if (!WriteWhole(failure)) {
        throw std::system_error(failure, std::generic_category(), scriptPath);
    }
}

std::string ScriptRecorder::Text() const {
    std::string text = "#!/bin/sh\nprogram=" + ShellQuoted(m_programPath) + "\n";
    if (m_steps.empty()) {
        return text;
    }
    if (m_picture) {
        text += m_pictureStep == "--open" ? kOpenedComment : kImportedComment;
        text += "picture=${1-" + ShellQuoted(*m_picture) + "}\n";
    } else {
        text += kNoPictureComment;
    }
    text += "\"$program\" \\\n";
    for (const std::string& line : m_steps) {
        text += line;
    }
    return text;
}

bool ScriptRecorder::WriteWhole(int& error) {
    if (m_device != 0 || m_inode != 0) {
        // Another file in the script's place (a picture saved under its name,
        // say) is not overwritten.
        struct stat status {};
        if (::lstat(m_scriptPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_dev != m_device || status.st_ino != m_inode) {
            error = kReplaced;
            return false;
        }
    }
    TemporaryFile file(m_folder);
    if (!file.IsOpen()) {
        error = errno;
        return false;
    }
    struct stat status {};
    if (::fstat(file.Fd(), &status) != 0) {
        error = errno;
        return false;
    }
    if (m_mode == 0) {
        m_mode = status.st_mode & 07777; // a new file's, after the umask
    }
    // Executable wherever it is readable, as chmod +x gives.
    const mode_t mode = m_mode | ((m_mode & 0444) >> 2);
    if (!WriteAll(m_writer, file.Fd(), Text(), error)) {
        return false;
    }
    if (::fchmod(file.Fd(), mode) != 0 || ::fsync(file.Fd()) != 0) {
        error = errno;
        return false;
    }
    if (::close(file.Release()) != 0 || !file.RenameTo(m_scriptPath)) {
        error = errno;
        return false;
    }
    m_device = status.st_dev;
    m_inode = status.st_ino;
    return true;
}

void ScriptRecorder::Commit(std::string line) {
    if (m_stopped) {
        return;
    }
    m_steps.push_back(std::move(line));
    int error = 0;
    if (WriteWhole(error)) {
        return;
    }
    // The script keeps the steps before this one, each whole.
    m_steps.pop_back();
    m_stopped = true;
    const std::string why =
        error == kReplaced ? "it was removed or another file took its place" : std::strerror(error);
    showMessage("Recording stopped: the script \"" + m_scriptPath + "\" cannot be written (" + why +
                    "). It holds the steps before this one.",
                MessageIcon::Warning);
}

void ScriptRecorder::WriteStep(std::string_view option, std::string_view argument) {
    Commit(StepLine(option, argument));
}

void ScriptRecorder::Picture(std::string_view option, const std::string& path) {
    if (m_picture || m_stopped) {
        WriteStep(option, ShellQuoted(path));
        return;
    }
    // The first picture, wherever it comes: the script's first argument may
    // name another one.
    m_picture = path;
    m_pictureStep = option;
    Commit(StepLine(option, "\"$picture\""));
    if (m_stopped) {
        m_picture.reset();
    }
}

void ScriptRecorder::Opened(const std::string& path) {
    Picture("--open", path);
}

void ScriptRecorder::Imported(const std::string& path) {
    Picture("--import", path);
}

void ScriptRecorder::Selected(int x, int y) {
    WriteStep("--select", std::to_string(x) + "," + std::to_string(y));
}

void ScriptRecorder::Renewed() {
    if (!m_steps.empty()) {
        WriteStep("--new", {});
    }
}
