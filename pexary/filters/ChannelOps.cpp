// The eight channel operations. Each reads picture B and
// writes picture C cell by cell: C takes B's size (cells that already
// existed keep their old values until overwritten), every cell is computed
// from the cell of B at the same place alone, C is painted into the zone C
// surface and marked present. Every result is clamped to 0..255 before it is
// stored, because painting keeps only the low 8 bits of each component.
//
// Rounding everywhere is "add 0.5, truncate toward zero", so a negative
// intermediate rounds toward zero (-0.7 gives 0). Each formula is evaluated
// for every channel of every pixel, in the order written, so the results
// are the exact doubles of the straightforward arithmetic.

#include "filters/ChannelParams.h"
#include "filters/ZoneResult.h"
#include "store/ImageZones.h"

#include <cmath>
#include <cstdint>

namespace {

// trunc(v + 0.5) clamped to 0..255. The two tests before the conversion give
// exactly what converting first and clamping after gives; they only keep a
// value beyond int (or a NaN) away from the conversion.
int roundToChannel(double v) {
    if (!(v > -1.0))
        return 0;
    if (v >= 255.5)
        return 255;
    return int(v + 0.5);
}

int clampChannel(std::int64_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

// The zone C protocol around a per-cell rule: C takes B's size and every
// cell comes from the cell of B at the same place.
template <class Rule> ZonePicture fillZoneC(const ImageZones& zones, Rule rule) {
    return makePicture(zones.bWidth, zones.bHeight, [&](Grid& gridC) {
        for (int x = 0; x < zones.bWidth; ++x) {
            const Color* source = zones.gridB[x];
            Color* target = gridC[x];
            for (int y = 0; y < zones.bHeight; ++y)
                target[y] = rule(source[y]);
        }
    });
}

} // namespace

ZonePicture BlackAndWhite(const ImageZones& zones) {
    return fillZoneC(zones, [](const Color& p) {
        // Channels of B lie in 0..255, so the weighted sum does too.
        const int y = roundToChannel((0.299 * p.r + 0.587 * p.g) + 0.114 * p.b);
        return Color::fromInts(y, y, y);
    });
}

ZonePicture Negative(const ImageZones& zones) {
    return fillZoneC(
        zones, [](const Color& p) { return Color::fromInts(255 - p.r, 255 - p.g, 255 - p.b); });
}

ZonePicture DeleteRCanal(const ImageZones& zones) {
    return fillZoneC(zones, [](const Color& p) { return Color::fromInts(0, p.g, p.b); });
}

ZonePicture DeleteGCanal(const ImageZones& zones) {
    return fillZoneC(zones, [](const Color& p) { return Color::fromInts(p.r, 0, p.b); });
}

ZonePicture DeleteBCanal(const ImageZones& zones) {
    return fillZoneC(zones, [](const Color& p) { return Color::fromInts(p.r, p.g, 0); });
}

ZonePicture GammaCorrection(const ImageZones& zones, double gamma) {
    auto channel = [gamma](int c) { return roundToChannel(std::pow(c / 255.0, gamma) * 255); };
    return fillZoneC(zones, [&](const Color& p) {
        return Color::fromInts(channel(p.r), channel(p.g), channel(p.b));
    });
}

ZonePicture Brightness(const ImageZones& zones, int shift) {
    // The shift goes through the rounding constructor like any Color built
    // from reals, so a negative shift loses one: -255 lowers by 254 and -1
    // changes nothing.
    const Color s(shift, shift, shift);
    return fillZoneC(zones, [&s](const Color& p) {
        // Summed in 64 bits: the clamp then also holds for any shift.
        return Color::fromInts(clampChannel(std::int64_t(p.r) + s.r),
                               clampChannel(std::int64_t(p.g) + s.g),
                               clampChannel(std::int64_t(p.b) + s.b));
    });
}

ZonePicture Contrast(const ImageZones& zones, double factor) {
    auto channel = [factor](int c) {
        return roundToChannel(((c / 255.0 - 0.5) * factor + 0.5) * 255);
    };
    return fillZoneC(zones, [&](const Color& p) {
        return Color::fromInts(channel(p.r), channel(p.g), channel(p.b));
    });
}
