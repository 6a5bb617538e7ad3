// Pictures in the toolkit's formats: what the import puts into picture A,
// what the export writes, and a file dropped onto the window.

#include "support/PexaryTestSupport.h"

#include "filters/ChannelParams.h"
#include "support/MessageCapture.h"
#include "ui/CMainFrame.h"
#include "ui/CPexaryApp.h"
#include "ui/CommandActions.h"
#include "ui/CommandIds.h"
#include "ui/PictureFiles.h"
#include "ui/ScriptRecorder.h"
#include "ui/Selection.h"
#include "ui/Session.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QTest>
#include <QTransform>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

using Bytes = std::vector<unsigned char>;

// Picture A as bytes: red, green, blue, rows top to bottom.
Bytes pictureA(const Session& s) {
    const RgbGrid& grid = s.doc.zones.gridA;
    // Null when there is no picture A; the result is then empty instead of a range built from a
    // null pointer.
    const unsigned char* data = grid.data();
    // Relies on the grid storing its rows without padding, three bytes a pixel. The sizes are
    // widened before they are multiplied, so the product is not limited to an int.
    return data ? Bytes(data, data + 3 * std::size_t(grid.width()) * std::size_t(grid.height()))
                : Bytes{};
}

// The bytes an 8-bit RGB picture gives, from a function of the position.
template <class Pixel> Bytes expectedBytes(int width, int height, Pixel pixel) {
    // Built in the same order as pictureA gives, row by row from the top, so the two vectors can
    // be compared directly.
    Bytes out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QColor c = pixel(x, y);
            out.insert(out.end(),
                       {static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                        static_cast<unsigned char>(c.blue())});
        }
    return out;
}

// 257 is 65535 / 255, so the ends map exactly: 65535 gives 255 and 0 gives 0. In between it rounds
// instead of dropping the low byte: 129 / 257 = 0.502 gives 1, where a shift by eight would give
// 0.
int to8Bits(int v16) {
    return int(std::lround(v16 / 257.0));
}

// Straight alpha over a white ground, rounded once at the end. A value of 100 at alpha 128 gives
// 50.2 + 127 = 177.2, so 177; alpha 0 gives 255 whatever the colour, and alpha 255 gives the
// colour itself.
int overWhite(int c, int alpha) {
    return int(std::lround(c * alpha / 255.0 + 255.0 * (255 - alpha) / 255.0));
}

// A quality of -1 leaves the choice to the format's writer. A failed write gives an empty array,
// which callers can test for.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// `jpeg` with an EXIF block that gives `orientation`, right after the
// start-of-image marker.
QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    // The 34 is the segment length, which counts its own two bytes but not the marker: 2 + 6 for
    // the Exif name + 8 for the TIFF header + 2 for the entry count + 12 for the entry + 4 for the
    // next directory = 34. It must be changed along with the entries. The orientation is a SHORT,
    // so it fills the first two of the four value bytes and the other two stay zero.
    const char exif[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                         // big-endian TIFF header, first directory at 8
                         'M', 'M', 0, 42, 0, 0, 0, 8,
                         // one entry: 0x0112 orientation, SHORT, count 1
                         0, 1, 1, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0,
                         // no next directory
                         0, 0, 0, 0};
    // The start-of-image marker is two bytes long. The size is passed explicitly because the block
    // contains zero bytes, where a plain C string would end.
    return jpeg.left(2) + QByteArray(exif, sizeof exif) + jpeg.mid(2);
}

// Quotes the encoded file name, the bytes that reach the script, and then returns a QString so
// that it can be compared with the script's lines.
QString quoted(const QString& path) {
    return QString::fromStdString(shellQuoted(QFile::encodeName(path).toStdString()));
}

} // namespace

