/*
 * Runs the program's commands from a command line, in order, on one new document and without a
 * window. The arguments are first parsed completely into a list of steps, so a usage error ends
 * the run before a document exists. Each step then goes through RunStep: commands put their
 * questions to a BatchHost, which answers from the current step's parameter, and messages reach a
 * BatchMessageSink, which prints and counts them. The host must be given the step before it runs.
 * The help text and the listing come from the same step table that the parser searches.
 */
#include "ui/BatchRunner.h"

#include "store/CCorvaneDoc.h"
#include "store/MessageSink.h"
#include "store/TerminalText.h"
#include "ui/CommandHost.h"
#include "ui/CorvaneSession.h"
#include "ui/version.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <stdexcept>

namespace {

constexpr const char* kProgram = "corvane";
constexpr const char* kUsage = "usage: corvane STEP...";
constexpr std::size_t kHelpWidth = 79;

// Answers the commands' questions from the parameter of the step that runs.
// It keeps no recent-file list: a scripted run leaves the user's settings
// alone.
class BatchHost : public CommandHost {
public:
    // progress: where a long render shows its progress line, or nullptr.
    explicit BatchHost(std::ostream* progress) : m_progress(progress) {}

    // Keeps only the pointer, so the call must outlive its step; nullptr means that no step is
    // running.
    void SetStep(const BatchStepCall* call) { m_call = call; }

    std::optional<std::string> AskOpenFileName() override { return File(); }
    std::optional<std::string> AskSaveImageFileName() override { return File(); }
    std::optional<std::string> AskConfigurationFileName() override { return File(); }

    // Runs here, rewriting one line with the share done as it grows; the
    // line is ended before anything else is printed.
    bool RunWithProgress(std::string_view what,
                         const std::function<void(JobProgress&)>& work) override {
        if (!m_progress) {
            return CommandHost::RunWithProgress(what, work);
        }
        ProgressLine line(*m_progress, what);
        try {
            // The work runs on this thread, between the first drawing of the line and the newline
            // that ends it. An exception also ends the line before it travels on, so that an error
            // text does not land behind the progress.
            work(line);
        } catch (...) {
            *m_progress << '\n' << std::flush;
            throw;
        }
        *m_progress << '\n' << std::flush;
        return true;
    }

    // The step's numbers, already checked against the step's declaration;
    // they must be this command's, count included.
    bool FillParameters(const CommandRow& row, std::span<int> values) override {
        // Comparing the data pointers checks that the step was validated against this row's own
        // parameter array, not merely one of equal length. The sizes must agree because the copy
        // below writes into a span that cannot grow. RunStep turns the exception into an internal
        // error and stops the run.
        if (!m_call || m_call->step->commandId != row.id ||
            BatchStepParams(*m_call->step).data() != row.params.data() ||
            m_call->arguments.values.size() != values.size()) {
            throw std::logic_error("no step parameters for command " + std::to_string(row.id));
        }
        std::copy(m_call->arguments.values.begin(), m_call->arguments.values.end(), values.begin());
        return true;
    }

private:
    std::optional<std::string> File() const {
        // The parser refuses an empty file name, so an empty one here means that the running step
        // takes no file.
        if (!m_call || m_call->arguments.file.empty()) {
            return std::nullopt; // as if the dialog were cancelled
        }
        return m_call->arguments.file;
    }

    // Rewrites the line as the job reports; the clock starts with the job.
    class ProgressLine : public JobProgress {
    public:
        ProgressLine(std::ostream& out, std::string_view what)
            : m_out(out), m_text(std::string(what)), m_start(std::chrono::steady_clock::now()) {
            // Draws the line at once, before the job has reported anything.
            Show(0, 0);
        }

    protected:
        // A job that counts no units shows its percentage.
        void OnPercent(int percent) override {
            // Once units are planned, OnUnits draws the line, and a percentage would overwrite its
            // counts. Without units, 40 percent is shown as 40 of 100.
            if (PlannedUnits() == 0) {
                Show(percent, 100);
            }
        }
        void OnUnits(long long done, long long planned) override { Show(done, planned); }

