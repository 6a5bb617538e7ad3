/*
 * Holds the application's commands as one constant table of rows and runs them through a single
 * gate. ExecuteCommand finds a row, turns it down when its enable rule gives a reason, runs its
 * handler under a guard on a fresh CommandContext, and then hands that context and the result to
 * the session's recorder, if there is one. Handlers return nothing: they report through the
 * context which file was used and whether anything changed. Filters and jobs have common paths,
 * RunFilter and RunJob, which end select mode, obtain the parameters and put the result into zone
 * C. Menus and toolbar are lists of ids that refer back to the rows.
 */
#include "ui/CommandTable.h"

#include "filters/Dithering.h"
#include "filters/EdgeDetection.h"
#include "filters/dialogs/CCorvane_DitherDialog.h"
#include "filters/dialogs/CCorvane_EdgeDialog.h"
#include "store/MessageSink.h"
#include "ui/BatchSteps.h"
#include "ui/CommandIds.h"
#include "ui/CorvaneSession.h"
#include "ui/PictureFiles.h"
#include "ui/ScriptRecorder.h"
#include "ui/StepRecording.h"
#include "volume/VolumeParams.h"
#include "volume/dialogs/CCorvane_VRDialog.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// --- enable and check rules -------------------------------------------------

const char* ZoneCEmpty(const CorvaneSession& s) {
    // An enable rule answers with the reason the command is unavailable, and nullptr means it is
    // available. The reasons are string literals, so the pointer stays valid after the call.
    const Raster& c = s.GetDocument().m_zoneC;
    return c.GetWidth() >= 1 && c.GetHeight() >= 1 ? nullptr : "zone C is empty";
}

// Serves as the rule of the absorption and emission rows and as the first half of CannotRender, so
// the three commands give the same reason while no configuration is loaded.
const char* NoConfiguration(const CorvaneSession& s) {
    return s.GetDocument().m_configLoaded ? nullptr : "no configuration is loaded";
}

// Two conditions are tested in order and only the first that fails is reported. With neither a
// configuration nor a picture in zone B the answer is "no configuration is loaded"; the one about
// zone B appears once a configuration is there.
const char* CannotRender(const CorvaneSession& s) {
    if (const char* why = NoConfiguration(s)) {
        return why;
    }
    const Raster& b = s.GetDocument().m_zoneB;
    return b.GetWidth() > 0 && b.GetHeight() > 0 ? nullptr : "zone B is empty";
}

// A check rule only reads state and never changes it, so it can be evaluated as often as the bars
// are refreshed. Select mode lives in the session, while the absorption and emission switches live
// in the document.
bool SelectModeOn(const CorvaneSession& s) {
    return s.m_selectMode;
}

bool AbsorptionOn(const CorvaneSession& s) {
    return s.GetDocument().m_absorptionEnabled;
}

bool EmissionOn(const CorvaneSession& s) {
    return s.GetDocument().m_emissionEnabled;
}

// Reads the session's note of the window, not the window itself, which keeps the rules free of any
// widget. The frame has to bring m_windowState up to date before the rules are evaluated, or the
// check mark shows the earlier state.
bool ToolbarShown(const CorvaneSession& s) {
    return s.m_windowState.toolbarShown;
}

bool StatusBarShown(const CorvaneSession& s) {
    return s.m_windowState.statusBarShown;
}

// Depends on the same noted window state as the two bar rules: a count of 0 disables the
// recent-file item.
const char* NoRecentFile(const CorvaneSession& s) {
    return s.m_windowState.recentFiles > 0 ? nullptr : "no file was opened recently";
}

// --- the paths of filters and jobs ------------------------------------------

// Asks for the running row's parameters, preset from the remembered values,
// which take the accepted ones. False when the user cancelled: the command
// changed nothing.
bool AskParameters(CommandContext& c, std::span<const int>& values) {
    const CommandRow& row = *c.row;
    // A row without parameters opens no dialog and does not touch the remembered values. values
    // stays as the caller passed it, an empty span, which such a row's operation ignores.
    if (row.params.empty()) {
        return true;
    }
    // This is a reference into the session, so the assignment further down is what makes the
    // accepted values the preset of the next run.
    std::vector<int>& remembered = c.session.RememberedValues(row.id);
    // The host edits a copy. If the user cancels, or FillParameters throws, the remembered values
    // are still those of the last accepted run.
    std::vector<int> asked = remembered;
    if (!c.host.FillParameters(row, asked)) {
        c.changedNothing = true;
        return false;
    }
    // The assignment must come before the span is taken, because values views the session's own
    // vector and not the local one, which is gone after the return. The span holds only as long as
    // nobody resizes or replaces that vector, so the remembered values must not change while the
    // operation or the job is running.
    remembered = std::move(asked);
    values = remembered;
    return true;
}