// The directories live as long as the test object, so files written by one slot are still there
// for the next; a slot that needs in.bmp therefore writes it itself. The settings and the message
// capture, in contrast, are renewed around each slot.
class PictureFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pixelsBecome8BitRgbOverWhite();
    void jpegOrientationIsApplied();
    void importIsOpenOfTheSameBmp();
    void refusedImportChangesNothing();
    void exportWritesWhatSaveWrites();
    void dropOpensBmpAndImportsOthers();
    void refusedOpenIsNeverSavedOver();
    void windowOpensANameThatIsNotUtf8();

private:
    // Names a file for Qt's own functions, while file() gives the same path as encoded bytes, the
    // form the session's functions take.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    std::string file(const QString& name) const {
        return QFile::encodeName(path(name)).toStdString();
    }
    // Writes `image` as `name` in the format of its extension.
    void write(const QString& name, const QImage& image);

    // Kept apart from the pictures so that settings files and test files cannot meet.
    QTemporaryDir settingsDir;
    QTemporaryDir dir;
    // Held by pointer so that its life can follow init and cleanup instead of that of the test
    // object.
    std::unique_ptr<ScopedMessageCapture> capture;
};

// Runs once before the other slots. The directories are checked first because a temporary
// directory that could not be made would leave the settings and the pictures without a place.
void PictureFilesTest::initTestCase() {
    QVERIFY(settingsDir.isValid());
    QVERIFY(dir.isValid());
    isolateSettings(settingsDir);
}

// Starts each slot with empty settings and no messages, so that what an earlier slot stored or
// reported cannot change its counts, such as the expected 0 recent files after the first drop.
void PictureFilesTest::init() {
    clearSettings();
    capture = std::make_unique<ScopedMessageCapture>();
}

// Qt Test calls this after a failed slot as well, so the capture ends there too and does not
// overlap the next one.
void PictureFilesTest::cleanup() {
    capture.reset();
}

// A failed check in here returns from this helper and not from the slot that called it; the slot
// is marked as failed but goes on running.
void PictureFilesTest::write(const QString& name, const QImage& image) {
    QImageWriter writer(path(name));
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
}

