#include "ui/CMainFrame.h"

#include "res/ProgramIcon.h"
#include "res/ToolbarImages.h"
#include "store/MessageSink.h"
#include "ui/CCorvaneApp.h"
#include "ui/CCorvaneView.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/CorvaneSession.h"
#include "ui/PictureFiles.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* kReadyText = "Ready";

QString MenuItemText(const char* menuText) {
    const QString text = QString::fromUtf8(menuText);
    return text.section(QLatin1Char('\t'), 0, 0);
}

// Greyed menu items can be highlighted too, so their status-bar prompt still
// says what the command does; a pale bar marks the highlighted greyed item.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem && (option->state & State_Selected) &&
            !(option->state & State_Enabled)) {
            QColor bar = option->palette.color(QPalette::Active, QPalette::Highlight);
            bar.setAlpha(60);
            painter->fillRect(option->rect, bar);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// A disabled button shows its image etched: the shape in the shadow colour
// over its own white copy one pixel down and right. The style's own greying
// leaves a grey image (the render button's sphere) looking enabled.
QImage EtchedImage(const QImage& image) {
    QImage etched(image.size(), QImage::Format_ARGB32);
    etched.fill(Qt::transparent);
    for (const auto& [dx, colour] :
         {std::pair{1, qRgb(255, 255, 255)}, std::pair{0, qRgb(128, 128, 128)}}) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Light parts of the picture stay background, as on an etched button.
                if (qAlpha(p) > 0 && qGray(p) < 192 && x + dx < image.width() &&
                    y + dx < image.height()) {
                    etched.setPixel(x + dx, y + dx, colour);
                }
            }
        }
    }
    return etched;
}

} // namespace

CMainFrame::CMainFrame(CCorvaneApp& app, CorvaneSession& session)
    : m_app(app), m_session(session), m_messageSink(this) {
    m_previousSink = setMessageSink(&m_messageSink);
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame() {
    if (&messageSink() == &m_messageSink) {
        setMessageSink(m_previousSink);
    }
}

bool CMainFrame::OnCreate() {
    m_view = new CCorvaneView(m_session, this);
    setCentralWidget(m_view);
    for (const CommandRow& row : CommandTable()) {
        m_actions[row.id] = CreateAction(row);
    }
    BuildMenus();
    if (!BuildToolBar()) {
        return false;
    }
    BuildStatusBar();
    // The toolbar docks on any side and starts at the top.
    setDockNestingEnabled(true);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // Toolbar buttons follow their rules while the program is idle, menus
    // when they open.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &CMainFrame::UpdateCommandUI);
    }
    // Room for the three zones, within the screen.
    QSize size(1140, 500);
    if (const QScreen* screen = this->screen()) {
        size = size.boundedTo(screen->availableGeometry().size());
    }
    resize(size);
    UpdateTitle();
    UpdateCommandUI();
    return true;
}

QAction* CMainFrame::GetAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CMainFrame::CreateAction(const CommandRow& row) {
    auto* action = new QAction(this);
    action->setObjectName(QStringLiteral("command%1").arg(row.id));
    action->setText(row.menuText ? MenuItemText(row.menuText) : QString::fromUtf8(row.tooltip));
    if (row.key) {
        action->setShortcut(QKeySequence(QString::fromUtf8(row.key)));
    }
    action->setStatusTip(QString::fromUtf8(row.prompt));
    if (row.tooltip) {
        action->setToolTip(QString::fromUtf8(row.tooltip));
    }
    const QImage image = ToolbarImage(row.id);
    if (!image.isNull()) {
        QIcon icon(QPixmap::fromImage(image));
        icon.addPixmap(QPixmap::fromImage(EtchedImage(image)), QIcon::Disabled);
        action->setIcon(icon);
        // The images belong to the toolbar; in a menu the style would draw a
        // checked item's image sunken instead of its check mark.
        action->setIconVisibleInMenu(false);
    }
    action->setCheckable(row.checked != nullptr);
    const int id = row.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    if (!row.menuText) {
        // An accelerator without a menu item still needs a home.
        addAction(action);
    }
    return action;
}