// --- dialogs -----------------------------------------------------------------

bool AskDitherLevels(QWidget* parent, ParamList params, std::span<int> values) {
    // The dialog is a temporary that lives until the end of the full expression, so it still
    // exists while AskIntegers runs and is destroyed before the caller goes on. The accepted
    // numbers leave through values, and the bool tells whether there are any.
    return CCorvane_DitherDialog(parent).AskIntegers(CCorvane_DitherDialog::kEditIds, params,
                                                     values);
}

bool AskEdgeThreshold(QWidget* parent, ParamList params, std::span<int> values) {
    return CCorvane_EdgeDialog(parent).AskIntegers(CCorvane_EdgeDialog::kEditIds, params, values);
}

bool AskLayers(QWidget* parent, ParamList params, std::span<int> values) {
    return CCorvane_VRDialog(parent).AskIntegers(CCorvane_VRDialog::kLayerEdits, params, values);
}

// --- handlers of the action rows ---------------------------------------------

void OnFileNew(CommandContext& c) {
    // The session renews the document before the host is told, since the host refreshes the title
    // from the document. The empty path means that there is no file to add to the recent-file
    // list.
    c.session.OnFileNew();
    c.host.DocumentChanged({});
}

// The file a command reads: the one that arrived, or the Open dialog's.
std::optional<std::string> OpenFileName(CommandContext& c) {
    return c.givenFile ? c.givenFile : c.host.AskOpenFileName();
}

// Three endings are kept apart. An opened file is recorded and reported with its path; a refused
// one still has the title refreshed; a cancelled dialog or an unreadable file leaves the host
// uninformed. All but the first are marked as having changed nothing.
void OnFileOpen(CommandContext& c) {
    const auto path = OpenFileName(c);
    // Unreadable stands in for a cancelled dialog here, only so that the tests below fall through
    // to the last line. It does not reach the caller in that case.
    const OpenStatus status = path ? c.session.OpenPictureFile(*path) : OpenStatus::Unreadable;
    // openStatus is set only when there was a path, so a caller that finds it empty can tell a
    // cancelled dialog from a file that could not be read.
    if (path) {
        c.openStatus = status;
    }
    if (status == OpenStatus::Opened) {
        c.file = *path;
        c.host.DocumentChanged(*path);
        return;
    }
    if (status == OpenStatus::Refused) {
        c.host.DocumentChanged({}); // the title, "Untitled" again
    }
    c.changedNothing = true;
}

void OnSaveImage(CommandContext& c) {
    const auto path = c.host.AskSaveImageFileName();
    // The && skips the save when the dialog was cancelled, so path is dereferenced only when it
    // holds a name. The file name is noted only after a successful save; a cancelled dialog and a
    // failed write look the same to the recorder.
    if (path && c.session.OnSaveImage(*path)) {
        c.file = *path;
    } else {
        c.changedNothing = true;
    }
}

// A picture in any format the toolkit reads, put into the document as Open
// puts a BMP there, and zone C written in the format of the file's
// extension. In the window a file dropped onto it is imported directly.
void OnImportPicture(CommandContext& c) {
    const auto path = OpenFileName(c);
    // Unlike OnFileOpen this leaves openStatus unset, so a caller learns nothing from it about an
    // import.
    if (path && ImportPicture(c.session, *path)) {
        c.file = *path;
        // The path is withheld on purpose: an empty one refreshes the title but adds nothing to
        // the recent-file list, whereas Open passes its path and gets an entry.
        c.host.DocumentChanged({});
    } else {
        c.changedNothing = true;
    }
}

void OnExportPicture(CommandContext& c) {
    // Asks the same question as Save Image, so a host needs only one answer for both commands.
    // What differs is the writer: ExportPicture goes by the extension of the name.
    const auto path = c.host.AskSaveImageFileName();
    if (path && ExportPicture(c.session, *path)) {
        c.file = *path;
    } else {
        c.changedNothing = true;
    }
}

