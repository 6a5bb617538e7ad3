#include "ui/StepRecording.h"

#include "ui/BatchSteps.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/ScriptRecorder.h"

#include <charconv>
#include <string>

namespace {

// The values as a step takes them: comma-separated, each in the fewest
// digits that read back as the same number, so the batch run computes with
// exactly what the dialog accepted.
std::string numbersText(const ParamValues& values) {
    std::string text;
    for (double value : values) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (!text.empty())
            text += ',';
        text.append(buffer, result.ptr);
    }
    return text;
}

} // namespace

void recordByShape(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host) {
    // The batch step as batch mode reads it: a command with parameters takes
    // numbers whatever its row declares.
    const BatchStep* step = row.step.option ? findBatchStep(row.step.option) : nullptr;
    if (!step)
        return; // a command of the window only
    switch (step->shape) {
    case StepShape::None:
        recorder.step(step->option);
        break;
    case StepShape::File:
        recorder.step(step->option, shellQuoted(host.outcome.file));
        break;
    case StepShape::OnOff:
        recorder.step(step->option, isChecked(row, host.session()) ? "on" : "off");
        break;
    case StepShape::Numbers:
        recorder.step(step->option, numbersText(host.outcome.values));
        break;
    }
}

void recordNothing(ScriptRecorder&, const CommandRow&, CommandHost&) {}

void recordNew(ScriptRecorder& recorder, const CommandRow&, CommandHost&) {
    recorder.renewed();
}

void recordSaveAs(ScriptRecorder& recorder, const CommandRow&, CommandHost& host) {
    recorder.step(findCommand(ID_FILE_SAVE_AS)->step.option, shellQuoted(host.outcome.file));
}

void recordOpened(ScriptRecorder& recorder, const CommandRow&, CommandHost& host) {
    recorder.opened(host.outcome.file);
}

void recordImported(ScriptRecorder& recorder, const CommandRow&, CommandHost& host) {
    recorder.imported(host.outcome.file);
}

void recordCommand(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host) {
    if (host.outcome.changedNothing)
        return;
    (row.step.record ? row.step.record : recordByShape)(recorder, row, host);
}
