// The document template behaviour around the window: title, Open and its
// dialog, recent files in the settings, the command line, "&Save Image...",
// the About box, message boxes, and the point-operation commands.

#include "TestSupport.h"

#include "ui/CAboutDlg.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

#include <csignal>
#include <sys/resource.h>

using namespace testsupport;

namespace {

// Each case builds its own Program, runs commands through the frame or the session, and then
// compares title, recent-file list, zones and the messages caught by p.sink. A command that opens
// a dialog does not return until the dialog closes, so the answer is handed to WhenModal before
// the command is run. Pictures go to m_dir, which the cases share, so the same file name in two
// cases means the same path.
class DocumentTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Lives as long as the test object, so settings saved by one Program can be read back by the
    // next one in the same case.
    QTemporaryDir m_settingsDir;

    QString Picture(const QString& name, int width, int height) {
        return WriteFile(m_dir.filePath(name), BmpFile(width, height, Pattern));
    }

    // Answers the Open dialog with path, checking what it offers.
    void AnswerOpenDialog(const QString& path) {
        // path is captured by value because the handler runs later, inside the command, when
        // AnswerOpenDialog has already returned.
        WhenModal([path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Open"));
            QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("All Files (*.*)")});
            AcceptFileDialog(dialog, path);
        });
    }

    // Select mode on, a click that places the window and fills zone B, then a copy from zone B to
    // zone C. The callers' pictures, 3 x 2 and 200 x 150, fit a zone, so zone B, and with it zone
    // C, becomes the whole picture wherever the click lands.
    static void SelectAndCopyRight(Program& p) {
        p.frame().RunCommand(cmd::kSelect);
        p.Click({20, 20});
        p.frame().RunCommand(cmd::kCopyRight);
    }

