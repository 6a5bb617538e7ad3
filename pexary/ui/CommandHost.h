#pragma once

#include "filters/ParamRange.h"
#include "store/Document.h"
#include "store/JobProgress.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct CommandRow;
struct Session;

// What a command handler needs from its surroundings: the session it acts
// on, a way to repaint, the parameters of its command (a dialog in the
// window, the step's numbers in batch mode) and the frame's services.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // What the running command did beyond changing the session, for the
    // session's recorder: the accepted parameter values, the file it read or
    // wrote, and that it ended without any effect (a cancelled dialog or
    // render, a file that could not be read or written) although it ran. The
    // gate clears it before each command; askParams and the handlers fill it.
    struct Outcome {
        ParamValues values;
        std::string file;
        bool changedNothing = false;
        // How Open ended: a drop imports what Open refused, and start-up
        // stops on a file it cannot read.
        std::optional<OpenStatus> openStatus;
    };
    Outcome outcome;

    virtual Session& session() = 0;

    // Repaint the whole view without erasing.
    virtual void invalidate() {}

    // The parameters of `row`, one value per field of row.params: starts
    // from the declared defaults; nothing when the user cancelled. Throws
    // std::logic_error when the host cannot fill them or fills the wrong
    // number, so a missing dialog or batch field is never taken for a
    // Cancel.
    std::optional<ParamValues> askParams(const CommandRow& row);

    // Open and Save: a picture (the BMP filter); OpenConfig: any file.
    enum class FileDialog { Open, Save, OpenConfig };
    // A file chosen in the open or save dialog.
    virtual std::optional<std::string> askFileName(FileDialog) { return std::nullopt; }

    // A file that arrived without a prompt (a drop, the start-up argument):
    // the command takes it instead of asking, and the gate records it as if
    // it had been chosen.
    std::optional<std::string> givenFile;
    std::optional<std::string> fileName(FileDialog kind) {
        return givenFile ? givenFile : askFileName(kind);
    }

    // Runs a job that may take seconds (a volume render), reporting to its
    // progress; `what` names it ("Rendering the volume"). The window runs it
    // off the user-interface thread behind a modal progress dialog whose
    // Cancel stops it, batch mode shows a progress line; by default it runs
    // here. What the job throws reaches the caller.
    using Job = std::function<void(JobProgress&)>;
    virtual void runWithProgress(std::string_view what, const Job& job);

    // Frame services.
    virtual void showAbout() {}
    virtual void exitApplication() {}
    virtual void toggleToolbar() {}
    virtual void toggleStatusBar() {}

protected:
    // Fills the parameters of `row`. `values` come in as the defaults (or the
    // values to show first); returns the accepted values, or nothing for a
    // Cancel. Throws std::logic_error for a command it has no way to ask.
    virtual std::optional<ParamValues> fillParams(const CommandRow& row, ParamValues values) = 0;
};