// A selection arrives from a step, which places it here, or from the mouse,
// which has placed it already; either way the gate records where it is.
void OnPlaceSelection(CommandContext& c) {
    // Without a given place nothing is done here, yet changedNothing stays false, so the command
    // still counts as one with an effect when the gate records it. PlaceSelection takes the row
    // first, while the step's help names the column X before the row Y; swapping the two would
    // transpose the selection.
    if (c.givenPlace) {
        c.session.PlaceSelection(c.givenPlace->row, c.givenPlace->column);
    }
}

void OnWindowCommand(CommandContext& c) {
    // One handler serves all the rows of the window, and the id of the running row tells the host
    // which one is meant. A host that does not override WindowCommand inherits the empty default,
    // so the command then ends as done without doing anything.
    c.host.WindowCommand(c.row->id);
}

void OnCopyRight(CommandContext& c) {
    c.session.OnCopyRight();
}
void OnCopyLeft(CommandContext& c) {
    c.session.OnCopyLeft();
}
void OnSelect(CommandContext& c) {
    c.session.OnSelect();
}
// Run through the gate, this is reached only with a configuration loaded, because the row's
// NoConfiguration rule has been tested before the handler is called. The same holds for the
// emission switch.
void OnEnableAbsorption(CommandContext& c) {
    c.session.OnEnableAbsorption();
}
void OnEnableEmission(CommandContext& c) {
    c.session.OnEnableEmission();
}
void OnOpenConfiguration(CommandContext& c) {
    const auto path = c.host.AskConfigurationFileName();
    // As with saving, a cancelled dialog and a file that could not be loaded both end as a command
    // that changed nothing, and only a loaded file's name is noted for the recorder.
    if (path && c.session.OnOpenConfiguration(*path)) {
        c.file = *path;
    } else {
        c.changedNothing = true;
    }
}

using S = BatchShape;

