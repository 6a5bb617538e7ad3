#pragma once

#include "filters/ParamRange.h"
#include "store/ImageZones.h"
#include "ui/BatchSteps.h"

#include <Qt>

#include <cstddef>
#include <span>
#include <string>
#include <tuple>
#include <utility>

class CommandHost;
class JobProgress;
class QWidget;
class ScriptRecorder;
struct Session;

// When a command may run; menu items and toolbar buttons are greyed
// otherwise, and a key does nothing.
enum class EnableRule {
    Always,
    HasB,          // zone B holds a picture
    HasC,          // zone C holds a picture
    HasBAndConfig, // zone B holds a picture and a volume configuration is loaded
    RecentEntry,   // the recent-file list has this entry
};

// When a command's menu item shows a check mark and its button is pressed.
enum class CheckRule {
    Never,
    SelectMode,
    Absorption,
    Emission,
    ToolbarShown,
    StatusBarShown,
};

struct CommandRow;
using CommandHandler = void (*)(CommandHost& host, const CommandRow& row);

// Asks the window's dialogs for a command's parameters: opened with `values`
// (the declared defaults), leaves the accepted ones there; false for Cancel.
using ParamDialog = bool (*)(QWidget* parent, ParamValues& values);

// A column no row of its kind does without: leaving it out, or giving
// nullptr, does not compile. The function is never compared with null while
// the table is built: a build that checks null pointers at run time
// (-fsanitize=null) no longer takes a function's address to be non-null, and
// the comparison would stop being a constant.
template <class Fn> struct Required {
    Fn value;
    consteval Required(Fn given) : value(given) {}
    Required(std::nullptr_t) = delete;
};

// A command's parameters: the fields it declares (the batch step's numbers
// too) and the dialog that asks for them in the window. Both or neither, so
// a declaration no dialog asks for does not compile.
struct Parameters {
    std::span<const ParamField> fields = {};
    ParamDialog dialog = nullptr;

    constexpr Parameters() = default;
    consteval Parameters(std::span<const ParamField> declared, Required<ParamDialog> asks)
        : fields(declared), dialog(asks.value) {
        if (declared.empty())
            throw "parameters need their fields and a dialog";
    }
};

// What a picture command runs: reads picture B with the accepted values
// (`values` of them, one per declared field) and makes picture C. Written
// as withValues<Filter> for a filter that takes the values as they come.
struct ZoneOperation {
    using Run = ZonePicture (*)(const ImageZones& zones, const ParamValues& values);
    Run run = nullptr;
    std::size_t values = 0;
    bool given = false; // false: left out of its row

    constexpr ZoneOperation() = default;
    consteval ZoneOperation(Required<Run> operation, std::size_t valueCount)
        : run(operation.value), values(valueCount), given(true) {}
};

namespace command_detail {
template <class Filter> struct FilterArguments;
template <class... Args> struct FilterArguments<ZonePicture (*)(const ImageZones&, Args...)> {
    using Types = std::tuple<Args...>;
};
template <auto Filter> ZonePicture applyWithValues(const ImageZones& zones, const ParamValues& v) {
    using Types = typename FilterArguments<decltype(Filter)>::Types;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return Filter(zones, static_cast<std::tuple_element_t<I, Types>>(v[I])...);
    }
    (std::make_index_sequence<std::tuple_size_v<Types>>{});
}
} // namespace command_detail

// The filter `Filter(zones, a, b, ...)` with the accepted values as its
// arguments, in declaration order, each converted to the argument's type.
template <auto Filter>
inline constexpr ZoneOperation withValues{
    command_detail::applyWithValues<Filter>,
    std::tuple_size_v<typename command_detail::FilterArguments<decltype(Filter)>::Types>};

// How a long job ended: done with the picture that becomes picture C, failed
// with a message for the user (zone C stays as it was), or cancelled
// (nothing changes).
struct JobResult {
    enum class End { Done, Failed, Cancelled };
    End end = End::Cancelled;
    ZonePicture picture;           // Done
    const char* message = nullptr; // Failed

    static JobResult done(ZonePicture picture) { return {End::Done, std::move(picture), nullptr}; }
    static JobResult failed(const char* message) { return {End::Failed, {}, message}; }
    static JobResult cancelled() { return {}; }
};

// What a long command runs: from the session and the accepted values (one
// per declared field) to its result, reporting to `progress` and returning
// soon once it is cancelled. It runs where the host runs long work: in the
// window on a worker thread while a modal progress dialog waits and the view
// repaints, so it reads the session and keeps in it only what no repaint
// reads (the render's field range); storing picture C is runJobCommand's.
using JobRun = JobResult (*)(Session& session, const ParamValues& values, JobProgress& progress);
struct ZoneJob {
    const char* title = nullptr; // names it on the progress: "Rendering the volume"
    JobRun run = nullptr;

    constexpr ZoneJob() = default;
    // A job left out of its row keeps the null title.
    consteval ZoneJob(const char* progressTitle, Required<JobRun> job)
        : title(progressTitle), run(job.value) {
        if (progressTitle == nullptr || *progressTitle == '\0')
            throw "a job needs its progress title and its function";
    }
};

// How a command that ran and changed something is written to a recorded
// script (ui/StepRecording.h).
using RecordStep = void (*)(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);

// The batch step of a command. Its fields are the command's parameters; a
// command without parameters may give the step fields of its own (a point).
struct StepDecl {
    const char* option = nullptr; // "--gamma"; nullptr: no step
    const char* help = nullptr;
    StepShape shape = StepShape::None; // Numbers whenever the command has parameters
    StepRun run = StepRun::Command;
    std::span<const ParamField> fields = {};
    RecordStep record = nullptr; // nullptr: the step by its shape (recordByShape)
};

