#include "ui/CommandTable.h"
#include "filters/Watercolor.h"
#include "filters/Zoom.h"

#include "filters/ChannelParams.h"
#include "filters/ConvolutionParams.h"
#include "filters/DitheringParams.h"
#include "filters/EdgeParams.h"
#include "filters/dialogs/CPexaryBlur.h"
#include "filters/dialogs/CPexaryBrightness.h"
#include "filters/dialogs/CPexaryContrast.h"
#include "filters/dialogs/CPexaryDithering.h"
#include "filters/dialogs/CPexaryGamma.h"
#include "filters/dialogs/CPexaryMat.h"
#include "filters/dialogs/CPexarySpecial.h"
#include "store/Document.h"
#include "store/ImageZones.h"
#include "store/MessageSink.h"
#include "ui/CommandHandlers.h"
#include "ui/CommandHost.h"
#include "ui/CommandIds.h"
#include "ui/ParamDialogs.h"
#include "ui/ScriptRecorder.h"
#include "ui/Session.h"
#include "ui/StepRecording.h"
#include "volume/VolumeMessages.h"
#include "volume/VolumeParams.h"
#include "volume/VolumeRender.h"

#include <array>
#include <new>
#include <stdexcept>

namespace {

using E = EnableRule;
using K = CheckRule;
using S = StepShape;
using R = StepRun;

// The operations of the picture commands, from the accepted values to the
// arguments the filters take.
ZonePicture blur(const ImageZones& z, const ParamValues& v) {
    return Blur(z, blurKernel(int(v[0])));
}
ZonePicture special(const ImageZones& z, const ParamValues& v) {
    std::array<int, kSpecialValueCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = int(v[i]);
    return Special(z, specialMatrix(values));
}

// The jobs of the long commands, from the session and the accepted values to
// the renderer's arguments.
JobResult renderVolumeJob(Session& s, const ParamValues& v, JobProgress& progress) {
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

constexpr ParamField kPoint[] = {intField("X"), intField("Y")};

// clang-format off
constexpr std::array kCommands = {
    // File. Rows with a batch step come in the order --help lists them.
    CommandRow{ID_FILE_OPEN, "Open", "&Open...\tCtrl+O",
               "Open an existing document", "Open", "open", E::Always, K::Never, onFileOpen,
               {}, nullptr, nullptr,
               {.option = "--open", .help = "File > Open of FILE", .shape = S::File,
                .record = recordOpened}},
    // A picture in another format; in the window a file dropped onto it is
    // imported directly.
    CommandRow{ID_IMPORT_PICTURE, "Import", nullptr,
               "Import a picture in another format", nullptr, nullptr, E::Always, K::Never,
               onImportPicture, {}, nullptr, nullptr,
               {.option = "--import",
                .help = "picture A from FILE in any format read (PNG, JPEG, GIF, BMP, ...), "
                        "as Open would",
                .shape = S::File,
                .record = recordImported}},
    CommandRow{ID_FILE_NEW, "New", "&New\tCtrl+N",
               "Create a new document", "New", "new", E::Always, K::Never, onFileNew,
               {}, nullptr, nullptr, {.option = "--new", .help = "File > New", .record = recordNew}},
    CommandRow{ID_SELECT, "Select", "Select\tS",
               "Select", "Select", "select", E::Always, K::SelectMode, onSelect,
               {}, nullptr, nullptr,
               {.option = "--click",
                .help = "select mode on, then a click at view point (X, Y), not scrolled",
                .shape = S::Numbers,
                .run = R::ClickAt,
                .fields = kPoint,
                .record = recordNothing}},
    CommandRow{ID_FILE_SAVE_AS, "Save As", "Save &As...",
               "Save the active document with a new name", "Save As", "save_as", E::Always, K::Never,
               onFileSaveAs, {}, nullptr, nullptr, {"--save", "Save As of zone C to FILE", S::File}},
    CommandRow{ID_EXPORT_PICTURE, "Export", nullptr,
               "Export zone C in another format", nullptr, nullptr, E::Always, K::Never,
               onExportPicture,
               {}, nullptr, nullptr,
               {"--export", "zone C to FILE in the format its extension names (png, jpg, bmp, ...)",
                S::File}},
    CommandRow{ID_FILE_SAVE, "Save", nullptr,
               "Save the active document", "Save", nullptr, E::Always, K::Never, onFileSave,
               {}, nullptr, nullptr, {.record = recordSaveAs}},
    CommandRow{ID_FILE_MRU_FILE1, "Recent file 1", "Recent File",
               "Open this document", nullptr, nullptr, E::RecentEntry, K::Never, onRecentFile,
               {}, nullptr, nullptr, {.record = recordOpened}},
    CommandRow{ID_FILE_MRU_FILE2, "Recent file 2", nullptr,
               "Open this document", nullptr, nullptr, E::RecentEntry, K::Never, onRecentFile,
               {}, nullptr, nullptr, {.record = recordOpened}},
    CommandRow{ID_FILE_MRU_FILE3, "Recent file 3", nullptr,
               "Open this document", nullptr, nullptr, E::RecentEntry, K::Never, onRecentFile,
               {}, nullptr, nullptr, {.record = recordOpened}},
    CommandRow{ID_FILE_MRU_FILE4, "Recent file 4", nullptr,
               "Open this document", nullptr, nullptr, E::RecentEntry, K::Never, onRecentFile,
               {}, nullptr, nullptr, {.record = recordOpened}},
    CommandRow{ID_APP_EXIT, "Exit", "E&xit",
               "Quit the application; prompts to save documents", "Exit", nullptr, E::Always, K::Never,
               onAppExit},
    // View, Help
    CommandRow{ID_VIEW_TOOLBAR, "Toolbar", "&Toolbar",
               "Show or hide the toolbar", "Toggle ToolBar", nullptr, E::Always, K::ToolbarShown,
               onViewToolbar},
    CommandRow{ID_VIEW_STATUS_BAR, "Status Bar", "&Status Bar",
               "Show or hide the status bar", "Toggle StatusBar", nullptr, E::Always, K::StatusBarShown,
               onViewStatusBar},
    CommandRow{ID_APP_ABOUT, "About", "&About Pexary...",
               "Display program information, version number and copyright", "About",
               "about", E::Always, K::Never, onAppAbout},
    // Filters
    CommandRow{ID_COPY_B_TO_C, "Copy B to C", "Copy B to C\tB",
               "Copy B to C", "Copy B to C", "copy_bc", E::HasB, K::Never, onCopyBtoC,
               {}, nullptr, nullptr, {"--copy-b-to-c", "Copy B to C"}},
    CommandRow{ID_COPY_C_TO_B, "Copy C to B", "Copy C to B\tC",
               "Copy C to B", "Copy C to B", "copy_cb", E::HasC, K::Never, onCopyCtoB,
               {}, nullptr, nullptr, {"--copy-c-to-b", "Copy C to B"}},
    CommandRow{ID_BLACK_AND_WHITE, "Black and white", "Black and white\tW",
               "Black and white", "Black and white", "bw", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return BlackAndWhite(z); },
               {"--black-and-white", "Black and white"}},
    CommandRow{ID_NEGATIVE, "Negative", "Negative\tN",
               "Negative", "Negative", "negative", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return Negative(z); },
               {"--negative", "Negative"}},
    CommandRow{ID_DELETE_R_CANAL, "Delete R-canal", "Delete R-canal\tCtrl+R",
               "Delete R-canal", "Delete R-cana", "del_r", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return DeleteRCanal(z); },
               {"--delete-r", "Delete R-canal"}},
    CommandRow{ID_DELETE_G_CANAL, "Delete G-canal", "Delete G-canal\tCtrl+G",
               "Delete G-canal", "Delete G-canal", "del_g", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return DeleteGCanal(z); },
               {"--delete-g", "Delete G-canal"}},
    CommandRow{ID_DELETE_B_CANAL, "Delete B-canal", "Delete B-canal\tCtrl+B",
               "Delete B-canal", "Delete B-cana", "del_b", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return DeleteBCanal(z); },
               {"--delete-b", "Delete B-canal"}},
    CommandRow{ID_GAMMA_CORRECTION, "Gamma correction", "Gamma correction\tG",
               "Gamma correction", "Gamma correction", "gamma", E::HasB, K::Never, runZoneCommand,
               kGammaFields, askValue<CPexaryGamma>,
               [](const ImageZones& z, const ParamValues& v) { return GammaCorrection(z, v[0]); },
               {"--gamma", "Gamma correction with exponent G"}},
    CommandRow{ID_BRIGHTNESS, "Brightness", "Brightness\tR",
               "Brightness", "Brightness", "bright", E::HasB, K::Never, runZoneCommand,
               kBrightnessFields, askValue<CPexaryBrightness>,
               [](const ImageZones& z, const ParamValues& v) { return Brightness(z, int(v[0])); },
               {"--brightness", "Brightness, shifting every component by N"}},
    CommandRow{ID_CONTRAST, "Contrast", "Contrast\tQ",
               "Contrast", "Contrast", "contrast", E::HasB, K::Never, runZoneCommand,
               kContrastFields, askValue<CPexaryContrast>,
               [](const ImageZones& z, const ParamValues& v) { return Contrast(z, v[0]); },
               {"--contrast", "Contrast with factor K"}},
    CommandRow{ID_BLUR, "Blur", "Blur\tL",
               "Blur", "Blur", "blur", E::HasB, K::Never, runZoneCommand,
               kBlurFields, askValue<CPexaryBlur>, blur,
               {"--blur", "Blur with kernel N"}},
    CommandRow{ID_SHARPNESS, "Sharpness", "Sharpness\tH",
               "Sharpness", "Sharpness", "sharp", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return Sharpness(z, kSharpnessKernel); },
               {"--sharpness", "Sharpness"}},
    CommandRow{ID_SPECIAL, "Special", "Special\tP",
               "Input your matrix", "Input your matrix", "special", E::HasB, K::Never, runZoneCommand,
               kSpecialFields, askValues<CPexarySpecial>, special,
               {"--special", "Special with the 5 x 5 matrix typed row by row (value i in box 1004 + i)"}},
    CommandRow{ID_EMBOSS_1, "Emboss \u21161", "Emboss \u21161\tE",
               "Emboss \u21161(core + shift)", "Emboss \u21161(core + shift)", "emboss1", E::HasB, K::Never,
               runZoneCommand, {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return Emboss1(z); },
               {"--emboss1", "Emboss \u21161"}},
    CommandRow{ID_EMBOSS_2, "Emboss \u21162", "Emboss \u21162\tM",
               "Emboss \u21162(core + BW + shift)", "Emboss \u21162(core + BW + shift)", "emboss2", E::HasB,
               K::Never, runZoneCommand, {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return Emboss2(z); },
               {"--emboss2", "Emboss \u21162"}},
    CommandRow{ID_THRESHOLD_DITHERING, "Threshold dithering", "Threshold dithering\tT",
               "Threshold dithering", "Threshold dithering", "threshold", E::HasB, K::Never, runZoneCommand,
               kDitheringFields, askValues<CPexaryDithering>,
               [](const ImageZones& z, const ParamValues& v) { return ThresholdDithering(z, int(v[0]), int(v[1]), int(v[2])); },
               {"--threshold", "Threshold dithering with R, G and B levels"}},
    CommandRow{ID_ORDERED_DITHERING, "Ordered dithering", "Ordered dithering\tO",
               "Ordered dithering", "Ordered dithering", "ordered", E::HasB, K::Never, runZoneCommand,
               kOrderedDitheringFields,
               askInTurn<askValues<CPexaryDithering>, askValue<CPexaryMat, 3>>,
               [](const ImageZones& z, const ParamValues& v) { return OrderedDithering(z, int(v[0]), int(v[1]), int(v[2]), int(v[3])); },
               {"--ordered", "Ordered dithering with R, G and B levels and a SIZE matrix"}},
    CommandRow{ID_FLOYD_STEINBERG, "Floyd-Steinberg", "Floyd-Steinberg\tF",
               "Floyd-Steinberg", "Floyd-Steinberg", "floyd", E::HasB, K::Never, runZoneCommand,
               kDitheringFields, askValues<CPexaryDithering>,
               [](const ImageZones& z, const ParamValues& v) { return FloydSteinberg(z, int(v[0]), int(v[1]), int(v[2])); },
               {"--floyd-steinberg", "Floyd-Steinberg with R, G and B levels"}},
    CommandRow{ID_MATRIX_EDGES, "Matrix's edges", "Matrix's edges\tD",
               "Matrix's edges", "Matrix's edges", "edge_m", E::HasB, K::Never, runZoneCommand,
               kMatrixEdgesFields, askLevel<kMatrixEdgesLevelParam>,
               [](const ImageZones& z, const ParamValues& v) { return MatrixEdges(z, int(v[0])); },
               {"--matrix-edges", "Matrix's edges above level L (as typed and confirmed with Enter: unclamped)"}},
    CommandRow{ID_ROBERTS_EDGES, "Robert's edges", "Robert's edges\tI",
               "Robert's edges", "Robert's edges", "edge_r", E::HasB, K::Never, runZoneCommand,
               kRobertsEdgesFields, askLevel<kRobertsEdgesLevelParam>,
               [](const ImageZones& z, const ParamValues& v) { return RobertsEdges(z, int(v[0])); },
               {"--roberts-edges", "Robert's edges above level L (as typed and confirmed with Enter: unclamped)"}},
    CommandRow{ID_SOBEL_EDGES, "Sobel's edges", "Sobel's edges\tS",
               "Sobel's edges", "Sobel's edges", "edge_s", E::HasB, K::Never, runZoneCommand,
               kSobelEdgesFields, askLevel<kSobelEdgesLevelParam>,
               [](const ImageZones& z, const ParamValues& v) { return SobelEdges(z, int(v[0])); },
               {"--sobel-edges", "Sobel's edges above level L (as typed and confirmed with Enter: unclamped)"}},
    CommandRow{ID_WATERCOLOR, "Watercolor", "Watercolor\tA",
               "Watercolor", "Watercolor", "water", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return Watercolor(z); },
               {"--watercolor", "Watercolor"}},
    CommandRow{ID_ZOOM, "Zoom", "Zoom\tZ",
               "Zoom", "Zoom", "zoom", E::HasB, K::Never, runZoneCommand,
               {}, nullptr,
               [](const ImageZones& z, const ParamValues&) { return Zoom(z); },
               {"--zoom", "Zoom"}},
    CommandRow{ID_ABSORPTION, "Absorbtion", "Absorbtion\tShift+A",
               "Absrbtion", "Absorbtion", "absorb", E::Always, K::Absorption, onAbsorption,
               {}, nullptr, nullptr,
               {"--absorption", "set the renderer's absorption switch", S::OnOff, R::SwitchTo}},
    CommandRow{ID_EMISSION, "Emission", "Emission\tShift+E",
               "Emission", "Emission", "emission", E::Always, K::Emission, onEmission,
               {}, nullptr, nullptr,
               {"--emission", "set the renderer's emission switch", S::OnOff, R::SwitchTo}},
    CommandRow{ID_OPEN_CONFIG_FILE, "Open config file", "Open config file",
               "Open config file", "Open config file", "config", E::Always, K::Never, onOpenConfigFile,
               {}, nullptr, nullptr,
               {"--config", "Open config file of FILE (volume configuration)", S::File}},
    CommandRow{ID_RUN, "Run", "Run\tShift+R",
               "Run", "Run", "run", E::HasBAndConfig, K::Never, runJobCommand, kRunFields, askVoxelCounts,
               nullptr, {"--run", "Run: render the volume over zone B with NX x NY x NZ voxels"},
               {"Rendering the volume", renderVolumeJob}},
};

