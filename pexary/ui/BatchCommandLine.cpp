#include "ui/BatchCommandLine.h"

#include "filters/ParamCheck.h"
#include "ui/BatchSteps.h"

#include <string_view>

namespace {

constexpr std::string_view kQuiet = "--quiet";
constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

bool isOption(std::string_view argument) {
    return findBatchStep(argument) || argument == kQuiet || argument == kHelp ||
           argument == kVersion;
}

std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

// One number of a step, checked as its dialog checks the edit box. Returns
// the refusal text, empty when the value was taken.
std::string readField(std::string_view text, const ParamField& field, double& value) {
    const ParamCheck<double> check = checkFieldText(text, field);
    if (!check.ok())
        return check.message;
    value = *check.value;
    return {};
}

// Reads the parameter `text` of `call.step`; the refusal without the
// option's name, empty when it was taken.
std::string readParameter(std::string_view text, StepCall& call) {
    const BatchStep& step = *call.step;
    switch (step.shape) {
    case StepShape::None:
        return {};
    case StepShape::File:
        // No file has an empty name: caught here, before any step runs.
        if (text.empty())
            return "empty file name";
        call.file = std::string(text);
        return {};
    case StepShape::OnOff:
        if (text == "on" || text == "off") {
            call.on = text == "on";
            return {};
        }
        return "expected on or off, not '" + std::string(text) + "'";
    case StepShape::Numbers: {
        const std::vector<std::string_view> parts = splitAtCommas(text);
        if (parts.size() != step.fields.size())
            return "expected " + parameterSyntax(step) + ", not '" + std::string(text) + "'";
        call.numbers.assign(parts.size(), 0.0);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string refusal = readField(parts[i], step.fields[i], call.numbers[i]);
            if (refusal.empty())
                continue;
            // With several numbers, say which one the dialog text is about.
            if (parts.size() > 1)
                return std::string(step.fields[i].name) + ": " + refusal;
            return refusal;
        }
        return {};
    }
    }
    return {};
}

BatchCommandLine usageError(std::string error) {
    BatchCommandLine result;
    result.mode = BatchCommandLine::Mode::UsageError;
    result.error = std::move(error);
    return result;
}

} // namespace

// Qt's own options keep their single-dash form (-platform, -style).
bool isBatchCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (argument.size() > 2 && argument.starts_with("--"))
            return true;
    return false;
}

BatchCommandLine parseBatchCommandLine(const std::vector<std::string>& arguments) {
    BatchCommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == kQuiet) {
            result.quiet = true;
            continue;
        }
        if (argument == kHelp || argument == kVersion) {
            result.mode =
                argument == kHelp ? BatchCommandLine::Mode::Help : BatchCommandLine::Mode::Version;
            return result;
        }
        const BatchStep* step = findBatchStep(argument);
        if (!step) {
            if (!argument.empty() && argument.front() == '-')
                return usageError("unknown option '" + argument + "'");
            return usageError("unexpected argument '" + argument + "'");
        }
        StepCall call;
        call.step = step;
        if (step->shape != StepShape::None) {
            // An option in the parameter's place means the parameter was left
            // out; a file of such a name can still be given as ./--name.
            if (i + 1 >= arguments.size() || isOption(arguments[i + 1]))
                return usageError(argument + ": missing parameter " + parameterSyntax(*step));
            const std::string refusal = readParameter(arguments[++i], call);
            if (!refusal.empty())
                return usageError(argument + ": " + refusal);
        }
        result.calls.push_back(std::move(call));
    }
    if (result.calls.empty())
        return usageError("no steps given");
    return result;
}
