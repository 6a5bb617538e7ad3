// The whole window: start-up, the enable rules as menus and buttons show
// them, the keys with their quirks, the file commands, the recent-file list,
// the dialogs reached by keys and the status bar.

#include "support/PexaryTestSupport.h"

#include "support/MessageCapture.h"
#include "ui/CMainFrame.h"
#include "ui/CPexaryApp.h"
#include "ui/CPexaryDialog.h"
#include "ui/CPexaryView.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/Session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// Commands enabled only while zone B holds a picture.
const int kZoneBCommands[] = {ID_COPY_B_TO_C,
                              ID_NEGATIVE,
                              ID_BLACK_AND_WHITE,
                              ID_FLOYD_STEINBERG,
                              ID_ORDERED_DITHERING,
                              ID_ZOOM,
                              ID_BLUR,
                              ID_SHARPNESS,
                              ID_DELETE_R_CANAL,
                              ID_DELETE_G_CANAL,
                              ID_DELETE_B_CANAL,
                              ID_THRESHOLD_DITHERING,
                              ID_SPECIAL,
                              ID_EMBOSS_1,
                              ID_EMBOSS_2,
                              ID_WATERCOLOR,
                              ID_GAMMA_CORRECTION,
                              ID_BRIGHTNESS,
                              ID_CONTRAST,
                              ID_MATRIX_EDGES,
                              ID_ROBERTS_EDGES,
                              ID_SOBEL_EDGES};
// The same set is checked on an empty document and again after File New, so a command belongs here
// only if no picture and no zone is needed to run it.
const int kAlwaysCommands[] = {ID_SELECT,   ID_OPEN_CONFIG_FILE, ID_ABSORPTION,  ID_EMISSION,
                               ID_FILE_NEW, ID_FILE_OPEN,        ID_FILE_SAVE_AS};

// Runs `act` on the next modal dialog as soon as it is shown.
void whenModal(std::function<void(QWidget*)> act) {
    // The timer has no parent and lives on the heap because it must outlast this function. It
    // deletes itself after its one use.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stop before `act` runs: `act` can process events while the dialog is still up, and
            // another tick would then run it a second time. `deleteLater` is needed because the
            // timer is still emitting its own signal here.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

} // namespace

// Each test function builds its own application through start(), drives it with synthetic keys,
// clicks and triggered actions, then checks the session, the captured messages or the files on
// disk. The helpers that go through `app` work only after it has been created.
class FrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUpShowsEmptyDocument();
    void enableRulesFollowTheZones();
    void keyTableQuirks_data();
    void keyTableQuirks();
    void keysRunTheFirstMatchingCommand();
    void ctrlSOverwritesTheOpenedFile();
    void openAndSaveAsUseThePrompt();
    void recentFilesPersistAndReopen();
    void dialogsReachedByKeys();
    void lockKeyIndicators();
    void barsAndTheirTexts();
    void aboutBoxClosesWithEnter();
    void startUpWithUnreadableFileFails();

private:
    void start(const QStringList& arguments = {});
    QString writePicture(const QString& name, int width, int height, const PixelFn& pixel);
    QAction* action(int id) const { return app->mainFrame()->commandAction(id); }
    CMainFrame* frame() const { return app->mainFrame(); }
    Session& session() const { return app->session(); }
    void clickInZoneA();
    // Keys go to the view, not to the frame, so the tests cover the route a key takes from the
    // focused child up to a command.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(frame()->view(), Qt::Key(k), mods);
    }

    // Both directories last for the whole run, not for one test. Files written by one test are
    // still there for the next, so the tests use different file names, and "missing.bmp" must not
    // be written by any of them.
    QTemporaryDir settingsDir;
    QTemporaryDir dir;
    // Declared before `app` so that it is destroyed after it, the same order that cleanup()
    // follows.
    std::unique_ptr<ScopedMessageCapture> capture;
    std::unique_ptr<CPexaryApp> app;
    // Not owned: it points to the manager handed to `app` and is valid only as long as that
    // application keeps it. Only start() sets it, so read it again after each restart.
    ScriptedDocManager* prompts = nullptr;
};

