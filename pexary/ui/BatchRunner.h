#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Headless batch mode: runs the steps of the command line on one document
// through the same command gate and handlers as the window, with no
// application object and no display.

// Exit statuses.
inline constexpr int kBatchDone = 0;
inline constexpr int kBatchStepFailed = 1; // a step was not available or ended in a message
inline constexpr int kBatchUsageError = 2; // nothing ran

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

// What --help prints: usage, every step with its parameters and their
// ranges, the options and the exit statuses.
std::string batchHelpText();

// What --list-steps prints for the build's page and completion writer: a
// line "version<TAB>V", then per step "step<TAB>OPTION<TAB>SHAPE<TAB>
// PARAMETER<TAB>TEXT" (SHAPE none, file, switch or numbers; TEXT as --help
// shows it, ranges included), then the window options as "option" lines.
std::string batchStepListing();

// Checks every step, then runs them in order. `arguments` excludes the
// program name. Help and version go to `out`; message texts, "not
// available" lines and usage errors to `err`. Returns the exit status.
int runBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
