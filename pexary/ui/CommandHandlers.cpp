#include "ui/CommandHandlers.h"

#include "filters/ConvolutionParams.h"
#include "store/MessageSink.h"
#include "ui/CommandActions.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/PictureFiles.h"
#include "ui/Session.h"
#include "volume/VolumeMessages.h"
#include "volume/VolumeRender.h"

#include <array>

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

void onImportPicture(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::Open);
    if (!path)
        return;
    importPicture(host.session(), *path);
    host.invalidate();
}

void onExportPicture(CommandHost& host, const CommandRow&) {
    if (const auto path = host.askFileName(CommandHost::FileDialog::Save))
        exportPicture(host.session(), *path);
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

// Convolution filters: zone B in, zone C out.

void onBlur(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kBlurFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.Blur(blurKernel(int((*p)[0])), s.view.dcZoneC);
    host.invalidate();
}

void onSharpness(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.Sharpness(kSharpnessKernel, s.view.dcZoneC);
    host.invalidate();
}

void onSpecial(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kSpecialFields
    if (!p)
        return;
    std::array<int, kSpecialValueCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = int((*p)[i]);
    Session& s = host.session();
    s.doc.zones.Special(specialMatrix(values), s.view.dcZoneC);
    host.invalidate();
}

void onEmboss1(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.Emboss1(s.view.dcZoneC);
    host.invalidate();
}

void onEmboss2(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.Emboss2(s.view.dcZoneC);
    host.invalidate();
}

// Dithering: level counts for red, green and blue.

void onThresholdDithering(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kDitheringFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.ThresholdDithering(int((*p)[0]), int((*p)[1]), int((*p)[2]), s.view.dcZoneC);
    host.invalidate();
}

void onOrderedDithering(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kOrderedDitheringFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.OrderedDithering(int((*p)[0]), int((*p)[1]), int((*p)[2]), int((*p)[3]),
                                 s.view.dcZoneC);
    host.invalidate();
}

void onFloydSteinberg(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kDitheringFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.FloydSteinberg(int((*p)[0]), int((*p)[1]), int((*p)[2]), s.view.dcZoneC);
    host.invalidate();
}

// Edge detection with a level.

void onMatrixEdges(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kMatrixEdgesFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.MatrixEdges(int((*p)[0]), s.view.dcZoneC);
    host.invalidate();
}

void onRobertsEdges(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kRobertsEdgesFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.RobertsEdges(int((*p)[0]), s.view.dcZoneC);
    host.invalidate();
}

void onSobelEdges(CommandHost& host, const CommandRow& row) {
    const auto p = host.askParams(row); // kSobelEdgesFields
    if (!p)
        return;
    Session& s = host.session();
    s.doc.zones.SobelEdges(int((*p)[0]), s.view.dcZoneC);
    host.invalidate();
}

void onWatercolor(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.Watercolor(s.view.dcZoneC);
    host.invalidate();
}

void onZoom(CommandHost& host, const CommandRow&) {
    Session& s = host.session();
    s.doc.zones.Zoom(s.view.dcZoneC);
    host.invalidate();
}

// Volume rendering.

void onOpenConfigFile(CommandHost& host, const CommandRow&) {
    const auto path = host.askFileName(CommandHost::FileDialog::OpenConfig);
    if (!path)
        return;
    // The new transfer functions are drawn as graphs; zone C stays as it is.
    if (loadVolumeConfig(host.session(), *path))
        host.invalidate();
}

void onRun(CommandHost& host, const CommandRow& row) {
    Session& s = host.session();
    if (s.doc.zones.hasB != 1)
        return;
    const auto p = host.askParams(row); // kRunFields
    if (!p)
        return;
    VolumeSettings settings;
    settings.absorptionOn = s.view.absorptionOn;
    settings.emissionOn = s.view.emissionOn;
    settings.nx = int((*p)[0]);
    settings.ny = int((*p)[1]);
    settings.nz = int((*p)[2]);
    settings.zoneWidth = s.doc.zoneWidth;
    settings.zoneHeight = s.doc.zoneHeight;
    VolumeResult result = host.runRender([&](RenderProgress& progress) {
        return RenderVolume(s.view.vrConfig, s.doc.zones.gridB, settings, &progress);
    });
    if (result.outcome == RenderOutcome::Cancelled)
        return; // nothing of the render is kept
    s.view.fieldMin = result.fieldMin;
    s.view.fieldMax = result.fieldMax;
    if (result.outcome == RenderOutcome::ImproperArgument) {
        showMessage(kImproperArgument); // zone C stays as it was
        return;
    }
    StoreVolume(s.doc.zones, result, s.view.dcZoneC);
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
