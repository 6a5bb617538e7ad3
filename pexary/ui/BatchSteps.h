#pragma once

#include "filters/ParamRange.h"

#include <span>
#include <string>
#include <string_view>

// The steps of headless batch mode: one per command-line option, read by the
// parser (shape and ranges), the runner (what the step does) and --help.
// They are made from the command rows (a row's `step`); a command with
// parameters takes its row's declaration as its fields (the comma-separated
// numbers, checked with the dialog's ranges).

// What follows the option on the command line.
enum class StepShape {
    None,    // nothing
    File,    // one file name
    Numbers, // the fields, comma-separated, in one argument
    OnOff,   // "on" or "off"
};

// How a step is carried out.
enum class StepRun {
    Command,  // the command `commandId` through the gate, dialogs answered by the step
    SwitchTo, // toggle command `commandId` runs only when its check differs from the step
    SelectAt, // selection's top-left at a column and row of picture A, then taken by `commandId`
    ClickAt,  // select mode on through `commandId`, then press and release at a view point
};

struct BatchStep {
    const char* option; // "--gamma"
    StepShape shape;
    std::span<const ParamField> fields; // Numbers only; for Command, the command's params
    StepRun run;
    int commandId;
    const char* help;
};

std::span<const BatchStep> batchSteps();
// The row of `option` ("--negative"), or nullptr.
const BatchStep* findBatchStep(std::string_view option);

// How the parameter is written in the usage text: "FILE", "X,Y", "on|off".
std::string parameterSyntax(const BatchStep& step);

// The ranges as --help and the manual page append them to a step's text:
// " (G: 1e-05 to 10)"; an integer that takes any value is not mentioned;
// empty when no field has a range.
std::string rangesText(const BatchStep& step);