private slots:
    void initTestCase() { UseTemporarySettings(m_settingsDir); }

    // QtTest calls init before each case, while initTestCase runs once. The clearing has to come
    // before the case builds its Program, since a new Program takes its recent-file list from
    // these settings.
    void init() {
        // Every case starts with an empty recent-file list.
        QSettings(RecentFileList::kOrganization, RecentFileList::kApplication).clear();
    }

    void startsUntitled() {
        Program p;
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("Untitled - Corvane"));
        p.frame().UpdateCommandUI();
        QVERIFY(!p.frame().GetAction(cmd::kFileMru1)->isEnabled());
    }

    // The recent-file item follows the list: greyed, and refused at the gate,
    // while the list is empty.
    void recentFileItemFollowsTheList() {
        Program p;
        // The command is called directly, without going through the menu, so this shows that
        // RunCommand asks the gate itself and does not rely on the greyed item.
        QCOMPARE(p.frame().RunCommand(cmd::kFileMru1), CommandResult::NotAvailable);
        QVERIFY(!p.frame().GetAction(cmd::kFileMru1)->isEnabled());
        AnswerOpenDialog(Picture(QStringLiteral("shapes.bmp"), 30, 20));
        QCOMPARE(p.frame().RunCommand(cmd::kFileOpen), CommandResult::Done);
        // The placeholder itself is hidden now, behind the file's own item.
        QVERIFY(IsCommandEnabled(*FindCommand(cmd::kFileMru1), p.session()));
    }

    void openThroughTheDialog() {
        Program p;
        const QString path = Picture(QStringLiteral("shapes.bmp"), 30, 20);
        AnswerOpenDialog(path);
        QCOMPARE(p.frame().RunCommand(cmd::kFileOpen), CommandResult::Done);
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("shapes.bmp - Corvane"));
        QCOMPARE(p.doc().m_zoneA.GetWidth(), 30);
        // The list keeps the full path, while the title above shows the file name alone.
        QCOMPARE(p.app->GetRecentFiles().Files(), QStringList{path});
        QVERIFY(p.sink.messages.empty());

        // Cancelling the dialog changes nothing.
        WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        p.frame().RunCommand(cmd::kFileOpen);
        // The width is still that of the first picture, so a cancelled Open does not empty the
        // document on the way.
        QCOMPARE(p.doc().m_zoneA.GetWidth(), 30);
    }

    void openDialogListsEveryFile() {
        // "All Files (*.*)" offers any file, also names without a dot.
        Program p;
        // A folder of its own, holding exactly the two files written below, so the comparison at
        // the end can be on the whole listing.
        const QString folder = m_dir.filePath(QStringLiteral("listing"));
        QVERIFY(QDir().mkpath(folder));
        WriteFile(folder + QStringLiteral("/nodot"), BmpFile(2, 2, Pattern));
        // One byte that is no picture: the dialog has to list the file by its name, whatever it
        // contains.
        WriteFile(folder + QStringLiteral("/with.dot"), {'x'});
        QStringList listed;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            dialog->setDirectory(folder);
            // "listView" is the object name inside Qt's own file dialog widget. The lookup needs
            // that dialog; a native one has no such child.
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            // The folder is read in the background; the check below tells.
            (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; },
                                  2000);
            // The rows are counted under the view's root index, because the file model behind it
            // is a tree and its top level is not the shown folder.
            for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i) {
                listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
            }
            dialog->reject();
        });
        p.frame().RunCommand(cmd::kFileOpen);
        // The order of the rows in the dialog is not under test, so both sides are compared
        // sorted.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("nodot"), QStringLiteral("with.dot")}));
    }

    // A file the load entry refuses names nothing: the emptied document is
    // "Untitled" again and the recent-file list does not take the file.
    void refusedPictureDoesNotNameTheDocument() {
        Program p;
        const QString good = Picture(QStringLiteral("good.bmp"), 30, 20);
        // The right "BM" mark followed by eight zero bytes: ten bytes in all, less than the 14 of
        // a BMP file header. The file can be opened, but its content is refused.
        const QString path = WriteFile(m_dir.filePath(QStringLiteral("broken.bmp")),
                                       {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0});
        // The good picture goes first, so that the refused one has a title and a zone A to take
        // away.
        for (const QString& file : {good, path}) {
            WhenModal(
                [file](QWidget* w) { AcceptFileDialog(qobject_cast<QFileDialog*>(w), file); });
            p.frame().RunCommand(cmd::kFileOpen);
        }
        QCOMPARE(p.sink.messages.size(), size_t(1));
        QCOMPARE(p.sink.messages[0].text, std::string("The file is not a valid BMP image"));
        QVERIFY(p.sink.messages[0].icon == MessageIcon::Warning);
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("Untitled - Corvane"));
        QCOMPARE(p.app->GetRecentFiles().Files(), QStringList{good});
        // Zone A is empty: a file that opens but is refused costs the current picture, unlike a
        // file that cannot be opened at all, which the next case covers.
        QCOMPARE(p.doc().m_zoneA.GetWidth(), 0);
    }

    void fileThatCannotBeOpenedKeepsTheDocument() {
        Program p;
        const QString good = Picture(QStringLiteral("good.bmp"), 30, 20);
        QVERIFY(p.session().OpenDocumentFile(good.toStdString()));
        // The session loads the picture, but title and recent files belong to the window, which
        // learns of the new path through DocumentChanged. Without this call the title check at the
        // end would find no name.
        p.frame().DocumentChanged(good.toStdString());
        QVERIFY(!p.session().OpenDocumentFile(
            m_dir.filePath(QStringLiteral("missing.bmp")).toStdString()));
        // A folder cannot be opened either.
        QVERIFY(!p.session().OpenDocumentFile(m_dir.path().toStdString()));
        // One message for each of the two failed opens, none for the good one; the second names
        // the folder.
        QCOMPARE(p.sink.messages.size(), size_t(2));
        QCOMPARE(p.sink.messages[1].text, CannotOpenFileText(m_dir.path().toStdString()));
        QCOMPARE(p.doc().m_zoneA.GetWidth(), 30);
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("good.bmp - Corvane"));
    }

    void rememberedValuesResetOnOpenAndNew() {
        Program p;
        CorvaneSession& s = p.session();
        const QString path = Picture(QStringLiteral("v.bmp"), 10, 10);
        // Open runs before New, so the checks after the loop see the state New leaves: untitled
        // and empty.
        for (int command : {cmd::kFileOpen, cmd::kFileNew}) {
            // RememberedValues gives access to the stored vector itself, so assigning here plants
            // values that differ from the defaults and makes the reset visible.
            s.RememberedValues(cmd::kFloydSteinberg) = {7, 8, 9};
            s.RememberedValues(cmd::kSobel) = {40};
            s.RememberedValues(cmd::kRenderVolume) = {12, 12, 12};
            s.m_selectMode = true;
            if (command == cmd::kFileOpen) {
                // New asks nothing, so the answer is queued for Open alone; otherwise a handler
                // would be left waiting for a dialog that does not come.
                AnswerOpenDialog(path);
            }
            p.frame().RunCommand(command);
            QCOMPARE(s.RememberedValues(cmd::kFloydSteinberg), (std::vector<int>{2, 2, 2}));
            // Set through Sobel above and read through Roberts here, as the two share one
            // threshold.
            QCOMPARE(s.RememberedValues(cmd::kRoberts), std::vector<int>{15});
            QCOMPARE(s.RememberedValues(cmd::kRenderVolume), (std::vector<int>{350, 350, 350}));
            QVERIFY(!s.m_selectMode);
        }
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("Untitled - Corvane"));
        QCOMPARE(p.doc().m_zoneA.GetWidth(), 0);
    }

    void recentFilesAreKeptInTheSettings() {
        QStringList paths;
        // Five files for a list that keeps four, so the oldest has to drop out.
        for (int i = 0; i < 5; ++i) {
            paths << Picture(QStringLiteral("r%1.bmp").arg(i), 4, 4);
        }
        {
            Program p;
            for (const QString& path : paths) {
                QVERIFY(p.session().OpenDocumentFile(path.toStdString()));
                p.frame().DocumentChanged(path.toStdString());
            }
            // Reopening moves an entry to the top.
            p.frame().DocumentChanged(paths[2].toStdString());
            // After the loop the list reads r4, r3, r2, r1, with r0 pushed out. Naming r2 again
            // moves it to the front instead of adding it twice: r2, r4, r3, r1.
            QCOMPARE(p.app->GetRecentFiles().Files(),
                     (QStringList{paths[2], paths[4], paths[3], paths[1]}));
            // The settings are read directly below, so the list must have been written by the time
            // this call returns.
            p.app->ExitInstance();
        }
        // The names are spelled out instead of taken from RecentFileList's constants as init does.
        // A changed constant then fails here, since lists stored under the old name would no
        // longer be found.
        QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"),
                           QStringLiteral("Corvane"));
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(), paths[2]);
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File4")).toString(), paths[1]);

        Program again;
        QCOMPARE(again.app->GetRecentFiles().Files().size(), 4);
        // An entry that cannot be opened any more leaves the list.
        QFile::remove(paths[4]);
        // Indexes count from 0, newest first, so 1 is r4, whose file has just been removed. The
        // failed open drops that entry and the others close up; index 0 is still r2.
        again.app->OnOpenRecentFile(1);
        QCOMPARE(again.app->GetRecentFiles().Files(), (QStringList{paths[2], paths[3], paths[1]}));
        again.app->OnOpenRecentFile(0);
        QCOMPARE(again.frame().windowTitle(), QStringLiteral("r2.bmp - Corvane"));
    }

    void commandLineOpensTheFile() {
        const QString path = Picture(QStringLiteral("cmdline.bmp"), 12, 9);
        // As in argv, the first string is the program's name and the file comes second.
        Program p({QStringLiteral("corvane"), path});
        QVERIFY(p.started);
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("cmdline.bmp - Corvane"));
        QCOMPARE(p.doc().m_zoneA.GetHeight(), 9);
    }

    void commandLineWithAMissingFileEndsTheProgram() {
        QString shown;
        // Queued before the Program is built, because the message box appears during its start-up
        // and would hold the constructor up until answered.
        WhenModal([&shown](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Program p({QStringLiteral("corvane"), m_dir.filePath(QStringLiteral("nowhere.bmp"))});
        QVERIFY(!p.started);
        QVERIFY(shown.contains(QStringLiteral("nowhere.bmp")));
    }

    void saveImageWritesZoneC() {
        Program p;
        QVERIFY(p.session().OpenDocumentFile(Picture(QStringLiteral("s.bmp"), 3, 2).toStdString()));
        SelectAndCopyRight(p);
        const QString target = m_dir.filePath(QStringLiteral("out"));
        WhenModal([target](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            // With a default suffix set, QFileDialog would append it to a name typed without one,
            // and "out" would be saved under another name.
            QVERIFY(dialog->defaultSuffix().isEmpty());
            AcceptFileDialog(dialog, target);
        });
        QCOMPARE(p.frame().RunCommand(cmd::kSaveImage), CommandResult::Done);
        // Saved as typed, without an extension added.
        const std::vector<std::uint8_t> expected = BmpFile(3, 2, Pattern);
        // Zone C holds the whole 3 x 2 picture, so the saved file must equal the builder's output
        // byte for byte, headers and row padding included.
        QCOMPARE(ReadFile(target), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                              static_cast<qsizetype>(expected.size())));
        QVERIFY(p.sink.messages.empty());
    }

    void failedSaveLeavesTheOldFileUntouched() {
        Program p;
        // 200 x 150 pixels at 3 bytes each give 90000 bytes; a row of 600 bytes needs no padding.
        // That is far beyond the 4096 bytes allowed below, so the write breaks off partway.
        QVERIFY(p.session().OpenDocumentFile(
            Picture(QStringLiteral("big.bmp"), 200, 150).toStdString()));
        SelectAndCopyRight(p);
        const QString target = WriteFile(m_dir.filePath(QStringLiteral("old.bmp")),
                                         {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'});

        // The 90 kB picture cannot be written past a 4 kB file size limit.
        WhenModal([target](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            // Replacing the existing file is asked for first.
            WhenModal([](QWidget* box) {
                QVERIFY(qobject_cast<QMessageBox*>(box));
                // Alt+Y presses Yes through its mnemonic. Some styles show the button without one;
                // the box is then still the active modal widget, and the button is clicked
                // directly.
                QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
                if (QApplication::activeModalWidget() == box) {
                    qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
                }
            });
            AcceptFileDialog(dialog, target);
        });
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the program can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards without special rights.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        // The result is stored and checked after limit and handler are restored: a failing
        // QCOMPARE returns at once and would leave the small limit on for the rest of the run,
        // test output included.
        const CommandResult result = p.frame().RunCommand(cmd::kSaveImage);
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);

        // Done says that the command was run, not that the file was written; the failure shows in
        // the message.
        QCOMPARE(result, CommandResult::Done);
        QCOMPARE(p.sink.messages.size(), size_t(1));
        QCOMPARE(p.sink.messages[0].text, std::string("Save image failed"));
        QVERIFY(p.sink.messages[0].icon == MessageIcon::Warning);
        QCOMPARE(ReadFile(target), QByteArray("old file"));
        // The pattern also matches names built around the target's, so a partly written helper
        // file left beside it would show up.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*old*")}, QDir::Files),
                 QStringList{QStringLiteral("old.bmp")});
    }

    void saveImageOfAnEmptyZoneCFails() {
        // Only reachable around the gate, as a headless run could.
        Program p;
        const QString target = WriteFile(m_dir.filePath(QStringLiteral("keep.bmp")), {'k'});
        // Called on the session itself, because RunCommand would refuse to save while zone C is
        // empty.
        p.session().OnSaveImage(target.toStdString());
        QCOMPARE(p.sink.messages.size(), size_t(1));
        QCOMPARE(p.sink.messages[0].text, std::string("Save image failed"));
        QCOMPARE(ReadFile(target), QByteArray("k"));
    }

    void aboutBox() {
        Program p;
        QStringList texts;
        QString title;
        WhenModal([&](QWidget* w) {
            title = w->windowTitle();
            for (QLabel* label : w->findChildren<QLabel*>()) {
                texts << label->text();
            }
            QTest::keyClick(w, Qt::Key_Return);
        });
        p.frame().RunCommand(cmd::kAppAbout);
        QCOMPARE(title, QStringLiteral("About Corvane"));
        QVERIFY(texts.contains(QStringLiteral("Corvane 1.0")));
        QVERIFY(!QApplication::activeModalWidget());

        // A second dialog, run without the frame, since RunCommand does not tell how the dialog
        // was closed and exec does.
        CAboutDlg dialog;
        // exec blocks, so the key press is queued first and delivered by the dialog's own event
        // loop.
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // Key_Enter is the keypad key; the box above was closed with Key_Return, the main one.
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Enter); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }

    void messagesAppearInBoxesOverTheWindow() {
        Program p;
        // Program has put its recording sink in place, which would swallow the message. With the
        // previous sink back, showMessage opens a real box.
        setMessageSink(p.previousSink);
        QMessageBox::Icon icon{};
        QString text;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            icon = box->icon();
            text = box->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        showMessage("Encountered an improper argument.", MessageIcon::Stop);
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(text, QStringLiteral("Encountered an improper argument."));
    }

    void desaturateAndInvertCommands() {
        Program p;
        const QString path = WriteFile(
            m_dir.filePath(QStringLiteral("colours.bmp")), BmpFile(4, 2, [](int row, int column) {
                static const Rgb c[2][4] = {
                    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
                    {{0, 0, 0}, {128, 128, 128}, {100, 150, 200}, {0, 128, 255}}};
                return c[row][column];
            }));
        QVERIFY(p.session().OpenDocumentFile(path.toStdString()));
        p.frame().RunCommand(cmd::kSelect);
        p.Click({20, 20});
        QVERIFY(p.session().m_frameShown);

        QCOMPARE(p.frame().RunCommand(cmd::kDesaturate), CommandResult::Done);
        QVERIFY(!p.session().m_selectMode && !p.session().m_frameShown);
        // Weighted sums 0.299 r + 0.587 g + 0.114 b, rounded. For (100, 150, 200) that is 29.9 +
        // 88.05 + 22.8 = 140.75, so 141.
        const int grey[2][4] = {{76, 150, 29, 255}, {0, 128, 141, 104}};
        const QImage img = p.Grab();
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                const int v = grey[row][column];
                // Zone C starts at (748, 16) in the grabbed window and this small picture is drawn
                // one to one, so row 1, column 3 is the pixel (751, 17).
                QCOMPARE(RgbAt(img, 748 + column, 16 + row), (Rgb{v, v, v}));
            }
        }

        QCOMPARE(p.frame().RunCommand(cmd::kInvert), CommandResult::Done);
        // Invert reads zone B, not the grey result in zone C: the pixel there is still (0, 128,
        // 255), and its complement is (255, 127, 0).
        QCOMPARE(RgbAt(p.Grab(), 748 + 3, 16 + 1), (Rgb{255, 127, 0}));
        // Invert, Copy Left, Invert gives the picture back.
        const Raster original = p.doc().m_zoneB;
        // Copy Left overwrites zone B with the inverted picture, which is why the copy in original
        // is taken first. The second Invert then gives 255 - (255 - x) = x for each channel.
        p.frame().RunCommand(cmd::kCopyLeft);
        p.frame().RunCommand(cmd::kInvert);
        QVERIFY(p.doc().m_zoneC == original);

        // With an empty zone B both leave zone C empty.
        p.frame().RunCommand(cmd::kFileNew);
        // Gives zone C something to lose, so that the empty zone below is the command's doing and
        // not left over from New.
        p.doc().m_zoneC.Resize(5, 5);
        p.frame().RunCommand(cmd::kInvert);
        QCOMPARE(p.doc().m_zoneC.GetWidth(), 0);
        QCOMPARE(RgbAt(p.Grab(), 748, 16), (Rgb{255, 255, 255}));
    }
};

} // namespace

// Creates the application object that widgets need before the cases run. The .moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DocumentTest)
#include "document_test.moc"
