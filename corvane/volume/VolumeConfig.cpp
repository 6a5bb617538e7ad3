// Loading a volume configuration: three sections, each a count line followed
// by that many records (absorption knots "index value", emission knots
// "index red green blue", charges "x y z q"). Every refusal is the file-format
// error; the volume data is reset before reading and again after a failure,
// so a failed load never leaves part of a configuration behind.

#include "store/ArchiveError.h"
#include "store/CCorvaneDoc.h"
#include "store/FileByteStream.h"
#include "store/InvalidArgument.h"
#include "store/MessageSink.h"
#include "volume/ConfigLines.h"
#include "volume/ConfigScan.h"
#include "volume/TransferTables.h"

namespace {

[[noreturn]] void Refuse(const char* why) {
    throw ArchiveError(ArchiveError::Cause::BadFormat, why);
}

int ReadCount(ByteStream& in) {
    ConfigScan scan(ReadConfigLine(in));
    int count = 0;
    if (!scan.Int(count)) {
        Refuse("count expected");
    }
    return count;
}

} // namespace

void CCorvaneDoc::LoadVolumeConfig(ByteStream& in) {
    ResetVolumeData();
    try {
        // A count of zero or less means no knots.
        const int absorptionCount = ReadCount(in);
        int p = 0;
        double pv = 0.0;
        for (int n = 0; n < absorptionCount; ++n) {
            ConfigScan scan(ReadConfigLine(in));
            int index = 0;
            double value = 0.0;
            if (!scan.Int(index) || !scan.Real(value)) {
                Refuse("absorption knot expected");
            }
            if (index < 0 || index > 100 || value < 0) {
                Refuse("absorption knot out of range");
            }
            m_absorptionGraph.push_back({index / 100.0, value});
            FillAbsorptionSegment(m_absorptionAfter, m_absorptionBefore, p, index, pv, value);
            p = index;
            pv = value;
        }
        m_absorptionBefore[0] = m_absorptionAfter[0];
        m_absorptionAfter[100] = m_absorptionBefore[100];

        const int emissionCount = ReadCount(in);
        p = 0;
        FloatColor pc(0.0, 0.0, 0.0);
        for (int n = 0; n < emissionCount; ++n) {
            ConfigScan scan(ReadConfigLine(in));
            int index = 0;
            int rgb[3] = {0, 0, 0};
            if (!scan.Int(index) || !scan.Int(rgb[0]) || !scan.Int(rgb[1]) || !scan.Int(rgb[2])) {
                Refuse("emission knot expected");
            }
            if (index < 0 || index > 100) {
                Refuse("emission index out of range");
            }
            for (const int channel : rgb) {
                if (channel < 0 || channel > 255) {
                    Refuse("emission channel out of range");
                }
            }
            const FloatColor c(Color(static_cast<std::uint8_t>(rgb[0]),
                                     static_cast<std::uint8_t>(rgb[1]),
                                     static_cast<std::uint8_t>(rgb[2])));
            m_emissionGraphRed.push_back({index / 100.0, c.r});
            m_emissionGraphGreen.push_back({index / 100.0, c.g});
            m_emissionGraphBlue.push_back({index / 100.0, c.b});
            FillEmissionSegment(m_emissionAfter, m_emissionBefore, p, index, pc, c);
            p = index;
            pc = c;
        }
        m_emissionBefore[0] = m_emissionAfter[0];
        m_emissionAfter[100] = m_emissionBefore[100];

        const int chargeCount = ReadCount(in);
        if (chargeCount < 0) {
            throw InvalidArgumentError("negative charge count");
        }
        // Grown record by record: the count alone is no reason to allocate,
        // so a huge count in a short file fails at the missing line instead.
        for (int n = 0; n < chargeCount; ++n) {
            ConfigScan scan(ReadConfigLine(in));
            Charge c;
            if (!scan.Real(c.x) || !scan.Real(c.y) || !scan.Real(c.z) || !scan.Real(c.q)) {
                Refuse("charge expected");
            }
            m_charges.push_back(c);
        }
        m_configLoaded = true;
    } catch (...) {
        ResetVolumeData();
        throw;
    }
}

bool CCorvaneDoc::OpenConfiguration(const std::string& path) {
    try {
        FileByteStream in = FileByteStream::OpenRead(path);
        LoadVolumeConfig(in);
        return true;
    } catch (...) {
        // Unreadable, refused, a negative count or memory exhausted: all the
        // same to the user.
        showMessage(kConfigInvalidText, MessageIcon::Warning);
        return false;
    }
}
