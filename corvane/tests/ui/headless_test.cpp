// The commands driven without any application object, as a run without a
// window drives them: the same rows, gate and session steps as the window.

#include "TestSupport.h"

#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/CorvaneSession.h"

#include <cmath>
#include <stdexcept>

using namespace testsupport;

namespace {

// Answers every question from fixed values.
class FixedHost : public CommandHost {
public:
    // The three name questions return what the case has put in the matching field; an unset field
    // reads as a cancelled dialog.
    std::optional<std::string> AskOpenFileName() override { return openPath; }
    std::optional<std::string> AskSaveImageFileName() override { return savePath; }
    std::optional<std::string> AskConfigurationFileName() override { return configPath; }
    bool FillParameters(const CommandRow& /*row*/, std::span<int> values) override {
        if (!answer) {
            return false;
        }
        // Overwrites the values passed in, from the first on. std::copy checks no length, so
        // answer must not hold more numbers than the command has parameters: one for Roberts,
        // three for Floyd-Steinberg.
        std::copy(answer->begin(), answer->end(), values.begin());
        return true;
    }
    void DocumentChanged(const std::string& path) override { changes.push_back(path); }

    std::optional<std::vector<int>> answer; // nullopt: cancel

    std::optional<std::string> openPath;
    std::optional<std::string> savePath;
    std::optional<std::string> configPath;
    std::vector<std::string> changes;
};

// The expected grey, worked out apart from the program. v is not negative, so adding 0.5 and
// cutting off rounds to the nearest: (100, 150, 200) gives 140.75, then 141.
int Grey(Rgb c) {
    const double y = 0.299 * (c.r / 255.0) + 0.587 * (c.g / 255.0) + 0.114 * (c.b / 255.0);
    const double v = std::min(std::max(y * 255.0, 0.0), 255.0);
    return static_cast<int>(v + 0.5);
}

// Each case joins a document, a session and, for commands, a FixedHost by hand and passes them to
// ExecuteCommand in a CommandContext. No window or application takes part, so results are read
// straight from the session, the document and the saved file.
class HeadlessTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Roberts and Sobel share one remembered threshold; a command without
    // parameters remembers nothing, and asking for its values is a fault.
    void rememberedValuesAreKeptPerCommandGroup() {
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        FixedHost host;
        CommandContext context{session, host};
        doc.m_zoneB.Resize(4, 4);
        host.answer = std::vector<int>{40};
        QCOMPARE(ExecuteCommand(cmd::kRoberts, context), CommandResult::Done);
        QCOMPARE(session.RememberedValues(cmd::kSobel), std::vector<int>{40});
        host.answer = std::vector<int>{3, 4, 5};
        QCOMPARE(ExecuteCommand(cmd::kFloydSteinberg, context), CommandResult::Done);
        QCOMPARE(session.RememberedValues(cmd::kFloydSteinberg), (std::vector<int>{3, 4, 5}));
        // The three dither levels went to their own group and left the shared edge threshold
        // alone.
        QCOMPARE(session.RememberedValues(cmd::kRoberts), std::vector<int>{40});
        QVERIFY_THROWS_EXCEPTION(std::logic_error, session.RememberedValues(cmd::kInvert));
    }