// Rows with a batch step come first, in the order --help lists the steps.
constexpr CommandRow kRows[] = {
    ActionRow{.id = cmd::kFileOpen,
              .menuText = "&Open...\tCtrl+O",
              .key = "Ctrl+O",
              .prompt = "Open an existing document",
              .tooltip = "Open",
              .icon = "open",
              .handler = OnFileOpen,
              .step = {.option = "--open",
                       .shape = S::File,
                       .help = "File > Open of FILE",
                       .record = RecordOpened}},
    ActionRow{.id = cmd::kImportPicture,
              .prompt = "Import a picture",
              .tooltip = "Import",
              .handler = OnImportPicture,
              .step = {.option = "--import",
                       .shape = S::File,
                       .help = "put the picture of FILE, in any format read (PNG, JPEG, GIF, "
                               "BMP, ...), into zone A as File > Open would",
                       .record = RecordImported}},
    ActionRow{.id = cmd::kFileNew,
              .menuText = "&New\tCtrl+N",
              .key = "Ctrl+N",
              .prompt = "Create a new document",
              .tooltip = "New",
              .icon = "new",
              .handler = OnFileNew,
              .step = {.option = "--new", .help = "File > New", .record = RecordNew}},
    // No menu item: the selection made with the mouse, and its step.
    ActionRow{.id = cmd::kPlaceSelection,
              .prompt = "Place the selection window",
              .tooltip = "Place selection",
              .handler = OnPlaceSelection,
              .step = {.option = "--select",
                       .shape = S::Integers,
                       .action = SelectAt,
                       .help = "put the selection window's top-left corner at column X, row Y of "
                               "the picture, clamped as a mouse selection is, and fill zone B "
                               "from it",
                       .integers = kPointIntegers,
                       .record = RecordSelection}},
    ActionRow{.id = cmd::kSelect,
              .menuText = "Selec&t",
              .prompt = "Select a part of image",
              .tooltip = "Select",
              .icon = "select",
              .checked = SelectModeOn,
              .handler = OnSelect,
              .step = {.option = "--click",
                       .shape = S::Integers,
                       .action = ClickAt,
                       .help = "select mode on, then a left-button press and release at view "
                               "point (X, Y), view not scrolled; a point outside zone A is "
                               "ignored",
                       .integers = kPointIntegers,
                       .record = RecordNothing}},
    ActionRow{.id = cmd::kSaveImage,
              .menuText = "&Save Image...",
              .prompt = "Save resulting image",
              .tooltip = "Save image",
              .icon = "save-image",
              .enable = ZoneCEmpty,
              .handler = OnSaveImage,
              .step = {.option = "--save",
                       .shape = S::File,
                       .help = "File > Save Image of zone C to FILE"}},
    ActionRow{.id = cmd::kExportPicture,
              .prompt = "Export the resulting image",
              .tooltip = "Export",
              .enable = ZoneCEmpty,
              .handler = OnExportPicture,
              .step = {.option = "--export",
                       .shape = S::File,
                       .help = "write zone C to FILE in the format its extension names (png, "
                               "jpg, bmp, ...)"}},
    FilterRow{
        .id = cmd::kDesaturate,
        .menuText = "De&saturate",
        .prompt = "Desaturate image",
        .tooltip = "Desaturate",
        .icon = "desaturate",
        .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.Desaturate(); },
        .step = {.option = "--desaturate", .help = "Edit > Desaturate: zone B, grey, into zone C"}},
    FilterRow{
        .id = cmd::kInvert,
        .menuText = "&Invert",
        .prompt = "Invert image",
        .tooltip = "Invert",
        .icon = "invert",
        .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.Invert(); },
        .step = {.option = "--invert", .help = "Edit > Invert: zone B, inverted, into zone C"}},
    FilterRow{
        .id = cmd::kOrderedDithering,
        .menuText = "&Ordered Dithering",
        .prompt = "Ordered dithering",
        .tooltip = "Ordered dithering",
        .icon = "ordered-dithering",
        .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.OrderedDither(); },
        .step = {.option = "--ordered-dithering",
                 .help = "Edit > Ordered Dithering: zone B, each channel 0 or 255, into zone C"}},
    FilterRow{
        .id = cmd::kFloydSteinberg,
        .menuText = "&Floyd-Steinberg Dithering...",
        .prompt = "Floyd-Stainberg dithering",
        .tooltip = "Floyd-Stainberg dithering",
        .icon = "floyd-steinberg",
        .params = kDitherLevelsParams,
        .dialog = AskDitherLevels,
        .operation =
            [](CCorvaneDoc& doc, std::span<const int> levels) {
                // The indices follow the order in which kDitherLevelsParams declares the
                // parameters: red, green, blue. Accepted values of 4, 4 and 2 arrive as levels[0],
                // levels[1] and levels[2] and become FloydSteinbergDither(4, 4, 2). Changing the
                // order or the number of declared parameters means changing this call too.
                doc.FloydSteinbergDither(levels[0], levels[1], levels[2]);
            },
        .step = {.option = "--floyd-steinberg",
                 .help = "Edit > Floyd-Steinberg Dithering with R, G and B levels per channel"}},
    FilterRow{.id = cmd::kDouble,
              .menuText = "&Double",
              .prompt = "Double image",
              .tooltip = "Double",
              .icon = "double",
              .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.DoubleSize(); },
              .step = {.option = "--double",
                       .help = "Edit > Double: zone B at twice its size, its centre at most "
                               "350 x 350, into zone C"}},
    FilterRow{.id = cmd::kRoberts,
              .menuText = "Find Ed&ges (Roberts)...",
              .prompt = "Find edges using Roberts operator",
              .tooltip = "Find edges (Roberts)",
              .icon = "roberts",
              .params = kEdgeThresholdParams,
              .dialog = AskEdgeThreshold,
              .operation =
                  [](CCorvaneDoc& doc, std::span<const int> threshold) {
                      // The edge rows share kEdgeThresholdParams, from which both the Roberts and
                      // the Sobel operation read just the first entry.
                      doc.FindEdgesRoberts(threshold[0]);
                  },
              .step = {.option = "--roberts",
                       .help = "Edit > Find Edges (Roberts) with threshold T"}},
    // Sobel shares Roberts' remembered threshold.
    FilterRow{.id = cmd::kSobel,
              .menuText = "Find Edges (Sobel)...",
              .prompt = "Find edges using Sobel operator",
              .tooltip = "Find edges (Sobel)",
              .icon = "sobel",
              .params = kEdgeThresholdParams,
              .dialog = AskEdgeThreshold,
              .remembersAs = cmd::kRoberts,
              .operation = [](CCorvaneDoc& doc,
                              std::span<const int> threshold) { doc.FindEdgesSobel(threshold[0]); },
              .step = {.option = "--sobel", .help = "Edit > Find Edges (Sobel) with threshold T"}},
    FilterRow{.id = cmd::kBlur,
              .menuText = "&Blur",
              .prompt = "Blur image",
              .tooltip = "Blur",
              .icon = "blur",
              .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.Blur(); },
              .step = {.option = "--blur", .help = "Edit > Blur: zone B, blurred, into zone C"}},
    FilterRow{.id = cmd::kSharpen,
              .menuText = "S&harpen",
              .prompt = "Sharpen image",
              .tooltip = "Sharpen",
              .icon = "sharpen",
              .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.Sharpen(); },
              .step = {.option = "--sharpen",
                       .help = "Edit > Sharpen: zone B, sharpened, into zone C"}},
    FilterRow{.id = cmd::kEmboss,
              .menuText = "&Emboss",
              .prompt = "Emboss",
              .tooltip = "Emboss",
              .icon = "emboss",
              .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.Emboss(); },
              .step = {.option = "--emboss",
                       .help = "Edit > Emboss: zone B, grey and embossed, into zone C"}},
    FilterRow{.id = cmd::kWatercolor,
              .menuText = "&Watercolor",
              .prompt = "Watercolor",
              .tooltip = "Watercolor",
              .icon = "watercolor",
              .operation = [](CCorvaneDoc& doc, std::span<const int>) { doc.Watercolor(); },
              .step = {.option = "--watercolor",
                       .help = "Edit > Watercolor: zone B, median-smoothed and sharpened, "
                               "into zone C"}},
    ActionRow{.id = cmd::kCopyRight,
              .menuText = "Copy &Right",
              .prompt = "Copy image from zone B to zone C",
              .tooltip = "Copy right",
              .icon = "copy-right",
              .handler = OnCopyRight,
              .step = {.option = "--copy-right", .help = "Edit > Copy Right: zone B into zone C"}},
    ActionRow{.id = cmd::kCopyLeft,
              .menuText = "Copy &Left",
              .prompt = "Copy image from zone C to zone B",
              .tooltip = "Copy left",
              .icon = "copy-left",
              .handler = OnCopyLeft,
              .step = {.option = "--copy-left", .help = "Edit > Copy Left: zone C into zone B"}},
    ActionRow{.id = cmd::kEnableAbsorption,
              .menuText = "Enable Absorbtion",
              .prompt = "Enable light absorbtion",
              .tooltip = "Enable absorbtion",
              .icon = "absorption",
              .enable = NoConfiguration,
              .checked = AbsorptionOn,
              .handler = OnEnableAbsorption,
              .step = {.option = "--absorption",
                       .shape = S::Switch,
                       .action = SetSwitch,
                       .help = "set Edit > Enable Absorbtion (needs a loaded configuration)"}},
    ActionRow{.id = cmd::kEnableEmission,
              .menuText = "Enable Emission",
              .prompt = "Enable light emission",
              .tooltip = "Enable emission",
              .icon = "emission",
              .enable = NoConfiguration,
              .checked = EmissionOn,
              .handler = OnEnableEmission,
              .step = {.option = "--emission",
                       .shape = S::Switch,
                       .action = SetSwitch,
                       .help = "set Edit > Enable Emission (needs a loaded configuration)"}},
    ActionRow{.id = cmd::kOpenConfiguration,
              .menuText = "&Open Configuration...",
              .prompt = "Open an existing configuration file",
              .tooltip = "Open configuration",
              .icon = "open-configuration",
              .handler = OnOpenConfiguration,
              .step = {.option = "--config",
                       .shape = S::File,
                       .help = "Edit > Open Configuration of FILE: the volume's transfer "
                               "functions and charges"}},
    JobRow{.id = cmd::kRenderVolume,
           .menuText = "Render &Volume...",
           .prompt = "Render volume",
           .tooltip = "Render volume",
           .icon = "render-volume",
           .enable = CannotRender,
           .params = kLayerParams,
           .dialog = AskLayers,
           .title = "Rendering volume",
           .work =
               [](const CCorvaneDoc& doc, std::span<const int> layers, Raster& target,
                  JobProgress& progress) {
                   // The document is const here and the picture goes into target, so the work can
                   // run on another thread while the window keeps painting zone C. The returned
                   // bool becomes the completed flag in RunJob; when it is false the picture is
                   // dropped.
                   return doc.RenderVolumeTo(target, layers[0], layers[1], layers[2], &progress);
               },
           .step = {.option = "--render",
                    .help = "Edit > Render Volume with X, Y and Z layers, which become the "
                            "remembered layer counts; zone B, seen through the volume, into "
                            "zone C"}},
    // Commands of the window only: no batch step.
    ActionRow{.id = cmd::kFileMru1,
              .menuText = "Recent File",
              .prompt = "Open this document",
              .enable = NoRecentFile,
              .handler = OnWindowCommand},
    ActionRow{.id = cmd::kAppExit,
              .menuText = "E&xit",
              .prompt = "Quit the application; prompts to save documents",
              .tooltip = "Exit",
              .handler = OnWindowCommand},
    ActionRow{.id = cmd::kViewToolbar,
              .menuText = "&Toolbar",
              .prompt = "Show or hide the toolbar",
              .tooltip = "Toggle ToolBar",
              .checked = ToolbarShown,
              .handler = OnWindowCommand},
    ActionRow{.id = cmd::kViewStatusBar,
              .menuText = "&Status Bar",
              .prompt = "Show or hide the status bar",
              .tooltip = "Toggle StatusBar",
              .checked = StatusBarShown,
              .handler = OnWindowCommand},
    ActionRow{.id = cmd::kAppAbout,
              .menuText = "&About Corvane...",
              .prompt = "Display program information and version",
              .tooltip = "About",
              .icon = "about",
              .handler = OnWindowCommand},
    // Accelerators only: the frame has no panes, so both do nothing.
    ActionRow{.id = cmd::kNextPane,
              .key = "F6",
              .prompt = "Switch to the next window pane",
              .tooltip = "Next Pane",
              .handler = OnWindowCommand},
    ActionRow{.id = cmd::kPrevPane,
              .key = "Shift+F6",
              .prompt = "Switch back to the previous window pane",
              .tooltip = "Previous Pane",
              .handler = OnWindowCommand},
};