void CMainFrame::BuildMenus() {
    std::vector<QMenu*> menus;
    for (const MenuLayout& layout : MainMenuLayout()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(layout.title));
        for (int id : layout.items) {
            if (id == kSeparator) {
                menu->addSeparator();
            } else {
                menu->addAction(GetAction(id));
            }
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        menus.push_back(menu);
    }
    // Owned by the menu bar, which outlives the menus.
    auto* style = new MenuStyle;
    style->setParent(menuBar());
    for (QMenu* menu : menus) {
        menu->setStyle(style);
    }
    m_fileMenu = menuBar()->actions().front()->menu();
    m_recentPlaceholder = GetAction(cmd::kFileMru1);
    connect(m_fileMenu, &QMenu::aboutToShow, this, &CMainFrame::RebuildRecentFileItems);
    RebuildRecentFileItems();
}

void CMainFrame::RebuildRecentFileItems() {
    for (QAction* item : m_recentItems) {
        m_fileMenu->removeAction(item);
        item->deleteLater();
    }
    m_recentItems.clear();
    const QStringList& files = m_app.GetRecentFiles().Files();
    // With no file recorded the placeholder shows, disabled.
    m_recentPlaceholder->setVisible(files.isEmpty());
    for (int i = 0; i < files.size(); ++i) {
        auto* item = new QAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])), this);
        item->setObjectName(QStringLiteral("command%1").arg(cmd::kFileMru1 + i));
        item->setStatusTip(QStringLiteral("Open this document"));
        connect(item, &QAction::triggered, this, [this, i] {
            RunGuarded([&] { m_app.OnOpenRecentFile(i); });
            UpdateCommandUI();
        });
        m_fileMenu->insertAction(m_recentPlaceholder, item);
        m_recentItems.append(item);
    }
}

bool CMainFrame::BuildToolBar() {
    m_toolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    for (int id : ToolbarLayout()) {
        if (id == kSeparator) {
            m_toolBar->addSeparator();
        } else if (QAction* action = GetAction(id)) {
            m_toolBar->addAction(action);
        } else {
            return false;
        }
    }
    return true;
}

void CMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar(); // made on first use, never null
    // "Ready" is the message pane's idle text, drawn where the prompts are.
    bar->showMessage(QString::fromLatin1(kReadyText));
    for (const char* text : {"CAP", "NUM", "SCRL"}) {
        auto* indicator = new QLabel(QString::fromLatin1(text), bar);
        indicator->setObjectName(QStringLiteral("indicator%1").arg(QString::fromLatin1(text)));
        indicator->setFrameShape(QFrame::Panel);
        indicator->setFrameShadow(QFrame::Sunken);
        // The key states cannot be read here: shown as for a key that is off.
        indicator->setEnabled(false);
        bar->addPermanentWidget(indicator);
    }
}

CommandResult CMainFrame::RunCommand(int id) {
    NoteWindowState();
    CommandContext context{m_session, *this};
    const CommandResult result = ExecuteCommand(id, context);
    UpdateCommandUI();
    return result;
}

void CMainFrame::NoteWindowState() {
    m_session.m_windowState = {.toolbarShown = m_toolBar && !m_toolBar->isHidden(),
                               .statusBarShown = !statusBar()->isHidden(),
                               .recentFiles = int(m_app.GetRecentFiles().Files().size())};
}

void CMainFrame::UpdateCommandUI() {
    NoteWindowState();
    for (const CommandRow& row : CommandTable()) {
        if (QAction* action = GetAction(row.id)) {
            action->setEnabled(IsCommandEnabled(row, m_session));
            if (action->isCheckable()) {
                action->setChecked(IsCommandChecked(row, m_session));
            }
        }
    }
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Leaving an item or a button brings the idle text back.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? QString::fromLatin1(kReadyText) : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(QString::fromStdString(m_session.GetTitle()) + QStringLiteral(" - ") +
                   QString::fromLatin1(kWindowTitle));
}