void PictureFilesTest::pixelsBecome8BitRgbOverWhite() {
    const int w = 7;
    const int h = 5;
    // Every alpha from fully transparent to opaque, on varied colours.
    const auto alphaAt = [](int x, int y) { return (x * 37 + y * 91) % 256; };
    // The factors for x, y and k differ, so neighbouring pixels and the three channels get
    // different values and a swap of rows, columns or channels changes the result.
    const auto channel = [](int x, int y, int k) { return (x * 29 + y * 53 + k * 71) % 256; };

    // ARGB32, like RGBA64 below, holds colours that are not multiplied by alpha, so the channel
    // values of nearly transparent pixels are kept in full and can be worked out again in the
    // expected bytes.
    QImage alpha(w, h, QImage::Format_ARGB32);
    QImage grey(w, h, QImage::Format_Grayscale8);
    QImage grey16(w, h, QImage::Format_Grayscale16);
    QImage deep(w, h, QImage::Format_RGBA64);
    QImage palette(w, h, QImage::Format_Indexed8);
    // The table has to be there before the pixels are set, since an index is checked against it.
    palette.setColorTable({qRgb(10, 200, 30), qRgb(255, 0, 128), qRgb(1, 2, 3)});
    // Needs k up to 3, because the picture with 16 bits a channel also takes its alpha from here.
    const auto v16 = [](int x, int y, int k) { return (x * 9001 + y * 4099 + k * 20011) % 65536; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            alpha.setPixel(
                x, y, qRgba(channel(x, y, 0), channel(x, y, 1), channel(x, y, 2), alphaAt(x, y)));
            // The grey pictures are filled through their scan lines, so the exact sample is stored
            // without a conversion from a colour; the 16-bit one has a quint16 per pixel.
            grey.scanLine(y)[x] = uchar(channel(x, y, 0));
            reinterpret_cast<quint16*>(grey16.scanLine(y))[x] = quint16(v16(x, y, 0));
            deep.setPixelColor(x, y,
                               QColor::fromRgba64(quint16(v16(x, y, 0)), quint16(v16(x, y, 1)),
                                                  quint16(v16(x, y, 2)), quint16(v16(x, y, 3))));
            // For an indexed picture the last argument is a position in the colour table, 0 to 2
            // here, and not a colour.
            palette.setPixel(x, y, uint((x + y) % 3));
        }

    // One picture, the depth its file must have and the bytes the import must make of it.
    struct Case {
        QString name;
        QImage image;
        int bitDepth; // as the PNG header records it
        Bytes expected;
    };
    const Case cases[] = {
        {"alpha.png", alpha, 8,
         expectedBytes(w, h,
                       [&](int x, int y) {
                           // At (1, 0) alpha is 37 and red 29: 29 * 37 / 255 + 218 = 222.2, so
                           // 222.
                           const int a = alphaAt(x, y);
                           return QColor(overWhite(channel(x, y, 0), a),
                                         overWhite(channel(x, y, 1), a),
                                         overWhite(channel(x, y, 2), a));
                       })},
        {"grey.png", grey, 8,
         expectedBytes(w, h,
                       [&](int x, int y) {
                           const int g = channel(x, y, 0);
                           return QColor(g, g, g);
                       })},
        {"grey16.png", grey16, 16,
         expectedBytes(w, h,
                       [&](int x, int y) {
                           // At (1, 0) the sample is 9001, and 9001 / 257 = 35.02 gives 35.
                           const int g = to8Bits(v16(x, y, 0));
                           return QColor(g, g, g);
                       })},
        // 16 bits with alpha: each channel to 8 bits, then over white.
        {"rgba16.png", deep, 16,
         expectedBytes(w, h,
                       [&](int x, int y) {
                           // Alpha is narrowed as well. At (0, 0) it is 60033, so 234, and green
                           // is 20011, so 78: 78 * 234 / 255 + 21 = 92.6 gives 93. Blending at 16
                           // bits and narrowing afterwards could round differently.
                           const int a = to8Bits(v16(x, y, 3));
                           return QColor(overWhite(to8Bits(v16(x, y, 0)), a),
                                         overWhite(to8Bits(v16(x, y, 1)), a),
                                         overWhite(to8Bits(v16(x, y, 2)), a));
                       })},
        {"palette.png", palette, 8,
         expectedBytes(w, h, [&](int x, int y) { return QColor(palette.color((x + y) % 3)); })},
    };
    for (const Case& c : cases) {
        write(c.name, c.image);
        // Byte 24 of a PNG is the bit depth: 8 bytes of signature, 8 of chunk length and type,
        // then 4 each for width and height. Without this check a writer that stored 8 bits would
        // leave the narrowing from 16 untested.
        QCOMPARE(int(readFile(path(c.name)).at(24)), c.bitDepth);
        Session s;
        newDocument(s);
        QVERIFY2(importPicture(s, file(c.name)), qPrintable(c.name));
        QCOMPARE(s.doc.zones.srcWidth, w);
        QCOMPARE(s.doc.zones.srcHeight, h);
        // Compared by hand so that the failure names the file; the vectors themselves would say
        // little.
        if (pictureA(s) != c.expected)
            QFAIL(qPrintable(c.name + " gives other pixels"));
    }
    QVERIFY(capture->messages.empty());
}

