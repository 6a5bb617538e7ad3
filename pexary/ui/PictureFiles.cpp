#include "ui/PictureFiles.h"

#include "store/Archive.h"
#include "store/BmpFile.h"
#include "store/Document.h"
#include "store/ImportChecks.h"
#include "store/MessageSink.h"
#include "ui/Session.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int kJpegQuality = 95;
// The deepest format a reader decodes into: 16 bits for each of four
// channels.
constexpr std::uint64_t kDecodedBytesPerPixel = 8;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::string quoted(const std::string& path) {
    return '"' + path + '"';
}

// Why a picture of `width` x `height` may not be imported, empty when it
// may.
std::string sizeRefusal(std::uint64_t width, std::uint64_t height, const ImportLimits& limits) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > limits.side || height > limits.side)
        return "the picture has " + size + ", more than " + std::to_string(limits.side) +
               " a side; " + sideLimitText(limits) + ".";
    if (width * height > limits.pixels)
        return "the picture has " + size + ", more than " + std::to_string(limits.pixels) +
               " in all; " + pixelLimitText(limits) + ".";
    return {};
}

// What the reader may allocate for one picture, in MiB: what the declared
// size needs in the deepest decoded format, or what the largest picture
// allowed needs when the file declares no size before its pixels.
int allocationLimitMiB(const QSize& declared, const ImportLimits& limits) {
    const std::uint64_t pixels =
        declared.isValid() ? std::uint64_t(declared.width()) * std::uint64_t(declared.height())
                           : limits.pixels;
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

// The decoders print their own diagnostics: libpng and libtiff straight to
// the error stream, others through the toolkit's warnings. The message that
// sums them up is ours alone, so while a reader runs both are dropped.
class QuietDecoders {
public:
    QuietDecoders() : previous_(qInstallMessageHandler(dropMessage)) {
        std::fflush(stderr);
        savedError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (savedError_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietDecoders() {
        std::fflush(stderr);
        if (savedError_ >= 0) {
            ::dup2(savedError_, STDERR_FILENO);
            ::close(savedError_);
        }
        qInstallMessageHandler(previous_);
    }
    QuietDecoders(const QuietDecoders&) = delete;
    QuietDecoders& operator=(const QuietDecoders&) = delete;

private:
    static void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
    QtMessageHandler previous_;
    int savedError_ = -1;
};

struct Decoded {
    QImage picture;
    std::string refusal; // after "Cannot import "path": ", empty when decoded
};

// Reads the picture of the open `file`, checking the size it declares
// against `limits` before any pixel is decoded. Shows nothing: the error
// stream is held back meanwhile.
Decoded readWithinLimits(QFile& file, const ImportLimits& limits) {
    Decoded result;
    const QuietDecoders quiet;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isValid()) {
        result.refusal =
            sizeRefusal(std::uint64_t(declared.width()), std::uint64_t(declared.height()), limits);
        if (!result.refusal.empty())
            return result;
    }
    reader.setAllocationLimit(allocationLimitMiB(declared, limits));
    if (!reader.read(&result.picture)) {
        result.refusal = reader.errorString().toStdString() + ".";
        result.picture = {};
    } else if (result.picture.isNull()) {
        // A reader may report success and give no picture (a damaged MNG
        // does).
        result.refusal = "the file holds no picture.";
    }
    return result;
}

// What writing `picture` as `format` would lose, read back from `encoded`;
// empty when the file holds it as it is. Icons are at most 256 x 256 (the
// writer scales a larger picture down), bitmaps have two colours and greys
// one channel. JPEG alone may change pixels: that is what it is chosen for.
std::string lostInFormat(const QImage& picture, const QByteArray& encoded,
                         const QByteArray& format) {
    if (format == "jpg" || format == "jpeg")
        return {};
    const std::string kind = "a ." + format.toStdString() + " file";
    const QImage back = QImage::fromData(encoded, format.constData());
    if (back.isNull())
        return kind + " of zone C cannot be read back.";
    if (back.size() != picture.size())
        return kind + " cannot hold zone C as it is: its " + std::to_string(picture.width()) +
               " x " + std::to_string(picture.height()) + " pixels would become " +
               std::to_string(back.width()) + " x " + std::to_string(back.height()) + ".";
    if (back.convertToFormat(QImage::Format_RGB32) != picture.convertToFormat(QImage::Format_RGB32))
        return kind + " cannot hold the colours of zone C as they are.";
    return {};
}

// Why the export to `path` of `size` bytes failed, from what stands in the
// way and, failing that, from `error`, the errno of the failed write.
std::string whyNotWritten(const std::string& path, std::size_t size, int error) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    const std::string folder = parent.empty() ? "." : parent;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return "the folder " + quoted(folder) + " does not exist.";
        if (errno == ENOTDIR)
            return quoted(folder) + " is not a folder: part of it is a file.";
        return "the folder " + quoted(folder) + " cannot be reached: " + std::strerror(errno) + ".";
    }
    if (!S_ISDIR(st.st_mode))
        return quoted(folder) + " is not a folder.";
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return "it is a folder.";
    if (exists && !S_ISREG(st.st_mode))
        return "it is not a regular file.";
    // The effective ids decide, as they do for the write itself.
    const bool mayWrite = exists
                              ? ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0
                              : ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    if (!mayWrite && errno == EROFS)
        error = EROFS;
    else if (!mayWrite)
        return exists
                   ? "permission denied: the file may not be written."
                   : "permission denied: no file may be made in the folder " + quoted(folder) + ".";
    struct statvfs room {};
    if (error != EFBIG && ::statvfs(folder.c_str(), &room) == 0 &&
        std::uint64_t(room.f_bavail) * room.f_frsize < size)
        error = ENOSPC;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full.";
    case EFBIG:
        return "the file would be larger than the file-size limit (ulimit -f).";
    case EROFS:
        return "the disk is read-only.";
    case 0:
        return "the file could not be written.";
    default:
        return std::string("the file could not be written: ") + std::strerror(error) + ".";
    }
}