// Menus name commands by id only, so text, key and rules come from the row with that id, and an id
// added here needs a row in kRows. kFileMru1 marks the place of the recent files, set off by a
// separator on either side.
constexpr std::array kFileMenu{cmd::kFileNew, cmd::kFileOpen,  kSeparator, cmd::kFileMru1,
                               kSeparator,    cmd::kSaveImage, kSeparator, cmd::kAppExit};
// The order here is the order on screen and is independent of the order of kRows, which follows
// the batch steps. Moving a command in one list does not move it in the other.
constexpr std::array kEditMenu{cmd::kDesaturate,
                               cmd::kInvert,
                               cmd::kOrderedDithering,
                               cmd::kFloydSteinberg,
                               cmd::kDouble,
                               cmd::kRoberts,
                               cmd::kSobel,
                               cmd::kBlur,
                               cmd::kSharpen,
                               cmd::kEmboss,
                               cmd::kWatercolor,
                               cmd::kCopyRight,
                               kSeparator,
                               cmd::kCopyLeft,
                               kSeparator,
                               cmd::kSelect,
                               kSeparator,
                               cmd::kOpenConfiguration,
                               cmd::kEnableAbsorption,
                               cmd::kEnableEmission,
                               cmd::kRenderVolume};
constexpr std::array kViewMenu{cmd::kViewToolbar, cmd::kViewStatusBar};
constexpr std::array kHelpMenu{cmd::kAppAbout};