    void chainOfCommandsWithoutAnApplication() {
        // Holds because of QTEST_APPLESS_MAIN at the end; with QTEST_MAIN an application object
        // would exist and this would fail.
        QVERIFY(!QCoreApplication::instance());
        RecordingSink sink;
        // The sink is a local object, so it is taken out again at the end of the case, before it
        // is destroyed.
        setMessageSink(&sink);
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        FixedHost host;
        CommandContext context{session, host};

        const QString picture = m_dir.filePath(QStringLiteral("in.bmp"));
        // Larger than a zone on both sides, so zone A shows it scaled down by 350 / 500 = 0.7, and
        // the window is a true part of the picture.
        WriteFile(picture, BmpFile(500, 400, Pattern));
        host.openPath = picture.toStdString();
        QCOMPARE(ExecuteCommand(cmd::kFileOpen, context), CommandResult::Done);
        QCOMPARE(session.GetTitle(), std::string("in.bmp"));
        QCOMPARE(host.changes, std::vector<std::string>{picture.toStdString()});

        // A click at view point (216, 146): s = 0.7, window 350 x 350, so
        // column trunc(200 / 0.7 - 175 + 0.5) = 111, row trunc(130 / 0.7 - 175
        // + 0.5) = 11.
        QCOMPARE(ExecuteCommand(cmd::kSelect, context), CommandResult::Done);
        session.OnLButtonDown({216, 146});
        session.OnLButtonUp();
        QCOMPARE(session.m_selRow, 11);
        QCOMPARE(session.m_selCol, 111);

        // Invert and Desaturate read zone B and write zone C. Copy Left between them carries the
        // inverted picture back to zone B, so the grey is made from the inverted colours.
        QCOMPARE(ExecuteCommand(cmd::kInvert, context), CommandResult::Done);
        QCOMPARE(ExecuteCommand(cmd::kCopyLeft, context), CommandResult::Done);
        QCOMPARE(ExecuteCommand(cmd::kDesaturate, context), CommandResult::Done);
        QVERIFY(!session.m_selectMode);

        const QString out = m_dir.filePath(QStringLiteral("out.bmp"));
        host.savePath = out.toStdString();
        QCOMPARE(ExecuteCommand(cmd::kSaveImage, context), CommandResult::Done);
        // Window row i, column j is picture row 11 + i, column 111 + j. The last ones are 360 and
        // 460, inside 400 x 500, so the window is full size without being moved.
        const auto expected = BmpFile(350, 350, [](int i, int j) {
            const Rgb p = Pattern(11 + i, 111 + j);
            const int v = Grey({255 - p.r, 255 - p.g, 255 - p.b});
            return Rgb{v, v, v};
        });
        QCOMPARE(ReadFile(out), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                           static_cast<qsizetype>(expected.size())));
        QVERIFY(sink.messages.empty());
        setMessageSink(nullptr);
    }

    void refusedStepsSayWhy() {
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        FixedHost host;
        host.savePath = m_dir.filePath(QStringLiteral("never.bmp")).toStdString();
        CommandContext context{session, host};
        const CommandRow& save = *FindCommand(cmd::kSaveImage);
        QCOMPARE(ExecuteCommand(save, context), CommandResult::NotAvailable);
        QCOMPARE(std::string(CommandDisabledReason(save, session)), std::string("zone C is empty"));
        QCOMPARE(CommandDisplayName(save), std::string("Save Image"));
        // The gate refuses before anything is written, although the host had a file name ready.
        QVERIFY(!QFile::exists(QString::fromStdString(*host.savePath)));
        // A command whose operation is not offered is refused the same way.
        QCOMPARE(ExecuteCommand(cmd::kRenderVolume, context), CommandResult::NotAvailable);
        // A number that belongs to no command gets the same answer as a greyed one, not an
        // exception.
        QCOMPARE(ExecuteCommand(12345, context), CommandResult::NotAvailable);
    }

    void placingTheWindowDirectly() {
        CCorvaneDoc doc;
        CorvaneSession session(doc);
        const QString picture = m_dir.filePath(QStringLiteral("small.bmp"));
        WriteFile(picture, BmpFile(20, 10, Pattern));
        QVERIFY(session.OpenDocumentFile(picture.toStdString()));
        // The requested (5, 7) cannot be kept, as no other position is possible for a 20 x 10
        // picture.
        session.PlaceSelection(5, 7);
        // The picture fits a zone: the window is the whole picture at (0, 0).
        QCOMPARE(session.m_selRow, 0);
        QCOMPARE(session.m_selCol, 0);
        QVERIFY(doc.m_zoneB == doc.m_source);
    }
};

} // namespace

// Runs the cases without creating an application object, which the chain case checks for.
QTEST_APPLESS_MAIN(HeadlessTest)
#include "headless_test.moc"
