#pragma once

#include "store/InvalidArgument.h"
#include "ui/CommandHost.h"

#include <functional>
#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <system_error>

class CCorvaneDoc;
class CorvaneSession;

// One command of the menu, the accelerators and the toolbar. Menus, toolbar,
// accelerators, the window's enable updates, the gate below and a headless
// run all read these rows.
struct CommandRow {
    int id;
    // Menu text with "&" before the mnemonic and "\t" before the key text;
    // nullptr for a command that has no menu item.
    const char* menuText;
    // Accelerator key in portable text form ("Ctrl+N"), or nullptr.
    const char* key;
    // Status-bar prompt and toolbar tooltip.
    const char* prompt;
    const char* tooltip;
    // nullptr when the command is enabled, else why it is not. A row without
    // a rule is always enabled.
    const char* (*disabledReason)(const CorvaneSession&);
    // A row without a rule never carries a check mark.
    bool (*checked)(const CorvaneSession&);
    // The command's parameters, declared beside its operation; empty for a
    // command without any. The host fills them (CommandHost::FillParameters):
    // the window from the command's dialog, batch mode from the step.
    ParamList params;
    // Runs the command. nullptr: a command whose operation the program does
    // not offer yet; the gate reports it as not available.
    void (*handler)(CommandContext&);
};

// Every row, in menu order, followed by the rows without a menu item.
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

enum class CommandResult {
    Done,         // the handler ran (it may have shown a message of its own)
    NotAvailable, // refused: disabled in this state, or not offered yet
    Failed,       // an invalid-argument error or exhausted memory ended it; the message was shown
};

// The gate every command passes: refuses a disabled command, runs the
// handler, and turns an invalid-argument error that escapes it into the stop
// box "Encountered an improper argument.", keeping the changes made so far.
// Memory that runs out ends the command with a stop box of its own.
CommandResult ExecuteCommand(const CommandRow& row, CommandContext& context);
CommandResult ExecuteCommand(int id, CommandContext& context);

inline constexpr const char* kImproperArgumentText = "Encountered an improper argument.";
inline constexpr const char* kOutOfMemoryText = "Not enough memory to complete the operation.";

// The filter command protocol for command id with parameters: the host
// fills the row's parameters, preset from the remembered members (one per
// parameter, in order); on acceptance they are stored back and operation
// runs, reading them. Cancelled: nothing changes but select mode, which
// ends before any dialog.
void RunParameterCommand(CommandContext& context, int id, std::initializer_list<int*> remembered,
                         const std::function<void(CCorvaneDoc&)>& operation);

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