// The three kinds of row. Each is written with designated initializers and
// has only the columns its kind uses; the gate's handler follows from the
// kind. Common columns: the identifier, the plain name (for messages about
// the command), the menu text (a tab separates the key name; nullptr: no
// menu item of its own), the status-bar prompt, the tooltip and the toolbar
// image res/toolbar/<icon>.png (nullptr: none).

// A picture command: asks for its parameters (when it declares any), runs
// its operation from picture B to picture C and repaints (runFilterCommand).
// Enabled while zone B holds a picture, never checked.
struct FilterRow {
    int id;
    const char* name;
    const char* menuText = nullptr;
    const char* prompt = nullptr;
    const char* tooltip = nullptr;
    const char* icon = nullptr;
    Parameters params = {};
    ZoneOperation operation;
    StepDecl step = {};
};

// A long command: asks for its parameters, runs its job under the host's
// progress and applies the job's end (runJobCommand). Never checked.
struct JobRow {
    int id;
    const char* name;
    const char* menuText = nullptr;
    const char* prompt = nullptr;
    const char* tooltip = nullptr;
    const char* icon = nullptr;
    EnableRule enable = EnableRule::HasB;
    Parameters params = {};
    ZoneJob job;
    StepDecl step = {};
};

// Any other command (files, zone copies, switches, frame services): runs its
// own handler and asks for no parameters.
struct ActionRow {
    int id;
    const char* name;
    const char* menuText = nullptr;
    const char* prompt = nullptr;
    const char* tooltip = nullptr;
    const char* icon = nullptr;
    EnableRule enable = EnableRule::Always;
    CheckRule check = CheckRule::Never;
    Required<CommandHandler> run;
    StepDecl step = {};
};

// The handlers of the filter and job kinds, beside the gate.
void runFilterCommand(CommandHost& host, const CommandRow& row);
void runJobCommand(CommandHost& host, const CommandRow& row);

// One command as the gate, the menus, the toolbar, the keys and the batch
// steps read it, made from a row of one of the kinds.
struct CommandRow {
    int id;
    const char* name;
    const char* menuText;
    const char* prompt;
    const char* tooltip;
    const char* icon;
    EnableRule enable;
    CheckRule check;
    CommandHandler handler;
    std::span<const ParamField> params;
    ParamDialog dialog;
    StepDecl step;
    ZoneOperation operation; // filter rows
    ZoneJob job;             // job rows

    consteval CommandRow(const FilterRow& r)
        : id(r.id), name(r.name), menuText(r.menuText), prompt(r.prompt), tooltip(r.tooltip),
          icon(r.icon), enable(EnableRule::HasB), check(CheckRule::Never),
          handler(runFilterCommand), params(r.params.fields), dialog(r.params.dialog), step(r.step),
          operation(r.operation), job() {
        if (!r.operation.given)
            throw "a filter row runs an operation";
        if (r.operation.values != r.params.fields.size())
            throw "the operation takes one value per declared field";
    }
    consteval CommandRow(const JobRow& r)
        : id(r.id), name(r.name), menuText(r.menuText), prompt(r.prompt), tooltip(r.tooltip),
          icon(r.icon), enable(r.enable), check(CheckRule::Never), handler(runJobCommand),
          params(r.params.fields), dialog(r.params.dialog), step(r.step), operation(), job(r.job) {
        if (r.job.title == nullptr)
            throw "a job row runs a job";
    }
    consteval CommandRow(const ActionRow& r)
        : id(r.id), name(r.name), menuText(r.menuText), prompt(r.prompt), tooltip(r.tooltip),
          icon(r.icon), enable(r.enable), check(r.check), handler(r.run.value), params(),
          dialog(nullptr), step(r.step), operation(), job() {}
};

std::span<const CommandRow> commandTable();
// The row of command `id`, or nullptr for a command nobody handles.
const CommandRow* findCommand(int id);

// Why the command's enable rule keeps it disabled now ("zone B holds no
// picture"); nullptr while it is enabled. isEnabled is this being nullptr,
// so the two cannot disagree.
const char* disabledReason(const CommandRow& row, const Session& session);
bool isEnabled(const CommandRow& row, const Session& session);
bool isChecked(const CommandRow& row, const Session& session);

enum class CommandResult { Ran, Disabled, Unhandled };
// The gate every command goes through, from a key, a menu item, a toolbar
// button or a headless runner: runs the row's handler only while the
// command is enabled; Unhandled for an id no row has. A command that runs out of memory ends with
// the kNotEnoughMemory message instead of ending the program.
CommandResult runCommand(CommandHost& host, int id);
// The same gate for a file that arrived without a prompt (a drop, the
// start-up argument): the command takes `file` where it would ask for one.
CommandResult runCommandOn(CommandHost& host, int id, const std::string& file);

// Menu bar layout. Items take their texts from the command rows.
enum class MenuEntryKind { Popup, EndPopup, Item, Separator, RecentFiles };
struct MenuEntry {
    MenuEntryKind kind;
    const char* text; // Popup only
    int id;           // Item only
};
std::span<const MenuEntry> menuLayout();

// Toolbar buttons in order; 0 stands for a separator.
std::span<const int> toolbarLayout();

// Accelerator table: a key with its modifiers and the command it sends.
enum KeyModifier : int { kNoModifier = 0, kShift = 1, kCtrl = 2, kAlt = 4 };
struct Accelerator {
    int key; // a Qt::Key
    int modifiers;
    int id;
};
std::span<const Accelerator> acceleratorTable();
// The command of the first accelerator with this key and exactly these
// modifiers; 0 when none. Later entries with the same key never run.
int commandForKey(int key, Qt::KeyboardModifiers modifiers);
