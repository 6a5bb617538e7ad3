#include "ui/ScriptRecorder.h"

#include "ui/BatchSteps.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <cerrno>
#include <charconv>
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

// The values as a step takes them: comma-separated, each in the fewest
// digits that read back as the same number, so the batch run computes with
// exactly what the dialog accepted.
std::string numbersText(const ParamValues& values) {
    std::string text;
    for (double value : values) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (!text.empty())
            text += ',';
        text.append(buffer, result.ptr);
    }
    return text;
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

ScriptRecorder::ScriptRecorder(const std::string& scriptPath, const std::string& programPath)
    : scriptPath_(scriptPath) {
    // 0777 less the umask, as a shell's redirection with chmod +x gives.
    fd_ = ::open(scriptPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0777);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), scriptPath);
    // An existing file keeps its mode: make it executable wherever it is
    // readable.
    struct stat status {};
    if (::fstat(fd_, &status) == 0) {
        const mode_t mode = status.st_mode & 07777;
        const mode_t executable = mode | ((mode & 0444) >> 2);
        if (executable != mode)
            ::fchmod(fd_, executable);
    }
    write("#!/bin/sh\nprogram=" + shellQuoted(programPath) + "\n");
    if (failed_) {
        ::close(fd_);
        throw std::system_error(error_, std::generic_category(), scriptPath);
    }
}

ScriptRecorder::~ScriptRecorder() {
    ::close(fd_);
}

void ScriptRecorder::write(std::string_view text) {
    while (!failed_ && !text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failed_ = true;
            error_ = written < 0 ? errno : ENOSPC;
            std::cerr << "pexary: " << scriptPath_
                      << ": cannot write the script: " << std::strerror(error_) << '\n';
            return;
        }
        text.remove_prefix(std::size_t(written));
    }
}

void ScriptRecorder::step(std::string_view option, std::string_view argument) {
    std::string text;
    if (!commandStarted_) {
        text += kNoPictureComment;
        text += "\"$program\" \\\n";
        commandStarted_ = true;
    }
    text += "  ";
    text += option;
    if (!argument.empty()) {
        text += ' ';
        text += argument;
    }
    text += " \\\n";
    write(text);
}

void ScriptRecorder::opened(const std::string& path) {
    if (commandStarted_) {
        step("--open", shellQuoted(path));
        return;
    }
    // The first step opens a picture: the script's first argument may name
    // another one.
    write(std::string(kPictureComment) + "picture=${1-" + shellQuoted(path) +
          "}\n\"$program\" \\\n  --open \"$picture\" \\\n");
    commandStarted_ = true;
}

void ScriptRecorder::selected(int x, int y) {
    step("--select", std::to_string(x) + "," + std::to_string(y));
}

void ScriptRecorder::renewed() {
    if (commandStarted_)
        step("--new");
}

void recordCommand(ScriptRecorder& recorder, const CommandRow& row, const Session& session,
                   const CommandHost::Outcome& outcome) {
    if (outcome.changedNothing)
        return;
    switch (row.id) {
    case ID_FILE_OPEN:
    case ID_IMPORT_PICTURE:
        return; // written where the file is opened, which every way of opening reaches
    case ID_SELECT:
        return; // select mode alone changes no picture; the selection is written once made
    case ID_FILE_NEW:
        recorder.renewed();
        return;
    case ID_FILE_SAVE:
        // Save has no step of its own: it is Save As of the document's file.
        recorder.step(findCommand(ID_FILE_SAVE_AS)->step.option, shellQuoted(outcome.file));
        return;
    default:
        break;
    }
    // The batch step as batch mode reads it: a command with parameters takes
    // numbers whatever its row declares.
    const BatchStep* step = row.step.option ? findBatchStep(row.step.option) : nullptr;
    if (!step)
        return; // a command of the window only
    switch (step->shape) {
    case StepShape::None:
        recorder.step(step->option);
        break;
    case StepShape::File:
        recorder.step(step->option, shellQuoted(outcome.file));
        break;
    case StepShape::OnOff:
        recorder.step(step->option, isChecked(row, session) ? "on" : "off");
        break;
    case StepShape::Numbers:
        recorder.step(step->option, numbersText(outcome.values));
        break;
    }
}
