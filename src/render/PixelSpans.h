#pragma once

#include <cstdint>

#include "render/PixelMath.h"

namespace propwash::platform {

// The software canvas's inner loops over one run of pixels, with SSE2 where the CPU has it (every
// x86-64) and plain integer code elsewhere; both agree to within one level. dst pixels are opaque
// 0xXXRRGGBB, sources premultiplied 0xAARRGGBB.
namespace PixelSpans {

// dst[i] = src[i] over dst[i].
void Blend(std::uint32_t* dst, const std::uint32_t* src, int count);
// The same with each source pixel tinted first.
void BlendTinted(std::uint32_t* dst, const std::uint32_t* src, int count, const PixelMath::Tint& tint);
// dst[i] = color over dst[i].
void BlendColor(std::uint32_t* dst, int count, std::uint32_t color);
// dst[i] = (color scaled by coverage[i] / 255) over dst[i]: text.
void BlendCoverage(std::uint32_t* dst, const std::uint8_t* coverage, int count, std::uint32_t color);

// A picture sampled along a line: output pixel i shows the picture bilinearly at texel
// coordinates (u + i * stepU, v + i * stepV), in 16.16 fixed point with texel centres on whole
// numbers. Outside the picture counts as transparent, which smooths a turned picture's edges.
struct SampledRow {
    const std::uint32_t* pixels = nullptr;  // premultiplied, row-major
    int width = 0;
    int height = 0;
    std::int32_t u = 0;
    std::int32_t v = 0;
    std::int32_t stepU = 0;
    std::int32_t stepV = 0;
};
void BlendSampled(std::uint32_t* dst, int count, const SampledRow& row, const PixelMath::Tint& tint);

}  // namespace PixelSpans

}  // namespace propwash::platform