void PictureFilesTest::jpegOrientationIsApplied() {
    // Eight blocks of flat colour, so the rotations are told apart.
    QImage source(16, 8, QImage::Format_RGB32);
    // Red splits the picture into left and right, green into top and bottom, and blue rises by 60
    // every four columns, so a turn or a mirror image moves some block to a place with another
    // colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            source.setPixel(x, y, qRgb(x < 8 ? 250 : 10, y < 4 ? 240 : 20, (x / 4) * 60));
    const QByteArray jpeg = encoded(source, "jpg", 100);
    QVERIFY(!jpeg.isEmpty());
    // The pixels exactly as decoded, before any turn.
    QImage stored;
    // JPEG is lossy even at quality 100, so the reference is the decoded picture and not the
    // source. It comes from the bytes before an orientation is added, and so is not turned.
    QVERIFY(stored.loadFromData(jpeg, "JPG"));
    const int w = stored.width();
    const int h = stored.height();

    // The expected outcome for one orientation: the width after turning, and for each turned
    // position the stored pixel that belongs there.
    struct Case {
        int orientation;
        int width;
        std::function<QColor(int, int)> pixel; // of the stored picture
    };
    // Value 3 is a half turn. With 6 the top-left pixel comes from the stored bottom-left, a
    // quarter turn clockwise; with 8 it comes from the stored top-right, a quarter turn the other
    // way. For these two the width becomes the stored height.
    const Case cases[] = {
        {1, w, [&](int x, int y) { return stored.pixelColor(x, y); }},
        {3, w, [&](int x, int y) { return stored.pixelColor(w - 1 - x, h - 1 - y); }},
        {6, h, [&](int x, int y) { return stored.pixelColor(y, h - 1 - x); }},
        {8, h, [&](int x, int y) { return stored.pixelColor(w - 1 - y, x); }},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("turned%1.jpg").arg(c.orientation);
        QVERIFY(writeFile(path(name), withOrientation(jpeg, c.orientation)));
        Session s;
        newDocument(s);
        QVERIFY(importPicture(s, file(name)));
        // Turning keeps the number of pixels, so the height follows from the width: 16 * 8 / 8 =
        // 16 for the quarter turns and 16 * 8 / 16 = 8 for the others.
        const int height = w * h / c.width;
        QCOMPARE(s.doc.zones.srcWidth, c.width);
        QCOMPARE(s.doc.zones.srcHeight, height);
        if (pictureA(s) != expectedBytes(c.width, height, c.pixel))
            QFAIL(qPrintable(name + " is not turned as its orientation says"));
    }
}

void PictureFilesTest::importIsOpenOfTheSameBmp() {
    // Larger than zone A, so it is fitted; both sessions start from a
    // filtered picture.
    QImage picture(420, 300, QImage::Format_RGB888);
    // The same colours as the BMP written below, so any difference between the sessions comes from
    // the way in and not from the picture.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, positionColour(x, y));
    write("picture.png", picture);
    QVERIFY(writeFile(path("picture.bmp"), bmpBytes(420, 300, positionColour)));
    QVERIFY(writeFile(path("before.bmp"), bmpBytes(30, 20, positionColour)));

    Session opened;
    Session imported;
    // Both sessions go through identical steps that fill zones A, B and C, so the comparison also
    // covers what opening and importing do with the earlier contents.
    for (Session* s : {&opened, &imported}) {
        newDocument(*s);
        QVERIFY(openDocument(*s, file("before.bmp")));
        s->view.paintPending(s->doc);
        QVERIFY(selectAtPicture(*s, 0, 0));
        // Negative computes the new picture from zone B, and setPictureC stores it and draws it on
        // the surface it is given, which exists only because paintPending ran before.
        s->doc.zones.setPictureC(Negative(s->doc.zones), s->view.dcZoneC);
    }
    QVERIFY(openDocument(opened, file("picture.bmp")));
    QVERIFY(importPicture(imported, file("picture.png")));
    // The surfaces are rebuilt at the next paint, so without this the images compared below would
    // not yet show the new picture.
    for (Session* s : {&opened, &imported})
        s->view.paintPending(s->doc);

    const ImageZones& a = opened.doc.zones;
    const ImageZones& b = imported.doc.zones;
    QVERIFY(a.gridA == b.gridA);
    QCOMPARE(b.srcWidth, a.srcWidth);
    QCOMPARE(b.srcHeight, a.srcHeight);
    QCOMPARE(b.dispWidth, a.dispWidth);
    QCOMPARE(b.dispHeight, a.dispHeight);
    // Both must fit the picture in the same way: 350 / 420 = 0.83, limited by the width.
    QCOMPARE(b.scale, a.scale);
    QCOMPARE(b.selWidth, a.selWidth);
    QCOMPARE(b.selHeight, a.selHeight);
    QCOMPARE(b.hasA, a.hasA);
    QCOMPARE(b.hasB, a.hasB);
    QCOMPARE(b.hasC, a.hasC);
    QCOMPARE(imported.view.dcZoneA.image(), opened.view.dcZoneA.image());
    QCOMPARE(imported.view.dcZoneC.image(), opened.view.dcZoneC.image());
    QCOMPARE(imported.view.selectMode, opened.view.selectMode);
    // The title is the file's; Save asks for a name rather than writing a
    // BMP over the PNG, and only the BMP files are listed to reopen.
    QCOMPARE(imported.doc.GetTitle(), std::string("picture.png"));
    // An empty path is what makes Save ask, although the title already shows the file's name.
    QCOMPARE(imported.doc.GetPathName(), std::string());
    // The one entry is before.bmp from the common start; the PNG was not added.
    QCOMPARE(imported.recentFiles.size(), 1);
    QVERIFY(capture->messages.empty());
}

