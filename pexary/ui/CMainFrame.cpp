/*
 * Builds the menus, toolbar and status bar and turns clicks, accelerator keys and finished mouse
 * selections into command ids. A menu item and a toolbar button with the same id share one QAction
 * from actions_, whose trigger leads to OnCommand; that runs the command, saves a changed
 * recent-file list and refreshes the actions from the session. Keys come in through an event
 * filter on the whole application. While a command runs, it can call back into the window for file
 * names, parameters, a progress dialog or showing and hiding the bars.
 */
#include "ui/CMainFrame.h"

#include "res/ProgramIcon.h"
#include "res/Strings.h"
#include "res/ToolbarImages.h"
#include "ui/CAboutDlg.h"
#include "ui/CPexaryApp.h"
#include "ui/CPexaryDocManager.h"
#include "ui/CPexaryView.h"
#include "ui/CommandActions.h"
#include "ui/CommandIds.h"
#include "ui/ProgressWorker.h"
#include "ui/Session.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>

#include <stdexcept>
#include <vector>

namespace {

// X11 modifier bits in a key event's native state.
constexpr quint32 kX11LockMask = 0x02;
// This is the Mod2 bit; Num Lock sits there by the usual keyboard maps, not by the X11 protocol
// itself.
constexpr quint32 kX11NumLockMask = 0x10;

// The order Caps, Num, Scroll is shared with indicators_, locks_ and the key list in
// trackLockKeys; change all of them together.
const char* const kIndicatorTexts[3] = {kIndicatorCaps, kIndicatorNum, kIndicatorScroll};

// A recent file as the menu shows it: long paths keep their first folder and
// the file's name.
QString recentDisplayName(const std::string& path) {
    QString name = QFile::decodeName(QByteArray::fromStdString(path));
    constexpr int kMaxShown = 30;
    if (name.size() > kMaxShown) {
        // The search starts at 1 to step over the root slash. "/home/user/pictures/scan/head.bmp"
        // has 33 characters, with firstSep 5 and lastSep 24, and becomes "/home/.../head.bmp". A
        // path with no folder between the two separators stays whole, and a long file name is not
        // cut, so the result can still exceed 30.
        const int firstSep = name.indexOf('/', 1);
        const int lastSep = name.lastIndexOf('/');
        if (firstSep > 0 && lastSep > firstSep)
            name = name.left(firstSep + 1) + QStringLiteral("...") + name.mid(lastSep);
    }
    // Qt takes a single '&' in a menu text as the mark of an access key and would swallow it.
    return name.replace('&', QStringLiteral("&&"));
}

// Lets a greyed menu item be highlighted like any other, so that its status
// bar prompt still tells what the command does.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // The base style highlights enabled items only; a pale bar keeps the
    // greyed text readable and shows where the keyboard cursor is.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem && (option->state & State_Selected) &&
            !(option->state & State_Enabled)) {
            QColor bar = option->palette.color(QPalette::Active, QPalette::Highlight);
            bar.setAlpha(60);
            // The bar is painted before the base style draws the item, so the text ends up on top
            // of it.
            painter->fillRect(option->rect, bar);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

CMainFrame::CMainFrame(Session& session, CPexaryApp& app, QWidget* parent)
    : QMainWindow(parent), session_(session), app_(app), view_(new CPexaryView(session, this)),
      savedRecentFiles_(session.recentFiles), messageBoxSink_(this) {
    setWindowIcon(programIcon());
    // Otherwise a right click on the bars would bring up QMainWindow's own menu for hiding the
    // toolbar.
    setContextMenuPolicy(Qt::NoContextMenu);
    setCentralWidget(view_);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // The mouse's selection goes through the gate, as the --select step does,
    // and is recorded there.
    connect(view_, &CPexaryView::selectionReleased, this, [this] { OnCommand(ID_TAKE_SELECTION); });
    connect(view_, &CPexaryView::selectionChanged, this, &CMainFrame::updateCommandUI);
    // On the application object the filter sees a key before the widget with the focus does.
    qApp->installEventFilter(this);
    setAcceptDrops(true);
    resize(1112, 580);
    view_->setFocus();
    updateCommandUI();
}

CMainFrame::~CMainFrame() {
    // Removed before the members are destroyed, so that no key event reaches a window that is half
    // gone.
    qApp->removeEventFilter(this);
}

// Creates the action on the first request and returns the same one afterwards, so the menus and
// the toolbar show one shared state. An id without a command row still gets an action, but no
// text, and updateCommandUI passes over it.
QAction* CMainFrame::actionFor(int id) {
    if (auto it = actions_.find(id); it != actions_.end())
        return it->second;
    const CommandRow* row = findCommand(id);
    auto* action = new QAction(this);
    if (row) {
        action->setText(QString::fromUtf8(row->menuText ? row->menuText : row->name));
        action->setStatusTip(QString::fromUtf8(row->prompt));
        if (row->tooltip)
            action->setToolTip(QString::fromUtf8(row->tooltip));
        action->setCheckable(row->check != CheckRule::Never);
        // Menus show texts and check marks only; pictures are for the toolbar.
        action->setIconVisibleInMenu(false);
    }
    const QImage image = toolbarImage(id);
    if (!image.isNull())
        action->setIcon(QIcon(QPixmap::fromImage(image)));
    // Menus show the key in the text; the keys themselves go through the
    // accelerator table, never through Qt shortcuts.
    action->setShortcutContext(Qt::WidgetShortcut);
    // triggered fires when the user activates the action, not on setChecked, so updateCommandUI
    // can set check marks without running commands.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_[id] = action;
    return action;
}

// Only looks up; unlike actionFor, it does not create an action for an id that has none.
QAction* CMainFrame::commandAction(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::buildMenus() {
    // open is a stack whose top is the menu being filled, and all keeps each menu for the style at
    // the end. The layout must be properly nested: items, separators and EndPopup need a Popup
    // still open, because back() and pop_back() are undefined on an empty vector.
    std::vector<QMenu*> open;
    std::vector<QMenu*> all;
    for (const MenuEntry& entry : menuLayout()) {
        switch (entry.kind) {
        case MenuEntryKind::Popup: {
            const QString title = QString::fromUtf8(entry.text);
            QMenu* menu = open.empty() ? menuBar()->addMenu(title) : open.back()->addMenu(title);
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUI);
            open.push_back(menu);
            all.push_back(menu);
            break;
        }
        case MenuEntryKind::EndPopup:
            open.pop_back();
            break;
        case MenuEntryKind::Separator:
            open.back()->addSeparator();
            break;
        case MenuEntryKind::Item:
            open.back()->addAction(actionFor(entry.id));
            break;
        case MenuEntryKind::RecentFiles:
            // The ids of the recent files must be consecutive: slot 2 gets ID_FILE_MRU_FILE1 + 2.
            // recentActions_ has four slots, so kRecentFileCount may not grow past 4 without
            // enlarging it.
            for (int i = 0; i < kRecentFileCount; ++i) {
                recentActions_[i] = actionFor(ID_FILE_MRU_FILE1 + i);
                open.back()->addAction(recentActions_[i]);
            }
            break;
        }
    }
    // Made after the menus and owned by the menu bar, so it outlives them.
    auto* style = new MenuStyle;
    style->setParent(menuBar());
    // QWidget::setStyle does not take ownership, which is why the style needed a parent.
    for (QMenu* menu : all)
        menu->setStyle(style);
}

void CMainFrame::buildToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Standard"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setIconSize(QSize(16, 15));
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : toolbarLayout()) {
        if (id == 0)
            toolBar_->addSeparator();
        else
            toolBar_->addAction(actionFor(id));
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // Brings session_.frame.toolbarShown up to date however the bar comes to be shown or hidden,
    // not just after the toggle command.
    connect(toolBar_, &QToolBar::visibilityChanged, this, &CMainFrame::updateCommandUI);
}

void CMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(bar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Measured from the text shown while the lock is on, plus 12 pixels of room, so the pane
        // keeps its width when showIndicators empties it.
        const int width =
            label->fontMetrics().horizontalAdvance(QString::fromUtf8(kIndicatorTexts[i])) + 12;
        label->setFixedWidth(width);
        bar->addPermanentWidget(label);
        indicators_[i] = label;
    }
    bar->showMessage(QString::fromUtf8(kIdleMessage));
    showIndicators();
}

// Saving and refreshing follow whatever the result, so a refused command also leaves the menus up
// to date. An exception from runCommand skips both.
CommandResult CMainFrame::OnCommand(int id) {
    const CommandResult result = runCommand(*this, id);
    saveRecentFiles();
    updateCommandUI();
    return result;
}

void CMainFrame::saveRecentFiles() {
    if (session_.recentFiles == savedRecentFiles_)
        return;
    // The app writes the list of its own session, so this window must have been given that same
    // session for the copy to match the settings.
    savedRecentFiles_ = session_.recentFiles;
    app_.SaveStdProfileSettings();
}

void CMainFrame::updateCommandUI() {
    // isVisibleTo(this) tells whether a bar would show along with the window, so the flags are
    // right even before the window is shown, when isVisible() would be false. They are set before
    // the loop because the rules below are evaluated against the session.
    session_.frame.toolbarShown = toolBar_ && toolBar_->isVisibleTo(this) ? 1 : 0;
    session_.frame.statusBarShown = statusBar()->isVisibleTo(this) ? 1 : 0;
    for (auto& [id, action] : actions_) {
        const CommandRow* row = findCommand(id);
        if (!row)
            continue;
        action->setEnabled(::isEnabled(*row, session_));
        // A click has already flipped a checkable action by itself; this puts the mark back to
        // what the session says, also when the command was refused.
        if (action->isCheckable())
            action->setChecked(::isChecked(*row, session_));
    }
    updateRecentFileMenu();
    setWindowTitle(QString::fromStdString(session_.doc.GetTitle()) + QStringLiteral(" - ") +
                   QString::fromUtf8(kAppTitle));
}

