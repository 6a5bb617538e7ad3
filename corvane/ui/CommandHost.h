#pragma once

#include "filters/Parameters.h"
#include "store/JobProgress.h"
#include "ui/ViewGeometry.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CorvaneSession;
struct CommandRow;
enum class OpenStatus; // ui/CorvaneSession.h

// Gathers what a command needs beyond the session: file names and parameter
// values, and the commands that only a window has. The main frame asks the
// user; a headless run answers from its own parameters.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // The Open dialog; nullopt when cancelled.
    virtual std::optional<std::string> AskOpenFileName() = 0;
    // The "&Save Image..." dialog; nullopt when cancelled.
    virtual std::optional<std::string> AskSaveImageFileName() = 0;
    // The "&Open Configuration..." dialog, any existing file; nullopt when
    // cancelled.
    virtual std::optional<std::string> AskConfigurationFileName() = 0;

    // The one way to run long work (the volume render): work reports its
    // progress and stops when asked to. The window runs it on another thread
    // behind a modal progress dialog titled "<what>..." with a Cancel button
    // and keeps repainting, so work may only read what the window shows;
    // batch mode shows the line "<what>: N%". False when the user cancelled:
    // what work produced is then dropped. An exception from work passes on.
    // Without a window or a terminal work simply runs here.
    virtual bool RunWithProgress(std::string_view /*what*/,
                                 const std::function<void(JobProgress&)>& work) {
        JobProgress progress;
        work(progress);
        return true;
    }

    // Asks for the parameters of row, from the dialog its row names. values
    // holds one entry per declared parameter: the remembered values on the
    // way in, the accepted ones on the way out. False: the user cancelled,
    // values are untouched. A host that has no way to fill this command's
    // parameters throws std::logic_error; it never answers "cancelled" for it.
    virtual bool FillParameters(const CommandRow& row, std::span<int> values) = 0;

    // The document was renewed or opened: refresh the title, and add an
    // opened file (empty path for New) to the recent-file list.
    virtual void DocumentChanged(const std::string& /*openedPath*/) {}

    // Commands of the frame and the application that act only on the window
    // (Exit, About, bar toggles, pane switching).
    virtual void WindowCommand(int /*id*/) {}
};

struct CommandContext {
    CommandContext(CorvaneSession& s, CommandHost& h, const CommandRow* running = nullptr)
        : session(s), host(h), row(running) {}

    CorvaneSession& session;
    CommandHost& host;
    // The row the gate is running; set by the gate.
    const CommandRow* row = nullptr;
    // What the running command tells the gate beyond its result, for the
    // session's recorder: the file name the host gave, and that the command
    // ended without any effect (a cancelled dialog or render, a file that
    // could not be read or written), although it counts as done.
    std::string file;
    bool changedNothing = false;

    // A file that arrived without a prompt (a drop, a recent-file entry, the
    // start-up argument): Open and Import take it instead of asking, and the
    // gate records it as if it had been chosen.
    std::optional<std::string> givenFile;
    // A selection that arrived without the mouse (the --select step): the
    // selection command places it there. Without one, the mouse has placed
    // it already and the command only passes it through the gate.
    std::optional<SelectionPlace> givenPlace;
    // How Open ended, set by the gate for its caller: a drop imports what
    // Open refused, and start-up stops on a file it cannot read.
    std::optional<OpenStatus> openStatus;
};
