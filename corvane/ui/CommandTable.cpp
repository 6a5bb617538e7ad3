#include "ui/CommandTable.h"

#include "filters/Dithering.h"
#include "filters/EdgeDetection.h"
#include "store/MessageSink.h"
#include "ui/BatchSteps.h"
#include "ui/CommandIds.h"
#include "ui/CorvaneSession.h"
#include "ui/PictureFiles.h"
#include "ui/ScriptRecorder.h"
#include "ui/StepRecording.h"
#include "volume/VolumeParams.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// --- enable and check rules -------------------------------------------------

const char* ZoneCEmpty(const CorvaneSession& s) {
    const Raster& c = s.GetDocument().m_zoneC;
    return c.GetWidth() >= 1 && c.GetHeight() >= 1 ? nullptr : "zone C is empty";
}

const char* NoConfiguration(const CorvaneSession& s) {
    return s.GetDocument().m_configLoaded ? nullptr : "no configuration is loaded";
}

const char* CannotRender(const CorvaneSession& s) {
    if (const char* why = NoConfiguration(s)) {
        return why;
    }
    const Raster& b = s.GetDocument().m_zoneB;
    return b.GetWidth() > 0 && b.GetHeight() > 0 ? nullptr : "zone B is empty";
}

bool SelectModeOn(const CorvaneSession& s) {
    return s.m_selectMode;
}

bool AbsorptionOn(const CorvaneSession& s) {
    return s.GetDocument().m_absorptionEnabled;
}

bool EmissionOn(const CorvaneSession& s) {
    return s.GetDocument().m_emissionEnabled;
}

// --- handlers ----------------------------------------------------------------

// The zone C protocol, the one path of every command that may ask for
// parameters and writes zone C: end select mode (before any dialog), ask for
// the running row's parameters (preset from the remembered values, which take
// the accepted ones), run operation on the document, repaint zone C.
// Cancelled: nothing changes but select mode. A filter that runs out of
// memory part way leaves zone C as it was; the copy is made first, so it
// failing changes nothing either.
template <class Operation> void RunCommandWithParameters(CommandContext& c, Operation&& operation) {
    const CommandRow& row = *c.row;
    CorvaneSession& session = c.session;
    session.EndSelectMode();
    std::span<const int> values;
    if (!row.params.empty()) {
        std::vector<int>& remembered = session.RememberedValues(row.id);
        std::vector<int> asked = remembered;
        if (!c.host.FillParameters(row, asked)) {
            c.changedNothing = true;
            return;
        }
        remembered = std::move(asked);
        values = remembered;
    }
    CCorvaneDoc& doc = session.GetDocument();
    Raster before = doc.m_zoneC;
    try {
        operation(doc, values);
    } catch (const std::bad_alloc&) {
        doc.m_zoneC = std::move(before);
        throw;
    }
    session.InvalidateZone(2);
}

void OnFileNew(CommandContext& c) {
    c.session.OnFileNew();
    c.host.DocumentChanged({});
}

// The file a command reads: the one that arrived, or the Open dialog's.
std::optional<std::string> OpenFileName(CommandContext& c) {
    return c.givenFile ? c.givenFile : c.host.AskOpenFileName();
}

void OnFileOpen(CommandContext& c) {
    const auto path = OpenFileName(c);
    const OpenStatus status = path ? c.session.OpenPictureFile(*path) : OpenStatus::Unreadable;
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
    if (path && ImportPicture(c.session, *path)) {
        c.file = *path;
        c.host.DocumentChanged({});
    } else {
        c.changedNothing = true;
    }
}

void OnExportPicture(CommandContext& c) {
    const auto path = c.host.AskSaveImageFileName();
    if (path && ExportPicture(c.session, *path)) {
        c.file = *path;
    } else {
        c.changedNothing = true;
    }
}

