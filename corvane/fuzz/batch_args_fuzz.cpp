// libFuzzer target: batch mode's command-line parser. The input is split at
// NUL bytes into arguments. A usage error says what is wrong; a command line
// taken holds only known steps, each with the parameter its shape asks for
// and integers within their ranges, and writing those steps out again gives
// the same steps. Whatever an argument holds, its escaped echo holds no
// control character.

#include "FuzzSupport.h"
#include "store/TerminalText.h"
#include "ui/BatchRunner.h"
#include "ui/BatchSteps.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using Parsed = std::variant<BatchCommandLine, BatchUsageError>;

// Steps are compared by address, so both lines must point at the same BatchStep object. File,
// switch and integers are compared whatever the step's shape, so a leftover in a field the step
// does not use counts as a difference.
bool SameSteps(const BatchCommandLine& a, const BatchCommandLine& b) {
    if (a.help != b.help || a.version != b.version || a.steps.size() != b.steps.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        const BatchStepCall& x = a.steps[i];
        const BatchStepCall& y = b.steps[i];
        if (x.step != y.step || x.arguments.file != y.arguments.file ||
            x.arguments.on != y.arguments.on || x.arguments.values != y.arguments.values) {
            return false;
        }
    }
    return true;
}

bool Same(const Parsed& a, const Parsed& b) {
    // Both must hold the same alternative before the std::get calls on b below, which would
    // otherwise throw.
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* error = std::get_if<BatchUsageError>(&a)) {
        return error->text == std::get<BatchUsageError>(b).text;
    }
    return SameSteps(std::get<BatchCommandLine>(a), std::get<BatchCommandLine>(b));
}

void CheckStep(const BatchStepCall& call) {
    // The null test comes first, so a missing step aborts with the message instead of being
    // dereferenced. Looking the option up again must lead back to the same object, which SameSteps
    // relies on.
    Require(call.step != nullptr && FindBatchStep(call.step->option) == call.step, "a known step");
    const BatchStep& step = *call.step;
    if (step.shape != BatchShape::Integers) {
        Require(call.arguments.values.empty(), "integers only for a step that takes them");
        return;
    }
    const ParamList params = BatchStepParams(step);
    // Must hold before the loop, which indexes the values by the parameter count.
    Require(call.arguments.values.size() == params.size(), "one integer per parameter");
    for (std::size_t i = 0; i < params.size(); ++i) {
        Require(call.arguments.values[i] >= params[i].min &&
                    call.arguments.values[i] <= params[i].max,
                "an integer within its range");
    }
}

// The steps written out as a command line.
std::vector<std::string> WrittenOut(const BatchCommandLine& line) {
    std::vector<std::string> arguments;
    for (const BatchStepCall& call : line.steps) {
        arguments.emplace_back(call.step->option);
        switch (call.step->shape) {
        case BatchShape::None:
            break;
        case BatchShape::File:
            arguments.push_back(call.arguments.file);
            break;
        case BatchShape::Switch:
            arguments.emplace_back(call.arguments.on ? "on" : "off");
            break;
        case BatchShape::Integers: {
            // Values 8, 8 and 4 become the single argument "8,8,4", with the comma put before each
            // value but the first.
            std::string text;
            for (std::size_t i = 0; i < call.arguments.values.size(); ++i) {
                text += (i > 0 ? "," : "") + std::to_string(call.arguments.values[i]);
            }
            arguments.push_back(text);
            break;
        }
        }
    }
    return arguments;
}

// The views borrow the characters of the strings, so the vector must stay alive and unchanged
// while they are in use.
std::vector<std::string_view> Views(const std::vector<std::string>& arguments) {
    return {arguments.begin(), arguments.end()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starting with one argument makes empty input a single empty argument. Each NUL opens
    // another, so the bytes a, NUL, NUL, b give "a", "" and "b", and a trailing NUL leaves an
    // empty last argument.
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }

    for (const std::string& argument : arguments) {
        for (const char c : EscapeControls(argument)) {
            // Where char is signed, bytes from 0x80 up are negative and would fail the comparison
            // without the cast.
            Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                    "an escaped echo holds no control character");
        }
    }

    (void)IsBatchCommandLine(Views(arguments));
    const Parsed parsed = ParseBatchCommandLine(Views(arguments));
    // Parsing the same arguments twice exposes any state that one call leaves behind for the next.
    Require(Same(ParseBatchCommandLine(Views(arguments)), parsed),
            "the same line, the same result");
    if (const auto* error = std::get_if<BatchUsageError>(&parsed)) {
        Require(!error->text.empty(), "a usage error says what is wrong");
        return 0;
    }
    const BatchCommandLine& line = std::get<BatchCommandLine>(parsed);
    // WrittenOut writes steps only and cannot carry these two flags, so such a line is left out of
    // the round trip.
    if (line.help || line.version) {
        return 0;
    }
    for (const BatchStepCall& call : line.steps) {
        CheckStep(call);
    }
    // A line without steps would be written out as no arguments at all, which this check does not
    // cover.
    if (!line.steps.empty()) {
        const std::vector<std::string> again = WrittenOut(line);
        // The parsed results are compared, not the argument texts, so a number may be spelled
        // differently in the input as long as it reads back as the same value.
        Require(Same(ParseBatchCommandLine(Views(again)), parsed),
                "steps written out read back the same");
    }
    return 0;
}
