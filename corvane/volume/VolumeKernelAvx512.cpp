// The renderer's kernels on 8 doubles at a time; this file is built with -mavx512f -mfma.
#include "volume/VolumeKernelBody.h"

const VolumeKernel kAvx512VolumeKernel = kKernelOf<Avx512Lanes>;
