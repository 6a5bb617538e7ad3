// The renderer's kernels one double at a time: the plain form, for tests and
// comparisons (CORVANE_SIMD=scalar).
#include "volume/VolumeKernelBody.h"

const VolumeKernel kScalarVolumeKernel = kKernelOf<ScalarLanes>;
