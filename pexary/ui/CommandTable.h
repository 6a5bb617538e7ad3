#pragma once

#include "filters/ParamRange.h"
#include "ui/BatchSteps.h"

#include <Qt>

#include <span>

class CommandHost;
class ImageZones;
class QWidget;
struct ZonePicture;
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

// The batch step of a command. Its fields are the command's parameters; a
// command without parameters may give the step fields of its own (a point).
struct StepDecl {
    const char* option = nullptr; // "--gamma"; nullptr: no step
    const char* help = nullptr;
    StepShape shape = StepShape::None; // Numbers whenever the command has parameters
    StepRun run = StepRun::Command;
    std::span<const ParamField> fields = {};
};

// Everything about one command: identifier, menu text (a tab separates the
// key name), the status-bar prompt, the tooltip and toolbar image, its rules, its handler,
// the declaration of its parameters with the dialog that asks for them,
// the picture operation it runs (for runZoneCommand) and its batch step.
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
