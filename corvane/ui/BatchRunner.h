#pragma once

#include "ui/BatchSteps.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Exit statuses of a run without a window.
inline constexpr int kBatchSuccess = 0;
inline constexpr int kBatchStopped = 1; // a step ended in a message or was not available
inline constexpr int kBatchUsage = 2;   // the command line was refused; nothing ran

// A step with its validated parameter.
struct BatchStepCall {
    const BatchStep* step;
    BatchArguments arguments;
};

struct BatchCommandLine {
    bool help = false;
    bool version = false;
    bool quiet = false; // no progress line, even on a terminal
    std::vector<BatchStepCall> steps;
};

struct BatchUsageError {
    std::string text;
};

// True when the arguments (without the program name) ask for a run without a
// window: any argument starting with "--". Single-dash arguments stay with
// the window's toolkit, and a lone file name opens the window on that file.
bool IsBatchCommandLine(const std::vector<std::string_view>& arguments);

// Checks the whole command line before anything runs. --help and --version
// anywhere win over everything else.
std::variant<BatchCommandLine, BatchUsageError>
ParseBatchCommandLine(const std::vector<std::string_view>& arguments);

// Parses and runs; returns the exit status. Messages that the window would
// show in a box, and refusals, go to err; --help and --version to out. When
// err is a terminal, a long render shows its progress on one line of it,
// unless --quiet is given.
int RunBatch(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& err,
             bool errIsTerminal = false);

// An option of the window that --help, the manual page and the completion
// list beside the batch options: main() takes it off the command line before
// batch mode reads it, since it starts the window and runs no step.
struct WindowOption {
    const char* option;
    const char* parameter;
    const char* help;
};
inline constexpr WindowOption kRecordOption{
    "--record", "SCRIPT",
    "start the window and write each step done in it to SCRIPT, a shell script that runs them "
    "again"};

// The --help text.
std::string BatchHelpText();

// What --list-steps prints for the build's page and completion writer: a
// line "version<TAB>V", then per step "step<TAB>OPTION<TAB>SHAPE<TAB>
// PARAMETER<TAB>TEXT" (SHAPE none, file, switch or numbers; TEXT the step's
// help and its range, unwrapped), then the window options as "option" lines.
std::string BatchStepListing();