void PictureFilesTest::refusedImportChangesNothing() {
    QVERIFY(writeFile(path("in.bmp"), bmpBytes(30, 20, positionColour)));
    // The first 60 bytes hold the signature and the whole header chunk, 8 + 25 = 33, so the file
    // passes for a PNG and fails only when its pixel data are read.
    QVERIFY(writeFile(path("broken.png"),
                      encoded(QImage(40, 30, QImage::Format_RGB32), "png").left(60)));
    QVERIFY(writeFile(path("text.jpg"), "not a picture"));
    // Three ways to fail: a damaged picture, content that does not match its extension, and a file
    // that does not exist.
    for (const char* name : {"broken.png", "text.jpg", "missing.png"}) {
        Session s;
        newDocument(s);
        QVERIFY(openDocument(s, file("in.bmp")));
        const Bytes before = pictureA(s);
        // The capture serves the whole slot, so it is emptied in each round to let the count of
        // one below refer to this import alone.
        capture->messages.clear();
        QVERIFY(!importPicture(s, file(name)));
        QCOMPARE(int(capture->messages.size()), 1);
        // Just the beginning is compared; the reason after the colon depends on how the file
        // failed.
        QVERIFY(capture->messages[0].starts_with("Cannot import \"" + file(name) + "\": "));
        QVERIFY(pictureA(s) == before);
        QCOMPARE(s.doc.GetTitle(), std::string("in.bmp"));
        QCOMPARE(s.doc.GetPathName(), file("in.bmp"));
    }
}