template <int Id> void WindowCommand(CommandContext& c) {
    c.host.WindowCommand(Id);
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
void OnEnableAbsorption(CommandContext& c) {
    c.session.OnEnableAbsorption();
}
void OnEnableEmission(CommandContext& c) {
    c.session.OnEnableEmission();
}
void OnOpenConfiguration(CommandContext& c) {
    const auto path = c.host.AskConfigurationFileName();
    if (path && c.session.OnOpenConfiguration(*path)) {
        c.file = *path;
    } else {
        c.changedNothing = true;
    }
}

using S = BatchShape;

constexpr auto D0 = ParamDialog::None;
constexpr CommandResult (*kGate)(BatchStepContext&) = nullptr;

// Rows with a batch step come first, in the order --help lists the steps.
// A filter is one row: its parameters (with their dialog), its operation (the
// document's filter on zone B and the accepted values) run by
// RunOperationCommand, and its step. A long command has a job instead of an
// operation, run by RunJobCommand.
const std::array kRows{
    // clang-format off
    CommandRow{cmd::kFileOpen, "&Open...\tCtrl+O", "Ctrl+O", "Open an existing document", "Open",
               nullptr, nullptr, {}, D0, 0, nullptr, OnFileOpen,
               {.option = "--open", .shape = S::File, .action = kGate,
                .help = "File > Open of FILE", .record = RecordOpened}, "open"},
    CommandRow{cmd::kImportPicture, nullptr, nullptr, "Import a picture", "Import",
               nullptr, nullptr, {}, D0, 0, nullptr, OnImportPicture,
               {.option = "--import", .shape = S::File, .action = kGate,
                .help = "put the picture of FILE, in any format read (PNG, JPEG, GIF, BMP, ...), "
                        "into zone A as File > Open would",
                .record = RecordImported}, nullptr},
    CommandRow{cmd::kFileNew, "&New\tCtrl+N", "Ctrl+N", "Create a new document", "New",
               nullptr, nullptr, {}, D0, 0, nullptr, OnFileNew,
               {.option = "--new", .shape = S::None, .action = kGate, .help = "File > New",
                .record = RecordNew}, "new"},
    CommandRow{cmd::kSelect, "Selec&t", nullptr, "Select a part of image", "Select",
               nullptr, SelectModeOn, {}, D0, 0, nullptr, OnSelect,
               {.option = "--click", .shape = S::Integers, .action = ClickAt,
                .help = "select mode on, then a left-button press and release at view point "
                        "(X, Y), view not scrolled; a point outside zone A is ignored",
                .integers = kPointIntegers, .record = RecordNothing}, "select"},
    CommandRow{cmd::kSaveImage, "&Save Image...", nullptr, "Save resulting image", "Save image",
               ZoneCEmpty, nullptr, {}, D0, 0, nullptr, OnSaveImage,
               {"--save", S::File, kGate, "File > Save Image of zone C to FILE"}, "save-image"},
    CommandRow{cmd::kExportPicture, nullptr, nullptr, "Export the resulting image", "Export",
               ZoneCEmpty, nullptr, {}, D0, 0, nullptr, OnExportPicture,
               {"--export", S::File, kGate,
                "write zone C to FILE in the format its extension names (png, jpg, bmp, ...)"},
               nullptr},
    CommandRow{cmd::kDesaturate, "De&saturate", nullptr, "Desaturate image", "Desaturate",
               nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.Desaturate(); },
               RunOperationCommand,
               {"--desaturate", S::None, kGate, "Edit > Desaturate: zone B, grey, into zone C"},
               "desaturate"},
    CommandRow{cmd::kInvert, "&Invert", nullptr, "Invert image", "Invert",
               nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.Invert(); }, RunOperationCommand,
               {"--invert", S::None, kGate, "Edit > Invert: zone B, inverted, into zone C"},
               "invert"},
    CommandRow{cmd::kOrderedDithering, "&Ordered Dithering", nullptr, "Ordered dithering",
               "Ordered dithering", nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.OrderedDither(); },
               RunOperationCommand,
               {"--ordered-dithering", S::None, kGate,
                "Edit > Ordered Dithering: zone B, each channel 0 or 255, into zone C"},
               "ordered-dithering"},
    CommandRow{cmd::kFloydSteinberg, "&Floyd-Steinberg Dithering...", nullptr,
               "Floyd-Stainberg dithering", "Floyd-Stainberg dithering", nullptr, nullptr,
               kDitherLevelsParams, ParamDialog::DitherLevels, 0,
               [](CCorvaneDoc& doc, std::span<const int> levels) {
                   doc.FloydSteinbergDither(levels[0], levels[1], levels[2]);
               },
               RunOperationCommand,
               {"--floyd-steinberg", S::Integers, kGate,
                "Edit > Floyd-Steinberg Dithering with R, G and B levels per channel"},
               "floyd-steinberg"},
    CommandRow{cmd::kDouble, "&Double", nullptr, "Double image", "Double",
               nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.DoubleSize(); },
               RunOperationCommand,
               {"--double", S::None, kGate,
                "Edit > Double: zone B at twice its size, its centre at most 350 x 350, "
                "into zone C"}, "double"},
    // Roberts and Sobel share one remembered threshold.
    CommandRow{cmd::kRoberts, "Find Ed&ges (Roberts)...", nullptr,
               "Find edges using Roberts operator", "Find edges (Roberts)", nullptr, nullptr,
               kEdgeThresholdParams, ParamDialog::EdgeThreshold, 0,
               [](CCorvaneDoc& doc, std::span<const int> threshold) {
                   doc.FindEdgesRoberts(threshold[0]);
               },
               RunOperationCommand,
               {"--roberts", S::Integers, kGate, "Edit > Find Edges (Roberts) with threshold T"},
               "roberts"},
    CommandRow{cmd::kSobel, "Find Edges (Sobel)...", nullptr, "Find edges using Sobel operator",
               "Find edges (Sobel)", nullptr, nullptr,
               kEdgeThresholdParams, ParamDialog::EdgeThreshold, cmd::kRoberts,
               [](CCorvaneDoc& doc, std::span<const int> threshold) {
                   doc.FindEdgesSobel(threshold[0]);
               },
               RunOperationCommand,
               {"--sobel", S::Integers, kGate, "Edit > Find Edges (Sobel) with threshold T"},
               "sobel"},
    CommandRow{cmd::kBlur, "&Blur", nullptr, "Blur image", "Blur",
               nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.Blur(); }, RunOperationCommand,
               {"--blur", S::None, kGate, "Edit > Blur: zone B, blurred, into zone C"}, "blur"},
    CommandRow{cmd::kSharpen, "S&harpen", nullptr, "Sharpen image", "Sharpen",
               nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.Sharpen(); }, RunOperationCommand,
               {"--sharpen", S::None, kGate, "Edit > Sharpen: zone B, sharpened, into zone C"},
               "sharpen"},
    CommandRow{cmd::kEmboss, "&Emboss", nullptr, "Emboss", "Emboss",
               nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.Emboss(); }, RunOperationCommand,
               {"--emboss", S::None, kGate,
                "Edit > Emboss: zone B, grey and embossed, into zone C"}, "emboss"},
    CommandRow{cmd::kWatercolor, "&Watercolor", nullptr, "Watercolor", "Watercolor",
               nullptr, nullptr, {}, D0, 0,
               [](CCorvaneDoc& doc, std::span<const int>) { doc.Watercolor(); },
               RunOperationCommand,
               {"--watercolor", S::None, kGate,
                "Edit > Watercolor: zone B, median-smoothed and sharpened, into zone C"},
               "watercolor"},
    CommandRow{cmd::kCopyRight, "Copy &Right", nullptr, "Copy image from zone B to zone C",
               "Copy right", nullptr, nullptr, {}, D0, 0, nullptr, OnCopyRight,
               {"--copy-right", S::None, kGate, "Edit > Copy Right: zone B into zone C"},
               "copy-right"},
    CommandRow{cmd::kCopyLeft, "Copy &Left", nullptr, "Copy image from zone C to zone B",
               "Copy left", nullptr, nullptr, {}, D0, 0, nullptr, OnCopyLeft,
               {"--copy-left", S::None, kGate, "Edit > Copy Left: zone C into zone B"},
               "copy-left"},
    CommandRow{cmd::kEnableAbsorption, "Enable Absorbtion", nullptr, "Enable light absorbtion",
               "Enable absorbtion", NoConfiguration, AbsorptionOn, {}, D0, 0, nullptr,
               OnEnableAbsorption,
               {"--absorption", S::Switch, SetSwitch,
                "set Edit > Enable Absorbtion (needs a loaded configuration)"}, "absorption"},
    CommandRow{cmd::kEnableEmission, "Enable Emission", nullptr, "Enable light emission",
               "Enable emission", NoConfiguration, EmissionOn, {}, D0, 0, nullptr, OnEnableEmission,
               {"--emission", S::Switch, SetSwitch,
                "set Edit > Enable Emission (needs a loaded configuration)"}, "emission"},
    CommandRow{cmd::kOpenConfiguration, "&Open Configuration...", nullptr,
               "Open an existing configuration file", "Open configuration",
               nullptr, nullptr, {}, D0, 0, nullptr, OnOpenConfiguration,
               {"--config", S::File, kGate,
                "Edit > Open Configuration of FILE: the volume's transfer functions and charges"},
               "open-configuration"},
    CommandRow{cmd::kRenderVolume, "Render &Volume...", nullptr, "Render volume", "Render volume",
               CannotRender, nullptr, kLayerParams, ParamDialog::Layers, 0, nullptr, RunJobCommand,
               {"--render", S::Integers, kGate,
                "Edit > Render Volume with X, Y and Z layers, which become the remembered "
                "layer counts; zone B, seen through the volume, into zone C"}, "render-volume",
               {"Rendering volume",
                [](const CCorvaneDoc& doc, std::span<const int> layers, Raster& target,
                   JobProgress& progress) {
                    return doc.RenderVolumeTo(target, layers[0], layers[1], layers[2], &progress);
                }}},
    // Commands of the window only: no batch step.
    CommandRow{cmd::kFileMru1, "Recent File", nullptr, "Open this document", nullptr,
               nullptr, nullptr, {}, D0, 0, nullptr, WindowCommand<cmd::kFileMru1>, {}, nullptr},
    CommandRow{cmd::kAppExit, "E&xit", nullptr, "Quit the application; prompts to save documents",
               "Exit", nullptr, nullptr, {}, D0, 0, nullptr, WindowCommand<cmd::kAppExit>, {},
               nullptr},
    CommandRow{cmd::kViewToolbar, "&Toolbar", nullptr, "Show or hide the toolbar",
               "Toggle ToolBar", nullptr, nullptr, {}, D0, 0, nullptr,
               WindowCommand<cmd::kViewToolbar>, {}, nullptr},
    CommandRow{cmd::kViewStatusBar, "&Status Bar", nullptr, "Show or hide the status bar",
               "Toggle StatusBar", nullptr, nullptr, {}, D0, 0, nullptr,
               WindowCommand<cmd::kViewStatusBar>, {}, nullptr},
    CommandRow{cmd::kAppAbout, "&About Corvane...", nullptr,
               "Display program information and version", "About",
               nullptr, nullptr, {}, D0, 0, nullptr, WindowCommand<cmd::kAppAbout>, {}, "about"},
    // Accelerators only: the frame has no panes, so both do nothing.
    CommandRow{cmd::kNextPane, nullptr, "F6", "Switch to the next window pane", "Next Pane",
               nullptr, nullptr, {}, D0, 0, nullptr, WindowCommand<cmd::kNextPane>, {}, nullptr},
    CommandRow{cmd::kPrevPane, nullptr, "Shift+F6", "Switch back to the previous window pane",
               "Previous Pane", nullptr, nullptr, {}, D0, 0, nullptr,
               WindowCommand<cmd::kPrevPane>, {}, nullptr},
    // clang-format on
};

