// The renderer's kernels on 4 doubles at a time; this file is built with -mavx2 -mfma.
#include "volume/VolumeKernelBody.h"

const VolumeKernel kAvx2VolumeKernel = kKernelOf<Avx2Lanes>;
