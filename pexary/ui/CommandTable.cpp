/*
 * Describes the program's commands as constant tables and runs them. A command arrives as an id in
 * runCommand, which finds its row, checks the enable rule, clears the host's outcome, calls the
 * row's handler and then hands the outcome to the recorder. Filter and job rows go through one
 * shared handler per kind, which gets the parameters, has the row compute a picture and puts that
 * into zone C as the last step. Menu, toolbar and accelerators refer to rows by id, so texts,
 * rules and handlers are kept in the rows.
 */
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
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

using E = EnableRule;
using K = CheckRule;
using S = StepShape;
using R = StepRun;

// Filters whose arguments are no plain accepted values.
ZonePicture blurWithChoice(const ImageZones& zones, int choice) {
    // The accepted number only picks the kernel, so the dialog, the batch step and the recorder
    // deal with one integer and not with the kernel's contents.
    return Blur(zones, blurKernel(choice));
}
ZonePicture sharpness(const ImageZones& zones) {
    // The kernel is fixed, so the row declares no parameters and nothing is asked.
    return Sharpness(zones, kSharpnessKernel);
}
ZonePicture special(const ImageZones& zones, const ParamValues& v) {
    std::array<int, kSpecialValueCount> values{};
    // Runs over the size of the matrix and not over v.size(), so `v` must hold at least
    // kSpecialValueCount values. askParams has checked that there is one value per declared field.
    // The conversion to int drops any fraction.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = int(v[i]);
    return Special(zones, specialMatrix(values));
}

// Run's job: the volume over picture B with the accepted voxel counts and
// the renderer's switches as they stand.
JobResult renderVolume(Session& s, const ParamValues& v, JobProgress& progress) {
    // The switches, counts and zone size are copied into `settings` before the render starts, so
    // RenderVolume gets them as one set of values and does not look into the session for them.
    VolumeSettings settings;
    settings.absorptionOn = s.view.absorptionOn;
    settings.emissionOn = s.view.emissionOn;
    // The values are taken by position, so the row's fields must stay in the order NX, NY, NZ.
    // With 64, 32 and 16 accepted, nx is 64, ny is 32 and nz is 16.
    settings.nx = int(v[0]);
    settings.ny = int(v[1]);
    settings.nz = int(v[2]);
    settings.zoneWidth = s.doc.zoneWidth;
    settings.zoneHeight = s.doc.zoneHeight;
    // `progress` is the link to the host: the render reports to it, and a Cancel in the host's
    // dialog reaches the render through it.
    VolumeResult result = RenderVolume(s.view.vrConfig, s.doc.zones.gridB, settings, &progress);
    // Tested before the field range is stored, so a cancelled render leaves fieldMin and fieldMax
    // as the run before it set them.
    if (result.outcome == RenderOutcome::Cancelled)
        return JobResult::cancelled(); // nothing of the render is kept
    // A refused render has still measured the field.
    s.view.fieldMin = result.fieldMin;
    s.view.fieldMax = result.fieldMax;
    // The text goes back in the result instead of being shown here, since a host may run the job
    // away from the user-interface thread. runJobCommand shows it once the job has ended.
    if (result.outcome == RenderOutcome::ImproperArgument)
        return JobResult::failed(kImproperArgument);
    // Every outcome other than the two handled above arrives here and counts as a finished
    // picture. A new kind of failure needs its own test before this line, or its picture would go
    // into zone C.
    return JobResult::done(TakePicture(result));
}

// Shared by the --select and --click steps. X comes before Y, the same order in which
// onTakeSelection writes the selection's place into the outcome.
constexpr ParamField kPoint[] = {intField("X"), intField("Y")};

