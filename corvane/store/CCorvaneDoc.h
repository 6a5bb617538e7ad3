#pragma once

#include "store/Color.h"
#include "store/FloatColor.h"
#include "store/Raster.h"

#include <string>
#include <vector>

class ByteStream;
class JobProgress;

// Side of each zone square on screen, and the largest width and height of any
// picture shown; it also bounds the selection window.
inline constexpr int kZoneSize = 350;

// The document: the source picture, the three zones, the scratch raster of
// the two-stage filters, and the volume data. Window-free; the shell wraps it
// for the file dialogs and the framework commands.
class CCorvaneDoc {
public:
    using Color = CorvaneColor;
    using FloatColor = CorvaneFloatColor;

    // One point charge of the volume configuration.
    struct Charge {
        double x = 0.0; // picture columns, 0..1
        double y = 0.0; // picture rows, 0..1
        double z = 0.0; // depth, the axis of the layers
        double q = 0.0; // strength, may be negative
    };

    // One knot of a transfer function as read, kept for drawing the graphs.
    struct GraphPoint {
        double x = 0.0; // knot index / 100.0
        double y = 0.0; // absorption value, or one emission channel / 255.0
    };

    // Entries of each sampled transfer-function table: 101 samples and one
    // that is never written.
    static constexpr int kTableSize = 102;

    static constexpr const char* kNotValidBmpText = "The file is not a valid BMP image";
    static constexpr const char* kSaveFailedText = "Save image failed";
    static constexpr const char* kConfigInvalidText = "File is corrupt or has invalid format";

    CCorvaneDoc();

    // Empties every Raster, resets the volume data and switches absorption and
    // emission on.
    void ClearAll();
    // No charges, all four tables 102 zeros, no graph knots, nothing loaded.
    void ResetVolumeData();

    // min(source size, 350) in each direction.
    int GetSelectionWidth() const;
    int GetSelectionHeight() const;
    // 1.0 when the source fits 350 x 350, else min(350 / width, 350 / height).
    double GetFitScale() const;
    // Copies the selection window whose top-left corner is (row, column) of the
    // source into zone B. Throws InvalidArgumentError, changing nothing, when
    // the window does not lie inside the source.
    void ExtractSelection(int row, int column);
    // Zone C becomes a copy of zone B.
    void CopyToRight();
    // Zone B becomes a copy of zone C.
    void CopyToLeft();

    // The load entry: ClearAll, read a BMP into m_source, fit it into zone A.
    // On any failure everything is cleared again and "The file is not a valid
    // BMP image" is shown (warning); nothing is thrown. Returns true when the
    // picture was loaded.
    bool LoadImage(ByteStream& in);
    // The serialization entry: loading runs LoadImage; storing is not
    // supported and throws ArchiveError(StoreNotSupported).
    void Serialize(ByteStream& stream, bool storing);

    // Writes zone C as a BMP to path without ever leaving a partial file: the
    // picture goes to a temporary file beside the target, which replaces the
    // target only when complete. On any failure (also an empty zone C) the
    // target is untouched, "Save image failed" is shown (warning) and false
    // is returned.
    bool SaveImage(const std::string& path);

    // Volume configuration (defined under volume/). LoadVolumeConfig resets
    // the volume data, reads the three sections and marks the configuration
    // loaded. Any problem throws (ArchiveError for the file format, also a
    // charge record missing; InvalidArgumentError for a negative charge
    // count) after resetting the volume data again.
    void LoadVolumeConfig(ByteStream& in);
    // Opens path and loads it; on any failure shows "File is corrupt or has
    // invalid format" (warning) and returns false. A file that cannot be
    // opened leaves the earlier volume data as it was.
    bool OpenConfiguration(const std::string& path);

    // The potential of the charges at (x, y, z): q / max(distance, 0.1)
    // summed in file order.
    double FieldAt(double x, double y, double z) const;
    // The transfer functions at u (clamped to 0..1) from the sampled tables.
    // A u that is not a number throws InvalidArgumentError.
    double AbsorptionAt(double u) const;
    FloatColor EmissionAt(double u) const;

    // Renders the volume of nx x ny x nz layers over zone B into zone C (see
    // volume/RenderVolume.cpp). Layer counts outside 1..350 throw
    // InvalidArgumentError before anything changes. When a transfer-function
    // position is not a number, zone C holds the pixels rendered before that
    // point (the rest as Resize left them) and InvalidArgumentError is thrown.
    // Returns false, with zone C untouched, when progress was cancelled.
    bool RenderVolume(int nx, int ny, int nz, JobProgress* progress = nullptr);
    // The same into target instead of zone C, only reading the document: for
    // a render on another thread while the window keeps showing it. target
    // must not be zone B.
    bool RenderVolumeTo(Raster& target, int nx, int ny, int nz,
                        JobProgress* progress = nullptr) const;

    // Filters: read m_zoneB, write m_zoneC (defined under filters/)
    void Desaturate();
    void Invert();
    void Blur();
    void Sharpen();
    // Grey first (into m_scratch), then the emboss kernel.
    void Emboss();
    // 5 x 5 median (into m_scratch), then Sharpen.
    void Watercolor();
    void OrderedDither();
    // Levels per channel, each in kDitherLevelsParams' range; other counts
    // throw InvalidArgumentError before anything changes.
    void FloydSteinbergDither(int redLevels, int greenLevels, int blueLevels);
    void FindEdgesSobel(int threshold);
    void FindEdgesRoberts(int threshold);
    // Zone B at twice its size, centre-cropped to at most kZoneSize square.
    void DoubleSize();

    bool IsAbsorptionEnabled() const { return m_absorptionEnabled; }
    bool IsEmissionEnabled() const { return m_emissionEnabled; }
    void SetAbsorptionEnabled(bool enabled) { m_absorptionEnabled = enabled; }
    void SetEmissionEnabled(bool enabled) { m_emissionEnabled = enabled; }

    Raster m_source;  // the whole picture as read, full size
    Raster m_zoneA;   // m_source fitted into kZoneSize x kZoneSize
    Raster m_zoneB;   // the selected window of m_source; input of filters and renderer
    Raster m_zoneC;   // result of the last filter or render; what Save Image writes
    Raster m_scratch; // intermediate picture of the two-stage filters

    std::vector<Charge> m_charges;
    std::vector<double> m_absorptionAfter;      // value at the start of the segment at knot i
    std::vector<double> m_absorptionBefore;     // value at the end of the segment ending at knot i
    std::vector<FloatColor> m_emissionAfter;    // start-of-segment colours
    std::vector<FloatColor> m_emissionBefore;   // end-of-segment colours
    std::vector<GraphPoint> m_absorptionGraph;  // drawn in black
    std::vector<GraphPoint> m_emissionGraphRed; // drawn in red
    std::vector<GraphPoint> m_emissionGraphGreen;
    std::vector<GraphPoint> m_emissionGraphBlue;
    bool m_configLoaded = false;
    bool m_absorptionEnabled = true;
    bool m_emissionEnabled = true;
};
