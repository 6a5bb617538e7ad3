#include "ui/CommandActions.h"

#include "store/Archive.h"
#include "store/MessageSink.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/PictureFiles.h"
#include "ui/Session.h"
#include "volume/ConfigReader.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

void newDocument(Session& session) {
    session.doc.OnNewDocument();
    session.view.OnInitialUpdate();
}

namespace {

// The absolute form of a name is what the document and the recent-file list
// keep, but a name relative to a deep current folder may have an absolute
// form longer than the system takes, which the system would refuse. Such a
// name is opened and written as given, and is too long to be listed.
bool fitsTheSystem(const std::string& full) {
    return full.size() < PATH_MAX;
}

} // namespace

OpenStatus openPictureFile(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    const bool fits = fitsTheSystem(full);
    const OpenStatus status = session.doc.OpenDocumentFile(fits ? full : path);
    if (status == OpenStatus::unreadable)
        return status;
    session.view.OnInitialUpdate();
    if (status == OpenStatus::refused)
        return status;
    if (fits)
        session.recentFiles.add(full);
    return status;
}

bool openDocument(Session& session, const std::string& path) {
    return openPictureFile(session, path) == OpenStatus::opened;
}

namespace {

// Keeps the messages shown while it exists, to be shown later or dropped.
class HeldMessages : public MessageSink {
public:
    HeldMessages() : previous_(setMessageSink(this)) {}
    ~HeldMessages() override { setMessageSink(previous_); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    void showMessage(const std::string& text) override { texts_.push_back(text); }
    // Restores the sink before and shows the held messages through it.
    void release() {
        setMessageSink(previous_);
        for (const std::string& text : texts_)
            ::showMessage(text);
        texts_.clear();
    }

private:
    MessageSink* previous_;
    std::vector<std::string> texts_;
};

bool hasBmpExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".bmp";
}

} // namespace

void openDroppedFile(CommandHost& host, const std::string& path) {
    // Through the gate, as the menu's Open and Import: it records what arrived.
    if (!hasBmpExtension(path)) {
        runCommandOn(host, ID_IMPORT_PICTURE, path);
        return;
    }
    // Open's refusal is shown only if the import cannot take the file either:
    // then the import's message says why.
    {
        HeldMessages held;
        runCommandOn(host, ID_FILE_OPEN, path);
        if (host.outcome.openStatus != OpenStatus::refused) {
            held.release();
            return;
        }
    }
    runCommandOn(host, ID_IMPORT_PICTURE, path);
}

bool saveDocumentAs(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    const bool fits = fitsTheSystem(full);
    if (!session.doc.OnSaveDocument(fits ? full : path))
        return false;
    if (fits)
        session.recentFiles.add(full);
    return true;
}

bool loadVolumeConfig(Session& session, const std::string& path) {
    // The archive opens only a regular file: a folder, a pipe or a device
    // is refused.
    FileArchive file(path);
    if (!file.isOpen()) {
        showMessage("Cannot open the configuration file \"" + path + "\".");
        return false;
    }
    std::optional<VRConfig> config = ReadVRConfig(file);
    if (!config)
        return false;
    session.view.vrConfig = std::move(*config);
    session.view.configLoaded = 1;
    return true;
}
