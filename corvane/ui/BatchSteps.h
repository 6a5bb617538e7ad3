#pragma once

#include "ui/CommandTable.h"

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CorvaneSession;

// What a step option takes after it.
enum class BatchShape {
    None,     // nothing: "--invert"
    File,     // one file name: "--open FILE"
    Switch,   // "on" or "off": "--emission on"
    Integers, // comma-separated integers without spaces: "--select X,Y"
};

// One integer of a step's parameter. The range is the one the command's
// dialog checks, taken from the declaration beside the operation; a value
// outside it is refused with the dialog's own message.
struct BatchInteger {
    const char* name;
    int min = INT_MIN;
    int max = INT_MAX;

    bool IsRanged() const { return min != INT_MIN || max != INT_MAX; }
};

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

// One step of a run without a window. Adding a command to batch mode is one
// row: its option, parameter declaration, command and help text.
struct BatchStep {
    const char* option;
    BatchShape shape;
    // The integers of a BatchShape::Integers parameter, in order.
    std::span<const BatchInteger> integers;
    // The command the step carries out, or 0 for a step that is no command.
    // A refused step names this command and why it is disabled.
    int commandId;
    // nullptr: run the command through the gate, the host answering its
    // questions (file names, dialog values) from the step's arguments.
    CommandResult (*action)(BatchStepContext&);
    const char* help;
};

// Every step, in the order --help lists them.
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
