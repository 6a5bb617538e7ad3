#include "ui/CommandHandlers.h"

#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/Session.h"

// File commands.

void onFileNew(CommandHost& host, const CommandRow&) {
    newDocument(host.session());
    host.invalidate();
}

void onFileOpen(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::Open);
    if (!path)
        return;
    openDocument(host.session(), *path);
    host.invalidate();
}

void onFileSaveAs(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::Save);
    if (!path)
        return;
    saveDocumentAs(host.session(), *path);
}

void onFileSave(CommandHost& host, const CommandRow& row) {
    const std::string path = host.session().doc.GetPathName();
    if (path.empty()) {
        onFileSaveAs(host, row);
        return;
    }
    saveDocumentAs(host.session(), path);
}

void onRecentFile(CommandHost& host, const CommandRow& row) {
    Session& session = host.session();
    const int index = row.id - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= session.recentFiles.size())
        return;
    const std::string path = session.recentFiles.entries()[std::size_t(index)];
    // A file that can no longer be opened leaves the list.
    if (!openDocument(session, path))
        session.recentFiles.remove(index);
    host.invalidate();
}

void onAppExit(CommandHost& host, const CommandRow&) {
    host.exitApplication();
}
void onViewToolbar(CommandHost& host, const CommandRow&) {
    host.toggleToolbar();
}
void onViewStatusBar(CommandHost& host, const CommandRow&) {
    host.toggleStatusBar();
}
void onAppAbout(CommandHost& host, const CommandRow&) {
    host.showAbout();
}

// Zone commands. Select only flips the mode; it does not repaint.

void onSelect(CommandHost& host, const CommandRow&) {
    ViewState& view = host.session().view;
    view.selectMode = 1 - view.selectMode;
}

void onCopyBtoC(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.copyBtoC(s.view.dcZoneC);
    host.invalidate();
}

void onCopyCtoB(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.copyCtoB(s.view.dcZoneB);
    host.invalidate();
}

// Channel operations: zone B in, zone C out.

void onBlackAndWhite(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.BlackAndWhite(s.view.dcZoneC);
    host.invalidate();
}

void onNegative(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.Negative(s.view.dcZoneC);
    host.invalidate();
}

void onDeleteRCanal(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.DeleteRCanal(s.view.dcZoneC);
    host.invalidate();
}

void onDeleteGCanal(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.DeleteGCanal(s.view.dcZoneC);
    host.invalidate();
}

void onDeleteBCanal(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.DeleteBCanal(s.view.dcZoneC);
    host.invalidate();
}

void onGammaCorrection(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kGammaFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.GammaCorrection((*p)[0], s.view.dcZoneC);
    host.invalidate();
}

void onBrightness(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kBrightnessFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.Brightness(int((*p)[0]), s.view.dcZoneC);
    host.invalidate();
}

void onContrast(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kContrastFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.Contrast((*p)[0], s.view.dcZoneC);
    host.invalidate();
}

// Renderer switches: flipped only, no repaint.

void onAbsorption(CommandHost& host, const CommandRow&) {
    ViewState& view = host.session().view;
    view.absorptionOn = 1 - view.absorptionOn;
}
void onEmission(CommandHost& host, const CommandRow&) {
    ViewState& view = host.session().view;
    view.emissionOn = 1 - view.emissionOn;
}
