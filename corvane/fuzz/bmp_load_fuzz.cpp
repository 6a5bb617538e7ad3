// libFuzzer target: the document's load entry (what File > Open runs), once
// from a stream that knows its size and once from one that does not (a
// pipe). Both must end the same way. A refused file leaves the document
// cleared with one warning; a picture read empties zones B and C, fits zone A
// within 350 x 350, and the writer and the reader give it back unchanged.

#include "FuzzSupport.h"
#include "store/CCorvaneDoc.h"
#include "store/MemoryByteStream.h"
#include "store/MessageSink.h"
#include "store/Raster.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

Raster Filled(int width, int height) {
    Raster r;
    r.Resize(width, height);
    r.SetPixel(0, 0, CCorvaneDoc::Color(1, 2, 3));
    return r;
}

// A document with something in every member that a load must reset.
void Prepare(CCorvaneDoc& doc) {
    doc.m_source = Filled(4, 3);
    doc.m_zoneA = Filled(4, 3);
    doc.m_zoneB = Filled(2, 2);
    doc.m_zoneC = Filled(3, 1);
    doc.m_scratch = Filled(1, 1);
    doc.m_charges.push_back({0.1, 0.2, 0.3, 4.0});
    doc.m_absorptionAfter[5] = 1.0;
    doc.m_absorptionGraph.push_back({0.5, 0.5});
    doc.m_configLoaded = true;
    doc.SetAbsorptionEnabled(false);
    doc.SetEmissionEnabled(false);
}

bool VolumeReset(const CCorvaneDoc& doc) {
    const std::vector<double> zeros(CCorvaneDoc::kTableSize, 0.0);
    return doc.m_charges.empty() && doc.m_absorptionAfter == zeros &&
           doc.m_absorptionBefore == zeros && doc.m_absorptionGraph.empty() &&
           doc.m_emissionGraphRed.empty() && !doc.m_configLoaded && doc.IsAbsorptionEnabled() &&
           doc.IsEmissionEnabled();
}

bool SameRasters(const CCorvaneDoc& a, const CCorvaneDoc& b) {
    return a.m_source == b.m_source && a.m_zoneA == b.m_zoneA && a.m_zoneB == b.m_zoneB &&
           a.m_zoneC == b.m_zoneC && a.m_scratch == b.m_scratch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    MessageCapture capture;

    CCorvaneDoc doc;
    Prepare(doc);
    SpanByteStream file(bytes);
    const bool loaded = doc.LoadImage(file);
    const auto messages = capture.messages;

    CCorvaneDoc piped;
    Prepare(piped);
    PipeStream pipe(bytes, 1000);
    capture.messages.clear();
    Require(piped.LoadImage(pipe) == loaded && capture.messages == messages,
            "a pipe ends the same way as a file");
    Require(SameRasters(piped, doc), "a pipe gives the same pictures as a file");

    Require(VolumeReset(doc), "every load resets the volume data");
    Require(doc.m_zoneB == Raster() && doc.m_zoneC == Raster() && doc.m_scratch == Raster(),
            "zones B and C are empty after a load");
    if (!loaded) {
        Require(messages.size() == 1 && messages[0].first == CCorvaneDoc::kNotValidBmpText &&
                    messages[0].second == MessageIcon::Warning,
                "a refusal warns once");
        Require(doc.m_source == Raster() && doc.m_zoneA == Raster(), "a refusal clears all");
        return 0;
    }
    Require(messages.empty(), "a picture read shows no message");
    const Raster& source = doc.m_source;
    const Raster& zoneA = doc.m_zoneA;
    if (source.GetWidth() <= kZoneSize && source.GetHeight() <= kZoneSize) {
        Require(zoneA == source, "a small picture is zone A as it is");
    } else {
        const double s = doc.GetFitScale();
        Require(zoneA.GetWidth() == static_cast<int>(source.GetWidth() * s + 0.5) &&
                    zoneA.GetHeight() == static_cast<int>(source.GetHeight() * s + 0.5) &&
                    zoneA.GetWidth() <= kZoneSize && zoneA.GetHeight() <= kZoneSize,
                "zone A is the picture fitted into 350 x 350");
    }
    if (source.GetWidth() > 0 && source.GetHeight() > 0) {
        MemoryByteStream out;
        source.WriteBmp(out);
        Raster back;
        SpanByteStream in(out.data());
        back.ReadBmp(in);
        Require(back == source, "a written picture reads back unchanged");
    }
    return 0;
}