    private:
        void Show(long long done, long long planned) {
            const std::chrono::duration<double> running =
                std::chrono::steady_clock::now() - m_start;
            // Flushed by hand, since no newline follows until the job ends.
            m_out << m_text.Update(done, planned, running.count()) << std::flush;
        }

        std::ostream& m_out;
        ProgressLineText m_text;
        std::chrono::steady_clock::time_point m_start;
    };

    const BatchStepCall* m_call = nullptr;
    std::ostream* m_progress;
};

// Prints every message as the text of its box, one line each, and counts
// them so that the run can stop after a step that showed one.
class BatchMessageSink : public MessageSink {
public:
    // Installs itself as the message sink and remembers the one it replaces, which the destructor
    // puts back. Nested sinks must therefore be destroyed in reverse order of creation.
    explicit BatchMessageSink(std::ostream& err) : m_err(err), m_previous(setMessageSink(this)) {}
    ~BatchMessageSink() override { setMessageSink(m_previous); }
    // A copy would put the previous sink back a second time, while the original may still be in
    // use.
    BatchMessageSink(const BatchMessageSink&) = delete;
    BatchMessageSink& operator=(const BatchMessageSink&) = delete;

    void showMessage(const std::string& text, MessageIcon /*icon*/) override {
        m_err << EscapeControls(text) << '\n' << std::flush;
        ++m_count;
    }

