#pragma once

#include "filters/Parameters.h"
#include "ui/CommandTable.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CorvaneSession;

// A step's parameter after validation.
struct BatchArguments {
    std::string file;
    bool on = false;
    std::vector<int> values;
};

struct BatchStep;

// What a step's action works with: the command context whose host answers
// the command's questions from this step's arguments.
struct BatchStepContext {
    const BatchStep& step;
    const BatchArguments& arguments;
    CommandContext& command;
};

// One step of a run without a window. The steps of the commands come from
// their rows (CommandRow::step); a command with parameters brings its own
// declaration (CommandRow::params): the step takes exactly those integers,
// checked with the dialog's ranges and messages.
struct BatchStep {
    const char* option;
    BatchShape shape;
    // Integers of a step that is no command with parameters (--select X,Y);
    // empty for the others.
    ParamList integers;
    // The command the step carries out. A refused step names this command
    // and why it is disabled.
    int commandId;
    // nullptr: run the command through the gate, the host answering its
    // questions (file names, dialog values) from the step's arguments.
    CommandResult (*action)(BatchStepContext&);
    const char* help;
};

// The integers a BatchShape::Integers step takes: its own, or its command's
// parameters.
ParamList BatchStepParams(const BatchStep& step);

// A point of the picture or of the view, in batch mode's X,Y.
inline constexpr std::array kPointIntegers{IntParam{"X"}, IntParam{"Y"}};

// Actions of the steps that are more than their command: --select (the
// place it gives), --click (select mode on, then a press and release) and
// the switches (--absorption on).
CommandResult SelectAt(BatchStepContext& context);
CommandResult ClickAt(BatchStepContext& context);
CommandResult SetSwitch(BatchStepContext& context);

// Every step, in the order --help lists them: the rows' steps in row order.
std::span<const BatchStep> BatchStepTable();

// The row of option ("--invert"), or nullptr.
const BatchStep* FindBatchStep(std::string_view option);

// "FILE", "on|off", "X,Y"; empty for a step without parameter.
std::string BatchParameterText(const BatchStep& step);

// The help line's note on ranges: "(2..256 each)", "(T: 0..360)"; empty
// when no value is ranged.
std::string BatchRangeText(const BatchStep& step);

// Checks text as the parameter of step. On success fills arguments and
// returns nullopt; otherwise returns why it was refused: a range refusal is
// the dialog's message ("Enter an integer between 2 and 256.").
std::optional<std::string> ParseBatchParameter(const BatchStep& step, std::string_view text,
                                               BatchArguments& arguments);
