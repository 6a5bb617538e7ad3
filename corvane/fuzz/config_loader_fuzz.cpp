// libFuzzer target: the volume configuration loader, once from a stream that
// knows its size and once from one that does not (a pipe). Both must end the
// same way. A refusal is a file-format or invalid-argument error and leaves
// the volume data reset; a configuration loaded has its tables at their
// fixed size and one knot per channel in each emission graph. The pictures
// are never touched.

#include "FuzzSupport.h"
#include "store/ArchiveError.h"
#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/MemoryByteStream.h"
#include "store/Raster.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void Prepare(CCorvaneDoc& doc) {
    doc.m_source.Resize(3, 2);
    doc.m_zoneB.Resize(2, 2);
    doc.m_zoneB.SetPixel(1, 1, CCorvaneDoc::Color(1, 2, 3));
    doc.m_charges.push_back({0.1, 0.2, 0.3, 4.0});
    doc.m_absorptionGraph.push_back({0.5, 0.5});
    doc.m_configLoaded = true;
}

// True when the load went through; false after a refusal of its own kind.
bool Load(CCorvaneDoc& doc, ByteStream& in) {
    try {
        doc.LoadVolumeConfig(in);
        return true;
    } catch (const ArchiveError&) {
        return false;
    } catch (const InvalidArgumentError&) {
        return false;
    }
}

// Bit for bit, so that a NaN read from the file equals itself.
bool Same(double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

bool Same(const std::vector<double>& x, const std::vector<double>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](double u, double v) { return Same(u, v); });
}

bool SameVolume(const CCorvaneDoc& a, const CCorvaneDoc& b) {
    auto sameGraph = [](const auto& x, const auto& y) {
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!Same(x[i].x, y[i].x) || !Same(x[i].y, y[i].y)) {
                return false;
            }
        }
        return true;
    };
    auto sameCharges = [](const auto& x, const auto& y) {
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!Same(x[i].x, y[i].x) || !Same(x[i].y, y[i].y) || !Same(x[i].z, y[i].z) ||
                !Same(x[i].q, y[i].q)) {
                return false;
            }
        }
        return true;
    };
    return a.m_configLoaded == b.m_configLoaded && sameCharges(a.m_charges, b.m_charges) &&
           sameGraph(a.m_absorptionGraph, b.m_absorptionGraph) &&
           sameGraph(a.m_emissionGraphRed, b.m_emissionGraphRed) &&
           Same(a.m_absorptionAfter, b.m_absorptionAfter) &&
           Same(a.m_absorptionBefore, b.m_absorptionBefore);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CCorvaneDoc before;
    Prepare(before);

    CCorvaneDoc doc;
    Prepare(doc);
    SpanByteStream file(bytes);
    const bool loaded = Load(doc, file);

    CCorvaneDoc piped;
    Prepare(piped);
    PipeStream pipe(bytes, 100);
    Require(Load(piped, pipe) == loaded, "a pipe ends the same way as a file");
    Require(SameVolume(piped, doc), "a pipe gives the same configuration as a file");

    Require(doc.m_source == before.m_source && doc.m_zoneB == before.m_zoneB,
            "the pictures are never touched");
    const auto table = static_cast<std::size_t>(CCorvaneDoc::kTableSize);
    Require(doc.m_absorptionAfter.size() == table && doc.m_absorptionBefore.size() == table &&
                doc.m_emissionAfter.size() == table && doc.m_emissionBefore.size() == table,
            "the sampled tables keep their size");
    if (!loaded) {
        CCorvaneDoc reset;
        reset.ResetVolumeData();
        Require(SameVolume(doc, reset), "a refusal leaves the volume data reset");
        return 0;
    }
    Require(doc.m_configLoaded, "a configuration read is loaded");
    Require(doc.m_emissionGraphRed.size() == doc.m_emissionGraphGreen.size() &&
                doc.m_emissionGraphRed.size() == doc.m_emissionGraphBlue.size(),
            "one knot per channel in each emission graph");
    return 0;
}
