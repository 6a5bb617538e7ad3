#pragma once

#include "store/InvalidArgument.h"
#include "ui/CommandHost.h"

#include <cstddef>
#include <new>
#include <span>
#include <string>
#include <system_error>

class CCorvaneDoc;
class CorvaneSession;
class QWidget;
class Raster;

enum class CommandResult {
    Done,         // the handler ran (it may have shown a message of its own)
    NotAvailable, // refused: disabled in this state
    Failed,       // an invalid-argument error or exhausted memory ended it; the message was shown
};

// What a batch step option takes after it.
enum class BatchShape {
    None,     // nothing: "--invert"
    File,     // one file name: "--open FILE"
    Switch,   // "on" or "off": "--emission on"
    Integers, // comma-separated integers without spaces: "--select X,Y"
};

struct BatchStepContext;
class ScriptRecorder;

// A command's batch step: its option, what follows it, and its line in
// --help. option nullptr: the command has no step (it acts on a window).
struct StepColumn {
    const char* option = nullptr;
    BatchShape shape = BatchShape::None;
    // nullptr: the step runs the command through the gate, the host
    // answering its questions from the step's arguments.
    CommandResult (*action)(BatchStepContext&) = nullptr;
    const char* help = nullptr;
    // Integers a step takes that are no parameters of its command (--click
    // X,Y); empty for the others.
    ParamList integers = {};
    // How the step is written to a recorded script once the command ran
    // (ui/StepRecording.h); nullptr: by its shape (RecordByShape).
    void (*record)(ScriptRecorder&, const CommandContext&) = nullptr;
};

// A filter: reads zone B (and the accepted parameter values, one per
// declared parameter) and writes zone C.
using Operation = void (*)(CCorvaneDoc&, std::span<const int> values);

// Long work (the volume render): reads the document and the accepted values
// (one per declared parameter) and writes its result into target, a copy of
// zone C. It runs where the host runs long work, in the window on another
// thread while the view keeps repainting, so it only reads the document. It
// reports to progress and returns false, its result incomplete, once
// progress is cancelled.
using LongWork = bool (*)(const CCorvaneDoc&, std::span<const int> values, Raster& target,
                          JobProgress& progress);

// A command's long work and what its progress calls it.
struct JobColumn {
    const char* title = nullptr; // "Rendering volume"
    LongWork work = nullptr;
};

// Asks the user for a command's parameters in the window: values holds the
// remembered ones on the way in and the accepted ones on the way out (one
// per entry of params); false when cancelled.
using ParamDialog = bool (*)(QWidget* parent, ParamList params, std::span<int> values);

// nullptr when the command may run, else why it may not ("zone C is empty").
using EnableRule = const char* (*)(const CorvaneSession&);
// Whether the command's menu item carries a check mark and its button is down.
using CheckRule = bool (*)(const CorvaneSession&);
using CommandHandler = void (*)(CommandContext&);

// A column that a row of its kind must fill: it has no default, so a row
// that leaves it out does not compile.
template <class T> class Required {
public:
    // Anything that converts to T: a function, or a lambda without captures.
    template <class U> constexpr Required(U value) : m_value(value) {}
    Required(std::nullptr_t) = delete;
    constexpr operator T() const { return m_value; }

private:
    T m_value;
};

// The batch step of a filter or a long command: it takes the command's
// parameters (integers), or nothing when it has none, and runs it through
// the gate.
struct ParamStep {
    const char* option = nullptr; // "--sobel"
    const char* help = nullptr;
};

// The three kinds of row, written with designated initializers. What runs
// follows from the kind: a filter row runs its operation through RunFilter,
// a job row its work through RunJob, an action row its own handler.