// Rows with a batch step come in the order --help lists them.
// clang-format off
constexpr CommandRow kCommands[] = {
    // File
    ActionRow{.id = ID_FILE_OPEN, .name = "Open", .menuText = "&Open...\tCtrl+O",
              .prompt = "Open an existing document", .tooltip = "Open", .icon = "open",
              .run = onFileOpen,
              .step = {.option = "--open", .help = "File > Open of FILE", .shape = S::File,
                       .record = recordOpened}},
    // A picture in another format; in the window a file dropped onto it is
    // imported directly.
    ActionRow{.id = ID_IMPORT_PICTURE, .name = "Import",
              .prompt = "Import a picture in another format",
              .run = onImportPicture,
              .step = {.option = "--import",
                       .help = "picture A from FILE in any format read (PNG, JPEG, GIF, BMP, ...), "
                               "as Open would",
                       .shape = S::File,
                       .record = recordImported}},
    ActionRow{.id = ID_FILE_NEW, .name = "New", .menuText = "&New\tCtrl+N",
              .prompt = "Create a new document", .tooltip = "New", .icon = "new",
              .run = onFileNew,
              .step = {.option = "--new", .help = "File > New", .record = recordNew}},
    // The selection the mouse releases, or the step places, becomes zone B.
    ActionRow{.id = ID_TAKE_SELECTION, .name = "Selection",
              .run = onTakeSelection,
              .step = {.option = "--select",
                       .help = "selection's top-left at column X, row Y (clamped); fills zone B",
                       .shape = S::Numbers,
                       .run = R::SelectAt,
                       .fields = kPoint}},
    ActionRow{.id = ID_SELECT, .name = "Select", .menuText = "Select\tS",
              .prompt = "Select", .tooltip = "Select", .icon = "select",
              .check = K::SelectMode, .run = onSelect,
              .step = {.option = "--click",
                       .help = "select mode on, then a click at view point (X, Y), not scrolled",
                       .shape = S::Numbers,
                       .run = R::ClickAt,
                       .fields = kPoint,
                       .record = recordNothing}},
    ActionRow{.id = ID_FILE_SAVE_AS, .name = "Save As", .menuText = "Save &As...",
              .prompt = "Save the active document with a new name", .tooltip = "Save As",
              .icon = "save_as", .run = onFileSaveAs,
              .step = {"--save", "Save As of zone C to FILE", S::File}},
    ActionRow{.id = ID_EXPORT_PICTURE, .name = "Export",
              .prompt = "Export zone C in another format",
              .run = onExportPicture,
              .step = {"--export", "zone C to FILE in the format its extension names (png, jpg, bmp, ...)",
                       S::File}},
    ActionRow{.id = ID_FILE_SAVE, .name = "Save", .prompt = "Save the active document",
              .tooltip = "Save", .run = onFileSave, .step = {.record = recordSaveAs}},
    ActionRow{.id = ID_FILE_MRU_FILE1, .name = "Recent file 1", .menuText = "Recent File",
              .prompt = "Open this document", .enable = E::RecentEntry, .run = onRecentFile,
              .step = {.record = recordOpened}},
    ActionRow{.id = ID_FILE_MRU_FILE2, .name = "Recent file 2", .prompt = "Open this document",
              .enable = E::RecentEntry, .run = onRecentFile, .step = {.record = recordOpened}},
    ActionRow{.id = ID_FILE_MRU_FILE3, .name = "Recent file 3", .prompt = "Open this document",
              .enable = E::RecentEntry, .run = onRecentFile, .step = {.record = recordOpened}},
    ActionRow{.id = ID_FILE_MRU_FILE4, .name = "Recent file 4", .prompt = "Open this document",
              .enable = E::RecentEntry, .run = onRecentFile, .step = {.record = recordOpened}},
    ActionRow{.id = ID_APP_EXIT, .name = "Exit", .menuText = "E&xit",
              .prompt = "Quit the application; prompts to save documents", .tooltip = "Exit",
              .run = onAppExit},
    // View, Help
    ActionRow{.id = ID_VIEW_TOOLBAR, .name = "Toolbar", .menuText = "&Toolbar",
              .prompt = "Show or hide the toolbar", .tooltip = "Toggle ToolBar",
              .check = K::ToolbarShown, .run = onViewToolbar},
    ActionRow{.id = ID_VIEW_STATUS_BAR, .name = "Status Bar", .menuText = "&Status Bar",
              .prompt = "Show or hide the status bar", .tooltip = "Toggle StatusBar",
              .check = K::StatusBarShown, .run = onViewStatusBar},
    ActionRow{.id = ID_APP_ABOUT, .name = "About", .menuText = "&About Pexary...",
              .prompt = "Display program information, version number and copyright",
              .tooltip = "About", .icon = "about", .run = onAppAbout},
    // Filters
    ActionRow{.id = ID_COPY_B_TO_C, .name = "Copy B to C", .menuText = "Copy B to C\tB",
              .prompt = "Copy B to C", .tooltip = "Copy B to C", .icon = "copy_bc",
              .enable = E::HasB, .run = onCopyBtoC, .step = {"--copy-b-to-c", "Copy B to C"}},
    ActionRow{.id = ID_COPY_C_TO_B, .name = "Copy C to B", .menuText = "Copy C to B\tC",
              .prompt = "Copy C to B", .tooltip = "Copy C to B", .icon = "copy_cb",
              .enable = E::HasC, .run = onCopyCtoB, .step = {"--copy-c-to-b", "Copy C to B"}},
    FilterRow{.id = ID_BLACK_AND_WHITE, .name = "Black and white", .menuText = "Black and white\tW",
              .prompt = "Black and white", .tooltip = "Black and white", .icon = "bw",
              .operation = withValues<BlackAndWhite>,
              .step = {"--black-and-white", "Black and white"}},
    FilterRow{.id = ID_NEGATIVE, .name = "Negative", .menuText = "Negative\tN",
              .prompt = "Negative", .tooltip = "Negative", .icon = "negative",
              .operation = withValues<Negative>,
              .step = {"--negative", "Negative"}},
    FilterRow{.id = ID_DELETE_R_CANAL, .name = "Delete R-canal", .menuText = "Delete R-canal\tCtrl+R",
              .prompt = "Delete R-canal", .tooltip = "Delete R-cana", .icon = "del_r",
              .operation = withValues<DeleteRCanal>,
              .step = {"--delete-r", "Delete R-canal"}},
    FilterRow{.id = ID_DELETE_G_CANAL, .name = "Delete G-canal", .menuText = "Delete G-canal\tCtrl+G",
              .prompt = "Delete G-canal", .tooltip = "Delete G-canal", .icon = "del_g",
              .operation = withValues<DeleteGCanal>,
              .step = {"--delete-g", "Delete G-canal"}},
    FilterRow{.id = ID_DELETE_B_CANAL, .name = "Delete B-canal", .menuText = "Delete B-canal\tCtrl+B",
              .prompt = "Delete B-canal", .tooltip = "Delete B-cana", .icon = "del_b",
              .operation = withValues<DeleteBCanal>,
              .step = {"--delete-b", "Delete B-canal"}},
    FilterRow{.id = ID_GAMMA_CORRECTION, .name = "Gamma correction", .menuText = "Gamma correction\tG",
              .prompt = "Gamma correction", .tooltip = "Gamma correction", .icon = "gamma",
              .params = {kGammaFields, askValue<CPexaryGamma>},
              .operation = withValues<GammaCorrection>,
              .step = {"--gamma", "Gamma correction with exponent G"}},
    FilterRow{.id = ID_BRIGHTNESS, .name = "Brightness", .menuText = "Brightness\tR",
              .prompt = "Brightness", .tooltip = "Brightness", .icon = "bright",
              .params = {kBrightnessFields, askValue<CPexaryBrightness>},
              .operation = withValues<Brightness>,
              .step = {"--brightness", "Brightness, shifting every component by N"}},
    FilterRow{.id = ID_CONTRAST, .name = "Contrast", .menuText = "Contrast\tQ",
              .prompt = "Contrast", .tooltip = "Contrast", .icon = "contrast",
              .params = {kContrastFields, askValue<CPexaryContrast>},
              .operation = withValues<Contrast>,
              .step = {"--contrast", "Contrast with factor K"}},
    FilterRow{.id = ID_BLUR, .name = "Blur", .menuText = "Blur\tL",
              .prompt = "Blur", .tooltip = "Blur", .icon = "blur",
              .params = {kBlurFields, askValue<CPexaryBlur>},
              .operation = withValues<blurWithChoice>,
              .step = {"--blur", "Blur with kernel N"}},
    FilterRow{.id = ID_SHARPNESS, .name = "Sharpness", .menuText = "Sharpness\tH",
              .prompt = "Sharpness", .tooltip = "Sharpness", .icon = "sharp",
              .operation = withValues<sharpness>,
              .step = {"--sharpness", "Sharpness"}},
    FilterRow{.id = ID_SPECIAL, .name = "Special", .menuText = "Special\tP",
              .prompt = "Input your matrix", .tooltip = "Input your matrix", .icon = "special",
              .params = {kSpecialFields, askValues<CPexarySpecial>},
              .operation = {special, kSpecialValueCount},
              .step = {"--special", "Special with the 5 x 5 matrix typed row by row (value i in box 1004 + i)"}},
    FilterRow{.id = ID_EMBOSS_1, .name = "Emboss \u21161", .menuText = "Emboss \u21161\tE",
              .prompt = "Emboss \u21161(core + shift)", .tooltip = "Emboss \u21161(core + shift)",
              .icon = "emboss1", .operation = withValues<Emboss1>,
              .step = {"--emboss1", "Emboss \u21161"}},
    FilterRow{.id = ID_EMBOSS_2, .name = "Emboss \u21162", .menuText = "Emboss \u21162\tM",
              .prompt = "Emboss \u21162(core + BW + shift)", .tooltip = "Emboss \u21162(core + BW + shift)",
              .icon = "emboss2", .operation = withValues<Emboss2>,
              .step = {"--emboss2", "Emboss \u21162"}},
    FilterRow{.id = ID_THRESHOLD_DITHERING, .name = "Threshold dithering",
              .menuText = "Threshold dithering\tT", .prompt = "Threshold dithering",
              .tooltip = "Threshold dithering", .icon = "threshold",
              .params = {kDitheringFields, askValues<CPexaryDithering>},
              .operation = withValues<ThresholdDithering>,
              .step = {"--threshold", "Threshold dithering with R, G and B levels"}},
    FilterRow{.id = ID_ORDERED_DITHERING, .name = "Ordered dithering",
              .menuText = "Ordered dithering\tO", .prompt = "Ordered dithering",
              .tooltip = "Ordered dithering", .icon = "ordered",
              .params = {kOrderedDitheringFields,
                         askInTurn<askValues<CPexaryDithering>, askValue<CPexaryMat, 3>>},
              .operation = withValues<OrderedDithering>,
              .step = {"--ordered", "Ordered dithering with R, G and B levels and a SIZE matrix"}},
    FilterRow{.id = ID_FLOYD_STEINBERG, .name = "Floyd-Steinberg", .menuText = "Floyd-Steinberg\tF",
              .prompt = "Floyd-Steinberg", .tooltip = "Floyd-Steinberg", .icon = "floyd",
              .params = {kDitheringFields, askValues<CPexaryDithering>},
              .operation = withValues<FloydSteinberg>,
              .step = {"--floyd-steinberg", "Floyd-Steinberg with R, G and B levels"}},
    FilterRow{.id = ID_MATRIX_EDGES, .name = "Matrix's edges", .menuText = "Matrix's edges\tD",
              .prompt = "Matrix's edges", .tooltip = "Matrix's edges", .icon = "edge_m",
              .params = {kMatrixEdgesFields, askLevel<kMatrixEdgesLevelParam>},
              .operation = withValues<MatrixEdges>,
              .step = {"--matrix-edges", "Matrix's edges above level L (as typed and confirmed with Enter: unclamped)"}},
    FilterRow{.id = ID_ROBERTS_EDGES, .name = "Robert's edges", .menuText = "Robert's edges\tI",
              .prompt = "Robert's edges", .tooltip = "Robert's edges", .icon = "edge_r",
              .params = {kRobertsEdgesFields, askLevel<kRobertsEdgesLevelParam>},
              .operation = withValues<RobertsEdges>,
              .step = {"--roberts-edges", "Robert's edges above level L (as typed and confirmed with Enter: unclamped)"}},
    FilterRow{.id = ID_SOBEL_EDGES, .name = "Sobel's edges", .menuText = "Sobel's edges\tS",
              .prompt = "Sobel's edges", .tooltip = "Sobel's edges", .icon = "edge_s",
              .params = {kSobelEdgesFields, askLevel<kSobelEdgesLevelParam>},
              .operation = withValues<SobelEdges>,
              .step = {"--sobel-edges", "Sobel's edges above level L (as typed and confirmed with Enter: unclamped)"}},
    FilterRow{.id = ID_WATERCOLOR, .name = "Watercolor", .menuText = "Watercolor\tA",
              .prompt = "Watercolor", .tooltip = "Watercolor", .icon = "water",
              .operation = withValues<Watercolor>,
              .step = {"--watercolor", "Watercolor"}},
    FilterRow{.id = ID_ZOOM, .name = "Zoom", .menuText = "Zoom\tZ",
              .prompt = "Zoom", .tooltip = "Zoom", .icon = "zoom",
              .operation = withValues<Zoom>,
              .step = {"--zoom", "Zoom"}},
    ActionRow{.id = ID_ABSORPTION, .name = "Absorbtion", .menuText = "Absorbtion\tShift+A",
              .prompt = "Absrbtion", .tooltip = "Absorbtion", .icon = "absorb",
              .check = K::Absorption, .run = onAbsorption,
              .step = {"--absorption", "set the renderer's absorption switch", S::OnOff, R::SwitchTo}},
    ActionRow{.id = ID_EMISSION, .name = "Emission", .menuText = "Emission\tShift+E",
              .prompt = "Emission", .tooltip = "Emission", .icon = "emission",
              .check = K::Emission, .run = onEmission,
              .step = {"--emission", "set the renderer's emission switch", S::OnOff, R::SwitchTo}},
    ActionRow{.id = ID_OPEN_CONFIG_FILE, .name = "Open config file", .menuText = "Open config file",
              .prompt = "Open config file", .tooltip = "Open config file", .icon = "config",
              .run = onOpenConfigFile,
              .step = {"--config", "Open config file of FILE (volume configuration)", S::File}},
    JobRow{.id = ID_RUN, .name = "Run", .menuText = "Run\tShift+R",
           .prompt = "Run", .tooltip = "Run", .icon = "run", .enable = E::HasBAndConfig,
           .params = {kRunFields, askVoxelCounts},
           .job = {"Rendering the volume", renderVolume},
           .step = {"--run", "Run: render the volume over zone B with NX x NY x NZ voxels"}},
};

