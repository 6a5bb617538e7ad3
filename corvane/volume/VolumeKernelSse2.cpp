// The renderer's kernels on 2 doubles at a time, in the SSE2 registers every
// x86-64 processor has.
#include "volume/VolumeKernelBody.h"

const VolumeKernel kSse2VolumeKernel = kKernelOf<Sse2Lanes>;