using M = MenuEntryKind;
constexpr std::array kMenu = {
    MenuEntry{M::Popup, "&File", 0},
        MenuEntry{M::Item, nullptr, ID_FILE_NEW},
        MenuEntry{M::Item, nullptr, ID_FILE_OPEN},
        MenuEntry{M::Item, nullptr, ID_FILE_SAVE_AS},
        MenuEntry{M::Separator, nullptr, 0},
        MenuEntry{M::RecentFiles, nullptr, ID_FILE_MRU_FILE1},
        MenuEntry{M::Separator, nullptr, 0},
        MenuEntry{M::Item, nullptr, ID_APP_EXIT},
    MenuEntry{M::EndPopup, nullptr, 0},
    MenuEntry{M::Popup, "&Filters", 0},
        MenuEntry{M::Item, nullptr, ID_SELECT},
        MenuEntry{M::Item, nullptr, ID_COPY_B_TO_C},
        MenuEntry{M::Item, nullptr, ID_COPY_C_TO_B},
        MenuEntry{M::Item, nullptr, ID_ZOOM},
        MenuEntry{M::Item, nullptr, ID_WATERCOLOR},
        MenuEntry{M::Popup, "Canal", 0},
            MenuEntry{M::Item, nullptr, ID_BLACK_AND_WHITE},
            MenuEntry{M::Item, nullptr, ID_NEGATIVE},
            MenuEntry{M::Item, nullptr, ID_DELETE_R_CANAL},
            MenuEntry{M::Item, nullptr, ID_DELETE_G_CANAL},
            MenuEntry{M::Item, nullptr, ID_DELETE_B_CANAL},
            MenuEntry{M::Item, nullptr, ID_GAMMA_CORRECTION},
            MenuEntry{M::Item, nullptr, ID_BRIGHTNESS},
            MenuEntry{M::Item, nullptr, ID_CONTRAST},
        MenuEntry{M::EndPopup, nullptr, 0},
        MenuEntry{M::Popup, "Matrix", 0},
            MenuEntry{M::Item, nullptr, ID_BLUR},
            MenuEntry{M::Item, nullptr, ID_SHARPNESS},
            MenuEntry{M::Item, nullptr, ID_SPECIAL},
        MenuEntry{M::EndPopup, nullptr, 0},
        MenuEntry{M::Popup, "Dithering", 0},
            MenuEntry{M::Item, nullptr, ID_THRESHOLD_DITHERING},
            MenuEntry{M::Item, nullptr, ID_ORDERED_DITHERING},
            MenuEntry{M::Item, nullptr, ID_FLOYD_STEINBERG},
        MenuEntry{M::EndPopup, nullptr, 0},
        MenuEntry{M::Popup, "Emboss", 0},
            MenuEntry{M::Item, nullptr, ID_EMBOSS_1},
            MenuEntry{M::Item, nullptr, ID_EMBOSS_2},
        MenuEntry{M::EndPopup, nullptr, 0},
        MenuEntry{M::Popup, "Edges", 0},
            MenuEntry{M::Item, nullptr, ID_MATRIX_EDGES},
            MenuEntry{M::Item, nullptr, ID_ROBERTS_EDGES},
            MenuEntry{M::Item, nullptr, ID_SOBEL_EDGES},
        MenuEntry{M::EndPopup, nullptr, 0},
        MenuEntry{M::Popup, "VR", 0},
            MenuEntry{M::Item, nullptr, ID_ABSORPTION},
            MenuEntry{M::Item, nullptr, ID_EMISSION},
            MenuEntry{M::Item, nullptr, ID_RUN},
            MenuEntry{M::Item, nullptr, ID_OPEN_CONFIG_FILE},
        MenuEntry{M::EndPopup, nullptr, 0},
    MenuEntry{M::EndPopup, nullptr, 0},
    MenuEntry{M::Popup, "&View", 0},
        MenuEntry{M::Item, nullptr, ID_VIEW_TOOLBAR},
        MenuEntry{M::Item, nullptr, ID_VIEW_STATUS_BAR},
    MenuEntry{M::EndPopup, nullptr, 0},
    MenuEntry{M::Popup, "&Help", 0},
        MenuEntry{M::Item, nullptr, ID_APP_ABOUT},
    MenuEntry{M::EndPopup, nullptr, 0},
};