void PictureFilesTest::exportWritesWhatSaveWrites() {
    // Smaller than the selection window on both sides, so zone B, and with it zone C, holds the
    // complete picture.
    QVERIFY(writeFile(path("in.bmp"), bmpBytes(300, 200, positionColour)));
    Session s;
    newDocument(s);
    QVERIFY(openDocument(s, file("in.bmp")));
    s.view.paintPending(s.doc);
    QVERIFY(selectAtPicture(s, 0, 0));
    s.doc.zones.setPictureC(Negative(s.doc.zones), s.view.dcZoneC);

    QVERIFY(exportPicture(s, file("out.bmp")));
    // The extension picks the format, and its upper-case spelling must work as well.
    QVERIFY(exportPicture(s, file("out.PNG")));
    QVERIFY(exportPicture(s, file("out.jpg")));
    QVERIFY(saveDocumentAs(s, file("saved.bmp")));
    // Byte equality, header included, so an exported BMP is no different from a saved one.
    QCOMPARE(readFile(path("out.bmp")), readFile(path("saved.bmp")));
    // The document stays the opened file.
    QCOMPARE(s.doc.GetPathName(), file("saved.bmp"));

    // PNG is lossless: imported again it is picture C exactly.
    Session back;
    Session saved;
    newDocument(back);
    newDocument(saved);
    QVERIFY(importPicture(back, file("out.PNG")));
    QVERIFY(openDocument(saved, file("saved.bmp")));
    // Picture A is where both import and open put what they read, so the two files can be compared
    // there.
    QVERIFY(back.doc.zones.gridA == saved.doc.zones.gridA);

    // JPEG at quality 95.
    QImage zoneC;
    // The saved BMP is used as a plain image of zone C, to be encoded here on its own.
    QVERIFY(zoneC.load(path("saved.bmp")));
    // The same encoder given the same pixels and quality produces the same bytes, so equality
    // shows both the quality and that no other options were set.
    QCOMPARE(readFile(path("out.jpg")), encoded(zoneC, "jpg", 95));
    QVERIFY(capture->messages.empty());
}