    int Count() const { return m_count; }

private:
    std::ostream& m_err;
    MessageSink* m_previous;
    int m_count = 0;
};

bool IsOption(std::string_view argument) {
    // Two dashes alone also count as an option; "-" and "-x" do not.
    return argument.starts_with("--");
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// One step, reported as refused when its command is disabled.
int RunStep(const BatchStepCall& call, CommandContext& context, const BatchMessageSink& sink,
            std::ostream& err) {
    const BatchStep& step = *call.step;
    // The sink counts over the whole run, so only the difference from this value belongs to this
    // step.
    const int messagesBefore = sink.Count();
    BatchStepContext stepContext{step, call.arguments, context};
    CommandResult result = CommandResult::Done;
    try {
        // A step with its own action decides itself when to call the command; the others go
        // straight to ExecuteCommand. Only logic errors are caught here, and other exceptions
        // leave RunBatch.
        result = step.action ? step.action(stepContext) : ExecuteCommand(step.commandId, context);
    } catch (const std::logic_error& error) {
        // A step and its command that disagree: a fault of the program,
        // reported, never taken for a cancel.
        err << kProgram << ": " << step.option
            << ": internal error: " << EscapeControls(error.what()) << '\n';
        return kBatchStopped;
    }
    if (result == CommandResult::NotAvailable) {
        // The reason is looked up after the refusal, in the session as it now stands. Both the row
        // and the reason may be null, hence the fallbacks to the option's name and to a general
        // text.
        const CommandRow* row = FindCommand(step.commandId);
        const char* reason = row ? CommandDisabledReason(*row, context.session) : nullptr;
        err << kProgram << ": " << step.option << ": "
            << Quoted(row ? CommandDisplayName(*row) : std::string(step.option))
            << " is not available: " << (reason ? reason : "it is not offered") << '\n';
        return kBatchStopped;
    }
    // Failed means the improper-argument box was shown; Done may also have
    // shown one ("Save image failed", a refused picture).
    if (result == CommandResult::Failed || sink.Count() != messagesBefore) {
        return kBatchStopped;
    }
    return kBatchSuccess;
}

// "  head   help", the help wrapped at kHelpWidth columns under itself.
std::string WrappedItem(const std::string& head, std::size_t headWidth, const std::string& help) {
    // Two spaces before the head and two after the widest one: with headWidth 14 the help starts
    // after 18 characters. The head must not be longer than headWidth, because the padding below
    // is an unsigned difference.
    const std::size_t indent = 2 + headWidth + 2;
    std::string text(2, ' ');
    text += head;
    text.append(indent - text.size(), ' ');
    std::size_t column = indent;
    std::size_t start = 0;
    while (start < help.size()) {
        std::size_t end = help.find(' ', start);
        if (end == std::string::npos) {
            end = help.size();
        }
        const std::size_t length = end - start;
        // The 1 is the space before the word. At column 74 a word of 4 letters ends exactly at 79
        // and stays, while one of 5 would reach 80 and moves down. A word that starts a line is
        // never broken, even if it is too long.
        if (column > indent && column + 1 + length > kHelpWidth) {
            text += '\n';
            text.append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            text += ' ';
            ++column;
        }
        text.append(help, start, length);
        column += length;
        // Skips the space; after the last word this lies past the end and finishes the loop.
        start = end + 1;
    }
    return text + "\n";
}

} // namespace

bool IsBatchCommandLine(const std::vector<std::string_view>& arguments) {
    // An empty list gives false.
    return std::any_of(arguments.begin(), arguments.end(), IsOption);
}

std::variant<BatchCommandLine, BatchUsageError>
ParseBatchCommandLine(const std::vector<std::string_view>& arguments) {
    BatchCommandLine line;
    for (std::string_view argument : arguments) {
        // This first pass looks at every argument, even one in the place of a parameter. With
        // --help or --version present the function returns before the steps are checked, so an
        // unknown option beside them is not reported.
        line.help = line.help || argument == "--help";
        line.version = line.version || argument == "--version";
        line.quiet = line.quiet || argument == "--quiet";
    }
    if (line.help || line.version) {
        return line;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--quiet") {
            continue;
        }
        if (!IsOption(argument)) {
            return BatchUsageError{"unexpected argument " + Quoted(argument) +
                                   " (every step starts with --)"};
        }
        const BatchStep* step = FindBatchStep(argument);
        if (!step) {
            return BatchUsageError{"unknown option " + Quoted(argument)};
        }
        BatchStepCall call{step, {}};
        // A step without a parameter does not look ahead, so a word after it is refused as an
        // unexpected argument on the next turn.
        if (step->shape != BatchShape::None) {
            // A following option is a forgotten parameter, not a file named
            // like an option; such a file can still be given as ./--name.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() ||
                IsOption(arguments[i + 1])) {
                return BatchUsageError{std::string(argument) + ": missing parameter " +
                                       BatchParameterText(*step)};
            }
            // Advances the loop's own index, so that the parameter is not read again as a step.
            const std::string_view parameter = arguments[++i];
            if (auto refusal = ParseBatchParameter(*step, parameter, call.arguments)) {
                return BatchUsageError{std::string(argument) + " " + std::string(parameter) + ": " +
                                       *refusal};
            }
        }
        // The call points into the static step table, so it stays valid after the parsed line is
        // returned.
        line.steps.push_back(std::move(call));
    }
    // Reached with an empty list or with --quiet alone.
    if (line.steps.empty()) {
        return BatchUsageError{"no step given"};
    }
    return line;
}

