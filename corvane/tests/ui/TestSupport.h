#pragma once

// Shared by the window tests: picture files built byte by byte, a
// recording message sink, a main window started on a temporary settings
// location, and a way to answer the next modal dialog.

#include "../core/bmp_bytes.h"
#include "../core/raster_of.h"

#include "store/MessageSink.h"
#include "ui/CCorvaneApp.h"
#include "ui/CCorvaneView.h"
#include "ui/CMainFrame.h"
#include "ui/ScriptRecorder.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline Rgb RgbAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

inline char* toString(const Rgb& c) {
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b));
}

// The file the writer makes of a picture whose pixel (row, column) is
// pixel(row, column).
inline std::vector<std::uint8_t> BmpFile(int width, int height,
                                         const std::function<Rgb(int row, int column)>& pixel) {
    return WrittenBmpOf(RasterOf(width, height, [&](int row, int column) {
        const Rgb c = pixel(row, column);
        return CorvaneColor(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                            static_cast<std::uint8_t>(c.b));
    }));
}

inline QString WriteFile(const QString& path, const std::vector<std::uint8_t>& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture whose every pixel tells where it came from.
inline Rgb Pattern(int row, int column) {
    return {(column * 7) % 256, (row * 5) % 256, (row + column) % 256};
}

struct Message {
    std::string text;
    MessageIcon icon;
};

class RecordingSink : public MessageSink {
public:
    void showMessage(const std::string& text, MessageIcon icon) override {
        messages.push_back({text, icon});
    }
    std::vector<Message> messages;
};

// A mouse event at pos (fractions allowed, as a scaled screen reports them),
// sent straight to w.
inline void SendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Answers the next modal dialog (a file dialog, a message box, the About
// box) once it is up, from inside its own event loop.
inline void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// Types path into a file dialog and confirms it. The dialog reads its folder
// in the background; the name is typed once the folder is there.
inline void AcceptFileDialog(QFileDialog* dialog, const QString& path) {
    dialog->setDirectory(QFileInfo(path).absolutePath());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        qFatal("file dialog without a name field");
    }
    edit->setText(QFileInfo(path).fileName());
    if (!QTest::qWaitFor([&] { return dialog->selectedFiles().value(0) == path; }, 2000)) {
        qWarning("the file dialog did not take %s", qPrintable(path));
    }
    static_cast<QDialog*>(dialog)->accept();
}

// Settings go to a temporary folder for the whole test binary.
inline void UseTemporarySettings(const QTemporaryDir& dir) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

// A started program: window shown at a size that shows all three zones,
// messages recorded instead of shown. A recorder, when given, is attached
// before the command line is carried out, as --record does.
struct Program {
    explicit Program(const QStringList& arguments = {QStringLiteral("corvane")},
                     ScriptRecorder* recorder = nullptr) {
        app = std::make_unique<CCorvaneApp>();
        app->GetSession().SetRecorder(recorder);
        started = app->InitInstance(arguments);
        if (CMainFrame* f = app->GetMainFrame()) {
            f->resize(1250, 700);
            previousSink = setMessageSink(&sink);
        }
        QCoreApplication::processEvents();
    }
    ~Program() {
        setMessageSink(nullptr);
        app.reset();
    }
    CMainFrame& frame() const { return *app->GetMainFrame(); }
    CCorvaneView& view() const { return *frame().GetView(); }
    CorvaneSession& session() const { return app->GetSession(); }
    CCorvaneDoc& doc() const { return app->GetDocument(); }
    // What the view shows, one pixel per logical pixel at scale 1.
    QImage Grab() const { return view().viewport()->grab().toImage(); }
    void Click(QPoint p) const { QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, p); }

    std::unique_ptr<CCorvaneApp> app;
    bool started = false;
    RecordingSink sink;
    MessageSink* previousSink = nullptr;
};

// A width x height Pattern picture written into dir; returns its path.
inline QString PatternFile(const QTemporaryDir& dir, int width, int height) {
    return WriteFile(dir.filePath(QStringLiteral("p%1x%2.bmp").arg(width).arg(height)),
                     BmpFile(width, height, Pattern));
}

// Opens a width x height Pattern picture, written into dir, in the program.
inline void OpenPattern(Program& p, const QTemporaryDir& dir, int width, int height) {
    QVERIFY(p.session().OpenDocumentFile(PatternFile(dir, width, height).toStdString()));
}

} // namespace testsupport
