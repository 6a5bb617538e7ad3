// Pictures in the toolkit's formats: what the import puts into the
// document, what the export writes, and a file dropped onto the window.

#include "TestSupport.h"

#include "store/CCorvaneDoc.h"
#include "ui/CCorvaneApp.h"
#include "ui/CMainFrame.h"
#include "ui/CorvaneSession.h"
#include "ui/PictureFiles.h"
#include "ui/ScriptRecorder.h"

#include <QBuffer>
#include <QDropEvent>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

// The source picture, row by row.
std::vector<Rgb> SourcePixels(const CCorvaneDoc& doc) {
    // Walks the rows from the first down and each row from left to right, so pixel (x, y) lands at
    // index y * width + x. Expected uses the same order, which is why the two vectors can be
    // compared with ==. GetPixel takes the row first, unlike the (x, y) lambdas of the tests.
    std::vector<Rgb> out;
    for (int row = 0; row < doc.m_source.GetHeight(); ++row) {
        for (int column = 0; column < doc.m_source.GetWidth(); ++column) {
            const CorvaneColor c = doc.m_source.GetPixel(row, column);
            out.push_back({c.r, c.g, c.b});
        }
    }
    return out;
}

// Calls pixel(x, y) for a whole picture in the order SourcePixels reads one. A wrong height or
// width therefore shows as a different vector length, or as pixels at other indices.
std::vector<Rgb> Expected(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
    std::vector<Rgb> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.push_back(pixel(x, y));
        }
    }
    return out;
}

// Rounds a 16-bit channel to the nearest 8-bit one. 257 is 65535 / 255, so 65535 gives exactly 255
// and 0 stays 0. For example, 20011 / 257 is 77.86 and gives 78, where taking the high byte would
// also give 78 but 128 and 129 are split here into 0 and 1.
int To8Bits(int v16) {
    return int(std::lround(v16 / 257.0));
}

// Blends one 8-bit channel onto white and rounds once, at the end. Alpha 255 returns c and alpha 0
// returns 255 whatever c is. With c = 29 and alpha = 37 the sum is 4.21 + 218, which gives 222.
int OverWhite(int c, int alpha) {
    return int(std::lround(c * alpha / 255.0 + 255.0 * (255 - alpha) / 255.0));
}

// Encodes in memory with the toolkit's own writer, so a test can compare or edit the exact bytes.
// Quality -1 leaves the choice to the format's default. A failed write gives an empty array, which
// callers notice when they decode or compare it.
QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// jpeg with an EXIF block that gives orientation, right after the
// start-of-image marker.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    // The 34 is the segment length that JPEG counts from the length field itself: 2 for the
    // length, 6 for the Exif tag, 8 for the TIFF header, 2 for the entry count, 12 for the entry
    // and 4 for the next-directory offset. Adding or removing bytes means changing it. The SHORT
    // value sits at the front of its four-byte field, hence the two zeros after the orientation.
    const char exif[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                         // big-endian TIFF header, first directory at 8
                         'M', 'M', 0, 42, 0, 0, 0, 8,
                         // one entry: 0x0112 orientation, SHORT, count 1
                         0, 1, 1, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0,
                         // no next directory
                         0, 0, 0, 0};
    // The explicit size is needed because the block contains zero bytes. Everything after the
    // two-byte marker is copied unchanged, so the compressed picture data, and with it the decoded
    // pixels, stay those of the input.
    return jpeg.left(2) + QByteArray(exif, sizeof exif) + jpeg.mid(2);
}

} // namespace

// Each test makes its pictures in m_dir, runs them through the program's import, export or drop,
// and compares pixels or bytes with values worked out separately. The folder is shared by all the
// tests, so a new test should use file names of its own.
class PictureFilesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_dir;

    // The program's functions take paths as bytes in the file system's encoding, while Qt's take a
    // QString. Going through encodeName makes both sides name the same file.
    std::string File(const QString& name) const {
        return QFile::encodeName(m_dir.filePath(name)).toStdString();
    }
    // The writer picks the format from the suffix of name. A failed check inside this helper only
    // returns from the helper: the test is marked as failed but its caller goes on.
    void Write(const QString& name, const QImage& image) {
        QImageWriter writer(m_dir.filePath(name));
        QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
    }