std::string BatchHelpText() {
    std::string text;
    text += kUsage;
    text += "\n       corvane [FILE]\n\n"
            "With steps, runs them in the given order without a window, exactly as the same\n"
            "menu commands would on the same document, then exits. Without options the\n"
            "window opens, on FILE when one is given.\n"
            "Parameters are comma-separated numbers without spaces; X is a column, Y a row.\n\n"
            "Steps:\n";
    std::vector<std::string> heads;
    std::size_t width = 0;
    // The first pass only collects the heads and their greatest width, which must be known before
    // any line can be aligned.
    for (const BatchStep& step : BatchStepTable()) {
        std::string head = step.option;
        const std::string parameter = BatchParameterText(step);
        if (!parameter.empty()) {
            head += " " + parameter;
        }
        width = std::max(width, head.size());
        heads.push_back(std::move(head));
    }
    const auto steps = BatchStepTable();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string help = steps[i].help;
        const std::string range = BatchRangeText(steps[i]);
        if (!range.empty()) {
            help += " " + range;
        }
        // heads[i] belongs to steps[i] because both loops walk the same table in the same order.
        text += WrappedItem(heads[i], width, help);
    }
    text += "\nOptions:\n";
    text += WrappedItem("--help", width, "this list");
    text += WrappedItem("--version", width, "the program's version");
    text += WrappedItem("--quiet", width,
                        "no progress line on standard error, which a long render shows there "
                        "when it is a terminal");
    text += WrappedItem(std::string(kRecordOption.option) + " " + kRecordOption.parameter, width,
                        kRecordOption.help);
    text += "\nMessages the window would show in a box go to standard error.\n"
            "Exit status: 0 when every step ran; 1 when a step ended in a message or was\n"
            "not available (the steps before it keep their effect, the rest do not run);\n"
            "2 for a usage error, found before any step runs.\n";
    return text;
}

std::string BatchStepListing() {
    std::string text = "version\t" + std::string(programVersion()) + '\n';
    for (const BatchStep& step : BatchStepTable()) {
        // Holds for BatchShape::None, whose case changes nothing.
        const char* shape = "none";
        switch (step.shape) {
        case BatchShape::None:
            break;
        case BatchShape::File:
            shape = "file";
            break;
        case BatchShape::Switch:
            shape = "switch";
            break;
        case BatchShape::Integers:
            shape = "numbers";
            break;
        }
        std::string help = step.help;
        const std::string range = BatchRangeText(step);
        if (!range.empty()) {
            help += ' ' + range;
        }
        // Fields are written without escaping, so a tab or newline in a help text would break the
        // line's format.
        text += "step\t" + std::string(step.option) + '\t' + shape + '\t' +
                BatchParameterText(step) + '\t' + help + '\n';
    }
    // WindowOption has no shape of its own, so "file" is written out here.
    text += "option\t" + std::string(kRecordOption.option) + "\tfile\t" + kRecordOption.parameter +
            '\t' + kRecordOption.help + '\n';
    return text;
}

int RunBatch(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
    // Must live until the last step is done: the steps, and the host's pointer to the current one,
    // refer into it.
    const auto parsed = ParseBatchCommandLine(arguments);
    if (const auto* error = std::get_if<BatchUsageError>(&parsed)) {
        err << kProgram << ": " << EscapeControls(error->text) << '\n'
            << kUsage << "  (corvane --help lists the steps)\n";
        return kBatchUsage;
    }
    const BatchCommandLine& line = std::get<BatchCommandLine>(parsed);
    if (line.help) {
        out << BatchHelpText();
        return kBatchSuccess;
    }
    if (line.version) {
        out << kProgram << ' ' << programVersion() << '\n';
        return kBatchSuccess;
    }

    // Created before the document and session, so that it catches messages from their construction
    // and, being destroyed last, from their destruction too.
    BatchMessageSink sink(err);
    CCorvaneDoc doc;
    CorvaneSession session(doc);
    // A null stream turns the progress line off, which keeps it out of redirected output.
    BatchHost host(errIsTerminal && !line.quiet ? &err : nullptr);
    CommandContext context{session, host};
    // The state of a start without a file name: a new document.
    session.OnFileNew();
    // All steps share one session, so each works on what the previous ones left. If the second of
    // three stops, the third does not run and the first keeps its effect.
    for (const BatchStepCall& call : line.steps) {
        host.SetStep(&call);
        const int status = RunStep(call, context, sink, err);
        // Keeps a later question from being answered with this step's parameter.
        host.SetStep(nullptr);
        if (status != kBatchSuccess) {
            return status;
        }
    }
    return kBatchSuccess;
}
