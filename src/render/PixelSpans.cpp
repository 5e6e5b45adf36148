/*
 * Blends a horizontal run of premultiplied pixels over a destination row. The source is a row of
 * pixels, such a row with a tint, one colour, one colour weighted by coverage bytes, or a picture
 * sampled along a line. With SSE2 the first four kinds work on groups of four pixels and leave the
 * last few to the PixelMath functions, which do the whole run where SSE2 is absent; sampling goes
 * pixel by pixel either way. The functions share no state, and a count of zero or less writes
 * nothing.
 */
#include "render/PixelSpans.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace propwash::platform::PixelSpans {
namespace {

#if defined(__SSE2__)

// x / 255 rounded, for 16-bit lanes holding products of two bytes.
inline __m128i Div255(__m128i x) {
    // The sums fit unsigned 16-bit lanes even at the top: 255 * 255 = 65025, plus 128 is 65153,
    // plus 65153 >> 8 = 254 is 65407, and the final shift gives 255. The shifts must be logical,
    // since such values have the sign bit set.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha in all four of its 16-bit channel lanes (two pixels per register).
inline __m128i SpreadAlpha(__m128i pixels16) {
    // Alpha is the fourth lane of a pixel, after b, g and r. One shuffle handles the pixel in the
    // low half of the register, the other the pixel in the high half.
    __m128i low = _mm_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(low, _MM_SHUFFLE(3, 3, 3, 3));
}

// Two premultiplied source pixels over two destination pixels, all as 16-bit lanes.
inline __m128i Over16(__m128i dst16, __m128i src16) {
    // A source channel of 100 with alpha 128 over 200 keeps 127/255 of the destination: 200 * 127
    // / 255 rounds to 100, and the result is 200. The top byte follows the same formula, so a
    // destination alpha of 255 stays 255.
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), SpreadAlpha(src16));
    return _mm_add_epi16(src16, Div255(_mm_mullo_epi16(dst16, keep)));
}

// Four pixels: src over dst.
inline __m128i Over(__m128i dst, __m128i src) {
    // Interleaving with zero widens the bytes to 16 bits, pixels 0 and 1 in the low half, 2 and 3
    // in the high half; the pack at the end puts them back in that order.
    __m128i zero = _mm_setzero_si128();
    __m128i low = Over16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(src, zero));
    __m128i high = Over16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(src, zero));
    return _mm_packus_epi16(low, high);
}

// The unaligned forms are needed because a span may start at any pixel, not just on a 16-byte
// boundary.
inline __m128i Load(const std::uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline void Store(std::uint32_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }

// Tint multipliers as 16-bit lanes in memory order b, g, r, a, twice.
inline __m128i TintLanes(const PixelMath::Tint& tint) {
    // _mm_set_epi16 takes the highest lane first, hence a before b.
    return _mm_set_epi16(static_cast<short>(tint.a), static_cast<short>(tint.r), static_cast<short>(tint.g),
                         static_cast<short>(tint.b), static_cast<short>(tint.a), static_cast<short>(tint.r),
                         static_cast<short>(tint.g), static_cast<short>(tint.b));
}

// Bilinear sample of the 2 x 2 texels at p (p[0], p[1], p[stride], p[stride + 1]) with weights
// wx, wy in 0..255: one pixel in the low four 16-bit lanes.
inline __m128i SampleInterior(const std::uint32_t* p, int stride, std::uint32_t wx, std::uint32_t wy) {
    __m128i zero = _mm_setzero_si128();
    // Each load reads two neighbouring texels, so the caller must make sure that column x + 1 and
    // row y + 1 exist.
    __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
    __m128i down = _mm_set1_epi16(static_cast<short>(wy));
    __m128i up = _mm_set1_epi16(static_cast<short>(256 - wy));
    // Rows are mixed first, then columns. The weights add up to 256, so a sum is at most 255 * 256
    // = 65280 and fits its lane.
    __m128i columns = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, up), _mm_mullo_epi16(bottom, down)), 8);
    __m128i across = _mm_set_epi16(static_cast<short>(wx), static_cast<short>(wx), static_cast<short>(wx),
                                   static_cast<short>(wx), static_cast<short>(256 - wx), static_cast<short>(256 - wx),
                                   static_cast<short>(256 - wx), static_cast<short>(256 - wx));
    __m128i weighted = _mm_mullo_epi16(columns, across);
    // The byte shift lays the right texel's share over the left one's. With wx = 64, values 100
    // and 200 give (100 * 192 + 200 * 64) >> 8 = 125. The upper four lanes hold leftovers that the
    // caller drops.
    return _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
}

