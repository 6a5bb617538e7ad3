#include "volume/VolumeKernel.h"

const VolumeKernel& VolumeKernelFor(SimdLevel level) {
    switch (level) {
    case SimdLevel::Avx512:
        return kAvx512VolumeKernel;
    case SimdLevel::Avx2:
        return kAvx2VolumeKernel;
    case SimdLevel::Sse2:
        return kSse2VolumeKernel;
    case SimdLevel::Scalar:
        break;
    }
    return kScalarVolumeKernel;
}