// The layouts refer to the arrays above, which have static storage, so a caller may keep what
// MainMenuLayout returns for as long as the program runs.
const std::array kMenus{
    MenuLayout{"&File", kFileMenu},
    MenuLayout{"&Edit", kEditMenu},
    MenuLayout{"&View", kViewMenu},
    MenuLayout{"&Help", kHelpMenu},
};

// The middle part repeats the Edit menu in the same order, with commands of the File menu before
// it and About after it. Each command listed here has an icon in its row; the rows without one
// appear only in menus, as keys or as batch steps.
constexpr std::array kToolbar{cmd::kFileNew,
                              cmd::kFileOpen,
                              kSeparator,
                              cmd::kSaveImage,
                              kSeparator,
                              cmd::kDesaturate,
                              cmd::kInvert,
                              cmd::kOrderedDithering,
                              cmd::kFloydSteinberg,
                              cmd::kDouble,
                              cmd::kRoberts,
                              cmd::kSobel,
                              cmd::kBlur,
                              cmd::kSharpen,
                              cmd::kEmboss,
                              cmd::kWatercolor,
                              cmd::kCopyRight,
                              kSeparator,
                              cmd::kCopyLeft,
                              kSeparator,
                              cmd::kSelect,
                              kSeparator,
                              cmd::kOpenConfiguration,
                              cmd::kEnableAbsorption,
                              cmd::kEnableEmission,
                              cmd::kRenderVolume,
                              kSeparator,
                              cmd::kAppAbout};

} // namespace