constexpr std::array kFileMenu{cmd::kFileNew, cmd::kFileOpen,  kSeparator, cmd::kFileMru1,
                               kSeparator,    cmd::kSaveImage, kSeparator, cmd::kAppExit};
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

const std::array kMenus{
    MenuLayout{"&File", kFileMenu},
    MenuLayout{"&Edit", kEditMenu},
    MenuLayout{"&View", kViewMenu},
    MenuLayout{"&Help", kHelpMenu},
};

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

std::span<const CommandRow> CommandTable() {
    return kRows;
}

const CommandRow* FindCommand(int id) {
    for (const CommandRow& row : kRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

bool IsWindowCommand(const CommandRow& row) {
    return row.step.option == nullptr;
}

const char* CommandDisabledReason(const CommandRow& row, const CorvaneSession& session) {
    return row.disabledReason ? row.disabledReason(session) : nullptr;
}

bool IsCommandEnabled(const CommandRow& row, const CorvaneSession& session) {
    return CommandDisabledReason(row, session) == nullptr;
}

bool IsCommandChecked(const CommandRow& row, const CorvaneSession& session) {
    return row.checked && row.checked(session);
}

std::string CommandDisplayName(const CommandRow& row) {
    std::string name;
    for (const char* p = row.menuText ? row.menuText : row.tooltip; p && *p && *p != '\t'; ++p) {
        if (*p != '&') {
            name += *p;
        }
    }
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

void RunOperationCommand(CommandContext& context) {
    const CommandRow* row = context.row;
    if (!row || !row->operation) {
        throw std::logic_error("command without an operation");
    }
    RunCommandWithParameters(context, row->operation);
}

void RunJobCommand(CommandContext& context) {
    const CommandRow* row = context.row;
    if (!row || !row->job.work) {
        throw std::logic_error("command without a job");
    }
    const JobColumn& job = row->job;
    RunCommandWithParameters(context, [&](CCorvaneDoc& doc, std::span<const int> values) {
        Raster result = doc.m_zoneC;
        bool completed = false;
        const bool kept = context.host.RunWithProgress(job.title, [&](JobProgress& progress) {
            completed = job.work(doc, values, result, progress);
        });
        if (kept && completed) {
            doc.m_zoneC = std::move(result);
        } else {
            context.changedNothing = true;
        }
    });
}

void ReportImproperArgument() {
    showMessage(kImproperArgumentText, MessageIcon::Stop);
}

void ReportOutOfMemory() {
    showMessage(kOutOfMemoryText, MessageIcon::Stop);
}

CommandResult ExecuteCommand(const CommandRow& row, CommandContext& context) {
    if (!IsCommandEnabled(row, context.session)) {
        return CommandResult::NotAvailable;
    }
    CommandContext running{context.session, context.host, &row};
    running.givenFile = context.givenFile;
    const bool finished = RunGuarded([&] { row.handler(running); });
    context.openStatus = running.openStatus;
    const CommandResult result = finished ? CommandResult::Done : CommandResult::Failed;
    if (ScriptRecorder* recorder = context.session.GetRecorder()) {
        RecordCommand(*recorder, running, result);
    }
    return result;
}

CommandResult ExecuteCommand(int id, CommandContext& context) {
    const CommandRow* row = FindCommand(id);
    return row ? ExecuteCommand(*row, context) : CommandResult::NotAvailable;
}
