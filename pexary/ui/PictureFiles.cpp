#include "ui/PictureFiles.h"

#include "store/Archive.h"
#include "store/BmpFile.h"
#include "store/Document.h"
#include "store/MessageSink.h"
#include "ui/ScriptRecorder.h"
#include "ui/Session.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdint>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace {

constexpr int kJpegQuality = 95;
// The deepest format a reader decodes into: 16 bits for each of four
// channels.
constexpr std::uint64_t kDecodedBytesPerPixel = 8;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::string quoted(const std::string& path) {
    return '"' + path + '"';
}

bool fits(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    return width * height <= maxPixels;
}

std::string tooLargeText(const std::string& path, int width, int height, std::uint64_t maxPixels) {
    return "Cannot import " + quoted(path) + ": the picture has " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels, more than " + std::to_string(maxPixels) + " in all.";
}

// What the reader may allocate for one picture, in MiB: what the declared
// size needs in the deepest decoded format, or what the largest picture A
// needs when the file declares no size before its pixels.
int allocationLimitMiB(const QSize& declared, std::uint64_t maxPixels) {
    const std::uint64_t pixels =
        declared.isValid() ? std::uint64_t(declared.width()) * std::uint64_t(declared.height())
                           : maxPixels;
    return int((pixels * kDecodedBytesPerPixel + kMiB - 1) / kMiB + 1);
}

// One 8-bit component of a pixel with alpha `a` over white, rounded to
// nearest.
unsigned char overWhite(int component, int alpha) {
    return static_cast<unsigned char>((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The 24-bit BMP the writer of Save would make of these pixels: 54-byte
// header, bottom row first, blue, green, red, rows padded to 4 bytes.
std::vector<unsigned char> bmpOverWhite(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        throw std::bad_alloc();
    const auto w = std::uint64_t(argb.width());
    const auto h = std::uint64_t(argb.height());
    const std::uint64_t rowLength = bmpRowLength(w);
    std::vector<unsigned char> bytes(kBmpHeaderSize + rowLength * h, 0);
    fillBmpHeader(bytes.data(), argb.width(), argb.height());
    for (std::uint64_t y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(int(y)));
        unsigned char* out = bytes.data() + kBmpHeaderSize + (h - 1 - y) * rowLength;
        for (std::uint64_t x = 0; x < w; ++x) {
            const int alpha = qAlpha(in[x]);
            out[3 * x] = overWhite(qBlue(in[x]), alpha);
            out[3 * x + 1] = overWhite(qGreen(in[x]), alpha);
            out[3 * x + 2] = overWhite(qRed(in[x]), alpha);
        }
    }
    return bytes;
}

// The decoders' own warnings ("libpng error: ...") would go to the error
// stream beside the message that sums them up; while one reads they are
// dropped.
class QuietReader {
public:
    QuietReader() : previous_(qInstallMessageHandler(dropWarning)) {}
    ~QuietReader() { qInstallMessageHandler(previous_); }
    QuietReader(const QuietReader&) = delete;
    QuietReader& operator=(const QuietReader&) = delete;

private:
    static void dropWarning(QtMsgType, const QMessageLogContext&, const QString&) {}
    QtMessageHandler previous_;
};

// Writes `bytes` to `path` the way Save writes its file.
bool writeLikeSave(const std::string& path, const void* bytes, std::size_t size) {
    SaveFileArchive ar(path);
    if (!ar.isOpen()) {
        showMessage(kFailedToSaveDocument);
        return false;
    }
    ar.write(bytes, size);
    if (!ar.commit()) {
        showMessage(kFailedToSaveDocument);
        return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<unsigned char>> decodePictureAsBmp(const std::string& path,
                                                             std::uint64_t maxPixels) {
    // Only a regular file: a pipe or a device could keep the reader waiting.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::is_regular_file(status)) {
        showMessage("Cannot import " + quoted(path) + ": " +
                    (std::filesystem::exists(status) ? "it is not a regular file."
                                                     : "there is no such file."));
        return std::nullopt;
    }
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage("Cannot import " + quoted(path) + ": " + file.errorString().toStdString() +
                    ".");
        return std::nullopt;
    }
    const QuietReader quiet;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isValid() &&
        !fits(std::uint64_t(declared.width()), std::uint64_t(declared.height()), maxPixels)) {
        showMessage(tooLargeText(path, declared.width(), declared.height(), maxPixels));
        return std::nullopt;
    }
    reader.setAllocationLimit(allocationLimitMiB(declared, maxPixels));
    QImage picture;
    if (!reader.read(&picture)) {
        showMessage("Cannot import " + quoted(path) + ": " + reader.errorString().toStdString() +
                    ".");
        return std::nullopt;
    }
    // A reader may report success and give no picture (a damaged MNG does).
    if (picture.isNull()) {
        showMessage("Cannot import " + quoted(path) + ": the file holds no picture.");
        return std::nullopt;
    }
    if (!fits(std::uint64_t(picture.width()), std::uint64_t(picture.height()), maxPixels)) {
        showMessage(tooLargeText(path, picture.width(), picture.height(), maxPixels));
        return std::nullopt;
    }
    try {
        return bmpOverWhite(picture);
    } catch (const std::bad_alloc&) {
        showMessage(kNotEnoughMemory);
        return std::nullopt;
    }
}

bool importPicture(Session& session, const std::string& path) {
    auto bmp = decodePictureAsBmp(path);
    if (!bmp)
        return false;
    MemoryArchive ar(std::move(*bmp));
    if (!session.doc.ReadDocument(ar))
        return false;
    session.doc.SetPathName({});
    session.doc.SetTitle(std::filesystem::path(path).filename().string());
    session.view.OnInitialUpdate();
    // Every import ends here: the batch step and a dropped file.
    if (session.recorder)
        session.recorder->imported(path);
    return true;
}

bool exportPicture(Session& session, const std::string& path) {
    const QByteArray format =
        QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        QByteArrayList known = QImageWriter::supportedImageFormats();
        showMessage("Cannot export to " + quoted(path) +
                    ": the extension names no picture format " + "that can be written (" +
                    known.join(", ").toStdString() + ").");
        return false;
    }
    const ImageZones& zones = session.doc.zones;
    if (zones.hasC != 1) {
        showMessage(kNoImageInZoneC);
        return false;
    }
    try {
        MemoryArchive bmp;
        writeBmp(bmp, zones.gridC, zones.cWidth, zones.cHeight);
        if (format == "bmp")
            return writeLikeSave(path, bmp.bytes().data(), bmp.bytes().size());

        // The pixels Save would write, as the BMP reader of the toolkit sees
        // them.
        const QImage picture = QImage::fromData(bmp.bytes().data(), int(bmp.bytes().size()), "BMP");
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (format == "jpg" || format == "jpeg")
            writer.setQuality(kJpegQuality);
        if (picture.isNull() || !writer.write(picture)) {
            showMessage("Cannot export to " + quoted(path) + ": " +
                        writer.errorString().toStdString() + ".");
            return false;
        }
        return writeLikeSave(path, encoded.constData(), std::size_t(encoded.size()));
    } catch (const std::bad_alloc&) {
        showMessage(kNotEnoughMemory);
        return false;
    }
}
