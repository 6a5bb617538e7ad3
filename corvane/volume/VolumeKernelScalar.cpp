// The renderer's kernels one double at a time, for any x86-64 processor.
#include "volume/VolumeKernelBody.h"

const VolumeKernel kScalarVolumeKernel = kKernelOf<ScalarLanes>;
