#pragma once

#include <optional>
#include <string>

class CorvaneSession;

// Gathers what a command needs beyond the session: file names and dialog
// values, and the commands that only a window has. The main frame asks the
// user; a headless run answers from its own parameters.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // The Open dialog; nullopt when cancelled.
    virtual std::optional<std::string> AskOpenFileName() = 0;
    // The "&Save Image..." dialog; nullopt when cancelled.
    virtual std::optional<std::string> AskSaveImageFileName() = 0;

    // The document was renewed or opened: refresh the title, and add an
    // opened file (empty path for New) to the recent-file list.
    virtual void DocumentChanged(const std::string& /*openedPath*/) {}

    // Commands of the frame and the application that act only on the window
    // (Exit, About, bar toggles, pane switching).
    virtual void WindowCommand(int /*id*/) {}
};

struct CommandContext {
    CorvaneSession& session;
    CommandHost& host;
};