// A command that reads zone B and writes zone C, after asking for its
// parameters, if it declares any.
struct FilterRow {
    Required<int> id;
    // Menu text with "&" before the mnemonic and "\t" before the key text.
    const char* menuText = nullptr;
    const char* key = nullptr; // "Ctrl+N"
    const char* prompt = nullptr;
    const char* tooltip = nullptr;
    const char* icon = nullptr; // res/toolbar/<icon>.png
    EnableRule enable = nullptr;
    ParamList params = {};
    ParamDialog dialog = nullptr;
    // Another command's id to share its remembered values; 0 for its own.
    int remembersAs = 0;
    Required<Operation> operation;
    ParamStep step = {};
};

// A command whose work takes long (the render): asked for its parameters as
// a filter is, then run with progress into a copy of zone C.
struct JobRow {
    Required<int> id;
    const char* menuText = nullptr;
    const char* key = nullptr;
    const char* prompt = nullptr;
    const char* tooltip = nullptr;
    const char* icon = nullptr;
    EnableRule enable = nullptr;
    ParamList params = {};
    ParamDialog dialog = nullptr;
    int remembersAs = 0;
    Required<const char*> title; // on the progress: "Rendering volume"
    Required<LongWork> work;
    ParamStep step = {};
};

// Any other command (files, copies, switches, the window's own): it runs its
// handler and asks for what it needs itself.
struct ActionRow {
    Required<int> id;
    const char* menuText = nullptr;
    const char* key = nullptr;
    const char* prompt = nullptr;
    const char* tooltip = nullptr;
    const char* icon = nullptr;
    EnableRule enable = nullptr;
    CheckRule checked = nullptr;
    Required<CommandHandler> handler;
    // No option: a command of the window only.
    StepColumn step = {};
};

// One command of the menu, the accelerators, the toolbar and batch mode, as
// its kind of row declares it. Menus, toolbar, accelerators, the window's
// enable updates, the gate below, the batch steps and a headless run all
// read these.
struct CommandRow {
    constexpr CommandRow(const FilterRow& filter);
    constexpr CommandRow(const JobRow& job);
    constexpr CommandRow(const ActionRow& action);

    int id;
    // nullptr for a command that has no menu item.
    const char* menuText;
    // Accelerator key in portable text form ("Ctrl+N"), or nullptr.
    const char* key;
    // Status-bar prompt and toolbar tooltip.
    const char* prompt;
    const char* tooltip;
    // The toolbar image, res/toolbar/<icon>.png; nullptr for a command
    // without a button.
    const char* icon;
    // A row without a rule is always enabled.
    EnableRule enable;
    // A row without a rule never carries a check mark.
    CheckRule checked;
    // The parameters with their defaults, declared beside the operation;
    // empty for a command without any. The dialog asks for them in the
    // window; remembersAs as in FilterRow.
    ParamList params;
    ParamDialog dialog;
    int remembersAs;
    // What the gate runs: RunFilter, RunJob or an action row's handler.
    CommandHandler handler;
    // A filter row's operation, for RunFilter; nullptr for other kinds.
    Operation operation;
    // A job row's work, for RunJob; empty for other kinds.
    JobColumn job;
    StepColumn step;
};

// The one path of a filter command: end select mode, ask for the row's
// parameters (preset from the remembered values, stored back when
// accepted), run the row's operation on the document, repaint zone C.
// Cancelled: nothing changes but select mode, which ends before any dialog.
void RunFilter(CommandContext& context);

// The one path of a long command: the same parameters as a filter's, then
// the row's job through the host's RunWithProgress into a copy of zone C,
// which becomes zone C only when the job completed. Cancelled or failed,
// zone C stays exactly as it was (a save writes what the screen shows) and
// the command changed nothing.
void RunJob(CommandContext& context);

// The step of a filter or a job: the command's integers, or nothing.
constexpr StepColumn StepOf(const ParamStep& step, ParamList params) {
    return {.option = step.option,
            .shape = params.empty() ? BatchShape::None : BatchShape::Integers,
            .help = step.help};
}

