/*
 * Turns the command table into the list of batch steps, then looks steps up and describes their
 * parameters as text. The list is built on first use and shared, so parser, help and listing
 * agree. Parsed calls hold pointers into it, so it must not change once built.
 */
#include "ui/BatchSteps.h"

#include "filters/ParamCheck.h"
#include "ui/CommandTable.h"

#include <vector>

namespace {

// The steps as the command rows declare them, in table order.
std::vector<BatchStep> stepsOfTheRows() {
    std::vector<BatchStep> steps;
    for (const CommandRow& row : commandTable()) {
        const StepDecl& decl = row.step;
        if (!decl.option)
            continue;
        // A row with params hands on that same array: the batch host compares its address and size
        // with the row's before giving out the numbers.
        if (row.params.empty())
            steps.push_back({decl.option, decl.shape, decl.fields, decl.run, row.id, decl.help});
        else
            steps.push_back(
                {decl.option, StepShape::Numbers, row.params, decl.run, row.id, decl.help});
    }
    return steps;
}

const std::vector<BatchStep>& allSteps() {
    static const std::vector<BatchStep> steps = stepsOfTheRows();
    return steps;
}

} // namespace

std::span<const BatchStep> batchSteps() {
    return allSteps();
}

const BatchStep* findBatchStep(std::string_view option) {
    // Exact match; with a duplicate option the earlier table row wins.
    for (const BatchStep& step : allSteps())
        if (option == step.option)
            return &step;
    return nullptr;
}

std::string parameterSyntax(const BatchStep& step) {
    switch (step.shape) {
    case StepShape::None:
        return {};
    case StepShape::File:
        return "FILE";
    case StepShape::OnOff:
        return "on|off";
    case StepShape::Numbers: {
        std::string text;
        for (const ParamField& field : step.fields) {
            if (!text.empty())
                text += ',';
            text += field.name;
        }
        return text;
    }
    }
    return {};
}

std::string rangesText(const BatchStep& step) {
    std::string ranges;
    for (const ParamField& field : step.fields) {
        std::string low, high;
        if (field.kind == FieldKind::Real) {
            low = formatRealText(field.realRange.minValue);
            high = formatRealText(field.realRange.maxValue);
        } else if (field.intRange.minValue != kAnyInteger.minValue ||
                   field.intRange.maxValue != kAnyInteger.maxValue) {
            low = formatIntText(field.intRange.minValue);
            high = formatIntText(field.intRange.maxValue);
        } else {
            // An integer field with no limits of its own is left out.
            continue;
        }
        // Fields X 0 to 9 and Y 1 to 5 give " (X: 0 to 9, Y: 1 to 5)"; the leading space lets
        // callers append it directly to the help.
        ranges += ranges.empty() ? " (" : ", ";
        ranges += std::string(field.name) + ": " + low + " to " + high;
    }
    return ranges.empty() ? ranges : ranges + ')';
}