// The span views a constant array with static storage, so it and pointers to its rows stay valid
// throughout. CommandContext relies on this when it keeps a plain pointer to the running row.
std::span<const CommandRow> CommandTable() {
    return kRows;
}

// A linear search that returns the first match, so a second row with the same id would never be
// found. An id without a row gives nullptr. That includes the recent-file ids after kFileMru1,
// such as 57617, since only the first of them, 57616, has a row.
const CommandRow* FindCommand(int id) {
    for (const CommandRow& row : kRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The missing option is the only mark: a row that gets a batch step stops being a window command
// without any other change.
bool IsWindowCommand(const CommandRow& row) {
    return row.step.option == nullptr;
}

// A row without an enable rule is always available, which is why a missing rule and a satisfied
// one give the same nullptr.
const char* CommandDisabledReason(const CommandRow& row, const CorvaneSession& session) {
    return row.enable ? row.enable(session) : nullptr;
}

bool IsCommandEnabled(const CommandRow& row, const CorvaneSession& session) {
    return CommandDisabledReason(row, session) == nullptr;
}

// A row without a check rule counts as unchecked, so callers need not test first whether the
// command has a check mark at all.
bool IsCommandChecked(const CommandRow& row, const CorvaneSession& session) {
    return row.checked && row.checked(session);
}

// Turns the menu text into a plain name by dropping the mnemonic marks, the key after the tab and
// the trailing dots. "&Open...\tCtrl+O" is read up to the tab as "Open..." and ends as "Open";
// "Find Ed&ges (Roberts)..." becomes "Find Edges (Roberts)".
std::string CommandDisplayName(const CommandRow& row) {
    std::string name;
    // Rows without a menu item, such as Import, fall back to the tooltip. The test of p comes
    // first because a row may lack both texts, in which case the name is empty.
    for (const char* p = row.menuText ? row.menuText : row.tooltip; p && *p && *p != '\t'; ++p) {
        if (*p != '&') {
            name += *p;
        }
    }
    // Only dots at the end are removed, and the test for an empty name keeps back() from being
    // called on an empty string when the text consisted of dots alone.
    while (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    return name;
}

std::span<const MenuLayout> MainMenuLayout() {
    return kMenus;
}
std::span<const int> ToolbarLayout() {
    return kToolbar;
}

// The common path of the filter rows, called with c.row set. It works directly on the document in
// the calling thread, unlike RunJob, and needs the copy of zone C below to be able to go back.
void RunFilter(CommandContext& c) {
    const CommandRow& row = *c.row;
    // Comes before the question, so select mode is over even when the user then cancels the
    // dialog.
    c.session.EndSelectMode();
    std::span<const int> values;
    if (!AskParameters(c, values)) {
        return;
    }
    CCorvaneDoc& doc = c.session.GetDocument();
    // A filter that runs out of memory part way leaves zone C as it was; the
    // copy is made first, so it failing changes nothing either.
    Raster before = doc.m_zoneC;
    try {
        row.operation(doc, values);
    } catch (const std::bad_alloc&) {
        // The saved picture is moved back, which needs no second large allocation at a moment when
        // memory has just run out. The exception goes on so that the gate reports the command as
        // failed and not as done.
        doc.m_zoneC = std::move(before);
        throw;
    }
    // Reached only when the operation succeeded. A cancelled or failed filter leaves the picture
    // as it was, so there is nothing to redraw.
    c.session.InvalidateZone(2);
}

// The common path of long work. The picture is made in a local raster and enters the document only
// at the end, in the calling thread, so the document is not written while the work runs, and an
// exception from the work leaves zone C untouched.
void RunJob(CommandContext& c) {
    const JobColumn& job = c.row->job;
    c.session.EndSelectMode();
    std::span<const int> values;
    if (!AskParameters(c, values)) {
        return;
    }
    CCorvaneDoc& doc = c.session.GetDocument();
    Raster result = doc.m_zoneC;
    // Starts as false so that work which never reaches its end cannot pass for finished. The
    // lambda captures locals by reference, which requires RunWithProgress to return only after the
    // work has ended.
    bool completed = false;
    const bool kept = c.host.RunWithProgress(job.title, [&](JobProgress& progress) {
        completed = job.work(doc, values, result, progress);
    });
    // Both answers are needed: kept is the host's word that the user did not cancel, completed is
    // the work's own word that the picture is whole. If either is false, the result is discarded
    // and zone C keeps its picture.
    if (kept && completed) {
        doc.m_zoneC = std::move(result);
    } else {
        c.changedNothing = true;
    }
    c.session.InvalidateZone(2);
}

void ReportImproperArgument() {
    showMessage(kImproperArgumentText, MessageIcon::Stop);
}

void ReportOutOfMemory() {
    showMessage(kOutOfMemoryText, MessageIcon::Stop);
}

// The gate. A disabled command returns before the handler and the recorder, so it leaves no trace;
// a command that ran is recorded whether it was done or failed. A cancelled dialog still counts as
// Done, with changedNothing set.
CommandResult ExecuteCommand(const CommandRow& row, CommandContext& context) {
    if (!IsCommandEnabled(row, context.session)) {
        return CommandResult::NotAvailable;
    }
    // The handler gets its own context, so file and changedNothing start clean even if the caller
    // uses one context for several commands. Only the given file and the given place are carried
    // in, and a new input field has to be copied here as well to reach the handlers.
    CommandContext running{context.session, context.host, &row};
    running.givenFile = context.givenFile;
    running.givenPlace = context.givenPlace;
    const bool finished = RunGuarded([&] { row.handler(running); });
    // Copied back even when the handler failed, and it overwrites the caller's earlier value.
    // After a command other than Open it is therefore empty, and no status from a previous run is
    // left behind.
    context.openStatus = running.openStatus;
    const CommandResult result = finished ? CommandResult::Done : CommandResult::Failed;
    // Recording comes after the handler because it needs what the handler wrote into running, and
    // it gets running and not context for the same reason.
    if (ScriptRecorder* recorder = context.session.GetRecorder()) {
        RecordCommand(*recorder, running, result);
    }
    return result;
}

// An unknown id and a disabled command give the same NotAvailable; a caller that must tell them
// apart can ask FindCommand first.
CommandResult ExecuteCommand(int id, CommandContext& context) {
    const CommandRow* row = FindCommand(id);
    return row ? ExecuteCommand(*row, context) : CommandResult::NotAvailable;
}

namespace {

// The host of a command that asks nothing: every question is a fault.
class NoQuestionsHost final : public CommandHost {
public:
    std::optional<std::string> AskOpenFileName() override { throw Unexpected(); }
    std::optional<std::string> AskSaveImageFileName() override { throw Unexpected(); }
    std::optional<std::string> AskConfigurationFileName() override { throw Unexpected(); }
    // The message carries the id, since this host is shared by all commands run without one. The
    // throw happens before AskParameters stores anything, so the remembered values are unchanged.
    bool FillParameters(const CommandRow& row, std::span<int>) override {
        throw std::logic_error("command " + std::to_string(row.id) + " asked for parameters");
    }

private:
    // Returns the exception and leaves the throwing to the callers, so that each override visibly
    // ends in a throw and needs no return value.
    static std::logic_error Unexpected() {
        return std::logic_error("a command without a host asked for a file name");
    }
};

} // namespace

// For commands that need neither a file name nor parameters, such as New or Invert. Long work
// would run in the calling thread through the inherited RunWithProgress, and window commands end
// as done without effect. The context is local, so the caller sees only the result and the changes
// in the session.
CommandResult ExecuteCommand(int id, CorvaneSession& session) {
    NoQuestionsHost host;
    CommandContext context{session, host};
    return ExecuteCommand(id, context);
}
