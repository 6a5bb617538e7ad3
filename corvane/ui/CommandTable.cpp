#include "ui/CommandTable.h"

#include "filters/Dithering.h"
#include "filters/EdgeDetection.h"
#include "store/MessageSink.h"
#include "ui/CommandIds.h"
#include "ui/CorvaneSession.h"
#include "volume/VolumeParams.h"

#include <algorithm>
#include <array>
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

void OnFileNew(CommandContext& c) {
    c.session.OnFileNew();
    c.host.DocumentChanged({});
}

void OnFileOpen(CommandContext& c) {
    const auto path = c.host.AskOpenFileName();
    if (path && c.session.OpenDocumentFile(*path)) {
        c.host.DocumentChanged(*path);
    }
}

void OnSaveImage(CommandContext& c) {
    const auto path = c.host.AskSaveImageFileName();
    if (path) {
        c.session.OnSaveImage(*path);
    }
}

template <int Id> void WindowCommand(CommandContext& c) {
    c.host.WindowCommand(Id);
}

constexpr auto kWindowHandlers =
    std::array{&WindowCommand<cmd::kFileMru1>,    &WindowCommand<cmd::kAppExit>,
               &WindowCommand<cmd::kViewToolbar>, &WindowCommand<cmd::kViewStatusBar>,
               &WindowCommand<cmd::kAppAbout>,    &WindowCommand<cmd::kNextPane>,
               &WindowCommand<cmd::kPrevPane>};

void OnDesaturate(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.Desaturate(); });
}
void OnInvert(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.Invert(); });
}
void OnOrderedDithering(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.OrderedDither(); });
}
void OnFloydSteinberg(CommandContext& c) {
    CorvaneSession& s = c.session;
    RunParameterCommand(c, cmd::kFloydSteinberg,
                        {&s.m_ditherRedLevels, &s.m_ditherGreenLevels, &s.m_ditherBlueLevels},
                        [&s](CCorvaneDoc& doc) {
                            doc.FloydSteinbergDither(s.m_ditherRedLevels, s.m_ditherGreenLevels,
                                                     s.m_ditherBlueLevels);
                        });
}
void OnDouble(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.DoubleSize(); });
}
// Roberts and Sobel share one remembered threshold.
void OnRoberts(CommandContext& c) {
    CorvaneSession& s = c.session;
    RunParameterCommand(c, cmd::kRoberts, {&s.m_edgeThreshold},
                        [&s](CCorvaneDoc& doc) { doc.FindEdgesRoberts(s.m_edgeThreshold); });
}
void OnSobel(CommandContext& c) {
    CorvaneSession& s = c.session;
    RunParameterCommand(c, cmd::kSobel, {&s.m_edgeThreshold},
                        [&s](CCorvaneDoc& doc) { doc.FindEdgesSobel(s.m_edgeThreshold); });
}
void OnBlur(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.Blur(); });
}
void OnSharpen(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.Sharpen(); });
}
void OnEmboss(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.Emboss(); });
}
void OnWatercolor(CommandContext& c) {
    c.session.RunFilterCommand([](CCorvaneDoc& doc) { doc.Watercolor(); });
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
    if (const auto path = c.host.AskConfigurationFileName()) {
        c.session.OnOpenConfiguration(*path);
    }
}

// The render goes through the host (in the window: on another thread behind a
// progress dialog) into a copy of zone C, which becomes zone C only when the
// render completed: a cancelled or failed render leaves zone C exactly as it
// was, so the picture on the screen is still the one a save writes.
void RenderThroughHost(CommandHost& host, CCorvaneDoc& doc, int nx, int ny, int nz) {
    Raster result = doc.m_zoneC;
    bool completed = false;
    const bool kept = host.RunWithProgress([&](RenderProgress& progress) {
        completed = doc.RenderVolumeTo(result, nx, ny, nz, &progress);
    });
    if (kept && completed) {
        doc.m_zoneC = std::move(result);
    }
}