void PictureFilesTest::dropOpensBmpAndImportsOthers() {
    QImage picture(50, 40, QImage::Format_RGB888);
    // Shifted by three columns against the BMP below, so the two dropped pictures differ in
    // content as well as in size.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, positionColour(x + 3, y));
    write("dropped.ppm", picture);
    // The upper-case extension must still be taken as a BMP and opened.
    QVERIFY(writeFile(path("dropped.BMP"), bmpBytes(60, 30, positionColour)));

    // The recorder writes both drops as the steps that repeat them.
    ScriptRecorder recorder(file("drops.sh"), "/bin/true");
    CPexaryApp app;
    // A modal box would wait for a click that nobody makes here; the messages are read from the
    // capture instead.
    app.showMessageBoxes = false;
    QVERIFY(app.InitInstance({}));
    // Attached after InitInstance, so the script begins with the first drop.
    app.session().recorder = &recorder;
    CMainFrame* frame = app.mainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    // Sends the enter event before the drop, the order a real drag follows, in which a drop
    // reaches just those windows that accepted the drag. sendEvent returns after the event has
    // been handled, so the mime data can stay on the stack.
    const auto drop = [&](const QString& name) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path(name))});
        const QPoint at = frame->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &dropped);
        QVERIFY(dropped.isAccepted());
    };

    drop("dropped.ppm");
    QCOMPARE(frame->windowTitle(), QStringLiteral("dropped.ppm - Pexary"));
    QCOMPARE(app.session().doc.zones.srcWidth, 50);
    QVERIFY(pictureA(app.session()) ==
            expectedBytes(50, 40, [](int x, int y) { return positionColour(x + 3, y); }));
    // An imported file is not added to the files to reopen; the BMP dropped next is.
    QCOMPARE(app.session().recentFiles.size(), 0);

    drop("dropped.BMP");
    QCOMPARE(frame->windowTitle(), QStringLiteral("dropped.BMP - Pexary"));
    QCOMPARE(app.session().doc.zones.srcWidth, 60);
    QCOMPARE(app.session().doc.GetPathName(), file("dropped.BMP"));
    QCOMPARE(app.session().recentFiles.size(), 1);
    QVERIFY(capture->messages.empty());

    // BMP files that Open refuses are imported, without Open's message, and
    // give the document no name that Save would write to.
    // More than 16 colours, or the writer makes a 4-bit file.
    QImage palette(20, 10, QImage::Format_Indexed8);
    QList<QRgb> colours;
    // The largest index, 19, gives red 228 and green 29, so the values stay within a byte and the
    // colours are all different.
    for (int i = 0; i < 20; ++i)
        colours << qRgb(i * 12, 200 - i * 9, 30);
    palette.setColorTable(colours);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            palette.setPixel(x, y, uint(x));
    // The writer makes no 32-bit files: one by hand, every byte grey.
    testfiles::BmpHeader header;
    header.width = 30;
    header.height = 10;
    header.bitsPerPixel = 32;
    // 54 + 1200 = 1254 bytes. Four bytes a pixel always make a row whose length is a multiple of
    // four, so no padding is added.
    header.fileSize = 54 + 4 * 30 * 10;
    QByteArray wide(qsizetype(header.fileSize), '\x80');
    const testfiles::Bytes head = testfiles::bmpHeaderBytes(header);
    // The header replaces the first of the filler bytes; the rest stay as pixel data.
    std::copy(head.begin(), head.end(), wide.begin());
    QVERIFY(writeFile(path("thirty-two.bmp"), wide));
    write("eight.bmp", palette);
    // Bytes 28 and 29 of a BMP hold the bits per pixel, low byte first. The check makes sure that
    // the files really are of the depths meant here, whatever the writer chose.
    QCOMPARE(int(readFile(path("eight.bmp"))[28]), 8);
    QCOMPARE(int(readFile(path("thirty-two.bmp"))[28]), 32);
    for (const auto& [name, width] :
         {std::pair{"eight.bmp", 20}, std::pair{"thirty-two.bmp", 30}}) {
        drop(name);
        QVERIFY2(capture->messages.empty(), name);
        QCOMPARE(frame->windowTitle(), QString(name) + " - Pexary");
        QCOMPARE(app.session().doc.zones.srcWidth, width);
        QCOMPARE(app.session().doc.GetPathName(), std::string());
        // Still just dropped.BMP: falling back to the import does not list the file either.
        QCOMPARE(app.session().recentFiles.size(), 1);
    }

    // Neither reads it: the import says why, and the document keeps its
    // picture and name.
    QVERIFY(writeFile(path("junk.bmp"), "not a picture"));
    // Gives the document a picture and a path again, so that the failed drop after it has
    // something to leave unchanged.
    drop("dropped.BMP");
    drop("junk.bmp");
    // One message for two failed attempts: the refusal by Open stays silent and the import
    // reports.
    QCOMPARE(int(capture->messages.size()), 1);
    QVERIFY(capture->messages[0].starts_with("Cannot import \"" + file("junk.bmp") + "\": "));
    QCOMPARE(frame->windowTitle(), QStringLiteral("dropped.BMP - Pexary"));
    QCOMPARE(app.session().doc.GetPathName(), file("dropped.BMP"));
    QCOMPARE(app.session().doc.zones.srcWidth, 60);

    // The first picture, imported, is the one the script's argument
    // replaces; the files that failed left no step.
    const QStringList expected{
        "#!/bin/sh",
        "program='/bin/true'",
        "# Runs the recorded steps again. To run them on another picture, give its path as the",
        "# first argument: it is imported in place of the first picture below.",
        "picture=${1-" + quoted(path("dropped.ppm")) + "}",
        "\"$program\" \\",
        "  --import \"$picture\" \\",
        "  --open " + quoted(path("dropped.BMP")) + " \\",
        "  --import " + quoted(path("eight.bmp")) + " \\",
        "  --import " + quoted(path("thirty-two.bmp")) + " \\",
        "  --open " + quoted(path("dropped.BMP")) + " \\",
        "",
    };
    // Read while the recorder still exists, so each step must already be in the file. Splitting
    // after the final newline gives the empty last entry.
    QCOMPARE(QString::fromUtf8(readFile(path("drops.sh"))).split('\n'), expected);
}

