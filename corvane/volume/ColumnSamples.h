#pragma once

#include "store/FloatColor.h"
#include "volume/ChargeField.h"

// Vector passes over the field values of one cell column (nz layers), each
// lane doing exactly the scalar steps of the straightforward renderer.

// The running minimum and maximum over values[0..count), as "if (v <= min)
// min = v; if (v >= max) max = v" leaves them. A NaN is never taken, and
// since field values are never -0, the order of visits does not matter.
void ColumnRange(SimdLevel level, const double* values, int count, double& min, double& max);

struct TransferTableView {
    const double* absorptionAfter;
    const double* absorptionBefore;
    const CorvaneFloatColor* emissionAfter;
    const CorvaneFloatColor* emissionBefore;
};

// Where the samples of one column go, count doubles each. Emission is
// sampled only when red is not null.
struct LayerSamples {
    double* absorption;
    double* red;
    double* green;
    double* blue;
};

// For each layer k < count: u = (values[k] - min) / range and the transfer
// functions there, as CCorvaneDoc::AbsorptionAt and EmissionAt give them.
// Returns false when some u is not a number; what was written then is
// meaningless.
bool SampleColumn(SimdLevel level, const double* values, int count, double min, double range,
                  const TransferTableView& tables, const LayerSamples& out);