// Writes `bytes` to `path` the way Save writes its file, but with a message
// that names the file and the cause: export is no Save.
bool writeLikeSave(const std::string& path, const void* bytes, std::size_t size) {
    errno = 0;
    SaveFileArchive ar(path);
    bool written = ar.isOpen();
    if (written) {
        ar.write(bytes, size);
        written = ar.commit();
    }
    if (!written) {
        const int error = errno;
        showMessage("Cannot export to " + quoted(path) + ": " + whyNotWritten(path, size, error));
    }
    return written;
}

} // namespace

std::optional<std::vector<unsigned char>> decodePictureAsBmp(const std::string& path,
                                                             const ImportLimits& limits) {
    const auto refuse = [&](const std::string& why) {
        showMessage("Cannot import " + quoted(path) + ": " + why);
        return std::nullopt;
    };
    // The name's bytes as given: the toolkit's names are Unicode, and a name
    // that is not UTF-8 would not survive the way through them. Non-blocking,
    // so that a pipe does not keep the open waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return refuse(errno == ENOENT ? "there is no such file."
                                      : std::string(std::strerror(errno)) + ".");
    QFile file;
    struct stat st {};
    // Only a regular file: a pipe or a device could keep the reader waiting.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("it is not a regular file.");
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString().toStdString() + ".");
    }
    if (pngInflatedMetadataBytes(fd, limits.metadataBytes) > limits.metadataBytes)
        return refuse("its text and colour profile inflate to more than the limit; " +
                      metadataLimitText(limits) + ".");
    if (jpegIsCutShort(fd))
        return refuse("the file ends before its picture does.");
    const Decoded decoded = readWithinLimits(file, limits);
    if (!decoded.refusal.empty())
        return refuse(decoded.refusal);
    const QImage& picture = decoded.picture;
    const std::string tooLarge =
        sizeRefusal(std::uint64_t(picture.width()), std::uint64_t(picture.height()), limits);
    if (!tooLarge.empty())
        return refuse(tooLarge);
    try {
        return bmpOverWhite(picture);
    } catch (const std::bad_alloc&) {
        showMessage(kNotEnoughMemory);
        return std::nullopt;
    }
}

bool importPicture(Session& session, const std::string& path) {
    const ImportLimitsReading limits = importLimitsFromEnvironment();
    if (!limits.refusal.empty()) {
        showMessage("Cannot import " + quoted(path) + ": " + limits.refusal);
        return false;
    }
    auto bmp = decodePictureAsBmp(path, limits.limits);
    if (!bmp)
        return false;
    MemoryArchive ar(std::move(*bmp));
    if (!session.doc.ReadDocument(ar))
        return false;
    session.doc.SetPathName({});
    session.doc.SetTitle(std::filesystem::path(path).filename().string());
    session.view.OnInitialUpdate();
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
        // The WebP writer is lossless only at the highest quality.
        if (format == "webp")
            writer.setQuality(100);
        if (picture.isNull() || !writer.write(picture)) {
            showMessage("Cannot export to " + quoted(path) + ": " +
                        writer.errorString().toStdString() + ".");
            return false;
        }
        const std::string lost = lostInFormat(picture, encoded, format);
        if (!lost.empty()) {
            showMessage("Cannot export to " + quoted(path) + ": " + lost);
            return false;
        }
        return writeLikeSave(path, encoded.constData(), std::size_t(encoded.size()));
    } catch (const std::bad_alloc&) {
        showMessage(kNotEnoughMemory);
        return false;
    }
}
