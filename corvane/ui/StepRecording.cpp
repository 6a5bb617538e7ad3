/*
 * Turns a command that has run into a step of the recorded script. RecordCommand decides whether
 * there is anything to record, then passes the context to the row's own record function or, where
 * it has none, to RecordByShape, which builds the argument from the row's shape. The recorder does
 * the writing.
 */
#include "ui/StepRecording.h"

#include "ui/CommandTable.h"
#include "ui/CorvaneSession.h"
#include "ui/ScriptRecorder.h"

#include <string>
#include <vector>

namespace {

std::string ValuesText(const std::vector<int>& values) {
    std::string text;
    for (int value : values) {
        // The text is empty only before the first value, so 3 and 5 give "3,5".
        text += text.empty() ? "" : ",";
        text += std::to_string(value);
    }
    return text;
}

} // namespace

void RecordByShape(ScriptRecorder& recorder, const CommandContext& context) {
    const CommandRow& row = *context.row;
    switch (row.step.shape) {
    case BatchShape::None:
        recorder.WriteStep(row.step.option, {});
        break;
    case BatchShape::File:
        recorder.WriteStep(row.step.option, ShellQuoted(context.file));
        break;
    case BatchShape::Switch:
        // Read after the command is done, so the step names the state it left.
        recorder.WriteStep(row.step.option, IsCommandChecked(row, context.session) ? "on" : "off");
        break;
    case BatchShape::Integers:
        recorder.WriteStep(row.step.option, ValuesText(context.session.RememberedValues(row.id)));
        break;
    }
}

// A null record function means RecordByShape, so leaving a command out takes a function that does
// nothing.
void RecordNothing(ScriptRecorder&, const CommandContext&) {}

void RecordNew(ScriptRecorder& recorder, const CommandContext&) {
    recorder.Renewed();
}

void RecordOpened(ScriptRecorder& recorder, const CommandContext& context) {
    recorder.Opened(context.file);
}

void RecordImported(ScriptRecorder& recorder, const CommandContext& context) {
    recorder.Imported(context.file);
}

void RecordSelection(ScriptRecorder& recorder, const CommandContext& context) {
    recorder.Selected(context.session.m_selCol, context.session.m_selRow);
}

void RecordCommand(ScriptRecorder& recorder, const CommandContext& context, CommandResult result) {
    const CommandRow* row = context.row;
    // The row is tested before its option is read, and the functions called below rely on it being
    // non-null.
    if (result != CommandResult::Done || context.changedNothing || !row || !row->step.option) {
        return;
    }
    (row->step.record ? row->step.record : RecordByShape)(recorder, context);
}