private slots:
    // Qt Test calls this before the other slots, and a failure here skips them all. The settings
    // must be redirected before a test starts the program, since the drop test reads and changes
    // the recent-file list.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        UseTemporarySettings(m_settings);
    }

    // Covers the pixel layouts that need converting: 8-bit with alpha, 16-bit grey, 16-bit with
    // alpha, and a palette. PNG keeps all of them without loss, so each difference from the
    // expected pixels comes from the conversion. The width of 7 makes a row of three-byte pixels
    // 21 bytes long, not a multiple of four, so a mistake in row padding would show.
    void pixelsBecome8BitRgbOverWhite() {
        const int w = 7;
        const int h = 5;
        const auto alphaAt = [](int x, int y) { return (x * 37 + y * 91) % 256; };
        const auto channel = [](int x, int y, int k) { return (x * 29 + y * 53 + k * 71) % 256; };
        // Channel k of a 16-bit pixel, with k = 3 used as alpha. The modulo is needed: at x = 6, y
        // = 4, k = 3 the sum is 130435, which does not fit a quint16. The low bytes vary, so
        // rounding and plain truncation give different pictures.
        const auto v16 = [](int x, int y, int k) {
            return (x * 9001 + y * 4099 + k * 20011) % 65536;
        };
        QImage alpha(w, h, QImage::Format_ARGB32);
        QImage grey16(w, h, QImage::Format_Grayscale16);
        QImage deep(w, h, QImage::Format_RGBA64);
        QImage palette(w, h, QImage::Format_Indexed8);
        // The table must be set before the pixels, because setPixel on an indexed image rejects an
        // index that has no entry.
        palette.setColorTable({qRgb(10, 200, 30), qRgb(255, 0, 128), qRgb(1, 2, 3)});
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                alpha.setPixel(
                    x, y,
                    qRgba(channel(x, y, 0), channel(x, y, 1), channel(x, y, 2), alphaAt(x, y)));
                // Written straight into the scan line because setPixel takes a colour of 8 bits
                // per channel and would lose the low byte of the grey.
                reinterpret_cast<quint16*>(grey16.scanLine(y))[x] = quint16(v16(x, y, 0));
                deep.setPixelColor(x, y,
                                   QColor::fromRgba64(quint16(v16(x, y, 0)), quint16(v16(x, y, 1)),
                                                      quint16(v16(x, y, 2)),
                                                      quint16(v16(x, y, 3))));
                palette.setPixel(x, y, uint((x + y) % 3));
            }
        }
        // One picture, the file name whose suffix picks its format, and the pixels the document
        // must hold after the import.
        struct Case {
            QString name;
            QImage image;
            std::vector<Rgb> expected;
        };
        const Case cases[] = {
            {"alpha.png", alpha,
             Expected(w, h,
                      [&](int x, int y) {
                          const int a = alphaAt(x, y);
                          return Rgb{OverWhite(channel(x, y, 0), a), OverWhite(channel(x, y, 1), a),
                                     OverWhite(channel(x, y, 2), a)};
                      })},
            {"grey16.png", grey16,
             Expected(w, h,
                      [&](int x, int y) {
                          const int g = To8Bits(v16(x, y, 0));
                          return Rgb{g, g, g};
                      })},
            {"rgba16.png", deep,
             Expected(w, h,
                      [&](int x, int y) {
                          // Alpha and colour are each rounded to 8 bits first and blended
                          // afterwards; blending at 16 bits could differ by one. At (0, 0) the
                          // channels 0, 20011, 40022 and alpha 60033 become 0, 78, 156 and 234,
                          // which over white give 21, 93 and 164.
                          const int a = To8Bits(v16(x, y, 3));
                          return Rgb{OverWhite(To8Bits(v16(x, y, 0)), a),
                                     OverWhite(To8Bits(v16(x, y, 1)), a),
                                     OverWhite(To8Bits(v16(x, y, 2)), a)};
                      })},
            {"palette.png", palette,
             Expected(w, h,
                      [&](int x, int y) {
                          const QRgb c = palette.color((x + y) % 3);
                          return Rgb{qRed(c), qGreen(c), qBlue(c)};
                      })},
        };
        for (const Case& c : cases) {
            Write(c.name, c.image);
            CCorvaneDoc doc;
            CorvaneSession session(doc);
            RecordingSink sink;
            // The sink is a local object, so the previous one is put back before the checks: a
            // failing QVERIFY returns from the function at once and would otherwise leave a
            // pointer to a dead sink installed.
            MessageSink* previous = setMessageSink(&sink);
            const bool imported = ImportPicture(session, File(c.name));
            setMessageSink(previous);
            QVERIFY2(imported, qPrintable(c.name));
            QVERIFY(sink.messages.empty());
            QCOMPARE(doc.m_source.GetWidth(), w);
            QCOMPARE(doc.m_source.GetHeight(), h);
            QVERIFY2(SourcePixels(doc) == c.expected, qPrintable(c.name));
        }
    }

    // JPEG loses detail, so the expected pixels are not taken from the drawn source but from a
    // decode of the same data without the EXIF block. Each case then moves those pixels by hand
    // and compares exactly.
    void jpegOrientationIsApplied() {
        QImage source(16, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Red splits the picture left and right, green top and bottom, and blue steps
                // through 0, 60, 120 and 180 across it. No two of the turns tested look alike, so
                // a turn in the wrong direction is caught.
                source.setPixel(x, y, qRgb(x < 8 ? 250 : 10, y < 4 ? 240 : 20, (x / 4) * 60));
            }
        }
        const QByteArray jpeg = Encoded(source, "jpg", 100);
        QImage stored; // the pixels exactly as decoded, before any turn
        QVERIFY(stored.loadFromData(jpeg, "JPG"));
        const int w = stored.width();
        const int h = stored.height();
        const auto at = [&](int x, int y) { return RgbAt(stored, x, y); };
        // The width after the turn, and for each target pixel the stored pixel it comes from.
        struct Case {
            int orientation;
            int width;
            std::function<Rgb(int, int)> pixel;
        };
        // For the 16 by 8 picture, target pixel (0, 0) comes from stored (15, 7) under orientation
        // 3, a half turn. Under 6 it comes from (0, 7), a quarter turn clockwise, and under 8 from
        // (15, 0), a quarter turn the other way. The last two swap width and height.
        const Case cases[] = {
            {3, w, [&](int x, int y) { return at(w - 1 - x, h - 1 - y); }},
            {6, h, [&](int x, int y) { return at(y, h - 1 - x); }},
            {8, h, [&](int x, int y) { return at(w - 1 - y, x); }},
        };
        for (const Case& c : cases) {
            const QString name = QStringLiteral("turned%1.jpg").arg(c.orientation);
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(WithOrientation(jpeg, c.orientation));
            // Closing flushes the data; the import that follows reads the file by its name.
            file.close();
            CCorvaneDoc doc;
            CorvaneSession session(doc);
            QVERIFY(ImportPicture(session, File(name)));
            // The number of pixels does not change, so 16 * 8 / 8 gives a height of 16 for the
            // quarter turns. The document's height is checked through the length of the pixel
            // vector.
            const int height = w * h / c.width;
            QCOMPARE(doc.m_source.GetWidth(), c.width);
            QVERIFY2(SourcePixels(doc) == Expected(c.width, height, c.pixel), qPrintable(name));
        }
    }

    // Two programs are brought into the same state. One opens a BMP, the other imports a PNG with
    // the same pixels, and from then on the source, the zones and the select mode must agree. The
    // second half exports from the importing window and compares the files with those of Save
    // Image.
    void importIsOpenOfTheSameBmpAndExportIsSave() {
        // Larger than zone A, so it is fitted.
        const int w = 420;
        const int h = 300;
        QImage picture(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Pattern takes the row first. BmpFile below is given the same function, so both
                // files hold the same picture.
                const Rgb c = Pattern(y, x);
                picture.setPixel(x, y, qRgb(c.r, c.g, c.b));
            }
        }
        Write("picture.png", picture);
        WriteFile(m_dir.filePath("picture.bmp"), BmpFile(w, h, Pattern));

        Program opened;
        Program imported;
        QVERIFY(opened.started && imported.started);
        // Both programs first get an earlier picture, a selection and a copy, so that the zones
        // are not in their starting state. Something the import failed to reset or replace would
        // then differ from what Open leaves.
        for (Program* p : {&opened, &imported}) {
            OpenPattern(*p, m_dir, 30, 20);
            p->session().PlaceSelection(0, 0);
            p->session().OnCopyRight();
        }
        QVERIFY(opened.session().OpenDocumentFile(File("picture.bmp")));
        QVERIFY(ImportPicture(imported.session(), File("picture.png")));
        QVERIFY(imported.doc().m_source == opened.doc().m_source);
        QVERIFY(imported.doc().m_zoneA == opened.doc().m_zoneA);
        QVERIFY(imported.doc().m_zoneB == opened.doc().m_zoneB);
        QVERIFY(imported.doc().m_zoneC == opened.doc().m_zoneC);
        QCOMPARE(imported.session().m_selectMode, opened.session().m_selectMode);
        QCOMPARE(imported.session().GetTitle(), std::string("picture.png"));
        QVERIFY(imported.sink.messages.empty());

        // The export of zone C: BMP as Save Image writes it; PNG lossless.
        imported.session().PlaceSelection(10, 20);
        imported.session().OnCopyRight();
        QVERIFY(ExportPicture(imported.session(), File("out.bmp")));
        QVERIFY(ExportPicture(imported.session(), File("out.png")));
        imported.session().OnSaveImage(File("saved.bmp"));
        QCOMPARE(ReadFile(m_dir.filePath("out.bmp")), ReadFile(m_dir.filePath("saved.bmp")));
        // Reading the PNG back into the other window gives a source that must equal the exported
        // zone, which shows that neither the export nor the import altered a pixel.
        QVERIFY(ImportPicture(opened.session(), File("out.png")));
        QVERIFY(opened.doc().m_source == imported.doc().m_zoneC);
        // JPEG at quality 95.
        QVERIFY(ExportPicture(imported.session(), File("out.jpg")));
        // The expected JPEG is made from the saved BMP with the same encoder, so the files can be
        // compared byte for byte. A different quality, or other pixels, would change them.
        QImage zoneC;
        QVERIFY(zoneC.load(m_dir.filePath("saved.bmp")));
        QCOMPARE(ReadFile(m_dir.filePath("out.jpg")), Encoded(zoneC, "jpg", 95));
        QVERIFY(imported.sink.messages.empty());
    }

    // Each way of failing must leave the document and title as they were and give exactly one
    // warning: a file that is no picture, a picture cut short, and a file that does not exist.
    void refusedImportChangesNothing() {
        WriteFile(m_dir.filePath("text.jpg"), {'n', 'o', 't'});
        const QByteArray png = Encoded(QImage(40, 30, QImage::Format_RGB32), "png");
        // Sixty bytes cover the PNG signature (8) and the header chunk (25), so the format and
        // size can be read but the pixel data is incomplete. The failure then comes while
        // decoding, later than for the other two names.
        WriteFile(m_dir.filePath("broken.png"),
                  std::vector<std::uint8_t>(png.begin(), png.begin() + 60));
        for (const char* name : {"text.jpg", "broken.png", "missing.png"}) {
            Program p;
            QVERIFY(p.started);
            OpenPattern(p, m_dir, 30, 20);
            const Raster before = p.doc().m_source;
            const std::string title = p.session().GetTitle();
            QVERIFY(!ImportPicture(p.session(), File(name)));
            QCOMPARE(p.sink.messages.size(), std::size_t(1));
            // Only the start is compared, because the reason after the colon differs from case to
            // case.
            QVERIFY(p.sink.messages[0].text.starts_with("Cannot import \"" + File(name) + "\": "));
            QVERIFY(p.sink.messages[0].icon == MessageIcon::Warning);
            QVERIFY(p.doc().m_source == before);
            QCOMPARE(p.session().GetTitle(), title);
        }
    }

    void dropOpensBmpAndImportsOthers() {
        QImage picture(50, 40, QImage::Format_RGB888);
        picture.fill(QColor(12, 34, 56));
        Write("dropped.ppm", picture);
        WriteFile(m_dir.filePath("dropped.BMP"), BmpFile(60, 30, Pattern));
        // The recorder writes both drops as the steps that repeat them.
        ScriptRecorder recorder(File("drops.sh"), "/bin/true");
        // Declared after the recorder, so it is destroyed first: the session holds a pointer to
        // the recorder and must not outlive it.
        Program p;
        QVERIFY(p.started);
        p.session().SetRecorder(&recorder);
        p.frame().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.frame()));
        const int recentBefore = int(p.app->GetRecentFiles().Files().size());
        // Sends the enter event and then the drop, as a real drag does. sendEvent delivers at
        // once, so the mime data and events can live on the stack. The checks inside return from
        // the lambda only, so a failure here does not stop the test at that point.
        const auto drop = [&](const QString& name) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(m_dir.filePath(name))});
            const QPoint at = p.frame().rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&p.frame(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&p.frame(), &dropped);
            QVERIFY(dropped.isAccepted());
        };

        drop("dropped.ppm");
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("dropped.ppm - Corvane"));
        QVERIFY(SourcePixels(p.doc()) == std::vector<Rgb>(50 * 40, Rgb{12, 34, 56}));
        // An imported picture must not enter the recent-file list; the opened BMP below must come
        // first in it. The suffix in capitals also has to count as BMP.
        QCOMPARE(int(p.app->GetRecentFiles().Files().size()), recentBefore);

        drop("dropped.BMP");
        QCOMPARE(p.frame().windowTitle(), QStringLiteral("dropped.BMP - Corvane"));
        QCOMPARE(p.doc().m_source.GetWidth(), 60);
        QCOMPARE(p.app->GetRecentFiles().Files().value(0), m_dir.filePath("dropped.BMP"));
        QVERIFY(p.sink.messages.empty());

        // BMP files that Open refuses are imported, without Open's message,
        // and the recent-file list does not take them.
        QImage palette(20, 10, QImage::Format_Indexed8);
        QList<QRgb> colours; // more than 16, or the writer makes a 4-bit file
        for (int i = 0; i < 20; ++i) {
            colours << qRgb(i * 12, 200 - i * 9, 30);
        }
        palette.setColorTable(colours);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                palette.setPixel(x, y, uint(x));
            }
        }
        Write("eight.bmp", palette);
        // The writer makes no 32-bit files: one by hand, every byte grey.
        BmpHeader header;
        header.width = 30;
        header.height = 10;
        header.bitsPerPixel = 32;
        BmpBytes wide = HeaderBytes(header);
        wide.fill(4 * 30 * 10, 0x80);
        // Bytes 2 to 5 of a BMP hold the file size, lowest byte first, so it is filled in once the
        // pixels are there. After a 54-byte header the 1200 pixel bytes would make 1254, or 0x4E6,
        // stored as E6 04 00 00. Rows of 30 four-byte pixels need no padding.
        const auto size = std::uint32_t(wide.bytes.size());
        for (int i = 0; i < 4; ++i) {
            wide.bytes[std::size_t(2 + i)] = std::uint8_t(size >> (8 * i));
        }
        WriteFile(m_dir.filePath("thirty-two.bmp"), wide.bytes);
        // Byte 28 is the low byte of the bits-per-pixel field. This guards the test itself: if the
        // writer chose another depth, the 8-bit case would no longer be tested.
        QCOMPARE(int(ReadFile(m_dir.filePath("eight.bmp"))[28]), 8);
        const QStringList recent = p.app->GetRecentFiles().Files();
        for (const auto& [name, width] :
             {std::pair{"eight.bmp", 20}, std::pair{"thirty-two.bmp", 30}}) {
            drop(name);
            QVERIFY2(p.sink.messages.empty(), name);
            QCOMPARE(p.frame().windowTitle(), QString(name) + " - Corvane");
            QCOMPARE(p.doc().m_source.GetWidth(), width);
            QCOMPARE(p.app->GetRecentFiles().Files(), recent);
        }

        // Neither reads it: the import says why.
        WriteFile(m_dir.filePath("junk.bmp"), {'n', 'o', 't'});
        drop("junk.bmp");
        // Exactly one message, and the import's: the refusal by Open that came before it stays
        // silent.
        QCOMPARE(p.sink.messages.size(), std::size_t(1));
        QVERIFY(
            p.sink.messages[0].text.starts_with("Cannot import \"" + File("junk.bmp") + "\": "));
        QCOMPARE(p.app->GetRecentFiles().Files(), recent);

        // The first picture, imported, is the one the script's argument
        // replaces; the file that failed left no step.
        const auto quoted = [&](const char* name) {
            return QString::fromStdString(ShellQuoted(File(name)));
        };
        // The form ${1-...} uses the recorded path only when no argument is given. Each step ends
        // in a continuation, so further steps can be appended, and the last empty string is what
        // split leaves after the final newline. There is no line for junk.bmp.
        const QStringList expected{
            "#!/bin/sh",
            "program='/bin/true'",
            "# Runs the recorded steps again. To run them on another picture, give its path as the",
            "# first argument: it is imported in place of the first picture below.",
            "picture=${1-" + quoted("dropped.ppm") + "}",
            "\"$program\" \\",
            "  --import \"$picture\" \\",
            "  --open " + quoted("dropped.BMP") + " \\",
            "  --import " + quoted("eight.bmp") + " \\",
            "  --import " + quoted("thirty-two.bmp") + " \\",
            "",
        };
        QCOMPARE(QString::fromUtf8(ReadFile(m_dir.filePath("drops.sh"))).split('\n'), expected);
    }

    // The command line gives bytes; a name that is not UTF-8 has no QString
    // that leads back to it.
    void windowOpensANameThatIsNotUtf8() {
        // The byte is appended after encodeName because E9 followed by a dot is not valid UTF-8
        // and would not survive a trip through a QString.
        const std::string name =
            QFile::encodeName(m_dir.filePath("caf")).toStdString() + "\xe9.bmp";
        const std::vector<std::uint8_t> bmp = BmpFile(30, 20, Pattern);
        {
            // The inner scope closes the file, so that all its bytes are on disk before the
            // program opens it.
            std::ofstream out(name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
        }
        CCorvaneApp app;
        RecordingSink sink;
        MessageSink* previous = setMessageSink(&sink);
        // InitInstance gets char pointers that are not const, as main does, so the arguments live
        // in strings that can be written to. The array ends with a null pointer like a real argv.
        std::string program = "corvane";
        std::string argument = name;
        char* argv[] = {program.data(), argument.data(), nullptr};
        const bool started = app.InitInstance(2, argv);
        setMessageSink(previous);
        QVERIFY(started);
        QVERIFY(sink.messages.empty());
        QCOMPARE(app.GetDocument().m_source.GetWidth(), 30);
    }
};

QTEST_MAIN(PictureFilesTest)
#include "picture_files_test.moc"
