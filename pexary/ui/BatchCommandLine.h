#pragma once

#include <string>
#include <vector>

struct BatchStep;

// One step as given on the command line, parameters checked.
struct StepCall {
    const BatchStep* step = nullptr;
    std::string file;            // File
    std::vector<double> numbers; // Numbers, in field order; integers are held exactly
    bool on = false;             // OnOff

    int integer(std::size_t i) const { return int(numbers.at(i)); }
    double real(std::size_t i) const { return numbers.at(i); }
};

// The whole command line of batch mode, read and checked before any step
// runs.
struct BatchCommandLine {
    enum class Mode { Run, Help, Version, UsageError };
    Mode mode = Mode::Run;
    std::vector<StepCall> calls;
    bool quiet = false; // --quiet: no progress lines
    // UsageError: what is wrong, without the program name.
    std::string error;
};

// True when the arguments (program name excluded) ask for batch mode: any of
// them starts with "--" (a step, --quiet, --help, --version, or a mistyped
// option, which is then reported as a usage error instead of silently
// opening the window). Anything else keeps the windowed program.
bool isBatchCommandLine(const std::vector<std::string>& arguments);

// Reads the steps in order. The first problem makes the result a usage
// error; --help and --version stop the reading where they stand. Parameter
// checks give the dialogs' own texts ("Enter an integer between -255 and
// 255.").
BatchCommandLine parseBatchCommandLine(const std::vector<std::string>& arguments);
