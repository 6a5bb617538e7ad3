#include "ui/BatchRunner.h"

#include "filters/ParamCheck.h"
#include "store/Document.h"
#include "store/MessageSink.h"
#include "store/TerminalText.h"
#include "ui/BatchCommandLine.h"
#include "ui/BatchSteps.h"
#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/ProgressWorker.h"
#include "ui/Selection.h"
#include "ui/Session.h"
#include "ui/version.h"

#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr const char* kProgram = "pexary";
constexpr const char* kUsageLine = "Usage: pexary [--quiet] STEP...";

// Shows every message on the error stream, text unchanged, and counts them:
// a step during which the count grows ended in a message.
class CountingSink : public MessageSink {
public:
    explicit CountingSink(std::ostream& err) : err_(err) {}

    void showMessage(const std::string& text) override {
        err_ << escapeControls(text) << '\n';
        err_.flush();
        ++count;
    }

    int count = 0;

private:
    std::ostream& err_;
    ScopedMessageSink installed_{this};
};

// The commands' host for one batch: the dialogs of a command are answered
// with the numbers of the step being run, as if typed and confirmed with OK.
class BatchHost : public CommandHost {
public:
    explicit BatchHost(Session& session) : session_(session) {}

    Session& session() override { return session_; }

    std::optional<std::string> askFileName(FileDialog) override {
        if (!call || call->step->shape != StepShape::File)
            return std::nullopt;
        return call->file;
    }

    // Batch mode on a terminal shows a render's progress on one line of
    // the error stream, rewritten in place.
    void runWithProgress(std::string_view what, const Job& job) override {
        if (!progressTo) {
            CommandHost::runWithProgress(what, job);
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        ProgressWorker worker(job);
        ProgressLine line{std::string(what)};
        do {
            const JobProgress& progress = worker.progress();
            const std::chrono::duration<double> running =
                std::chrono::steady_clock::now() - started;
            *progressTo << line.update(progress.doneUnits(), progress.totalUnits(), running.count())
                        << std::flush;
        } while (!worker.waitFor(100));
        *progressTo << line.finish() << std::flush;
        worker.finish();
    }

    const StepCall* call = nullptr;
    std::ostream* progressTo = nullptr;

protected:
    // The step's numbers were checked against its fields when the command
    // line was read; a step whose fields are not the command's declaration
    // could hand over the wrong values, so it is an error, not a Cancel.
    std::optional<ParamValues> fillParams(const CommandRow& row, ParamValues) override {
        if (!call || call->step->commandId != row.id ||
            call->step->fields.data() != row.params.data() ||
            call->step->fields.size() != row.params.size())
            throw std::logic_error(std::string("the step gives no parameters for \"") + row.name +
                                   "\"");
        return call->numbers;
    }

private:
    Session& session_;
};

constexpr const char* kNoHandler = "not available: the command has no handler";

std::string notAvailable(const CommandRow& row, const Session& session) {
    return std::string("\"") + row.name + "\" is not available: " + disabledReason(row, session);
}

// Runs command `id` through the gate. Returns the "not available" text when
// the gate refuses it, empty otherwise.
std::string runThroughGate(BatchHost& host, int id) {
    const CommandRow* row = findCommand(id);
    switch (runCommand(host, id)) {
    case CommandResult::Ran:
        return {};
    case CommandResult::Disabled:
        return notAvailable(*row, host.session());
    case CommandResult::Unhandled:
        break;
    }
    return kNoHandler;
}

// Carries out one step. Returns the "not available" text, empty when the
// step ran (it may still have ended in a message).
std::string carryOut(BatchHost& host, const StepCall& call) {
    Session& session = host.session();
    const BatchStep& step = *call.step;
    switch (step.run) {
    case StepRun::Command:
        return runThroughGate(host, step.commandId);
    case StepRun::SwitchTo: {
        const CommandRow* row = findCommand(step.commandId);
        if (!row)
            return kNoHandler;
        if (!isEnabled(*row, session))
            return notAvailable(*row, session);
        if (isChecked(*row, session) == call.on)
            return {};
        return runThroughGate(host, step.commandId);
    }
    case StepRun::SelectAt:
        if (!placeSelectionAt(session, call.integer(0), call.integer(1)))
            return "not available: no picture is loaded";
        return runThroughGate(host, step.commandId);
    case StepRun::ClickAt: {
        const CommandRow* row = findCommand(step.commandId);
        if (row && !isChecked(*row, session)) {
            const std::string refusal = runThroughGate(host, step.commandId);
            if (!refusal.empty())
                return refusal;
        }
        // As the mouse does it: without a picture the click only starts and
        // ends a drag.
        selectionPress(session, call.integer(0), call.integer(1), 0, 0, nullptr);
        if (selectionRelease(session, call.integer(0), call.integer(1), 0, 0, nullptr))
            return runThroughGate(host, ID_TAKE_SELECTION);
        return {};
    }
    }
    return {};
}

// "  --option PARAMS" padded to the column where the explanation starts.
std::string helpLine(const std::string& left, const std::string& text) {
    constexpr std::size_t kColumn = 26;
    std::string line = "  " + left;
    line += line.size() + 1 < kColumn ? std::string(kColumn - line.size(), ' ') : " ";
    return line + text + '\n';
}

} // namespace

