#include "ui/CommandActions.h"

#include "store/Archive.h"
#include "store/MessageSink.h"
#include "ui/Session.h"
#include "volume/ConfigReader.h"

#include <optional>
#include <utility>

void newDocument(Session& session) {
    session.doc.OnNewDocument();
    session.view.OnInitialUpdate();
}

bool openDocument(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    if (!session.doc.OnOpenDocument(full))
        return false;
    session.recentFiles.add(full);
    session.view.OnInitialUpdate();
    return true;
}

bool saveDocumentAs(Session& session, const std::string& path) {
    const std::string full = absoluteFilePath(path);
    if (!session.doc.OnSaveDocument(full))
        return false;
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