constexpr std::array kToolbar = {
    int(ID_FILE_NEW), int(ID_FILE_OPEN), int(ID_FILE_SAVE_AS), 0,
    int(ID_SELECT), int(ID_COPY_B_TO_C), int(ID_COPY_C_TO_B), 0,
    int(ID_BLACK_AND_WHITE), int(ID_NEGATIVE), 0,
    int(ID_DELETE_R_CANAL), int(ID_DELETE_G_CANAL), int(ID_DELETE_B_CANAL), 0,
    int(ID_THRESHOLD_DITHERING), int(ID_FLOYD_STEINBERG), int(ID_ORDERED_DITHERING), 0,
    int(ID_ZOOM), 0,
    int(ID_BLUR), int(ID_SHARPNESS), int(ID_SPECIAL), 0,
    int(ID_EMBOSS_1), int(ID_EMBOSS_2), 0,
    int(ID_WATERCOLOR), 0,
    int(ID_GAMMA_CORRECTION), int(ID_BRIGHTNESS), int(ID_CONTRAST), 0,
    int(ID_MATRIX_EDGES), int(ID_ROBERTS_EDGES), int(ID_SOBEL_EDGES), 0,
    int(ID_OPEN_CONFIG_FILE), int(ID_ABSORPTION), int(ID_EMISSION), int(ID_RUN),
    int(ID_APP_ABOUT),
};