void OnRenderVolume(CommandContext& c) {
    CorvaneSession& s = c.session;
    RunParameterCommand(c, cmd::kRenderVolume, {&s.m_layersX, &s.m_layersY, &s.m_layersZ},
                        [&](CCorvaneDoc& doc) {
                            RenderThroughHost(c.host, doc, s.m_layersX, s.m_layersY, s.m_layersZ);
                        });
}

// Handlers left nullptr belong to operations that the program does not offer
// yet; the gate reports them as not available. A filter's handler calls its
// document operation through CorvaneSession::RunFilterCommand, or through
// RunParameterCommand when its row declares parameters.
const std::array kRows{
    // clang-format off
    // File
    CommandRow{cmd::kFileNew, "&New\tCtrl+N", "Ctrl+N", "Create a new document", "New",
               nullptr, nullptr, {}, OnFileNew},
    CommandRow{cmd::kFileOpen, "&Open...\tCtrl+O", "Ctrl+O", "Open an existing document", "Open",
               nullptr, nullptr, {}, OnFileOpen},
    CommandRow{cmd::kFileMru1, "Recent File", nullptr, "Open this document", nullptr,
               nullptr, nullptr, {}, WindowCommand<cmd::kFileMru1>},
    CommandRow{cmd::kSaveImage, "&Save Image...", nullptr, "Save resulting image", "Save image",
               ZoneCEmpty, nullptr, {}, OnSaveImage},
    CommandRow{cmd::kAppExit, "E&xit", nullptr, "Quit the application; prompts to save documents",
               "Exit", nullptr, nullptr, {}, WindowCommand<cmd::kAppExit>},
    // Edit
    CommandRow{cmd::kDesaturate, "De&saturate", nullptr, "Desaturate image", "Desaturate",
               nullptr, nullptr, {}, OnDesaturate},
    CommandRow{cmd::kInvert, "&Invert", nullptr, "Invert image", "Invert",
               nullptr, nullptr, {}, OnInvert},
    CommandRow{cmd::kOrderedDithering, "&Ordered Dithering", nullptr, "Ordered dithering",
               "Ordered dithering", nullptr, nullptr, {}, OnOrderedDithering},
    CommandRow{cmd::kFloydSteinberg, "&Floyd-Steinberg Dithering...", nullptr,
               "Floyd-Stainberg dithering", "Floyd-Stainberg dithering",
               nullptr, nullptr, kDitherLevelsParams, OnFloydSteinberg},
    CommandRow{cmd::kDouble, "&Double", nullptr, "Double image", "Double",
               nullptr, nullptr, {}, OnDouble},
    CommandRow{cmd::kRoberts, "Find Ed&ges (Roberts)...", nullptr,
               "Find edges using Roberts operator", "Find edges (Roberts)",
               nullptr, nullptr, kEdgeThresholdParams, OnRoberts},
    CommandRow{cmd::kSobel, "Find Edges (Sobel)...", nullptr, "Find edges using Sobel operator",
               "Find edges (Sobel)", nullptr, nullptr, kEdgeThresholdParams, OnSobel},
    CommandRow{cmd::kBlur, "&Blur", nullptr, "Blur image", "Blur",
               nullptr, nullptr, {}, OnBlur},
    CommandRow{cmd::kSharpen, "S&harpen", nullptr, "Sharpen image", "Sharpen",
               nullptr, nullptr, {}, OnSharpen},
    CommandRow{cmd::kEmboss, "&Emboss", nullptr, "Emboss", "Emboss",
               nullptr, nullptr, {}, OnEmboss},
    CommandRow{cmd::kWatercolor, "&Watercolor", nullptr, "Watercolor", "Watercolor",
               nullptr, nullptr, {}, OnWatercolor},
    CommandRow{cmd::kCopyRight, "Copy &Right", nullptr, "Copy image from zone B to zone C",
               "Copy right", nullptr, nullptr, {}, OnCopyRight},
    CommandRow{cmd::kCopyLeft, "Copy &Left", nullptr, "Copy image from zone C to zone B",
               "Copy left", nullptr, nullptr, {}, OnCopyLeft},
    CommandRow{cmd::kSelect, "Selec&t", nullptr, "Select a part of image", "Select",
               nullptr, SelectModeOn, {}, OnSelect},
    CommandRow{cmd::kOpenConfiguration, "&Open Configuration...", nullptr,
               "Open an existing configuration file", "Open configuration",
               nullptr, nullptr, {}, OnOpenConfiguration},
    CommandRow{cmd::kEnableAbsorption, "Enable Absorbtion", nullptr, "Enable light absorbtion",
               "Enable absorbtion", NoConfiguration, AbsorptionOn, {}, OnEnableAbsorption},
    CommandRow{cmd::kEnableEmission, "Enable Emission", nullptr, "Enable light emission",
               "Enable emission", NoConfiguration, EmissionOn, {}, OnEnableEmission},
    CommandRow{cmd::kRenderVolume, "Render &Volume...", nullptr, "Render volume", "Render volume",
               CannotRender, nullptr, kLayerParams, OnRenderVolume},
    // View
    CommandRow{cmd::kViewToolbar, "&Toolbar", nullptr, "Show or hide the toolbar",
               "Toggle ToolBar", nullptr, nullptr, {}, WindowCommand<cmd::kViewToolbar>},
    CommandRow{cmd::kViewStatusBar, "&Status Bar", nullptr, "Show or hide the status bar",
               "Toggle StatusBar", nullptr, nullptr, {}, WindowCommand<cmd::kViewStatusBar>},
    // Help
    CommandRow{cmd::kAppAbout, "&About Corvane...", nullptr,
               "Display program information and version", "About",
               nullptr, nullptr, {}, WindowCommand<cmd::kAppAbout>},
    // Accelerators only: the frame has no panes, so both do nothing.
    CommandRow{cmd::kNextPane, nullptr, "F6", "Switch to the next window pane", "Next Pane",
               nullptr, nullptr, {}, WindowCommand<cmd::kNextPane>},
    CommandRow{cmd::kPrevPane, nullptr, "Shift+F6", "Switch back to the previous window pane",
               "Previous Pane", nullptr, nullptr, {}, WindowCommand<cmd::kPrevPane>},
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
    return std::find(kWindowHandlers.begin(), kWindowHandlers.end(), row.handler) !=
           kWindowHandlers.end();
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

void RunParameterCommand(CommandContext& context, int id, std::initializer_list<int*> remembered,
                         const std::function<void(CCorvaneDoc&)>& operation) {
    const CommandRow* row = FindCommand(id);
    if (!row || row->params.size() != remembered.size()) {
        throw std::logic_error("command " + std::to_string(id) +
                               ": remembered values do not match its parameters");
    }
    context.session.RunFilterCommand(operation, [&] {
        std::vector<int> values;
        for (const int* member : remembered) {
            values.push_back(*member);
        }
        if (!context.host.FillParameters(id, row->params, values)) {
            return false;
        }
        auto value = values.begin();
        for (int* member : remembered) {
            *member = *value++;
        }
        return true;
    });
}

void ReportImproperArgument() {
    showMessage(kImproperArgumentText, MessageIcon::Stop);
}

void ReportOutOfMemory() {
    showMessage(kOutOfMemoryText, MessageIcon::Stop);
}

CommandResult ExecuteCommand(const CommandRow& row, CommandContext& context) {
    if (!row.handler || !IsCommandEnabled(row, context.session)) {
        return CommandResult::NotAvailable;
    }
    const bool finished = RunGuarded([&] { row.handler(context); });
    return finished ? CommandResult::Done : CommandResult::Failed;
}

CommandResult ExecuteCommand(int id, CommandContext& context) {
    const CommandRow* row = FindCommand(id);
    return row ? ExecuteCommand(*row, context) : CommandResult::NotAvailable;
}
