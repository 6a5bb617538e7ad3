#include "ui/BatchSteps.h"

#include "ui/CorvaneSession.h"

#include <array>
#include <charconv>
#include <string>

// The window's top-left corner at column X, row Y, through the gate.
CommandResult SelectAt(BatchStepContext& c) {
    CommandContext select{c.command.session, c.command.host};
    select.givenPlace =
        SelectionPlace{.row = c.arguments.values[1], .column = c.arguments.values[0]};
    return ExecuteCommand(c.step.commandId, select);
}

// Select mode on (the command toggles, so only when it is off), then a press
// and a release at view point (X, Y) with the view not scrolled.
CommandResult ClickAt(BatchStepContext& c) {
    CorvaneSession& session = c.command.session;
    if (!session.m_selectMode) {
        const CommandResult result = ExecuteCommand(c.step.commandId, c.command);
        if (result != CommandResult::Done) {
            return result;
        }
    }
    const ViewPoint point{c.arguments.values[0], c.arguments.values[1]};
    const bool finished = RunGuarded([&] {
        session.OnLButtonDown(point);
        session.OnLButtonUp();
    });
    return finished ? CommandResult::Done : CommandResult::Failed;
}

// A switch command toggles; it runs only when its check mark differs from the
// state asked for. A disabled switch is refused either way.
CommandResult SetSwitch(BatchStepContext& c) {
    const CommandRow* row = FindCommand(c.step.commandId);
    if (!row || !IsCommandEnabled(*row, c.command.session)) {
        return CommandResult::NotAvailable;
    }
    if (IsCommandChecked(*row, c.command.session) == c.arguments.on) {
        return CommandResult::Done;
    }
    return ExecuteCommand(*row, c.command);
}

namespace {

std::vector<BatchStep> StepsOfRows() {
    std::vector<BatchStep> steps;
    for (const CommandRow& row : CommandTable()) {
        if (!row.step.option) {
            continue;
        }
        steps.push_back(BatchStep{row.step.option, row.step.shape, row.step.integers, row.id,
                                  row.step.action, row.step.help});
    }
    return steps;
}

// An optional minus and decimal digits, nothing else; a value that does not
// fit 32 bits is no integer either. Stricter than an edit box: a script's
// stray blank or sign is more likely a mistake than a choice.
std::optional<int> ParseInteger(std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

// A field of a step whose numbers a dialog asks for, checked as that dialog
// checks its edit box, in the same stricter syntax as ParseInteger: not an
// integer gives the dialog's "Enter an integer.", and a number beyond 32 bits
// saturates, so that the range check refuses it with the range message.
std::optional<std::string> CheckDialogField(std::string_view text, const IntParam& param,
                                            int& value) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::string(kEnterIntegerText);
    }
    return CheckIntText(text, param, value);
}

} // namespace

ParamList BatchStepParams(const BatchStep& step) {
    if (!step.integers.empty()) {
        return step.integers;
    }
    const CommandRow* row = FindCommand(step.commandId);
    return row ? row->params : ParamList{};
}

std::span<const BatchStep> BatchStepTable() {
    static const std::vector<BatchStep> steps = StepsOfRows();
    return steps;
}

const BatchStep* FindBatchStep(std::string_view option) {
    for (const BatchStep& step : BatchStepTable()) {
        if (option == step.option) {
            return &step;
        }
    }
    return nullptr;
}

std::string BatchParameterText(const BatchStep& step) {
    switch (step.shape) {
    case BatchShape::None:
        return {};
    case BatchShape::File:
        return "FILE";
    case BatchShape::Switch:
        return "on|off";
    case BatchShape::Integers:
        break;
    }
    std::string text;
    for (const IntParam& value : BatchStepParams(step)) {
        if (!text.empty()) {
            text += ',';
        }
        text += value.name;
    }
    return text;
}

std::string BatchRangeText(const BatchStep& step) {
    const ParamList params = BatchStepParams(step);
    if (step.shape != BatchShape::Integers || params.empty()) {
        return {};
    }
    auto range = [](const IntParam& v) {
        return std::to_string(v.min) + ".." + std::to_string(v.max);
    };
    const IntParam& first = params.front();
    bool allSame = first.IsRanged();
    bool anyRanged = false;
    for (const IntParam& value : params) {
        anyRanged = anyRanged || value.IsRanged();
        allSame = allSame && value.min == first.min && value.max == first.max;
    }
    if (!anyRanged) {
        return {};
    }
    std::string text = "(";
    if (allSame) {
        text += range(first);
        text += params.size() > 1 ? " each" : "";
    } else {
        for (const IntParam& value : params) {
            if (value.IsRanged()) {
                text += text.size() > 1 ? ", " : "";
                text += value.name;
                text += ": ";
                text += range(value);
            }
        }
    }
    return text + ")";
}

std::optional<std::string> ParseBatchParameter(const BatchStep& step, std::string_view text,
                                               BatchArguments& arguments) {
    switch (step.shape) {
    case BatchShape::None:
        return std::nullopt;
    case BatchShape::File:
        if (text.empty()) {
            return "expected a file name";
        }
        arguments.file = std::string(text);
        return std::nullopt;
    case BatchShape::Switch:
        if (text == "on" || text == "off") {
            arguments.on = text == "on";
            return std::nullopt;
        }
        return "expected on or off";
    case BatchShape::Integers:
        break;
    }
    const std::string malformed =
        "expected " + BatchParameterText(step) + ": integers separated by commas, without spaces";
    std::vector<int> values;
    std::size_t start = 0;
    for (const IntParam& declared : BatchStepParams(step)) {
        if (start > text.size()) {
            return malformed;
        }
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        const std::string_view field = text.substr(start, end - start);
        int value = 0;
        if (step.integers.empty()) {
            // The dialog checks each value as it reads it, in order, and
            // stops at the first one it refuses.
            if (auto refusal = CheckDialogField(field, declared, value)) {
                return refusal;
            }
        } else {
            const std::optional<int> parsed = ParseInteger(field);
            if (!parsed) {
                return malformed;
            }
            if (*parsed < declared.min || *parsed > declared.max) {
                return EnterIntegerBetweenText(declared);
            }
            value = *parsed;
        }
        values.push_back(value);
        start = end + 1;
    }
    if (start <= text.size()) {
        return malformed; // more values than declared
    }
    arguments.values = std::move(values);
    return std::nullopt;
}