// In table order: the first entry matching a key wins, so B is Black and
// white (never Copy B to C) and S is Select (never Sobel's edges).
constexpr std::array kAccelerators = {
    Accelerator{Qt::Key_B, kNoModifier, ID_BLACK_AND_WHITE},
    Accelerator{Qt::Key_L, kNoModifier, ID_BLUR},
    Accelerator{Qt::Key_R, kNoModifier, ID_BRIGHTNESS},
    Accelerator{Qt::Key_Q, kNoModifier, ID_CONTRAST},
    Accelerator{Qt::Key_B, kCtrl, ID_DELETE_B_CANAL},
    Accelerator{Qt::Key_G, kCtrl, ID_DELETE_G_CANAL},
    Accelerator{Qt::Key_R, kCtrl, ID_DELETE_R_CANAL},
    Accelerator{Qt::Key_C, kCtrl, ID_EDIT_COPY},
    Accelerator{Qt::Key_Insert, kCtrl, ID_EDIT_COPY},
    Accelerator{Qt::Key_Delete, kShift, ID_EDIT_CUT},
    Accelerator{Qt::Key_X, kCtrl, ID_EDIT_CUT},
    Accelerator{Qt::Key_V, kCtrl, ID_EDIT_PASTE},
    Accelerator{Qt::Key_Insert, kShift, ID_EDIT_PASTE},
    Accelerator{Qt::Key_Backspace, kAlt, ID_EDIT_UNDO},
    Accelerator{Qt::Key_Z, kCtrl, ID_EDIT_UNDO},
    Accelerator{Qt::Key_E, kNoModifier, ID_EMBOSS_1},
    Accelerator{Qt::Key_M, kNoModifier, ID_EMBOSS_2},
    Accelerator{Qt::Key_N, kCtrl, ID_FILE_NEW},
    Accelerator{Qt::Key_O, kCtrl, ID_FILE_OPEN},
    Accelerator{Qt::Key_S, kCtrl, ID_FILE_SAVE},
    Accelerator{Qt::Key_F, kNoModifier, ID_FLOYD_STEINBERG},
    Accelerator{Qt::Key_G, kNoModifier, ID_GAMMA_CORRECTION},
    Accelerator{Qt::Key_B, kNoModifier, ID_COPY_B_TO_C},
    Accelerator{Qt::Key_D, kNoModifier, ID_MATRIX_EDGES},
    Accelerator{Qt::Key_N, kNoModifier, ID_NEGATIVE},
    Accelerator{Qt::Key_F6, kNoModifier, ID_NEXT_PANE},
    Accelerator{Qt::Key_O, kNoModifier, ID_ORDERED_DITHERING},
    Accelerator{Qt::Key_F6, kShift, ID_PREV_PANE},
    Accelerator{Qt::Key_C, kNoModifier, ID_COPY_C_TO_B},
    Accelerator{Qt::Key_I, kCtrl, ID_ROBERTS_EDGES},
    Accelerator{Qt::Key_S, kNoModifier, ID_SELECT},
    Accelerator{Qt::Key_H, kNoModifier, ID_SHARPNESS},
    Accelerator{Qt::Key_S, kNoModifier, ID_SOBEL_EDGES},
    Accelerator{Qt::Key_P, kNoModifier, ID_SPECIAL},
    Accelerator{Qt::Key_T, kNoModifier, ID_THRESHOLD_DITHERING},
    Accelerator{Qt::Key_A, kNoModifier, ID_WATERCOLOR},
    Accelerator{Qt::Key_Z, kNoModifier, ID_ZOOM},
    Accelerator{Qt::Key_E, kShift, ID_EMISSION},
    Accelerator{Qt::Key_A, kShift, ID_ABSORPTION},
    Accelerator{Qt::Key_R, kShift, ID_RUN},
};
// clang-format on

} // namespace

