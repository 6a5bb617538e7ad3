// The document's file commands that need no window: loading a picture and
// saving zone C.

#include "store/ArchiveError.h"
#include "store/AreaDownscale.h"
#include "store/AtomicFile.h"
#include "store/ByteStream.h"
#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/MessageSink.h"

bool CCorvaneDoc::LoadImage(ByteStream& in) {
    ClearAll();
    try {
        m_source.ReadBmp(in);
        const int width = m_source.GetWidth();
        const int height = m_source.GetHeight();
        if (width > kZoneSize || height > kZoneSize) {
            const double s = GetFitScale();
            // Round by adding 0.5 and truncating; s < 1 keeps both within the
            // source and within 350.
            m_zoneA.Resize(static_cast<int>(width * s + 0.5), static_cast<int>(height * s + 0.5));
            AreaDownscale(m_source, m_zoneA);
        } else {
            m_zoneA = m_source;
        }
        return true;
    } catch (...) {
        // A refusal, an early end, memory exhausted or an invalid argument:
        // all the same to the user.
        ClearAll();
        showMessage(kNotValidBmpText, MessageIcon::Warning);
        return false;
    }
}

void CCorvaneDoc::Serialize(ByteStream& stream, bool storing) {
    if (storing) {
        throw ArchiveError(ArchiveError::Cause::StoreNotSupported,
                           "the document cannot be stored; use Save Image");
    }
    LoadImage(stream);
}

bool CCorvaneDoc::SaveImage(const std::string& path) {
    try {
        // Refuse before the file system is touched at all.
        if (m_zoneC.GetWidth() == 0 || m_zoneC.GetHeight() == 0) {
            throw InvalidArgumentError("zone C is empty");
        }
        WriteFileAtomically(path, [this](ByteStream& out) { m_zoneC.WriteBmp(out); });
        return true;
    } catch (...) {
        showMessage(kSaveFailedText, MessageIcon::Warning);
        return false;
    }
}
