#pragma once

// Benchmark inputs made with the project's own code: the sample picture
// enlarged to camera size with grain, deterministic for a given seed.

#include <cstdint>

#include "picture.h"

namespace unveil::bench {

// The sample picture enlarged bilinearly to width × height with grain of
// about ±6 levels per channel, like a camera photograph of a veiled scene.
Picture grainyCameraPicture(std::int32_t width = 6000, std::int32_t height = 4000,
                            std::uint32_t seed = 1);

}  // namespace unveil::bench