using M = MenuEntryKind;
// The menu tree as a flat list: entries between a Popup and its EndPopup belong to that popup, and
// popups nest. The two EndPopup entries after ID_OPEN_CONFIG_FILE, for example, close "VR" and
// then "&Filters", so leaving one out would move "&View" into the wrong menu. Item entries have a
// null text because the caption is the `menuText` of the row with that id. The RecentFiles entry
// stands for the whole list and names only its first id.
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

// Command ids from left to right, with 0, which is no command's id, between groups. The int()
// around each id is needed: std::array deduces its element type from the initialisers and they
// must all agree, so enumerators mixed with a plain 0 would not compile.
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

// The spans returned here and below look into constant arrays with static storage, so callers may
// keep them, and pointers to their rows, for as long as the program runs.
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

// Searches from the top and returns the first match, so a second row with an id already in use
// would never be reached. The result is null for an id without a row. It points into the table, so
// the caller must not delete it.
const CommandRow* findCommand(int id) {
    for (const CommandRow& row : kCommands)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Null means that the command may run; otherwise the text says what is missing. It looks only at
// the session and changes nothing, so it can be asked at any time, for instance while a menu is
// being updated.
const char* disabledReason(const CommandRow& row, const Session& session) {
    // One text for two rules, so a copy from B and a render give the same reason when zone B is
    // empty.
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
        // Zone B is tested first: with neither a picture nor a configuration, the reason given is
        // the missing picture, and the configuration is named only once zone B is filled.
        if (zones.hasB == 0)
            return kNoZoneB;
        // loadVolumeConfig sets the flag to 1 only after the whole file has been read and
        // accepted, so a refused file does not enable Run.
        return session.view.configLoaded == 1 ? nullptr : "no volume configuration is loaded";
    case EnableRule::RecentEntry: {
        // The four recent-file rows share this rule and differ only in their id. With two files
        // listed, ID_FILE_MRU_FILE2 gives index 1 and is enabled, while ID_FILE_MRU_FILE3 gives
        // index 2, which is not below the size 2, and is disabled.
        const int index = row.id - ID_FILE_MRU_FILE1;
        // The lower bound matters if the rule is ever put on a row with a smaller id: ID_FILE_OPEN
        // would give 57601 - 57616 = -15. onRecentFile repeats the same range test before it uses
        // the index.
        return index >= 0 && index < session.recentFiles.size()
                   ? nullptr
                   : "the recent-file list has no such entry";
    }
    }
    // Reached only by a rule that has no case above. Such a row counts as enabled, so a new
    // EnableRule must get its case in this switch.
    return nullptr;
}

