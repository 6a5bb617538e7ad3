#include "ui/CommandHandlers.h"

#include "store/MessageSink.h"
#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/PictureFiles.h"
#include "ui/Selection.h"
#include "ui/Session.h"
#include "volume/VolumeMessages.h"
#include "volume/VolumeRender.h"

#include <optional>
#include <utility>

// File commands.

void onFileNew(CommandHost& host, const CommandRow&) {
    newDocument(host.session());
    host.invalidate();
}

void onFileOpen(CommandHost& host, const CommandRow&) {
    const auto path = host.fileName(CommandHost::FileDialog::Open);
    if (!path) {
        host.outcome.changedNothing = true;
        return;
    }
    const OpenStatus status = openPictureFile(host.session(), *path);
    host.outcome.openStatus = status;
    if (status == OpenStatus::opened)
        host.outcome.file = *path;
    else
        host.outcome.changedNothing = true;
    host.invalidate();
}

void onFileSaveAs(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::Save);
    if (path && saveDocumentAs(host.session(), *path))
        host.outcome.file = *path;
    else
        host.outcome.changedNothing = true;
}

void onFileSave(CommandHost& host, const CommandRow& row) {
    const std::string path = host.session().doc.GetPathName();
    if (path.empty()) {
        onFileSaveAs(host, row);
        return;
    }
    if (saveDocumentAs(host.session(), path))
        host.outcome.file = path;
    else
        host.outcome.changedNothing = true;
}

void onImportPicture(CommandHost& host, const CommandRow&) {
    const auto path = host.fileName(CommandHost::FileDialog::Open);
    if (!path || !importPicture(host.session(), *path)) {
        host.outcome.changedNothing = true;
        return;
    }
    host.outcome.file = *path;
    host.invalidate();
}

void onExportPicture(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::Save);
    if (path && exportPicture(host.session(), *path))
        host.outcome.file = *path;
    else
        host.outcome.changedNothing = true;
}

void onRecentFile(CommandHost& host, const CommandRow& row) {
    Session& session = host.session();
    const int index = row.id - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= session.recentFiles.size())
        return;
    const std::string path = session.recentFiles.entries()[std::size_t(index)];
    // A file that can no longer be opened leaves the list.
    if (openDocument(session, path)) {
        host.outcome.file = path;
    } else {
        session.recentFiles.remove(index);
        host.outcome.changedNothing = true;
    }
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

void onTakeSelection(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    if (!takeSelection(s)) {
        host.outcome.changedNothing = true;
        return;
    }
    // Written as the step that places it: its top-left in picture A.
    host.outcome.values = {double(s.doc.zones.selX), double(s.doc.zones.selY)};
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

namespace {

// The row's parameters as the user accepted them (none asked when it
// declares none); nothing for Cancel.
std::optional<ParamValues> acceptedParams(CommandHost& host, const CommandRow& row) {
    if (row.params.empty())
        return ParamValues{};
    return host.askParams(row);
}

} // namespace

// Every filter row: its parameters (when it declares any), its operation
// from picture B to picture C, then a repaint.

void runFilterCommand(CommandHost& host, const CommandRow& row) {
    const std::optional<ParamValues> values = acceptedParams(host, row);
    if (!values)
        return;
    Session& s = host.session();
    s.doc.zones.setPictureC(row.operation.run(s.doc.zones, *values), s.view.dcZoneC);
    host.invalidate();
}

// Every job row: its parameters, its job under the host's progress (a
// dialog with Cancel in the window, a progress line in batch mode), then the
// job's result, applied here once.

void runJobCommand(CommandHost& host, const CommandRow& row) {
    Session& s = host.session();
    // Long commands work from picture B: without one nothing is asked.
    if (s.doc.zones.hasB != 1)
        return;
    const std::optional<ParamValues> values = acceptedParams(host, row);
    if (!values)
        return;
    JobResult result;
    host.runWithProgress(
        row.job.title, [&](JobProgress& progress) { result = row.job.run(s, *values, progress); });
    switch (result.end) {
    case JobResult::End::Cancelled:
        host.outcome.changedNothing = true;
        return;
    case JobResult::End::Failed:
        host.outcome.changedNothing = true;
        showMessage(result.message); // zone C stays as it was
        return;
    case JobResult::End::Done:
        s.doc.zones.setPictureC(std::move(result.picture), s.view.dcZoneC);
        host.invalidate();
        return;
    }
}

JobResult renderVolume(Session& s, const ParamValues& v, JobProgress& progress) {
    VolumeSettings settings;
    settings.absorptionOn = s.view.absorptionOn;
    settings.emissionOn = s.view.emissionOn;
    settings.nx = int(v[0]);
    settings.ny = int(v[1]);
    settings.nz = int(v[2]);
    settings.zoneWidth = s.doc.zoneWidth;
    settings.zoneHeight = s.doc.zoneHeight;
    VolumeResult result = RenderVolume(s.view.vrConfig, s.doc.zones.gridB, settings, &progress);
    if (result.outcome == RenderOutcome::Cancelled)
        return JobResult::cancelled(); // nothing of the render is kept
    // A refused render has still measured the field.
    s.view.fieldMin = result.fieldMin;
    s.view.fieldMax = result.fieldMax;
    if (result.outcome == RenderOutcome::ImproperArgument)
        return JobResult::failed(kImproperArgument);
    return JobResult::done(TakePicture(result));
}

// Volume configuration.

void onOpenConfigFile(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::OpenConfig);
    // The new transfer functions are drawn as graphs; zone C stays as it is.
    if (path && loadVolumeConfig(host.session(), *path)) {
        host.outcome.file = *path;
        host.invalidate();
    } else {
        host.outcome.changedNothing = true;
    }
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