// Runs once before all tests. Settings are redirected here, before any application exists, so that
// no test reads or changes the user's own settings.
void FrameTest::initTestCase() {
    QVERIFY(settingsDir.isValid());
    isolateSettings(settingsDir);
}

// Qt Test calls this before each test function and each data row. Opened files are remembered in
// the settings, so without the clearing the placeholder "Recent File" expected at start-up would
// depend on which tests ran earlier.
void FrameTest::init() {
    clearSettings();
    capture = std::make_unique<ScopedMessageCapture>();
}

void FrameTest::cleanup() {
    // The application goes first, so the capture is still in place while it shuts down.
    app.reset();
    capture.reset();
}

// A failed QVERIFY in here records the failure but returns only from start(). The calling test
// goes on, so the first reported failure is the one to look at.
void FrameTest::start(const QStringList& arguments) {
    app = std::make_unique<CPexaryApp>();
    // Must be set before InitInstance, which can itself report a message, as it does for a missing
    // file.
    app->showMessageBoxes = false;
    auto manager = std::make_unique<ScriptedDocManager>();
    // Take the raw pointer before the move, which leaves `manager` empty.
    prompts = manager.get();
    app->setDocManager(std::move(manager));
    QVERIFY(app->InitInstance(arguments));
    // The size is fixed because tests use absolute viewport positions, up to x = 731 in zone C. A
    // narrower window could leave that point outside the grabbed image.
    frame()->resize(1200, 700);
    QVERIFY(QTest::qWaitForWindowExposed(frame()));
}

QString FrameTest::writePicture(const QString& name, int width, int height, const PixelFn& pixel) {
    const QString file = QDir(dir.path()).filePath(name);
    writeFile(file, bmpBytes(width, height, pixel));
    return file;
}

