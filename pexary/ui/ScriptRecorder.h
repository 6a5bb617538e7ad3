#pragma once

#include "ui/CommandHost.h"

#include <string>
#include <string_view>

// Writes what the user does in the window as a shell script that runs the
// same steps in batch mode, one step per line. Each step is written (not
// buffered) as soon as it is done, and every line of the command ends in a
// continuation, so the script cut after any step still runs the steps so far:
// a crash of the window loses nothing already done.
class ScriptRecorder {
public:
    // Creates (or empties) scriptPath, executable where it is readable, and
    // writes the head naming programPath. Throws std::system_error when the
    // file cannot be created or written.
    ScriptRecorder(const std::string& scriptPath, const std::string& programPath);
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // A picture file was opened.
    void opened(const std::string& path);
    // The selection was made with its top-left corner at column x, row y.
    void selected(int x, int y);
    // A new document: written once anything else is, since a batch run
    // starts with one.
    void renewed();
    // Any other step: "--negative", "--gamma" "0.5", "--save" path
    // (argument already a shell word; empty for none).
    void step(std::string_view option, std::string_view argument = {});

private:
    void write(std::string_view text);

    int fd_ = -1;
    std::string scriptPath_;
    bool commandStarted_ = false;
    // A write failed: it was reported once, and nothing more is written.
    bool failed_ = false;
    int error_ = 0;
};

struct CommandRow;
struct Session;

// The command of row passed the gate and ran with outcome: writes its batch
// step, unless it changed nothing.
void recordCommand(ScriptRecorder& recorder, const CommandRow& row, const Session& session,
                   const CommandHost::Outcome& outcome);

// text as one shell word: in single quotes, each ' written as '\''.
std::string shellQuoted(std::string_view text);