std::optional<std::string> CMainFrame::AskOpenFileName() {
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("openDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("All Files (*.*)"));
    // "*.*" means every file, also one whose name has no dot; the pattern
    // alone would hide those here.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        model->setNameFilters({QStringLiteral("*")});
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> CMainFrame::AskSaveImageFileName() {
    // No filter list and no default extension: the name is used as typed.
    // Replacing an existing file is confirmed by the dialog.
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setObjectName(QStringLiteral("saveImageDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> CMainFrame::AskConfigurationFileName() {
    // No file-type filter; the file must exist.
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("openConfigurationDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

bool CMainFrame::RunWithProgress(std::string_view what,
                                 const std::function<void(JobProgress&)>& work) {
    JobProgress progress;
    std::atomic<bool> finished{false};
    std::exception_ptr error;
    QProgressDialog dialog(QString::fromUtf8(what.data(), qsizetype(what.size())) +
                               QStringLiteral("..."),
                           QStringLiteral("Cancel"), 0, 100, this);
    dialog.setObjectName(QStringLiteral("renderProgressDialog"));
    dialog.setWindowTitle(QString::fromUtf8(kWindowTitle));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    bool cancelled = false;
    // Cancel and Escape stop the job at once; the render notices within a
    // line of its grid.
    connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        cancelled = true;
        progress.Cancel();
        dialog.reject();
    });
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dialog, [&] {
        dialog.setValue(progress.Percent());
        if (finished.load()) {
            dialog.accept();
        }
    });
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        finished.store(true);
    });
    poll.start(20);
    if (dialog.exec() != QDialog::Accepted) {
        cancelled = true;
        progress.Cancel();
    }
    poll.stop();
    worker.join();
    if (cancelled) {
        return false;
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return true;
}

bool CMainFrame::FillParameters(const CommandRow& row, std::span<int> values) {
    if (!row.dialog) {
        throw std::logic_error("no dialog for command " + std::to_string(row.id));
    }
    return row.dialog(this, row.params, values);
}

namespace {

// Keeps the messages shown while it exists, to be shown later or dropped.
class HeldMessages : public MessageSink {
public:
    HeldMessages() : m_previous(setMessageSink(this)) {}
    ~HeldMessages() override { setMessageSink(m_previous); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    void showMessage(const std::string& text, MessageIcon icon) override {
        m_held.emplace_back(text, icon);
    }
    // Restores the sink before and shows the held messages through it.
    void Release() {
        setMessageSink(m_previous);
        for (const auto& [text, icon] : m_held) {
            ::showMessage(text, icon);
        }
        m_held.clear();
    }

private:
    MessageSink* m_previous;
    std::vector<std::pair<std::string, MessageIcon>> m_held;
};

// The first local file of a drag, or an empty string.
QString DraggedFile(const QMimeData* data) {
    if (!data) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString file = DraggedFile(event->mimeData());
    if (file.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    const std::string path = QFile::encodeName(file).toStdString();
    // Through the gate, as the menu's Open and Import: it records what arrived.
    bool import = true;
    if (QFileInfo(file).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0) {
        // Open's refusal is shown only if the import cannot take the file
        // either (an 8-bit or 32-bit BMP it can): then the import says why.
        HeldMessages held;
        CommandContext open{m_session, *this};
        open.givenFile = path;
        ExecuteCommand(cmd::kFileOpen, open);
        import = open.openStatus == OpenStatus::Refused;
        if (!import) {
            held.Release();
        }
    }
    if (import) {
        // The title follows the document; the recent-file list, which
        // reopens BMP files, does not take the file.
        CommandContext importing{m_session, *this};
        importing.givenFile = path;
        ExecuteCommand(cmd::kImportPicture, importing);
        DocumentChanged({});
    }
    UpdateCommandUI();
}

void CMainFrame::DocumentChanged(const std::string& openedPath) {
    UpdateTitle();
    if (!openedPath.empty()) {
        m_app.GetRecentFiles().Add(QString::fromStdString(openedPath));
        RebuildRecentFileItems();
    }
}

void CMainFrame::WindowCommand(int id) {
    switch (id) {
    case cmd::kAppExit:
        close();
        break;
    case cmd::kAppAbout:
        m_app.OnAppAbout();
        break;
    case cmd::kViewToolbar:
        m_toolBar->setVisible(m_toolBar->isHidden());
        break;
    case cmd::kViewStatusBar:
        statusBar()->setVisible(statusBar()->isHidden());
        break;
    case cmd::kFileMru1:
        m_app.OnOpenRecentFile(0);
        break;
    default:
        // Next Pane and Previous Pane: the frame has no panes.
        break;
    }
}