// Slot i shows entry i, numbered from 1: a first entry "/tmp/a.bmp" reads "&1 /tmp/a.bmp", with 1
// as its access key. This sets text and visibility only; enabling is left to the loop in
// updateCommandUI.
void CMainFrame::updateRecentFileMenu() {
    const auto& entries = session_.recentFiles.entries();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = recentActions_[i];
        if (!action)
            continue;
        if (i < int(entries.size())) {
            // The number is filled in before the name, so a "%1" or "%2" inside a file name is not
            // taken for a place marker.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                recentDisplayName(entries[std::size_t(i)])));
            action->setVisible(true);
        } else if (i == 0) {
            // An empty list shows the greyed placeholder.
            const CommandRow* row = findCommand(ID_FILE_MRU_FILE1);
            action->setText(QString::fromUtf8(row->menuText));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
}

namespace {

// The first local file of a drag, or an empty string.
QString draggedFile(const QMimeData* data) {
    if (!data)
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only after the drag was accepted, so a drag without a local file never
    // gets as far as dropEvent.
    if (!draggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString file = draggedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // A drop does not pass through OnCommand, so the repaint, the saving and the refresh that
    // follow are done here.
    openDroppedFile(*this, QFile::encodeName(file).toStdString());
    invalidate();
    saveRecentFiles();
    updateCommandUI();
}

void CMainFrame::invalidate() {
    view_->Invalidate();
}

// Works on its own copy of the values, so the caller's stay as they were when the dialog is
// cancelled, which is reported as nullopt. Asking for a row without a dialog is a programming
// error and throws.
std::optional<ParamValues> CMainFrame::fillParams(const CommandRow& row, ParamValues values) {
    if (!row.dialog)
        throw std::logic_error(std::string("no dialog asks for the parameters of \"") + row.name +
                               "\"");
    if (!row.dialog(this, values))
        return std::nullopt;
    return values;
}

std::optional<std::string> CMainFrame::askFileName(FileDialog kind) {
    QString name;
    // Each kind other than OpenConfig and Open ends up as a save dialog, so a new kind of open
    // prompt needs its own case here.
    const bool chosen =
        kind == FileDialog::OpenConfig
            ? app_.docManager()->PromptConfigFileName(name, this)
            : app_.docManager()->DoPromptFileName(name, kind == FileDialog::Open, this);
    if (!chosen)
        return std::nullopt;
    return QFile::encodeName(name).toStdString();
}

void CMainFrame::runWithProgress(std::string_view what, const Job& job) {
    // The dialog is modal, so nothing can change the document or the
    // configuration while the job reads them; the window keeps repainting.
    QProgressDialog dialog(QString::fromUtf8(what.data(), qsizetype(what.size())) +
                               QStringLiteral("..."),
                           QStringLiteral("Cancel"), 0, 100, this);
    dialog.setWindowTitle(QString::fromUtf8(kAppTitle));
    dialog.setWindowModality(Qt::ApplicationModal);
    // By default the dialog resets and hides itself on reaching 100, which could happen while the
    // worker is still finishing.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shows the dialog at once instead of after Qt's default delay.
    dialog.setMinimumDuration(0);
    ProgressWorker worker(job);
    QEventLoop loop;
    QTimer poll;
    // The worker never touches the dialog: every 15 ms this thread asks, without waiting, whether
    // the job is done, and otherwise copies its percentage into the bar.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (worker.waitFor(0))
            loop.quit();
        else
            dialog.setValue(worker.progress().percent());
    });
    // Cancel only passes the request on. The loop keeps running until the worker reports that it
    // is done, so the function does not return under a job that is still winding down.
    connect(&dialog, &QProgressDialog::canceled, &loop, [&] { worker.progress().cancel(); });
    poll.start(15);
    dialog.setValue(0);
    dialog.show();
    loop.exec();
    worker.finish();
}

void CMainFrame::showAbout() {
    CAboutDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::exitApplication() {
    close();
}

void CMainFrame::toggleToolbar() {
    toolBar_->setVisible(!toolBar_->isVisibleTo(this));
}

void CMainFrame::toggleStatusBar() {
    statusBar()->setVisible(!statusBar()->isVisibleTo(this));
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Leaving a menu item or button brings back the idle text.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? QString::fromUtf8(kIdleMessage) : tip);
        // Passing the event on would let QMainWindow show the empty tip and wipe the idle text.
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys meant for a dialog or an open menu belong to another window() and pass through, so
    // typing there starts no command.
    if (!widget || widget->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key event climbs from the focus widget to the window; the lock keys
    // are counted once, when they reach the window.
    trackLockKeys(key, watched == this);
    if (event->type() != QEvent::KeyPress)
        return false;
    const int id = commandForKey(key->key(), key->modifiers());
    if (id == 0)
        return false;
    // A key of the table is used up even when its command is disabled or
    // has no handler.
    key->accept();
    OnCommand(id);
    // Returning true keeps the key from the focus widget, which could otherwise act on it as well.
    return true;
}

void CMainFrame::trackLockKeys(const QKeyEvent* event, bool atWindow) {
    const int lockKeys[3] = {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock};
    for (int i = 0; i < 3; ++i) {
        if (event->key() == lockKeys[i]) {
            // A held key sends repeated presses; only the first may flip the lock.
            if (atWindow && event->type() == QEvent::KeyPress && !event->isAutoRepeat()) {
                locks_[i] = !locks_[i];
                showIndicators();
            }
            // On X11 a key event carries the state from before the key took effect, so reading it
            // for a lock key would undo the flip just made.
            return;
        }
    }
    // On X11 every key event carries the lock state; elsewhere the presses
    // of the lock keys are all there is to follow.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A state of 0x12 has both bits set and lights Caps and Num; 0x10 lights Num alone. Scroll
        // Lock is not read from the state, so locks_[2] changes by key presses only.
        const quint32 state = event->nativeModifiers();
        locks_[0] = (state & kX11LockMask) != 0;
        locks_[1] = (state & kX11NumLockMask) != 0;
        showIndicators();
    }
}

void CMainFrame::showIndicators() {
    for (int i = 0; i < 3; ++i)
        if (indicators_[i])
            indicators_[i]->setText(locks_[i] ? QString::fromUtf8(kIndicatorTexts[i]) : QString());
}

// A pane outside 0 to 2 gives the same empty text as a lock that is off.
QString CMainFrame::indicatorText(int pane) const {
    return pane >= 0 && pane < 3 && indicators_[pane] ? indicators_[pane]->text() : QString();
}
