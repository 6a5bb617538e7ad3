#include "ui/CommandTable.h"

#include "store/MessageSink.h"
#include "ui/CommandIds.h"
#include "ui/CorvaneSession.h"

#include <array>

namespace {

// --- enable and check rules -------------------------------------------------

const char* ZoneCEmpty(const CorvaneSession& s) {
    const CCorvaneDoc* doc = s.GetDocument();
    if (!doc) {
        return "there is no document";
    }
    const Raster& c = doc->m_zoneC;
    return c.GetWidth() >= 1 && c.GetHeight() >= 1 ? nullptr : "zone C is empty";
}

const char* NoConfiguration(const CorvaneSession& s) {
    const CCorvaneDoc* doc = s.GetDocument();
    if (!doc) {
        return "there is no document";
    }
    return doc->m_configLoaded ? nullptr : "no configuration is loaded";
}

const char* CannotRender(const CorvaneSession& s) {
    if (const char* why = NoConfiguration(s)) {
        return why;
    }
    const Raster& b = s.GetDocument()->m_zoneB;
    return b.GetWidth() > 0 && b.GetHeight() > 0 ? nullptr : "zone B is empty";
}

bool SelectModeOn(const CorvaneSession& s) {
    return s.m_selectMode;
}

bool AbsorptionOn(const CorvaneSession& s) {
    return s.GetDocument() && s.GetDocument()->m_absorptionEnabled;
}

bool EmissionOn(const CorvaneSession& s) {
    return s.GetDocument() && s.GetDocument()->m_emissionEnabled;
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

void OnDesaturate(CommandContext& c) {
    c.session.OnDesaturate();
}
void OnInvert(CommandContext& c) {
    c.session.OnInvert();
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

using T = CommandTarget;

// Handlers left nullptr belong to operations that the program does not offer
// yet: each is wired here, to a session member following the filter command
// protocol (CorvaneSession::RunFilterCommand), when its operation exists.
const std::array kRows{
    // clang-format off
    // File
    CommandRow{cmd::kFileNew, "&New\tCtrl+N", "Ctrl+N", "Create a new document", "New",
               T::Application, nullptr, nullptr, OnFileNew},
    CommandRow{cmd::kFileOpen, "&Open...\tCtrl+O", "Ctrl+O", "Open an existing document", "Open",
               T::Application, nullptr, nullptr, OnFileOpen},
    CommandRow{cmd::kFileMru1, "Recent File", nullptr, "Open this document", nullptr,
               T::Application, nullptr, nullptr, WindowCommand<cmd::kFileMru1>},
    CommandRow{cmd::kSaveImage, "&Save Image...", nullptr, "Save resulting image", "Save image",
               T::Document, ZoneCEmpty, nullptr, OnSaveImage},
    CommandRow{cmd::kAppExit, "E&xit", nullptr, "Quit the application; prompts to save documents",
               "Exit", T::Application, nullptr, nullptr, WindowCommand<cmd::kAppExit>},
    // Edit
    CommandRow{cmd::kDesaturate, "De&saturate", nullptr, "Desaturate image", "Desaturate",
               T::View, nullptr, nullptr, OnDesaturate},
    CommandRow{cmd::kInvert, "&Invert", nullptr, "Invert image", "Invert",
               T::View, nullptr, nullptr, OnInvert},
    CommandRow{cmd::kOrderedDithering, "&Ordered Dithering", nullptr, "Ordered dithering",
               "Ordered dithering", T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kFloydSteinberg, "&Floyd-Steinberg Dithering...", nullptr,
               "Floyd-Stainberg dithering", "Floyd-Stainberg dithering",
               T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kDouble, "&Double", nullptr, "Double image", "Double",
               T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kRoberts, "Find Ed&ges (Roberts)...", nullptr,
               "Find edges using Roberts operator", "Find edges (Roberts)",
               T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kSobel, "Find Edges (Sobel)...", nullptr, "Find edges using Sobel operator",
               "Find edges (Sobel)", T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kBlur, "&Blur", nullptr, "Blur image", "Blur",
               T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kSharpen, "S&harpen", nullptr, "Sharpen image", "Sharpen",
               T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kEmboss, "&Emboss", nullptr, "Emboss", "Emboss",
               T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kWatercolor, "&Watercolor", nullptr, "Watercolor", "Watercolor",
               T::View, nullptr, nullptr, nullptr},
    CommandRow{cmd::kCopyRight, "Copy &Right", nullptr, "Copy image from zone B to zone C",
               "Copy right", T::View, nullptr, nullptr, OnCopyRight},
    CommandRow{cmd::kCopyLeft, "Copy &Left", nullptr, "Copy image from zone C to zone B",
               "Copy left", T::View, nullptr, nullptr, OnCopyLeft},
    CommandRow{cmd::kSelect, "Selec&t", nullptr, "Select a part of image", "Select",
               T::View, nullptr, SelectModeOn, OnSelect},
    CommandRow{cmd::kOpenConfiguration, "&Open Configuration...", nullptr,
               "Open an existing configuration file", "Open configuration",
               T::Document, nullptr, nullptr, nullptr},
    CommandRow{cmd::kEnableAbsorption, "Enable Absorbtion", nullptr, "Enable light absorbtion",
               "Enable absorbtion", T::View, NoConfiguration, AbsorptionOn, OnEnableAbsorption},
    CommandRow{cmd::kEnableEmission, "Enable Emission", nullptr, "Enable light emission",
               "Enable emission", T::View, NoConfiguration, EmissionOn, OnEnableEmission},
    CommandRow{cmd::kRenderVolume, "Render &Volume...", nullptr, "Render volume", "Render volume",
               T::View, CannotRender, nullptr, nullptr},
    // View
    CommandRow{cmd::kViewToolbar, "&Toolbar", nullptr, "Show or hide the toolbar",
               "Toggle ToolBar", T::Frame, nullptr, nullptr, WindowCommand<cmd::kViewToolbar>},
    CommandRow{cmd::kViewStatusBar, "&Status Bar", nullptr, "Show or hide the status bar",
               "Toggle StatusBar", T::Frame, nullptr, nullptr, WindowCommand<cmd::kViewStatusBar>},
    // Help
    CommandRow{cmd::kAppAbout, "&About Corvane...", nullptr,
               "Display program information and version", "About",
               T::Application, nullptr, nullptr, WindowCommand<cmd::kAppAbout>},
    // Accelerators only: the frame has no panes, so both do nothing.
    CommandRow{cmd::kNextPane, nullptr, "F6", "Switch to the next window pane", "Next Pane",
               T::Frame, nullptr, nullptr, WindowCommand<cmd::kNextPane>},
    CommandRow{cmd::kPrevPane, nullptr, "Shift+F6", "Switch back to the previous window pane",
               "Previous Pane", T::Frame, nullptr, nullptr, WindowCommand<cmd::kPrevPane>},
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

void ReportImproperArgument() {
    showMessage(kImproperArgumentText, MessageIcon::Stop);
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