// File > Open of a file Open refuses (a PNG named as a picture): the message,
// and then Save still asks for a name instead of writing a BMP over it.
void PictureFilesTest::refusedOpenIsNeverSavedOver() {
    write("photo.png", QImage(40, 30, QImage::Format_RGB32));
    // Kept to prove byte for byte that Save did not touch the file.
    const QByteArray photo = readFile(path("photo.png"));
    // The second round saves over this file; the first, which imports it, has run by then.
    QVERIFY(writeFile(path("in.bmp"), bmpBytes(30, 20, positionColour)));
    // Once with a document that has no path and once with one that has, because Save must ask in
    // the first case and write to the old file in the second.
    for (const bool openedBefore : {false, true}) {
        CPexaryApp app;
        app.showMessageBoxes = false;
        auto manager = std::make_unique<ScriptedDocManager>();
        // The application takes ownership of the manager, so this plain pointer is kept for access
        // and is valid as long as app lives.
        ScriptedDocManager* prompts = manager.get();
        app.setDocManager(std::move(manager));
        QVERIFY(app.InitInstance(openedBefore ? QStringList{path("in.bmp")} : QStringList{}));
        Session& s = app.session();
        s.view.paintPending(s.doc);
        if (!openedBefore) {
            // A picture C to save, from a picture that has no name.
            QVERIFY(importPicture(s, file("in.bmp")));
            s.view.paintPending(s.doc);
        }
        // Picture C is made after the paint, in both rounds, so that Save has something to write
        // and does not stop at an empty zone C.
        QVERIFY(selectAtPicture(s, 0, 0));
        s.doc.zones.setPictureC(Negative(s.doc.zones), s.view.dcZoneC);
        capture->messages.clear();

        // Queued before the command, since the Open dialog asks for it while OnCommand runs.
        prompts->answers.push_back(path("photo.png"));
        app.mainFrame()->OnCommand(ID_FILE_OPEN);
        QCOMPARE(capture->messages, std::vector<std::string>{"Mismatch file format!"});
        // The refused file is not listed: the count is 1 for in.bmp opened at the start, or 0
        // after an import.
        QCOMPARE(s.recentFiles.size(), openedBefore ? 1 : 0);
        // Drops the record of the Open prompt, so that what is left afterwards was asked by Save.
        prompts->prompts.clear();
        app.mainFrame()->OnCommand(ID_FILE_SAVE);
        QCOMPARE(readFile(path("photo.png")), photo);
        if (openedBefore) {
            QCOMPARE(s.doc.GetTitle(), std::string("in.bmp"));
            QVERIFY(prompts->prompts.empty()); // saved to in.bmp
        } else {
            QCOMPARE(s.doc.GetTitle(), std::string("in.bmp"));    // the import's title
            QCOMPARE(prompts->prompts, std::vector<bool>{false}); // Save As asked
        }
    }
}

// The command line gives bytes; a name that is not UTF-8 has no QString that
// leads back to it.
void PictureFilesTest::windowOpensANameThatIsNotUtf8() {
    // A single byte E9 followed by a full stop is not valid UTF-8. The escape ends at the stop,
    // which is no hexadecimal digit.
    const std::string name = file("caf") + "\xe9.bmp";
    const QByteArray bmp = bmpBytes(30, 20, positionColour);
    {
        // Written with a standard stream, which takes the name as bytes; Qt's file classes would
        // need it as a QString first.
        std::ofstream out(name, std::ios::binary);
        out.write(bmp.constData(), bmp.size());
    }
    CPexaryApp app;
    app.showMessageBoxes = false;
    // Held in named strings because argv needs pointers to writable characters that stay valid
    // throughout the call.
    std::string program = "pexary";
    std::string argument = name;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The count leaves out the closing null pointer, as it does for a real main. This form takes
    // the raw bytes, where the one with a QStringList would already have lost the name.
    QVERIFY(app.InitInstance(2, argv));
    QVERIFY(capture->messages.empty());
    QCOMPARE(app.session().doc.zones.srcWidth, 30);
    // The path must come back with the same bytes, or a later Save would write to another file.
    QCOMPARE(app.session().doc.GetPathName(), name);
}

// Unlike the headless test this needs an application object, because the slots create and show
// windows.
QTEST_MAIN(PictureFilesTest)
#include "picture_files_test.moc"
