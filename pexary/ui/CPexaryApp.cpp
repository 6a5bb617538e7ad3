/*
 * Starts the program and keeps the recent-file list in QSettings. Both forms of InitInstance
 * reduce their arguments to byte strings for start, which loads the settings, builds the main
 * window, opens the named file or makes a new document, and then shows the window. The frame works
 * on the session owned here by reference, so the session must outlive it.
 */
#include "ui/CPexaryApp.h"

#include "res/Strings.h"
#include "ui/CMainFrame.h"
#include "ui/CPexaryDocManager.h"
#include "ui/CPexaryView.h"
#include "ui/CommandActions.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

CPexaryApp::CPexaryApp()
    : session_(std::make_unique<Session>()), docManager_(std::make_unique<CPexaryDocManager>()) {}

// Defined here, where the held classes are complete, because unique_ptr needs that to delete them.
CPexaryApp::~CPexaryApp() = default;

void CPexaryApp::setDocManager(std::unique_ptr<CPexaryDocManager> manager) {
    docManager_ = std::move(manager);
}

void CPexaryApp::LoadStdProfileSettings() {
    QSettings settings(QString::fromUtf8(kSettingsKey), QString::fromUtf8(kAppTitle));
    settings.beginGroup(QString::fromUtf8(kRecentFileSection));
    std::vector<std::string> paths;
    // A missing entry is passed on as an empty string, so assign receives kRecentFileCount paths.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString value = settings.value(QString::fromUtf8(kRecentFileEntry).arg(i)).toString();
        paths.push_back(QFile::encodeName(value).toStdString());
    }
    session_->recentFiles.assign(paths);
}

void CPexaryApp::SaveStdProfileSettings() {
    QSettings settings(QString::fromUtf8(kSettingsKey), QString::fromUtf8(kAppTitle));
    settings.beginGroup(QString::fromUtf8(kRecentFileSection));
    const auto& entries = session_->recentFiles.entries();
    // Keys beyond the end of the list are removed, or a list that has shrunk would bring old paths
    // back at the next start.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QString::fromUtf8(kRecentFileEntry).arg(i);
        if (i <= int(entries.size()))
            settings.setValue(
                key, QFile::decodeName(QByteArray::fromStdString(entries[std::size_t(i - 1)])));
        else
            settings.remove(key);
    }
}

bool CPexaryApp::InitInstance(const QStringList& arguments) {
    std::vector<std::string> names;
    for (const QString& argument : arguments)
        names.push_back(QFile::encodeName(argument).toStdString());
    return start(names);
}

bool CPexaryApp::InitInstance(int argc, char** argv) {
    // With argc 0 both ends are argv and the range is empty; skipping a program name that is not
    // there would put the start past the end.
    return start(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

bool CPexaryApp::start(const std::vector<std::string>& arguments) {
    QCoreApplication::setOrganizationName(QString::fromUtf8(kSettingsKey));
    QCoreApplication::setApplicationName(QString::fromUtf8(kAppTitle));
    // Must come before the frame, which copies the list as its record of what the settings hold.
    LoadStdProfileSettings();

    frame_ = std::make_unique<CMainFrame>(*session_, *this);
    // In place before the file is opened, so that messages from opening it already appear in
    // boxes.
    if (showMessageBoxes && !messageBoxes_)
        messageBoxes_.emplace(&frame_->messageBoxSink());

    // The first argument that is not an option names the file to open.
    std::string file;
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument.front() != '-') {
            file = argument;
            break;
        }
    }
    // The picture arrives through the gate, as the menu's Open: it is
    // recorded only if it opened.
    if (file.empty()) {
        newDocument(*session_);
    } else {
        runCommandOn(*frame_, ID_FILE_OPEN, file);
        // Only an unreadable file ends the start-up, with the frame built but not shown.
        if (frame_->outcome.openStatus == OpenStatus::unreadable)
            return false;
    }

    frame_->view()->OnInitialUpdate();
    // The file was not opened through OnCommand, so its saving and refreshing are repeated here.
    frame_->saveRecentFiles();
    frame_->updateCommandUI();
    frame_->show();
    return true;
}