#endif

std::uint32_t Texel(const SampledRow& row, int x, int y) {
    // The unsigned cast turns a negative coordinate into a huge one, so one comparison covers both
    // ends. Texels outside count as transparent, which makes the picture's edges fade out softly.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(row.width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(row.height)) {
        return 0;
    }
    return row.pixels[static_cast<std::ptrdiff_t>(y) * row.width + x];
}

// The general sample, for texels at the picture's border.
std::uint32_t SampleAnywhere(const SampledRow& row, std::int32_t u, std::int32_t v) {
    // u and v are 16.16 fixed point, and the shift rounds down for negative values too: u = -32768
    // gives x = -1 and wx = 128, an even mix of the transparent outside and column 0.
    int x = u >> 16, y = v >> 16;
    auto wx = static_cast<std::uint32_t>((u >> 8) & 0xFF), wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
    std::uint32_t upper = PixelMath::Lerp(Texel(row, x, y), Texel(row, x + 1, y), wx);
    std::uint32_t lower = PixelMath::Lerp(Texel(row, x, y + 1), Texel(row, x + 1, y + 1), wx);
    return PixelMath::Lerp(upper, lower, wy);
}

}  // namespace

void Blend(std::uint32_t* dst, const std::uint32_t* src, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        __m128i source = Load(src + i);
        // Runs of fully transparent pixels (the corners of most sprites) are skipped, and runs of
        // opaque ones (backgrounds, bodies) copied.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(source, _mm_setzero_si128())) == 0xFFFF) continue;
        // All four alphas must be 255 for the copy; a mixed group goes through the full blend.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(source, alphaBits), alphaBits)) == 0xFFFF) {
            Store(dst + i, source);
            continue;
        }
        Store(dst + i, Over(Load(dst + i), source));
    }
#endif
    // Takes what the groups of four left over: with SSE2, a count of 10 leaves two pixels.
    for (; i < count; ++i) dst[i] = PixelMath::BlendOver(dst[i], src[i]);
}

void BlendTinted(std::uint32_t* dst, const std::uint32_t* src, int count, const PixelMath::Tint& tint) {
    int i = 0;
#if defined(__SSE2__)
    __m128i lanes = TintLanes(tint);
    __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        __m128i source = Load(src + i);
        // Skipping before the tint is applied is sound because zero stays zero under any
        // multiplier. Opaque groups get no shortcut here, since the tint may lower their alpha.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(source, zero)) == 0xFFFF) continue;
        __m128i destination = Load(dst + i);
        __m128i low = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(source, zero), lanes));
        __m128i high = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(source, zero), lanes));
        // The blend uses the tinted alpha, so a fading tint lets more of the destination through.
        low = Over16(_mm_unpacklo_epi8(destination, zero), low);
        high = Over16(_mm_unpackhi_epi8(destination, zero), high);
        Store(dst + i, _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) dst[i] = PixelMath::BlendOver(dst[i], PixelMath::ApplyTint(src[i], tint));
}

void BlendColor(std::uint32_t* dst, int count, std::uint32_t color) {
    int i = 0;
#if defined(__SSE2__)
    __m128i zero = _mm_setzero_si128();
    __m128i source16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    // The colour is the same for the whole run, so its lanes and the share of the destination to
    // keep are worked out once, outside the loop.
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), SpreadAlpha(source16));
    for (; i + 4 <= count; i += 4) {
        __m128i destination = Load(dst + i);
        __m128i low = _mm_add_epi16(source16, Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(destination, zero), keep)));
        __m128i high = _mm_add_epi16(source16, Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(destination, zero), keep)));
        Store(dst + i, _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) dst[i] = PixelMath::BlendOver(dst[i], color);
}