std::span<const CommandRow> commandTable() {
    return kCommands;
}
std::span<const MenuEntry> menuLayout() {
    return kMenu;
}
std::span<const int> toolbarLayout() {
    return kToolbar;
}
std::span<const Accelerator> acceleratorTable() {
    return kAccelerators;
}

const CommandRow* findCommand(int id) {
    for (const CommandRow& row : kCommands)
        if (row.id == id)
            return &row;
    return nullptr;
}

const char* disabledReason(const CommandRow& row, const Session& session) {
    constexpr const char* kNoZoneB = "zone B holds no picture";
    const ImageZones& zones = session.doc.zones;
    switch (row.enable) {
    case EnableRule::Always:
        return nullptr;
    case EnableRule::HasB:
        return zones.hasB != 0 ? nullptr : kNoZoneB;
    case EnableRule::HasC:
        return zones.hasC != 0 ? nullptr : "zone C holds no picture";
    case EnableRule::HasBAndConfig:
        if (zones.hasB == 0)
            return kNoZoneB;
        return session.view.configLoaded == 1 ? nullptr : "no volume configuration is loaded";
    case EnableRule::RecentEntry: {
        const int index = row.id - ID_FILE_MRU_FILE1;
        return index >= 0 && index < session.recentFiles.size()
                   ? nullptr
                   : "the recent-file list has no such entry";
    }
    }
    return nullptr;
}

