#pragma once

#include <optional>
#include <string>

struct Session;

// What a command handler needs from its surroundings: the session it acts
// on, a way to repaint, and the "gather" half of each command (a dialog in
// the window). The defaults do nothing and gather nothing (as a Cancel), so
// a headless host overrides only what its commands use.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    virtual Session& session() = 0;

    // Repaint the whole view without erasing.
    virtual void invalidate() {}

    // Parameters of the dialogs; nothing when the dialog is cancelled.
    virtual std::optional<double> askGamma() { return std::nullopt; }
    virtual std::optional<int> askBrightness() { return std::nullopt; }
    virtual std::optional<double> askContrast() { return std::nullopt; }

    enum class FileDialog { Open, Save };
    // A file chosen in the open or save dialog.
    virtual std::optional<std::string> askFileName(FileDialog) { return std::nullopt; }

    // Frame services.
    virtual void showAbout() {}
    virtual void exitApplication() {}
    virtual void toggleToolbar() {}
    virtual void toggleStatusBar() {}
};