bool isEnabled(const CommandRow& row, const Session& session) {
    // Derived from the reason and not tested separately, so the enabled state and the text
    // explaining it cannot disagree.
    return disabledReason(row, session) == nullptr;
}

bool isChecked(const CommandRow& row, const Session& session) {
    // Each rule reads the state that the row's own handler or the frame changes; no check mark is
    // stored. A view that shows marks has to ask again after a command has run.
    switch (row.check) {
    case CheckRule::Never:
        return false;
    case CheckRule::SelectMode:
        // The modes and switches are ints that hold 0 or 1, and the handlers flip them with 1 -
        // value. Only exactly 1 counts as on.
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
    // A rule without a case above shows as unchecked.
    return false;
}

CommandResult runCommandOn(CommandHost& host, int id, const std::string& file) {
    // The file has to be in place before the gate runs, because the handler fetches it through
    // fileName. Only a handler that calls fileName takes it, as Open and Import do; one that calls
    // askFileName still asks.
    host.givenFile = file;
    const CommandResult result = runCommand(host, id);
    // Clears the file whatever the result was, disabled and unhandled commands included. If it
    // stayed set, the next Open from the menu would take the same file again without showing its
    // dialog.
    host.givenFile.reset();
    return result;
}

CommandResult runCommand(CommandHost& host, int id) {
    // An id without a row is no error. Ctrl+C, for example, maps to ID_EDIT_COPY, for which
    // kCommands has no row, so the result is Unhandled and the caller can pass the key on.
    const CommandRow* row = findCommand(id);
    if (!row)
        return CommandResult::Unhandled;
    // Both early returns come before the outcome is cleared, so after Unhandled or Disabled
    // `host.outcome` still describes an earlier command. Callers should look at the result before
    // they read the outcome.
    if (!isEnabled(*row, host.session()))
        return CommandResult::Disabled;
    // Running out of memory ends the command, not the program: whatever the
    // command builds is committed only when complete, so the document is as
    // it was before.
    host.outcome = {};
    // Only the two exceptions that stand for a lack of memory are caught. The std::logic_error
    // that askParams throws for a parameter mismatch passes through to the caller, since it is a
    // mistake in the program and not a state the user can run into.
    try {
        row->handler(host, *row);
    } catch (const std::bad_alloc&) {
        showMessage(kNotEnoughMemory);
        // Returns before the recorder is reached, so a command that ran out of memory leaves no
        // step in the recording. The result is still Ran, because the handler was started.
        return CommandResult::Ran;
    } catch (const std::length_error&) {
        // Standard containers throw this when asked for more elements than they can ever hold, so
        // a size too large to request is treated like one that could not be allocated. It is
        // derived from std::logic_error; widening this catch to the base class would also swallow
        // the errors of askParams.
        showMessage(kNotEnoughMemory);
        return CommandResult::Ran;
    }
    // Recording comes after the handler because it needs the outcome: the accepted values, the
    // file and `changedNothing`. The pointer is null while nothing is being recorded.
    if (ScriptRecorder* recorder = host.session().recorder)
        recordCommand(*recorder, *row, host);
    // Ran says only that the handler was called. A cancelled dialog or a file that could not be
    // read also ends here, and `outcome.changedNothing` tells those cases apart.
    return CommandResult::Ran;
}

namespace {

// The row's parameters as the user accepted them (none asked when it
// declares none); nothing for Cancel.
std::optional<ParamValues> acceptedParams(CommandHost& host, const CommandRow& row) {
    // An empty set of values is not the same as no value at all: the caller goes on with the first
    // and stops at the second. The test must also come before askParams, which throws for a row
    // that declares no parameters.
    if (row.params.empty())
        return ParamValues{};
    return host.askParams(row);
}

} // namespace

// Every filter row: its parameters (when it declares any), its operation
// from picture B to picture C, then a repaint.

void runFilterCommand(CommandHost& host, const CommandRow& row) {
    const std::optional<ParamValues> values = acceptedParams(host, row);
    // A Cancel. askParams has already set `changedNothing`, so there is nothing left to report and
    // no repaint is needed.
    if (!values)
        return;
    Session& s = host.session();
    // The operation has built its complete picture before setPictureC is entered. If it runs out
    // of memory, the exception leaves this function first and zone C keeps the picture it had. The
    // second argument is the view's surface for zone C, so that the stored picture and the shown
    // one change together.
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
    // As for filters, askParams has already marked a Cancel in the outcome.
    if (!values)
        return;
    // Declared outside the lambda because a host's job returns nothing; the lambda leaves its
    // result here.
    JobResult result;
    // The lambda refers to `s`, `values` and `result` in this stack frame, so a host that uses
    // another thread must wait for the job to end before it returns. What the job throws has to
    // come back through this call as well: only then does running out of memory reach the handlers
    // in runCommand.
    host.runWithProgress(
        row.job.title, [&](JobProgress& progress) { result = row.job.run(s, *values, progress); });
    // Zone C is changed only from here on, after the job has ended, so the view can go on showing
    // the old picture while the job runs.
    switch (result.end) {
    case JobResult::End::Cancelled:
        // The accepted parameters are still in `outcome.values`, so this flag is what tells the
        // recorder that the run had no effect. No message is shown, as the user asked for the
        // stop.
        host.outcome.changedNothing = true;
        return;
    case JobResult::End::Failed:
        // Set for a failure as for a Cancel, although the job may have changed other state: a
        // refused render has stored a new field range in the view.
        host.outcome.changedNothing = true;
        showMessage(result.message); // zone C stays as it was
        return;
    case JobResult::End::Done:
        // The picture is moved, not copied, so `result.picture` must not be read after this line.
        s.doc.zones.setPictureC(std::move(result.picture), s.view.dcZoneC);
        host.invalidate();
        return;
    }
}

// Returns the id of the command for a key press, or 0 when no accelerator matches. It does not
// check whether that command is enabled; the gate does so when the id is run.
int commandForKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag only says where the key sits; it is no modifier here.
    modifiers &= ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // Qt's modifier flags are gathered into the table's own bits, so that one comparison below
    // covers them all. Ctrl+Shift+O becomes kCtrl | kShift.
    int wanted = kNoModifier;
    if (modifiers & Qt::ShiftModifier)
        wanted |= kShift;
    if (modifiers & Qt::ControlModifier)
        wanted |= kCtrl;
    if (modifiers & Qt::AltModifier)
        wanted |= kAlt;
    // Refused outright instead of being left out of `wanted`; otherwise Meta+B would look like a
    // plain B and run Black and white.
    if (modifiers & Qt::MetaModifier)
        return 0; // no accelerator uses it
    // The modifiers must match exactly. Shift+R passes over the entries for R alone and for Ctrl+R
    // and ends at ID_RUN, while Ctrl+Shift+O finds nothing, because the entry for O with Ctrl has
    // no Shift bit.
    for (const Accelerator& a : kAccelerators)
        if (a.key == key && a.modifiers == wanted)
            return a.id;
    // 0 is no command's id, so even if it were passed to runCommand, the result would be
    // Unhandled.
    return 0;
}
