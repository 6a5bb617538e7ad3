#include "ui/ScriptRecorder.h"

#include "ui/CommandIds.h"
#include "ui/CorvaneSession.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// The comment before the command: how to run the script on other pictures.
constexpr const char* kPictureComment =
    "# Runs the recorded steps again. To run them on another picture, give its path as the\n"
    "# first argument: it is opened in place of the first picture below.\n";
constexpr const char* kNoPictureComment =
    "# Runs the recorded steps again. To run them on other pictures, change the paths after\n"
    "# --open.\n";

std::string ValuesText(const std::vector<int>& values) {
    std::string text;
    for (int value : values) {
        text += text.empty() ? "" : ",";
        text += std::to_string(value);
    }
    return text;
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

ScriptRecorder::ScriptRecorder(const std::string& scriptPath, const std::string& programPath)
    : m_scriptPath(scriptPath) {
    // 0777 less the umask, as a shell's redirection with chmod +x gives.
    m_fd = ::open(scriptPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0777);
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(), scriptPath);
    }
    // An existing file keeps its mode: make it executable wherever it is
    // readable.
    struct stat status {};
    if (::fstat(m_fd, &status) == 0) {
        const mode_t mode = status.st_mode & 07777;
        const mode_t executable = mode | ((mode & 0444) >> 2);
        if (executable != mode) {
            ::fchmod(m_fd, executable);
        }
    }
    Write("#!/bin/sh\nprogram=" + ShellQuoted(programPath) + "\n");
    if (m_failed) {
        ::close(m_fd);
        throw std::system_error(m_error, std::generic_category(), scriptPath);
    }
}

ScriptRecorder::~ScriptRecorder() {
    ::close(m_fd);
}

void ScriptRecorder::Write(std::string_view text) {
    while (!m_failed && !text.empty()) {
        const ssize_t written = ::write(m_fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            m_failed = true;
            m_error = written < 0 ? errno : ENOSPC;
            std::cerr << "corvane: " << m_scriptPath
                      << ": cannot write the script: " << std::strerror(m_error) << '\n';
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ScriptRecorder::WriteStep(std::string_view option, std::string_view argument) {
    std::string text;
    if (!m_commandStarted) {
        text += kNoPictureComment;
        text += "\"$program\" \\\n";
        m_commandStarted = true;
    }
    text += "  ";
    text += option;
    if (!argument.empty()) {
        text += ' ';
        text += argument;
    }
    text += " \\\n";
    Write(text);
}

void ScriptRecorder::Opened(const std::string& path) {
    if (m_commandStarted) {
        WriteStep("--open", ShellQuoted(path));
        return;
    }
    // The first step opens a picture: the script's first argument may name
    // another one.
    Write(std::string(kPictureComment) + "picture=${1-" + ShellQuoted(path) +
          "}\n\"$program\" \\\n  --open \"$picture\" \\\n");
    m_commandStarted = true;
}

void ScriptRecorder::Imported(const std::string& path) {
    WriteStep("--import", ShellQuoted(path));
}

void ScriptRecorder::Selected(int x, int y) {
    WriteStep("--select", std::to_string(x) + "," + std::to_string(y));
}

void ScriptRecorder::CommandRan(const CommandContext& context, CommandResult result) {
    const CommandRow* row = context.row;
    if (result != CommandResult::Done || context.changedNothing || !row || !row->step.option) {
        return;
    }
    switch (row->id) {
    case cmd::kFileOpen:
    case cmd::kImportPicture:
        return; // written where the file is opened, which every way of opening reaches
    case cmd::kSelect:
        return; // select mode alone changes no picture; the selection is written once made
    case cmd::kFileNew:
        if (!m_commandStarted) {
            return; // a batch run starts with a new document
        }
        break;
    default:
        break;
    }
    switch (row->step.shape) {
    case BatchShape::None:
        WriteStep(row->step.option, {});
        break;
    case BatchShape::File:
        WriteStep(row->step.option, ShellQuoted(context.file));
        break;
    case BatchShape::Switch:
        WriteStep(row->step.option, IsCommandChecked(*row, context.session) ? "on" : "off");
        break;
    case BatchShape::Integers:
        WriteStep(row->step.option, ValuesText(context.session.RememberedValues(row->id)));
        break;
    }
}