constexpr CommandRow::CommandRow(const FilterRow& r)
    : id(r.id), menuText(r.menuText), key(r.key), prompt(r.prompt), tooltip(r.tooltip),
      icon(r.icon), enable(r.enable), checked(nullptr), params(r.params), dialog(r.dialog),
      remembersAs(r.remembersAs), handler(RunFilter), operation(r.operation), job(),
      step(StepOf(r.step, r.params)) {}

constexpr CommandRow::CommandRow(const JobRow& r)
    : id(r.id), menuText(r.menuText), key(r.key), prompt(r.prompt), tooltip(r.tooltip),
      icon(r.icon), enable(r.enable), checked(nullptr), params(r.params), dialog(r.dialog),
      remembersAs(r.remembersAs), handler(RunJob), operation(nullptr), job{r.title, r.work},
      step(StepOf(r.step, r.params)) {}

constexpr CommandRow::CommandRow(const ActionRow& r)
    : id(r.id), menuText(r.menuText), key(r.key), prompt(r.prompt), tooltip(r.tooltip),
      icon(r.icon), enable(r.enable), checked(r.checked), params(), dialog(nullptr), remembersAs(0),
      handler(r.handler), operation(nullptr), job(), step(r.step) {}

// Every row: first those with a batch step, in the order --help lists the
// steps, then the others.
std::span<const CommandRow> CommandTable();

// The row of id, or nullptr.
const CommandRow* FindCommand(int id);

// True for the commands that act only on a window (Exit, About, the bars,
// the panes, the recent-file list): batch mode has no step for them.
bool IsWindowCommand(const CommandRow& row);

// nullptr when the command may run now, else the reason it may not.
const char* CommandDisabledReason(const CommandRow& row, const CorvaneSession& session);
bool IsCommandEnabled(const CommandRow& row, const CorvaneSession& session);
bool IsCommandChecked(const CommandRow& row, const CorvaneSession& session);

// The menu text without mnemonic marks, key text and trailing dots:
// "&Floyd-Steinberg Dithering..." gives "Floyd-Steinberg Dithering".
std::string CommandDisplayName(const CommandRow& row);

// Menu and toolbar layout: command ids in order, kSeparator for a bar.
inline constexpr int kSeparator = 0;
struct MenuLayout {
    const char* title;
    std::span<const int> items;
};
std::span<const MenuLayout> MainMenuLayout();
std::span<const int> ToolbarLayout();

// The gate every command passes, the window's and batch mode's alike: the one
// place to watch every command run. It refuses a disabled command, runs the
// handler, and turns an invalid-argument error that escapes it into the stop
// box "Encountered an improper argument.", keeping the changes made so far.
// Memory that runs out ends the command with a stop box of its own.
CommandResult ExecuteCommand(const CommandRow& row, CommandContext& context);
CommandResult ExecuteCommand(int id, CommandContext& context);
// The gate for a command that asks nothing of a host (the selection the
// mouse made): a question would be a fault, thrown as std::logic_error.
CommandResult ExecuteCommand(int id, CorvaneSession& session);

inline constexpr const char* kImproperArgumentText = "Encountered an improper argument.";
inline constexpr const char* kOutOfMemoryText = "Not enough memory to complete the operation.";

// Runs a mouse action (or any other action outside the command gate) with the
// same report of an invalid-argument error or exhausted memory. Returns false
// when it was ended by one.
template <class Action> bool RunGuarded(Action&& action);

// Shows the stop box for an invalid-argument error.
void ReportImproperArgument();
// Shows the stop box for memory that ran out.
void ReportOutOfMemory();

template <class Action> bool RunGuarded(Action&& action) {
    try {
        action();
        return true;
    } catch (const InvalidArgumentError&) {
        ReportImproperArgument();
        return false;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    } catch (const std::system_error& error) {
        // A thread that could not be started: its stack is memory too.
        if (error.code() != std::errc::resource_unavailable_try_again) {
            throw;
        }
        ReportOutOfMemory();
        return false;
    }
}