void BlendCoverage(std::uint32_t* dst, const std::uint8_t* coverage, int count, std::uint32_t color) {
    int i = 0;
#if defined(__SSE2__)
    __m128i zero = _mm_setzero_si128();
    __m128i color16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    for (; i + 4 <= count; i += 4) {
        // The first coverage byte goes into the lowest position so that it lines up with the first
        // pixel of the group after unpacking.
        std::uint32_t four = static_cast<std::uint32_t>(coverage[i]) | (static_cast<std::uint32_t>(coverage[i + 1]) << 8) |
                             (static_cast<std::uint32_t>(coverage[i + 2]) << 16) |
                             (static_cast<std::uint32_t>(coverage[i + 3]) << 24);
        if (four == 0) continue;
        // Each coverage byte spread over its pixel's four 16-bit lanes.
        __m128i cover16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
        __m128i pairs = _mm_unpacklo_epi16(cover16, cover16);  // c0 c0 c1 c1 c2 c2 c3 c3
        __m128i coverLow = _mm_unpacklo_epi32(pairs, pairs);   // c0 x4, c1 x4
        __m128i coverHigh = _mm_unpackhi_epi32(pairs, pairs);  // c2 x4, c3 x4
        __m128i destination = Load(dst + i);
        // Coverage scales the colour's alpha along with its channels: opaque white at coverage 128
        // becomes 128 in all four lanes, and over black gives 128.
        __m128i low = Over16(_mm_unpacklo_epi8(destination, zero), Div255(_mm_mullo_epi16(color16, coverLow)));
        __m128i high = Over16(_mm_unpackhi_epi8(destination, zero), Div255(_mm_mullo_epi16(color16, coverHigh)));
        Store(dst + i, _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
        if (coverage[i] != 0) dst[i] = PixelMath::BlendOver(dst[i], PixelMath::Fade(color, coverage[i]));
    }
}

void BlendSampled(std::uint32_t* dst, int count, const SampledRow& row, const PixelMath::Tint& tint) {
    bool plain = tint.IsIdentity();
    std::int32_t u = row.u, v = row.v;
#if defined(__SSE2__)
    __m128i zero = _mm_setzero_si128();
    __m128i tintLanes = TintLanes(tint);
    // A sample needs the texel to the right and the one below, so the last column and row are left
    // out: in a picture 4 wide, x = 0..2 takes the fast path, while -1 and 3 go to SampleAnywhere.
    // A picture one texel wide or high uses only the slow path.
    const unsigned interiorWidth = static_cast<unsigned>(row.width - 1);
    const unsigned interiorHeight = static_cast<unsigned>(row.height - 1);
    // u and v advance in the loop header, so the skips below still move on to the next sample
    // position.
    for (int i = 0; i < count; ++i, u += row.stepU, v += row.stepV) {
        int x = u >> 16, y = v >> 16;
        __m128i sample;
        if (static_cast<unsigned>(x) < interiorWidth && static_cast<unsigned>(y) < interiorHeight) {
            sample = SampleInterior(row.pixels + static_cast<std::ptrdiff_t>(y) * row.width + x, row.width,
                                    static_cast<std::uint32_t>((u >> 8) & 0xFF),
                                    static_cast<std::uint32_t>((v >> 8) & 0xFF));
        } else {
            std::uint32_t edge = SampleAnywhere(row, u, v);
            if (edge == 0) continue;
            sample = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(edge)), zero);
        }
        if (!plain) sample = Div255(_mm_mullo_epi16(sample, tintLanes));
        // Lane 3 is alpha, tested after the tint so that a sample faded to nothing also leaves the
        // destination untouched.
        if (_mm_extract_epi16(sample, 3) == 0) continue;  // transparent
        __m128i destination = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst[i])), zero);
        // Only the low 32 bits are stored, which discards the leftovers in the upper lanes.
        dst[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(Over16(destination, sample), zero)));
    }
#else
    for (int i = 0; i < count; ++i, u += row.stepU, v += row.stepV) {
        std::uint32_t sample = SampleAnywhere(row, u, v);
        if (sample == 0) continue;
        if (!plain) sample = PixelMath::ApplyTint(sample, tint);
        dst[i] = PixelMath::BlendOver(dst[i], sample);
    }
#endif
}

}  // namespace propwash::platform::PixelSpans
