#pragma once

#include "filters/ParamRange.h"
#include "store/ImageZones.h"
#include "ui/BatchSteps.h"

#include <Qt>

#include <span>
#include <string>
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

// What a picture command runs: reads picture B with the accepted values
// (one per declared field) and makes picture C.
using ZoneOperation = ZonePicture (*)(const ImageZones& zones, const ParamValues& values);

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

// What a long command runs (for runJobCommand): from the session and the
// accepted values (one per declared field) to its result, reporting to
// `progress` and returning soon once it is cancelled. It runs where the host
// runs long work: in the window on a worker thread while a modal progress
// dialog waits and the view repaints, so it reads the session and keeps in it
// only what no repaint reads (the render's field range); storing picture C
// is the handler's.
struct ZoneJob {
    const char* title = nullptr; // names it on the progress: "Rendering the volume"
    JobResult (*run)(Session& session, const ParamValues& values, JobProgress& progress) = nullptr;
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

// Everything about one command: identifier, menu text (a tab separates the
// key name), the status-bar prompt, the tooltip and toolbar image, its rules, its handler,
// the declaration of its parameters with the dialog that asks for them,
// the picture operation it runs (for runZoneCommand), its batch step and
// the long job it runs instead of an operation (for runJobCommand).
struct CommandRow {
    int id;
    const char* name;     // plain name, for messages about the command
    const char* menuText; // nullptr: no menu item of its own
    const char* prompt;
    const char* tooltip; // nullptr: no tooltip
    const char* icon;    // toolbar image res/toolbar/<icon>.png; nullptr: no button
    EnableRule enable;
    CheckRule check;
    CommandHandler handler;
    std::span<const ParamField> params = {};
    ParamDialog dialog = nullptr;
    ZoneOperation operation = nullptr;
    StepDecl step = {};
    ZoneJob job = {};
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
