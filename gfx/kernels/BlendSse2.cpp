// SSE2 bodies for x86-64 CPUs without AVX2: four pixels a step. SSE2 lacks a byte select,
// so kept pixels are merged back with and/andnot/or.
//
// (v*a) >> 5 is taken as the high half of (v << 8) * (a << 3): the byte lands in the top of
// its 16-bit lane straight from the unpack, and one multiply gives the truncated product
// without a shift. Exact for every byte v and level a in 0..32 (a << 3 fits the lane).
#include "gfx/kernels/BlendKernels.h"

#include <emmintrin.h>

#include <cstring>

namespace {

const KernelSet& scalar() {
    static const KernelSet set = scalarKernels();
    return set;
}

// One row of the scalar kernel for the ragged end, so edge behaviour lives in one place.
PixelRows rowAt(std::uint32_t* p) { return {p, 0}; }
ConstPixelRows rowAt(const std::uint32_t* p) { return {p, 0}; }
LevelRows rowAt(const std::uint8_t* p) { return {p, 0}; }

__m128i load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// a where keep is all ones, else b.
__m128i select(__m128i keep, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(keep, a), _mm_andnot_si128(keep, b));
}

// ((a*s) >> 5) + (((32-a)*d) >> 5) in 16-bit lanes; lo and hi weigh the first and the
// last two pixels, each weight shifted left by 3.
inline __m128i blend4(__m128i s, __m128i d, __m128i asLo, __m128i asHi, __m128i adLo, __m128i adHi) {
    const __m128i z = _mm_setzero_si128();
    const __m128i rLo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(z, s), asLo),
                                      _mm_mulhi_epu16(_mm_unpacklo_epi8(z, d), adLo));
    const __m128i rHi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(z, s), asHi),
                                      _mm_mulhi_epu16(_mm_unpackhi_epi8(z, d), adHi));
    return _mm_packus_epi16(rLo, rHi);
}

void copy(PixelRows d, ConstPixelRows s, int w, int h) { scalar().copy(d, s, w, h); }

template <bool OntoOpaque>
void keyedRows(PixelRows d, ConstPixelRows s, int w, int h) {
    const __m128i z = _mm_setzero_si128();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = load(sp + x);
            const __m128i dv = load(dp + x);
            __m128i keep = _mm_cmpeq_epi32(sv, z);
            if (OntoOpaque) keep = _mm_or_si128(keep, _mm_cmpeq_epi32(dv, z));
            store(dp + x, select(keep, dv, sv));
        }
        if (x < w) {
            if (OntoOpaque)
                scalar().keyedOntoOpaque(rowAt(dp + x), rowAt(sp + x), w - x, 1);
            else
                scalar().keyed(rowAt(dp + x), rowAt(sp + x), w - x, 1);
        }
    }
}

template <bool OntoOpaque>
void keyedBackRows(PixelRows d, ConstPixelRows s, int w, int h, std::uint32_t back) {
    const __m128i z = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i bv = _mm_set1_epi32(static_cast<int>(back));
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = load(sp + x);
            __m128i useBack = _mm_cmpeq_epi32(sv, z);
            if (OntoOpaque) useBack = _mm_or_si128(useBack, _mm_cmpeq_epi32(load(dp + x), z));
            store(dp + x, select(useBack, bv, _mm_xor_si128(sv, ones)));
        }
        if (x < w) {
            if (OntoOpaque)
                scalar().keyedBackOntoOpaque(rowAt(dp + x), rowAt(sp + x), w - x, 1, back);
            else
                scalar().keyedBack(rowAt(dp + x), rowAt(sp + x), w - x, 1, back);
        }
    }
}

template <bool OntoOpaque>
void blendRows(PixelRows d, ConstPixelRows s, int w, int h, int level) {
    const int a = level < 0 ? 0 : level > 32 ? 32 : level;
    // The ends of the scale give the destination back, or the source where it is not 0:
    // nothing to weigh.
    if (a == 0) return;
    if (a == 32) {
        keyedRows<OntoOpaque>(d, s, w, h);
        return;
    }
    const __m128i as = _mm_set1_epi16(static_cast<short>(a << 3));
    const __m128i ad = _mm_set1_epi16(static_cast<short>((32 - a) << 3));
    const __m128i z = _mm_setzero_si128();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = load(sp + x);
            const __m128i dv = load(dp + x);
            __m128i keep = _mm_cmpeq_epi32(sv, z);
            if (OntoOpaque) keep = _mm_or_si128(keep, _mm_cmpeq_epi32(dv, z));
            if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
            store(dp + x, select(keep, dv, blend4(sv, dv, as, as, ad, ad)));
        }
        if (x < w) {
            if (OntoOpaque)
                scalar().blendOntoOpaque(rowAt(dp + x), rowAt(sp + x), w - x, 1, a);
            else
                scalar().blend(rowAt(dp + x), rowAt(sp + x), w - x, 1, a);
        }
    }
}

template <bool OntoOpaque>
void maskRows(PixelRows d, ConstPixelRows s, LevelRows m, int w, int h) {
    const __m128i z = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(32 << 3);
    const __m128i maxLevel = _mm_set1_epi8(32);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        const std::uint8_t* mp = m.first + y * m.stride;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = load(sp + x);
            const __m128i dv = load(dp + x);
            __m128i keep = _mm_cmpeq_epi32(sv, z);
            if (OntoOpaque) keep = _mm_or_si128(keep, _mm_cmpeq_epi32(dv, z));
            if (_mm_movemask_epi8(keep) == 0xFFFF) continue;
            std::uint32_t four;
            std::memcpy(&four, mp + x, 4);
            // Planes are mostly runs of nothing and of everything, around their edges: four
            // pixels at level 0 keep the destination, four at 32 take the source.
            if (four == 0) continue;
            if (four == 0x20202020u) {
                store(dp + x, select(keep, dv, sv));
                continue;
            }
            const __m128i levels = _mm_min_epu8(_mm_cvtsi32_si128(static_cast<int>(four)), maxLevel);
            // One weight per 16-bit lane, doubled, then each pixel's weight in its four lanes.
            __m128i a = _mm_slli_epi16(_mm_unpacklo_epi8(levels, z), 3);
            a = _mm_unpacklo_epi16(a, a);
            const __m128i asLo = _mm_unpacklo_epi32(a, a);
            const __m128i asHi = _mm_unpackhi_epi32(a, a);
            const __m128i adLo = _mm_sub_epi16(full, asLo);
            const __m128i adHi = _mm_sub_epi16(full, asHi);
            store(dp + x, select(keep, dv, blend4(sv, dv, asLo, asHi, adLo, adHi)));
        }
        if (x < w) {
            if (OntoOpaque)
                scalar().maskBlendOntoOpaque(rowAt(dp + x), rowAt(sp + x), rowAt(mp + x), w - x, 1);
            else
                scalar().maskBlend(rowAt(dp + x), rowAt(sp + x), rowAt(mp + x), w - x, 1);
        }
    }
}

}  // namespace

KernelSet sse2Kernels() {
    return KernelSet{
        "sse2",
        copy,
        keyedRows<false>,
        keyedRows<true>,
        keyedBackRows<false>,
        keyedBackRows<true>,
        blendRows<false>,
        blendRows<true>,
        maskRows<false>,
        maskRows<true>,
    };
}
