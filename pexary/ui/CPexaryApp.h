#pragma once

#include "store/MessageSink.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;
class CPexaryDocManager;
struct Session;

// The application: start-up (settings key, recent files, document, frame and
// view, command line) and the per-user settings.
class CPexaryApp {
public:
    CPexaryApp();
    ~CPexaryApp();
    CPexaryApp(const CPexaryApp&) = delete;
    CPexaryApp& operator=(const CPexaryApp&) = delete;

    // Start-up. `arguments` excludes the program name: none makes a new
    // document, a file name opens that file. False when the file cannot be
    // opened; the program then ends.
    bool InitInstance(const QStringList& arguments);
    // The same from main's argv (argv[0] the program), whose names are bytes
    // as the command line gave them: a name that is not UTF-8 would not
    // survive a QString.
    bool InitInstance(int argc, char** argv);

    // Messages are shown in boxes over the window unless switched off before
    // InitInstance (tests capture them instead).
    bool showMessageBoxes = true;

    Session& session() { return *session_; }
    CMainFrame* mainFrame() const { return frame_.get(); }
    CPexaryDocManager* docManager() const { return docManager_.get(); }
    // Replaces the document manager (its file prompt); call before or after
    // InitInstance.
    void setDocManager(std::unique_ptr<CPexaryDocManager> manager);

    // The recent-file list, kept under the settings key in "Recent File
    // List" as File1 to File4.
    void LoadStdProfileSettings();
    void SaveStdProfileSettings();

private:
    bool start(const std::vector<std::string>& arguments);

    std::unique_ptr<Session> session_;
    std::unique_ptr<CPexaryDocManager> docManager_;
    std::unique_ptr<CMainFrame> frame_;
    // Declared after the frame, so the sink that was there before comes back
    // before the frame's message boxes go.
    std::optional<ScopedMessageSink> messageBoxes_;
};
