#pragma once

#include "volume/ChargeField.h"

// Vector passes over the field values of one cell column (nz layers), each
// lane doing exactly the scalar steps of the straightforward renderer.

// The running minimum and maximum over values[0..count), as "if (v <= min)
// min = v; if (v >= max) max = v" leaves them. A NaN is never taken, and
// since field values are never -0, the order of visits does not matter.
void ColumnRange(SimdLevel level, const double* values, int count, double& min, double& max);

// Where the samples of one column go, count entries each: the table slot of
// every layer (SlotAt's a and f) and the absorption there.
struct LayerSamples {
    int* index;
    double* fraction;
    double* absorption;
};

// For each layer k < count: u = (values[k] - min) / range, its table slot and
// the absorption there, (1 - f) after[a] + f before[a + 1], as
// CCorvaneDoc::AbsorptionAt gives it. Returns false when some u is not a
// number; what was written then is meaningless.
bool SampleColumn(SimdLevel level, const double* values, int count, double min, double range,
                  const double* after, const double* before, const LayerSamples& out);
