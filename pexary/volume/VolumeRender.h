#pragma once

#include "store/Grid.h"
#include "store/ImageZones.h"
#include "volume/RenderProgress.h"
#include "volume/VRConfig.h"

// What one render needs besides the configuration and picture B.
struct VolumeSettings {
    int absorptionOn = 0; // layers absorb
    int emissionOn = 0;   // layers emit
    int nx = 350;         // voxel columns, rows and layers, 1..350 each
    int ny = 350;
    int nz = 350;
    int zoneWidth = 350; // the cube's x and y extent in zone pixels
    int zoneHeight = 350;
};

enum class RenderOutcome {
    Rendered,
    // A transfer-function lookup fell outside its table (fewer than two
    // points, or a level above the last one): nothing is drawn.
    ImproperArgument,
    Cancelled,
};

struct VolumeResult {
    RenderOutcome outcome = RenderOutcome::Cancelled;
    // Range of the field over the whole voxel grid; set unless cancelled.
    double fieldMin = 0.0;
    double fieldMax = 0.0;
    // When rendered: the lit volume over the background, the background's
    // size, every cell clamped to 0..255.
    Grid picture;
};

// Which kernels a render uses; the results are the same bits with each.
// Best is the widest the CPU has, unless the environment variable
// PEXARY_SIMD names another width ("scalar", "avx2", "avx512" or "neon").
// A width the CPU lacks, or the build does not have (AVX2 and AVX-512 on
// x86-64 only, NEON on aarch64 only), gives way to the widest it has.
enum class VolumeKernel { Best, Scalar, Avx2, Avx512, Neon };

// The width a render that asks for `requested` runs with (never Best).
VolumeKernel volumeKernelFor(VolumeKernel requested);
// "scalar", "avx2", "avx512" or "neon", as PEXARY_SIMD spells them; "best".
const char* volumeKernelName(VolumeKernel kernel);

// Renders the unit cube described by `config`, cut into nx x ny x nz voxels
// and seen along z, in front of `background` (picture B, whose pixels cover
// the top-left part of the zoneWidth x zoneHeight face of the cube). Layer 0
// is the farthest; each layer first absorbs, then emits, and the colours are
// rounded to integers after every layer. Safe to run off the UI thread: it
// reads its arguments and writes only the result and `progress`. nx, ny
// and nz lie in 1..350 (anything else is refused as an improper argument).
VolumeResult RenderVolume(const VRConfig& config, const Grid& background,
                          const VolumeSettings& settings, RenderProgress* progress = nullptr,
                          VolumeKernel kernel = VolumeKernel::Best);

// The rendered picture, to become picture C; the command layer stores it
// (ImageZones::setPictureC), as it does every operation's result.
ZonePicture TakePicture(VolumeResult& result);
