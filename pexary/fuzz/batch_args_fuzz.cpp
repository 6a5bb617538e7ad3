// libFuzzer target: batch mode's command-line parser. The input is split at
// NUL bytes into arguments. A usage error says what is wrong; a command line
// taken holds only known steps, each with the parameter its shape asks for
// and numbers within their ranges, and writing those steps out again gives
// the same steps. Whatever an argument holds, its escaped echo holds no
// control character.

#include "FuzzSupport.h"
#include "store/TerminalText.h"
#include "ui/BatchCommandLine.h"
#include "ui/BatchSteps.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Steps are compared by pointer, so both lines must refer to the same table entry. Numbers are
// compared exactly, with no tolerance.
bool sameCalls(const BatchCommandLine& a, const BatchCommandLine& b) {
    // Equal list lengths are settled here, so the loop can index both lists with one counter.
    if (a.mode != b.mode || a.error != b.error || a.calls.size() != b.calls.size())
        return false;
    for (std::size_t i = 0; i < a.calls.size(); ++i) {
        const StepCall& x = a.calls[i];
        const StepCall& y = b.calls[i];
        if (x.step != y.step || x.file != y.file || x.numbers != y.numbers || x.on != y.on)
            return false;
    }
    return true;
}

void checkCall(const StepCall& call) {
    // The null test comes first because the lookup reads the option through the pointer. Looking
    // the option up must lead back to the very same entry.
    require(call.step && findBatchStep(call.step->option) == call.step, "a known step");
    const BatchStep& step = *call.step;
    if (step.shape != StepShape::Numbers) {
        require(call.numbers.empty(), "numbers only for a step that takes them");
        return;
    }
    // The count is checked before the loop, which uses one index for both the numbers and the
    // fields.
    require(call.numbers.size() == step.fields.size(), "one number per field");
    for (std::size_t i = 0; i < call.numbers.size(); ++i) {
        const ParamField& field = step.fields[i];
        // Integer parameters are held as doubles too, so trunc tells whole numbers apart: 3.0
        // passes and 3.5 does not. A NaN fails either branch, since its comparisons are false.
        const double v = call.numbers[i];
        if (field.kind == FieldKind::Integer)
            require(v == std::trunc(v) && v >= field.intRange.minValue &&
                        v <= field.intRange.maxValue,
                    "an integer within its range");
        else
            require(v >= field.realRange.minValue && v <= field.realRange.maxValue,
                    "a number within its range");
    }
}

// The steps written out as a command line.
std::vector<std::string> writtenOut(const BatchCommandLine& line) {
    std::vector<std::string> arguments;
    for (const StepCall& call : line.calls) {
        arguments.push_back(call.step->option);
        switch (call.step->shape) {
        case StepShape::None:
            break;
        case StepShape::File:
            arguments.push_back(call.file);
            break;
        case StepShape::OnOff:
            arguments.push_back(call.on ? "on" : "off");
            break;
        case StepShape::Numbers: {
            std::string text;
            for (std::size_t i = 0; i < call.numbers.size(); ++i) {
                char number[64];
                // Seventeen significant digits bring a double back exactly: 0.1 is written as
                // 0.10000000000000001 and reads as the same value. Fewer digits could make the
                // round trip differ.
                std::snprintf(number, sizeof number, "%.17g", call.numbers[i]);
                text += (i > 0 ? "," : "") + std::string(number);
            }
            arguments.push_back(text);
            break;
        }
        }
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // There is at least one argument, even for empty input. Each NUL starts another, so the bytes
    // a, NUL, b, NUL give "a", "b" and an empty string.
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += char(data[i]);
    }

    for (const std::string& argument : arguments)
        for (const char c : escapeControls(argument))
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                    "an escaped echo holds no control character");

    (void)isBatchCommandLine(arguments);
    const BatchCommandLine line = parseBatchCommandLine(arguments);
    // Parsing the same arguments twice shows up any state that one parse leaves behind for the
    // next.
    require(sameCalls(parseBatchCommandLine(arguments), line), "the same line, the same result");
    require((line.mode == BatchCommandLine::Mode::UsageError) == !line.error.empty(),
            "a usage error, and only a usage error, says what is wrong");
    if (line.mode != BatchCommandLine::Mode::Run)
        return 0;
    for (const StepCall& call : line.calls)
        checkCall(call);
    // Only steps are written out, so a line without steps would become an empty argument list
    // instead of an equivalent line; it is left out of the round trip.
    if (!line.calls.empty())
        require(sameCalls(parseBatchCommandLine(writtenOut(line)), line),
                "steps written out read back the same");
    return 0;
}
