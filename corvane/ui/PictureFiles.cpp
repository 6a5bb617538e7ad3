#include "ui/PictureFiles.h"

#include "store/AtomicFile.h"
#include "store/ByteStream.h"
#include "store/CCorvaneDoc.h"
#include "store/MemoryByteStream.h"
#include "store/MessageSink.h"
#include "ui/CommandTable.h"
#include "ui/CorvaneSession.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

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

std::string Quoted(const std::string& path) {
    return '"' + path + '"';
}

void Warn(const std::string& text) {
    showMessage(text, MessageIcon::Warning);
}

bool Fits(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    return width * height <= maxPixels;
}

std::string TooLargeText(const std::string& path, int width, int height, std::uint64_t maxPixels) {
    return "Cannot import " + Quoted(path) + ": the picture has " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels, more than " + std::to_string(maxPixels) + " in all.";
}

// What the reader may allocate for one picture, in MiB: what the declared
// size needs in the deepest decoded format, or what the largest picture
// needs when the file declares no size before its pixels.
int AllocationLimitMiB(const QSize& declared, std::uint64_t maxPixels) {
    const std::uint64_t pixels =
        declared.isValid() ? std::uint64_t(declared.width()) * std::uint64_t(declared.height())
                           : maxPixels;
    return int((pixels * kDecodedBytesPerPixel + kMiB - 1) / kMiB + 1);
}

// One 8-bit component of a pixel with alpha a over white, rounded to
// nearest.
std::uint8_t OverWhite(int component, int alpha) {
    return static_cast<std::uint8_t>((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

// A 24-bit BMP of these pixels as Save Image writes one: 54-byte header,
// bottom row first, blue, green, red, rows padded to 4 bytes.
std::vector<std::uint8_t> BmpOverWhite(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        throw std::bad_alloc();
    }
    const auto w = std::uint64_t(argb.width());
    const auto h = std::uint64_t(argb.height());
    const std::uint64_t rowLength = BmpRowBytes(w);
    std::vector<std::uint8_t> bytes(kBmpHeaderSize + rowLength * h, 0);
    PutBmpHeader(bytes.data(), w, h);
    for (std::uint64_t y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(int(y)));
        std::uint8_t* out = bytes.data() + kBmpHeaderSize + (h - 1 - y) * rowLength;
        for (std::uint64_t x = 0; x < w; ++x) {
            const int alpha = qAlpha(in[x]);
            out[3 * x] = OverWhite(qBlue(in[x]), alpha);
            out[3 * x + 1] = OverWhite(qGreen(in[x]), alpha);
            out[3 * x + 2] = OverWhite(qRed(in[x]), alpha);
        }
    }
    return bytes;
}

// The decoders' own warnings would go to the error stream beside the
// message that sums them up; while one reads they are dropped.
class QuietReader {
public:
    QuietReader() : m_previous(qInstallMessageHandler(DropWarning)) {}
    ~QuietReader() { qInstallMessageHandler(m_previous); }
    QuietReader(const QuietReader&) = delete;
    QuietReader& operator=(const QuietReader&) = delete;

private:
    static void DropWarning(QtMsgType, const QMessageLogContext&, const QString&) {}
    QtMessageHandler m_previous;
};

// Writes bytes to path the way Save Image writes its file.
bool WriteLikeSaveImage(const std::string& path, const void* bytes, std::size_t size) {
    try {
        WriteFileAtomically(path, [&](ByteStream& out) { out.Write(bytes, size); });
        return true;
    } catch (...) {
        Warn(CCorvaneDoc::kSaveFailedText);
        return false;
    }
}

} // namespace

std::optional<std::vector<std::uint8_t>> DecodePictureAsBmp(const std::string& path,
                                                            std::uint64_t maxPixels) {
    // Only a regular file: a pipe or a device could keep the reader waiting.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::is_regular_file(status)) {
        Warn("Cannot import " + Quoted(path) + ": " +
             (std::filesystem::exists(status) ? "it is not a regular file."
                                              : "there is no such file."));
        return std::nullopt;
    }
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        Warn("Cannot import " + Quoted(path) + ": " + file.errorString().toStdString() + ".");
        return std::nullopt;
    }
    const QuietReader quiet;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isValid() &&
        !Fits(std::uint64_t(declared.width()), std::uint64_t(declared.height()), maxPixels)) {
        Warn(TooLargeText(path, declared.width(), declared.height(), maxPixels));
        return std::nullopt;
    }
    reader.setAllocationLimit(AllocationLimitMiB(declared, maxPixels));
    QImage picture;
    if (!reader.read(&picture)) {
        Warn("Cannot import " + Quoted(path) + ": " + reader.errorString().toStdString() + ".");
        return std::nullopt;
    }
    // A reader may report success and give no picture (a damaged MNG does).
    if (picture.isNull()) {
        Warn("Cannot import " + Quoted(path) + ": the file holds no picture.");
        return std::nullopt;
    }
    if (!Fits(std::uint64_t(picture.width()), std::uint64_t(picture.height()), maxPixels)) {
        Warn(TooLargeText(path, picture.width(), picture.height(), maxPixels));
        return std::nullopt;
    }
    try {
        return BmpOverWhite(picture);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return std::nullopt;
    }
}

bool ImportPicture(CorvaneSession& session, const std::string& path) {
    auto bmp = DecodePictureAsBmp(path);
    if (!bmp) {
        return false;
    }
    MemoryByteStream in(std::move(*bmp));
    return session.OpenConvertedPicture(path, in);
}

bool ExportPicture(CorvaneSession& session, const std::string& path) {
    const QByteArray format =
        QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower().toLatin1();
    const QByteArrayList known = QImageWriter::supportedImageFormats();
    if (format.isEmpty() || !known.contains(format)) {
        Warn("Cannot export to " + Quoted(path) +
             ": the extension names no picture format that can be written (" +
             known.join(", ").toStdString() + ").");
        return false;
    }
    const Raster& zoneC = session.GetDocument().m_zoneC;
    if (zoneC.GetWidth() == 0 || zoneC.GetHeight() == 0) {
        Warn(CCorvaneDoc::kSaveFailedText);
        return false;
    }
    try {
        MemoryByteStream bmp;
        zoneC.WriteBmp(bmp);
        const std::vector<std::uint8_t>& saved = bmp.data();
        if (format == "bmp") {
            return WriteLikeSaveImage(path, saved.data(), saved.size());
        }
        // The pixels Save Image would write, as the toolkit's BMP reader sees
        // them.
        const QImage picture = QImage::fromData(saved.data(), int(saved.size()), "BMP");
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (format == "jpg" || format == "jpeg") {
            writer.setQuality(kJpegQuality);
        }
        if (picture.isNull() || !writer.write(picture)) {
            Warn("Cannot export to " + Quoted(path) + ": " + writer.errorString().toStdString() +
                 ".");
            return false;
        }
        return WriteLikeSaveImage(path, encoded.constData(), std::size_t(encoded.size()));
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }
}
