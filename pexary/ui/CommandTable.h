#pragma once

#include "filters/ParamRange.h"

#include <Qt>

#include <span>

class CommandHost;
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

// One command: identifier, menu text (a tab separates the key name), the
// status-bar prompt and the tooltip, its rules, its handler (nullptr while
// its operation is not built: the gate reports it as not available) and the
// declaration of its parameters (empty for a command without a dialog).
struct CommandRow {
    int id;
    const char* name;     // plain name, for messages about the command
    const char* menuText; // nullptr: no menu item of its own
    const char* prompt;
    const char* tooltip; // nullptr: no tooltip
    EnableRule enable;
    CheckRule check;
    CommandHandler handler;
    std::span<const ParamField> params = {};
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
// button or a headless runner: runs the handler only while the command is
// enabled. A command that runs out of memory ends with the kNotEnoughMemory
// message instead of ending the program.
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
