#include "ui/CMainFrame.h"

#include "res/ToolbarImages.h"
#include "ui/CCorvaneApp.h"
#include "ui/CCorvaneView.h"
#include "ui/CommandIds.h"
#include "ui/CorvaneSession.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <stdexcept>

namespace {

QString MenuItemText(const char* menuText) {
    const QString text = QString::fromUtf8(menuText);
    return text.section(QLatin1Char('\t'), 0, 0);
}

} // namespace

CMainFrame::CMainFrame(CCorvaneApp& app, CorvaneSession& session)
    : m_app(app), m_session(session), m_messageSink(this) {
    m_previousSink = setMessageSink(&m_messageSink);
    setWindowIcon(QIcon(QPixmap::fromImage(MainIconImage(32))));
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
    if (!BuildToolBar() || !BuildStatusBar()) {
        return false;
    }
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
        action->setIcon(QIcon(QPixmap::fromImage(image)));
        // The images belong to the toolbar; in a menu the style would draw a
        // checked item's image sunken instead of its check mark.
        action->setIconVisibleInMenu(false);
    }
    action->setCheckable(row.checked != nullptr || row.id == cmd::kViewToolbar ||
                         row.id == cmd::kViewStatusBar);
    const int id = row.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    if (!row.menuText) {
        // An accelerator without a menu item still needs a home.
        addAction(action);
    }
    return action;
}

void CMainFrame::BuildMenus() {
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

bool CMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    if (!bar) {
        return false;
    }
    // The message pane: prompts cover it while a command is highlighted.
    auto* ready = new QLabel(QStringLiteral("Ready"), bar);
    ready->setObjectName(QStringLiteral("readyPane"));
    bar->addWidget(ready, 1);
    for (const char* text : {"CAP", "NUM", "SCRL"}) {
        auto* indicator = new QLabel(QString::fromLatin1(text), bar);
        indicator->setObjectName(QStringLiteral("indicator%1").arg(QString::fromLatin1(text)));
        indicator->setFrameShape(QFrame::Panel);
        indicator->setFrameShadow(QFrame::Sunken);
        // The key states cannot be read here: shown as for a key that is off.
        indicator->setEnabled(false);
        bar->addPermanentWidget(indicator);
    }
    return true;
}

CommandResult CMainFrame::RunCommand(int id) {
    CommandContext context{m_session, *this};
    const CommandResult result = ExecuteCommand(id, context);
    UpdateCommandUI();
    return result;
}

void CMainFrame::UpdateCommandUI() {
    for (const CommandRow& row : CommandTable()) {
        QAction* action = GetAction(row.id);
        if (!action) {
            continue;
        }
        switch (row.id) {
        case cmd::kViewToolbar:
            action->setChecked(m_toolBar && !m_toolBar->isHidden());
            break;
        case cmd::kViewStatusBar:
            action->setChecked(!statusBar()->isHidden());
            break;
        case cmd::kFileMru1:
            action->setEnabled(!m_app.GetRecentFiles().Files().isEmpty());
            continue;
        default:
            if (action->isCheckable()) {
                action->setChecked(IsCommandChecked(row, m_session));
            }
            break;
        }
        action->setEnabled(IsCommandEnabled(row, m_session));
    }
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

bool CMainFrame::FillParameters(int commandId, ParamList /*params*/, std::span<int> /*values*/) {
    // One case per command with parameters: its dialog, preset from values,
    // e.g. return CCorvane_SomeDialog(this).AskIntegers(kSomeEdits, params, values);
    switch (commandId) {
    default:
        throw std::logic_error("no dialog for command " + std::to_string(commandId));
    }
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
