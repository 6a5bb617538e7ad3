/*
 * Fills paired After and Before tables segment by segment and reads them back by linear
 * interpolation. Segments with rising indices that share a knot write different sides of it, and a
 * lookup blends After at one entry with Before at the next, so it never mixes the two sides of a
 * jump.
 */
#include "volume/TransferTables.h"

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"

namespace {

// Value is double or FloatColor; "value * weight" is the same product as
// "weight * value" bit for bit, so one body serves both.
template <class Value>
void FillSegment(std::vector<Value>& after, std::vector<Value>& before, int a, int b,
                 const Value& va, const Value& vb) {
    // Going on would put vb into Before[b], losing the left-hand value that the previous segment
    // left at this knot.
    if (a == b) {
        return;
    }
    // Integer differences are taken to double before dividing.
    const double span = static_cast<double>(b - a);
    for (int i = a + 1; i < b; ++i) {
        // From a = 20 (value 1) to b = 40 (value 3), entry 25 gets 1 x 15/20 + 3 x 5/20 = 1.5.
        const Value w =
            va * (static_cast<double>(b - i) / span) + vb * (static_cast<double>(i - a) / span);
        after[static_cast<std::size_t>(i)] = w;
        before[static_cast<std::size_t>(i)] = w;
    }
    after[static_cast<std::size_t>(a)] = va;
    before[static_cast<std::size_t>(b)] = vb;
}

} // namespace

void FillAbsorptionSegment(std::vector<double>& after, std::vector<double>& before, int a, int b,
                           double va, double vb) {
    FillSegment(after, before, a, b, va, vb);
}

void FillEmissionSegment(std::vector<CorvaneFloatColor>& after,
                         std::vector<CorvaneFloatColor>& before, int a, int b,
                         const CorvaneFloatColor& ca, const CorvaneFloatColor& cb) {
    FillSegment(after, before, a, b, ca, cb);
}

double CCorvaneDoc::AbsorptionAt(double u) const {
    TableSlot slot{};
    if (!SlotAt(u, slot)) {
        throw InvalidArgumentError("absorption looked up at a position that is not a number");
    }
    // For u = 1 the slot is entry 100 with fraction 0, giving After[100].
    return SampleAbsorption(m_absorptionAfter.data(), m_absorptionBefore.data(), slot);
}

CCorvaneDoc::FloatColor CCorvaneDoc::EmissionAt(double u) const {
    TableSlot slot{};
    if (!SlotAt(u, slot)) {
        throw InvalidArgumentError("emission looked up at a position that is not a number");
    }
    // For u = 0.125 this averages After[12] and Before[13], channel by channel.
    return SampleEmission(m_emissionAfter.data(), m_emissionBefore.data(), slot);
}
