#pragma once

#include "ui/CommandTable.h"

#include <string>
#include <string_view>

// Writes what the user does in the window as a shell script that runs the
// same steps in batch mode, one step per line. Each step is written (not
// buffered) as soon as it is done, and every line of the command ends in a
// continuation, so the script cut after any step still runs the steps so far:
// a crash of the window loses nothing already done. Steps without any effect
// (a cancelled dialog or render, a refused or failed command) are left out.
class ScriptRecorder {
public:
    // Creates (or empties) scriptPath, executable where it is readable, and
    // writes the head naming programPath. Throws std::system_error when the
    // file cannot be created or written.
    ScriptRecorder(const std::string& scriptPath, const std::string& programPath);
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // A command passed the gate with result; context is its running context.
    void CommandRan(const CommandContext& context, CommandResult result);
    // A picture file was opened.
    void Opened(const std::string& path);
    // A picture of another format was imported.
    void Imported(const std::string& path);
    // The selection was made with its top-left corner at column x, row y.
    void Selected(int x, int y);

private:
    // Writes "  option argument \", starting the command first.
    void WriteStep(std::string_view option, std::string_view argument);
    void Write(std::string_view text);

    int m_fd = -1;
    std::string m_scriptPath;
    bool m_commandStarted = false;
    // A write failed: it was reported once, and nothing more is written.
    bool m_failed = false;
    int m_error = 0;
};

// text as one shell word: in single quotes, each ' written as '\''.
std::string ShellQuoted(std::string_view text);