bool isEnabled(const CommandRow& row, const Session& session) {
    return disabledReason(row, session) == nullptr;
}

bool isChecked(const CommandRow& row, const Session& session) {
    switch (row.check) {
    case CheckRule::Never:
        return false;
    case CheckRule::SelectMode:
        return session.view.selectMode == 1;
    case CheckRule::Absorption:
        return session.view.absorptionOn == 1;
    case CheckRule::Emission:
        return session.view.emissionOn == 1;
    case CheckRule::ToolbarShown:
        return session.frame.toolbarShown == 1;
    case CheckRule::StatusBarShown:
        return session.frame.statusBarShown == 1;
    }
    return false;
}

CommandResult runCommandOn(CommandHost& host, int id, const std::string& file) {
    host.givenFile = file;
    const CommandResult result = runCommand(host, id);
    host.givenFile.reset();
    return result;
}

CommandResult runCommand(CommandHost& host, int id) {
    const CommandRow* row = findCommand(id);
    if (!row)
        return CommandResult::Unhandled;
    if (!isEnabled(*row, host.session()))
        return CommandResult::Disabled;
    // Running out of memory ends the command, not the program: whatever the
    // command builds is committed only when complete, so the document is as
    // it was before.
    host.outcome = {};
    try {
        row->handler(host, *row);
    } catch (const std::bad_alloc&) {
        showMessage(kNotEnoughMemory);
        return CommandResult::Ran;
    } catch (const std::length_error&) {
        showMessage(kNotEnoughMemory);
        return CommandResult::Ran;
    }
    if (ScriptRecorder* recorder = host.session().recorder)
        recordCommand(*recorder, *row, host);
    return CommandResult::Ran;
}

int commandForKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag only says where the key sits; it is no modifier here.
    modifiers &= ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    int wanted = kNoModifier;
    if (modifiers & Qt::ShiftModifier)
        wanted |= kShift;
    if (modifiers & Qt::ControlModifier)
        wanted |= kCtrl;
    if (modifiers & Qt::AltModifier)
        wanted |= kAlt;
    if (modifiers & Qt::MetaModifier)
        return 0; // no accelerator uses it
    for (const Accelerator& a : kAccelerators)
        if (a.key == key && a.modifiers == wanted)
            return a.id;
    return 0;
}