// Fills zone B only if select mode is already on, so callers press S first. The picture need not
// reach the point: with a 2 by 1 picture the click still fills zone B.
void FrameTest::clickInZoneA() {
    QTest::mouseClick(frame()->view()->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
}

void FrameTest::startUpShowsEmptyDocument() {
    start();
    QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled - Pexary"));
    for (int id : kZoneBCommands)
        QVERIFY2(!action(id)->isEnabled(), qPrintable(QString::number(id)));
    for (int id : kAlwaysCommands)
        QVERIFY2(action(id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(!action(ID_COPY_C_TO_B)->isEnabled());
    QVERIFY(!action(ID_RUN)->isEnabled());
    // With an empty list the first entry stays visible as a disabled placeholder, while the second
    // is hidden altogether.
    QCOMPARE(action(ID_FILE_MRU_FILE1)->text(), QStringLiteral("Recent File"));
    QVERIFY(!action(ID_FILE_MRU_FILE1)->isEnabled());
    QVERIFY(!action(ID_FILE_MRU_FILE2)->isVisible());
    QCOMPARE(frame()->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

void FrameTest::enableRulesFollowTheZones() {
    const QString file = writePicture("wide.bmp", 1000, 500, positionColour);
    start({file});
    QCOMPARE(frame()->windowTitle(), QStringLiteral("wide.bmp - Pexary"));
    // Opening a picture fills zone A only, so the zone B commands must still be off.
    for (int id : kZoneBCommands)
        QVERIFY(!action(id)->isEnabled());
    QVERIFY(!action(ID_COPY_C_TO_B)->isEnabled());

    key(Qt::Key_S);
    QVERIFY(action(ID_SELECT)->isChecked());
    // The press alone enables the filters, before the button comes up.
    QTest::mousePress(frame()->view()->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    for (int id : kZoneBCommands)
        QVERIFY2(action(id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(!action(ID_COPY_C_TO_B)->isEnabled());
    QVERIFY(!action(ID_RUN)->isEnabled());
    QTest::mouseRelease(frame()->view()->viewport(), Qt::LeftButton, {}, QPoint(200, 100));

    // N fills zone C from zone B, and that is what turns Copy C to B on. With Ctrl the same key is
    // File New, used below.
    key(Qt::Key_N);
    QCOMPARE(session().doc.zones.hasC, 1);
    QVERIFY(action(ID_COPY_C_TO_B)->isEnabled());

    key(Qt::Key_N, Qt::ControlModifier); // File New
    QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled - Pexary"));
    // File New also leaves select mode, besides emptying the zones.
    QVERIFY(!action(ID_SELECT)->isChecked());
    for (int id : kZoneBCommands)
        QVERIFY(!action(id)->isEnabled());
    QVERIFY(!action(ID_COPY_C_TO_B)->isEnabled());
    for (int id : kAlwaysCommands)
        QVERIFY(action(id)->isEnabled());
}

// A command of 0 means that the key runs nothing. Modifiers are stored as int because the columns
// are plain ints, and are turned back into flags in keyTableQuirks().
void FrameTest::keyTableQuirks_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("command");
    QTest::newRow("B is black and white") << int(Qt::Key_B) << 0 << int(ID_BLACK_AND_WHITE);
    QTest::newRow("S is select") << int(Qt::Key_S) << 0 << int(ID_SELECT);
    QTest::newRow("W runs nothing") << int(Qt::Key_W) << 0 << 0;
    QTest::newRow("I runs nothing") << int(Qt::Key_I) << 0 << 0;
    QTest::newRow("Ctrl+I is Robert's edges")
        << int(Qt::Key_I) << int(Qt::ControlModifier) << int(ID_ROBERTS_EDGES);
    QTest::newRow("C is copy C to B") << int(Qt::Key_C) << 0 << int(ID_COPY_C_TO_B);
    QTest::newRow("Shift+B is nothing") << int(Qt::Key_B) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Shift+A is absorption")
        << int(Qt::Key_A) << int(Qt::ShiftModifier) << int(ID_ABSORPTION);
    QTest::newRow("A is watercolor") << int(Qt::Key_A) << 0 << int(ID_WATERCOLOR);
    QTest::newRow("Ctrl+S is save")
        << int(Qt::Key_S) << int(Qt::ControlModifier) << int(ID_FILE_SAVE);
    QTest::newRow("Shift+F6 is the previous pane")
        << int(Qt::Key_F6) << int(Qt::ShiftModifier) << int(ID_PREV_PANE);
    QTest::newRow("Alt+Backspace is undo")
        << int(Qt::Key_Backspace) << int(Qt::AltModifier) << int(ID_EDIT_UNDO);
    // Qt adds KeypadModifier to keys from the numeric pad. Shift+Insert must give Paste with or
    // without it, so the lookup has to drop that flag before it compares modifiers.
    QTest::newRow("keypad flag ignored")
        << int(Qt::Key_Insert) << int(Qt::ShiftModifier | Qt::KeypadModifier) << int(ID_EDIT_PASTE);
}

// Only the lookup function is tested, so no window is started. The fetched local `key` hides the
// member function key(), which therefore cannot be called by its plain name here.
void FrameTest::keyTableQuirks() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, command);
    QCOMPARE(commandForKey(key, Qt::KeyboardModifiers(modifiers)), command);
}

void FrameTest::keysRunTheFirstMatchingCommand() {
    // Indexed by x, so the picture must stay exactly two pixels wide.
    const QColor colours[2] = {QColor(255, 0, 0), QColor(10, 20, 30)};
    start({writePicture("two.bmp", 2, 1, [&](int x, int) { return colours[x]; })});
    // Zone B empty: B does nothing at all (never Copy B to C either).
    key(Qt::Key_B);
    QCOMPARE(session().doc.zones.hasC, 0);
    key(Qt::Key_S);
    QCOMPARE(session().view.selectMode, 1);
    clickInZoneA();
    QCOMPARE(session().doc.zones.hasB, 1);
    // Zone B is filled by now, so an empty zone C shows that these keys have no command, not
    // merely that the command was disabled.
    key(Qt::Key_W);
    key(Qt::Key_I);
    QCOMPARE(session().doc.zones.hasC, 0);
    key(Qt::Key_B);
    QCOMPARE(session().doc.zones.hasC, 1);
    // Pure red becomes grey 76, about 30% of 255. The channels are weighted: a plain average would
    // give 255 / 3 = 85.
    QCOMPARE(session().doc.zones.gridC[0][0], Color(76, 76, 76));
    // S toggles select mode; Sobel's edges never runs from the key.
    key(Qt::Key_S);
    QCOMPARE(session().view.selectMode, 0);
    QVERIFY(!action(ID_SELECT)->isChecked());
    key(Qt::Key_E, Qt::ShiftModifier);
    key(Qt::Key_A, Qt::ShiftModifier);
    // Both are checked together, so turning absorption on must not turn emission off.
    QVERIFY(action(ID_EMISSION)->isChecked());
    QVERIFY(action(ID_ABSORPTION)->isChecked());
    QCOMPARE(session().view.emissionOn, 1);
    QVERIFY(capture->messages.empty());
}

void FrameTest::ctrlSOverwritesTheOpenedFile() {
    const QString file =
        writePicture("pic.bmp", 3, 2, [](int x, int y) { return QColor(40 * x, 100 * y, 7); });
    const QByteArray original = readFile(file);
    start({file});

    key(Qt::Key_S, Qt::ControlModifier);
    // Save writes zone C. While that zone is empty it reports this and leaves the file byte for
    // byte as it was.
    QCOMPARE(capture->messages, std::vector<std::string>{"You haven't image in zone C!"});
    QCOMPARE(readFile(file), original);

    key(Qt::Key_S);
    clickInZoneA();
    key(Qt::Key_N);
    key(Qt::Key_S, Qt::ControlModifier);
    // The document already has a path, so Save must not ask for one.
    QVERIFY(prompts->prompts.empty());
    // The negative of each channel is 255 minus its value. The pixel at x = 2, y = 1 goes from
    // (80, 100, 7) to (175, 155, 248).
    const QByteArray expected =
        bmpBytes(3, 2, [](int x, int y) { return QColor(255 - 40 * x, 255 - 100 * y, 248); });
    QCOMPARE(readFile(file), expected);
    QCOMPARE(capture->messages.size(), std::size_t(1));
}

void FrameTest::openAndSaveAsUseThePrompt() {
    start();
    const QString file = writePicture("in.bmp", 4, 4, [](int, int) { return QColor(9, 8, 7); });
    const QString out = QDir(dir.path()).filePath("out.bmp");

    prompts->answers = {QString()}; // Cancel
    key(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(session().doc.zones.hasA, 0);

    prompts->answers = {file};
    action(ID_FILE_OPEN)->trigger();
    QCOMPARE(session().doc.zones.hasA, 1);
    QCOMPARE(frame()->windowTitle(), QStringLiteral("in.bmp - Pexary"));

    key(Qt::Key_S);
    clickInZoneA();
    action(ID_COPY_B_TO_C)->trigger();
    prompts->answers = {out};
    action(ID_FILE_SAVE_AS)->trigger();
    QCOMPARE(frame()->windowTitle(), QStringLiteral("out.bmp - Pexary"));
    // Copy B to C changes no pixel, so the saved file must equal the opened one in every byte.
    QCOMPARE(readFile(out), readFile(file));
    // True stands for an open prompt and false for a save prompt; the cancelled one counts too.
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(prompts->prompts, (std::vector<bool>{true, true, false}));
    QVERIFY(capture->messages.empty());
}

void FrameTest::recentFilesPersistAndReopen() {
    const QString first = writePicture("first.bmp", 2, 2, [](int, int) { return QColor(1, 2, 3); });
    const QString second =
        writePicture("second.bmp", 2, 2, [](int, int) { return QColor(4, 5, 6); });
    start({first});
    prompts->answers = {second};
    key(Qt::Key_O, Qt::ControlModifier);
    {
        QSettings settings("Local AppWizard-Generated Applications", "Pexary");
        // The newest file comes first: `first` was opened at start-up and moved to second place
        // when `second` was opened.
        QCOMPARE(settings.value("Recent File List/File1").toString(), second);
        QCOMPARE(settings.value("Recent File List/File2").toString(), first);
        QVERIFY(!settings.contains("Recent File List/File3"));
    }
    QVERIFY(action(ID_FILE_MRU_FILE2)->text().startsWith(QStringLiteral("&2 ")));

    // A new run finds the list again.
    app.reset();
    // The reset above matters because start() builds the new application before its assignment
    // destroys the old one, so two would otherwise overlap. No file is passed, so the list can
    // come only from the settings.
    start();
    QVERIFY(action(ID_FILE_MRU_FILE1)->isEnabled());
    QVERIFY(action(ID_FILE_MRU_FILE2)->isEnabled());
    QVERIFY(!action(ID_FILE_MRU_FILE3)->isVisible());
    // Reopening entry 2 moves it to the front, which puts `second` in place 2. The next trigger of
    // the same action therefore asks for the deleted file.
    action(ID_FILE_MRU_FILE2)->trigger();
    QCOMPARE(frame()->windowTitle(), QStringLiteral("first.bmp - Pexary"));
    QCOMPARE(session().recentFiles.entries().front(), first.toStdString());

    // A file that has gone away is reported and leaves the list.
    QVERIFY(QFile::remove(second));
    action(ID_FILE_MRU_FILE2)->trigger();
    QCOMPARE(capture->messages, std::vector<std::string>{"Failed to open document."});
    QCOMPARE(session().recentFiles.size(), 1);
    // The failed open must leave the current document in place.
    QCOMPARE(frame()->windowTitle(), QStringLiteral("first.bmp - Pexary"));
    QVERIFY(!action(ID_FILE_MRU_FILE2)->isVisible());

    // Refreshing menus and buttons writes nothing; commands do.
    session().recentFiles.add("/elsewhere/third.bmp");
    frame()->updateCommandUI();
    QCOMPARE(QSettings("Local AppWizard-Generated Applications", "Pexary")
                 .value("Recent File List/File1")
                 .toString(),
             first);
}

void FrameTest::dialogsReachedByKeys() {
    start({writePicture("px.bmp", 2, 1, [](int x, int) {
        return x == 0 ? QColor(128, 255, 0) : QColor(255, 255, 255);
    })});
    key(Qt::Key_S);
    clickInZoneA();

    // Esc cancels: nothing is applied.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Does not return until the dialog closes, which is why the Esc action is armed first.
    key(Qt::Key_Q);
    QCOMPARE(session().doc.zones.hasC, 0);

    // A refused value keeps the dialog open; a valid one applies.
    whenModal([this](QWidget* w) {
        auto* dialog = qobject_cast<CPexaryDialog*>(w);
        QVERIFY(dialog);
        dialog->control<QLineEdit>(1004)->setText(QStringLiteral("0"));
        QTest::keyClick(dialog->control<QLineEdit>(1004), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        // The refused 0 gives exactly one message, and the dialog must still be open to take the
        // second value.
        QCOMPARE(capture->messages.size(), std::size_t(1));
        dialog->control<QLineEdit>(1004)->setText(QStringLiteral("10"));
        QTest::keyClick(dialog->control<QLineEdit>(1004), Qt::Key_Return);
    });
    key(Qt::Key_G);
    // The result fits 10 used as an exponent: 255 * (128 / 255)^10 is about 0.26, which gives 0,
    // while 0 and 255 stay as they are.
    QCOMPARE(session().doc.zones.gridC[0][0], Color(0, 255, 0));
    QCOMPARE(session().doc.zones.gridC[1][0], Color(255, 255, 255));

    whenModal([](QWidget* w) {
        auto* dialog = qobject_cast<CPexaryDialog*>(w);
        dialog->control<QLineEdit>(1004)->setText(QStringLiteral("-255"));
        // The earlier dialog was confirmed with Return; this one uses the keypad's Enter, so both
        // keys are covered.
        QTest::keyClick(dialog->control<QLineEdit>(1004), Qt::Key_Enter);
    });
    key(Qt::Key_R);
    // White lowered by -255 is expected to end at 1 in each channel, not at 0.
    QCOMPARE(session().doc.zones.gridC[1][0], Color(1, 1, 1));
    // The zone C surface shows the result at once.
    QCOMPARE(frame()->view()->viewport()->grab().toImage().pixel(731, 10), qRgb(1, 1, 1));
}

// Each key press toggles one indicator, so the expected texts rely on all three starting off. Keys
// go to the frame and to the view in turn, because the indicators must follow whichever of them
// receives the key.
void FrameTest::lockKeyIndicators() {
    start();
    QCOMPARE(frame()->indicatorText(0), QString());
    QTest::keyClick(frame(), Qt::Key_CapsLock);
    QCOMPARE(frame()->indicatorText(0), QStringLiteral("CAP"));
    QTest::keyClick(frame()->view(), Qt::Key_NumLock);
    QCOMPARE(frame()->indicatorText(1), QStringLiteral("NUM"));
    QTest::keyClick(frame(), Qt::Key_ScrollLock);
    QCOMPARE(frame()->indicatorText(2), QStringLiteral("SCRL"));
    // A second press clears CAP and must leave NUM alone.
    QTest::keyClick(frame(), Qt::Key_CapsLock);
    QCOMPARE(frame()->indicatorText(0), QString());
    QCOMPARE(frame()->indicatorText(1), QStringLiteral("NUM"));
}

void FrameTest::barsAndTheirTexts() {
    start();
    QToolBar* bar = frame()->toolBar();
    int buttons = 0;
    int separators = 0;
    QList<QImage> images;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            ++separators;
            continue;
        }
        ++buttons;
        const QImage image = a->icon().pixmap(QSize(16, 15)).toImage();
        QCOMPARE(image.size(), QSize(16, 15));
        // QImage compares by content, so this fails if two buttons show the same picture, for
        // instance after a wrong offset into a shared strip.
        QVERIFY2(!images.contains(image), qPrintable(a->toolTip()));
        images.append(image);
    }
    QCOMPARE(buttons, 32);
    QCOMPARE(separators, 11);

    // These texts are compared letter for letter, spelling included, so a change to the command
    // texts has to be made here as well.
    QCOMPARE(action(ID_DELETE_R_CANAL)->toolTip(), QStringLiteral("Delete R-cana"));
    QCOMPARE(action(ID_DELETE_B_CANAL)->statusTip(), QStringLiteral("Delete B-canal"));
    QCOMPARE(action(ID_EMBOSS_2)->text(), QString::fromUtf8("Emboss \u21162\tM"));
    QCOMPARE(action(ID_SPECIAL)->toolTip(), QStringLiteral("Input your matrix"));

    // The prompt while highlighted, "Ready" afterwards.
    action(ID_ABSORPTION)->showStatusText(frame());
    QCOMPARE(frame()->statusBar()->currentMessage(), QStringLiteral("Absrbtion"));
    // An empty tip is what Qt sends when the pointer leaves an item. sendEvent delivers it at
    // once, so the status bar can be checked on the next line.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(frame(), &leave);
    QCOMPARE(frame()->statusBar()->currentMessage(), QStringLiteral("Ready"));

    // A greyed menu item can be highlighted too, and shows its prompt.
    QMenu* filters = nullptr;
    for (QAction* a : frame()->menuBar()->actions())
        if (a->text() == QStringLiteral("&Filters"))
            filters = a->menu();
    QVERIFY(filters);
    frame()->menuBar()->setActiveAction(filters->menuAction());
    // The popup is shown through the event loop, so this polls instead of checking once.
    QTRY_VERIFY(filters->isVisible());
    // Guards the case itself: with zone B filled the item would be enabled and the check below
    // would prove less.
    QVERIFY(!action(ID_COPY_B_TO_C)->isEnabled());
    filters->setActiveAction(action(ID_COPY_B_TO_C));
    QCOMPARE(filters->activeAction(), action(ID_COPY_B_TO_C));
    QCOMPARE(frame()->statusBar()->currentMessage(), QStringLiteral("Copy B to C"));
    filters->hide();
    QTRY_VERIFY(!filters->isVisible());

    QVERIFY(action(ID_VIEW_TOOLBAR)->isChecked());
    action(ID_VIEW_TOOLBAR)->trigger();
    // isHidden reports an explicit hide of this widget, whatever the state of its parents, so it
    // tests the command alone.
    QVERIFY(bar->isHidden());
    QVERIFY(!action(ID_VIEW_TOOLBAR)->isChecked());
    action(ID_VIEW_STATUS_BAR)->trigger();
    QVERIFY(frame()->statusBar()->isHidden());
    QVERIFY(!action(ID_VIEW_STATUS_BAR)->isChecked());
    action(ID_VIEW_TOOLBAR)->trigger();
    QVERIFY(!bar->isHidden());
    QVERIFY(action(ID_VIEW_TOOLBAR)->isChecked());
}

void FrameTest::aboutBoxClosesWithEnter() {
    start();
    QString caption;
    QStringList texts;
    // Capturing locals by reference works because trigger() blocks until the box closes, so they
    // still exist when this runs. The texts are copied here, while the labels are sure to exist.
    whenModal([&](QWidget* w) {
        caption = w->windowTitle();
        for (const QLabel* label : w->findChildren<QLabel*>())
            texts << label->text();
        QTest::keyClick(w, Qt::Key_Return);
    });
    action(ID_APP_ABOUT)->trigger();
    QCOMPARE(caption, QStringLiteral("About Pexary"));
    QVERIFY(texts.contains(QStringLiteral("Pexary Version 1.0")));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Does not use start(), which requires InitInstance to succeed. A missing file makes InitInstance
// fail, while a file with the wrong contents lets it succeed with an empty document.
void FrameTest::startUpWithUnreadableFileFails() {
    app = std::make_unique<CPexaryApp>();
    app->showMessageBoxes = false;
    QVERIFY(!app->InitInstance({QDir(dir.path()).filePath("missing.bmp")}));
    QCOMPARE(capture->messages, std::vector<std::string>{"Failed to open document."});
    // A refused format still starts the window, but does not name the
    // document: Save must not write over that file.
    const QString bad = QDir(dir.path()).filePath("bad.bmp");
    // Sixty bytes are more than the 54 of the usual BMP headers, but they do not begin with the
    // "BM" signature.
    QVERIFY(writeFile(bad, QByteArray(60, 'x')));
    app = std::make_unique<CPexaryApp>();
    app->showMessageBoxes = false;
    QVERIFY(app->InitInstance({bad}));
    // The capture spans both applications and still holds the message about the missing file, so
    // only the last entry is compared.
    QCOMPARE(capture->messages.back(), std::string("Mismatch file format!"));
    QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled - Pexary"));
    QCOMPARE(session().doc.GetPathName(), std::string());
    QCOMPARE(session().doc.zones.hasA, 0);
}

// Creates the QApplication and runs the slots in the order they are declared. The .moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