std::string batchHelpText() {
    std::string text = kUsageLine;
    text += "\n       pexary [FILE]\n\n"
            "Without steps the window opens, with FILE opened if one is given.\n"
            "With steps the program runs them in the order given on one document,\n"
            "exactly as the same menu commands would, then exits; no window and no\n"
            "display are needed. Parameters are comma-separated numbers without\n"
            "spaces; X is a column, Y a row.\n\nSteps:\n";
    for (const BatchStep& step : batchSteps()) {
        std::string left = step.option;
        const std::string syntax = parameterSyntax(step);
        if (!syntax.empty())
            left += ' ' + syntax;
        text += helpLine(left, step.help + rangesText(step));
    }
    text += "\nOptions:\n";
    text += helpLine("--quiet", "no progress lines for long renders");
    text += helpLine("--help", "show this text and exit");
    text += helpLine("--version", "show the version and exit");
    text += helpLine(std::string(kRecordOption.option) + ' ' + kRecordOption.parameter,
                     kRecordOption.help);
    text += "\nMessages the window would show in a box are printed to standard error.\n"
            "Exit status: 0 when every step ran; 1 when a step was not available or\n"
            "ended in a message (the steps before it stay done); 2 for a usage error\n"
            "(then no step runs).\n";
    return text;
}

std::string batchStepListing() {
    std::string text = "version\t" + std::string(programVersion()) + '\n';
    for (const BatchStep& step : batchSteps()) {
        const char* shape = "none";
        switch (step.shape) {
        case StepShape::None:
            break;
        case StepShape::File:
            shape = "file";
            break;
        case StepShape::OnOff:
            shape = "switch";
            break;
        case StepShape::Numbers:
            shape = "numbers";
            break;
        }
        text += "step\t" + std::string(step.option) + '\t' + shape + '\t' + parameterSyntax(step) +
                '\t' + step.help + rangesText(step) + '\n';
    }
    text += "option\t" + std::string(kRecordOption.option) + "\tfile\t" + kRecordOption.parameter +
            '\t' + kRecordOption.help + '\n';
    return text;
}

int runBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const BatchCommandLine line = parseBatchCommandLine(arguments);
    switch (line.mode) {
    case BatchCommandLine::Mode::Help:
        out << batchHelpText();
        out.flush();
        return kBatchDone;
    case BatchCommandLine::Mode::Version:
        out << kProgram << ' ' << programVersion() << '\n';
        out.flush();
        return kBatchDone;
    case BatchCommandLine::Mode::UsageError:
        err << kProgram << ": " << escapeControls(line.error) << '\n'
            << kUsageLine << "  ('pexary --help' lists the steps)\n";
        err.flush();
        return kBatchUsageError;
    case BatchCommandLine::Mode::Run:
        break;
    }

    CountingSink sink(err);
    const auto session = std::make_unique<Session>();
    BatchHost host(*session);
    if (!line.quiet && ::isatty(STDERR_FILENO))
        host.progressTo = &err;
    // The state the window starts in without a file.
    newDocument(*session);

    for (const StepCall& call : line.calls) {
        host.call = &call;
        const int messagesBefore = sink.count;
        std::string refusal;
        try {
            refusal = carryOut(host, call);
            // What the repaint after a command does to the state.
            session->view.paintPending(session->doc);
        } catch (const std::bad_alloc&) {
            // The repaint after an open builds the zone surfaces.
            showMessage(kNotEnoughMemory);
        } catch (const std::exception& e) {
            refusal = std::string("failed: ") + e.what();
        }
        if (!refusal.empty()) {
            err << kProgram << ": " << call.step->option << ": " << escapeControls(refusal) << '\n';
            err.flush();
            return kBatchStepFailed;
        }
        if (sink.count != messagesBefore)
            return kBatchStepFailed;
    }
    return kBatchDone;
}
