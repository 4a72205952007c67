// Built with -mavx2; reached only through selectKernels on a CPU that has AVX2.
#include "gfx/kernels/BlendKernels.h"

#include <immintrin.h>

namespace {

// Built from scalarKernels once, on the first call, and then shared; it serves the whole-copy
// kernel and every ragged row end, so those pixels follow exactly the scalar rules.
const KernelSet& scalar() {
    static const KernelSet set = scalarKernels();
    return set;
}

// One row of the scalar kernel for the ragged end, so edge behaviour lives in one place.
PixelRows rowAt(std::uint32_t* p) { return {p, 0}; }
// A one-row view with stride 0: callers pass h = 1, so the stride is never stepped.
ConstPixelRows rowAt(const std::uint32_t* p) { return {p, 0}; }
LevelRows rowAt(const std::uint8_t* p) { return {p, 0}; }

// Unaligned load and store of 8 pixels, so rows and strides need no 32-byte alignment.
__m256i load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void store(std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// ((a*s) >> 5) + (((32-a)*d) >> 5) in 16-bit lanes; lo and hi are the two byte halves
// of each 128-bit lane as unpacklo/unpackhi lay them out, so packus restores the order.
inline __m256i blend8(__m256i s, __m256i d, __m256i asLo, __m256i asHi, __m256i adLo, __m256i adHi) {
    // Bytes widen to 16 bits against zero, so each product is at most 32 * 255 = 8160 and fits its
    // lane. For example, at a = 16 with s = 200 and d = 100: (16*200)>>5 = 100 plus (16*100)>>5 =
    // 50 gives 150.
    const __m256i z = _mm256_setzero_si256();
    const __m256i rLo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, z), asLo), 5),
                                         _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), adLo), 5));
    const __m256i rHi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, z), asHi), 5),
                                         _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), adHi), 5));
    return _mm256_packus_epi16(rLo, rHi);
}

// Every pixel is written here, so there is nothing to key; the scalar copy does the whole
// rectangle.
void copy(PixelRows d, ConstPixelRows s, int w, int h) { scalar().copy(d, s, w, h); }

// cmpeq_epi32 sets all four bytes of a pixel's lane, so the byte-wise blendv keeps or replaces
// whole pixels. The kept lanes take the destination back unchanged.
template <bool OntoOpaque>
void keyedRows(PixelRows d, ConstPixelRows s, int w, int h) {
    const __m256i z = _mm256_setzero_si256();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        int x = 0;
        // Whole blocks of 8 only: with w = 21, blocks cover x = 0..15 and the scalar kernel takes
        // the last 5 pixels as one row.
        for (; x + 8 <= w; x += 8) {
            const __m256i sv = load(sp + x);
            const __m256i dv = load(dp + x);
            __m256i keep = _mm256_cmpeq_epi32(sv, z);
            if (OntoOpaque) keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(dv, z));
            store(dp + x, _mm256_blendv_epi8(sv, dv, keep));
        }
        if (x < w) {
            if (OntoOpaque)
                scalar().keyedOntoOpaque(rowAt(dp + x), rowAt(sp + x), w - x, 1);
            else
                scalar().keyed(rowAt(dp + x), rowAt(sp + x), w - x, 1);
        }
    }
}

// XOR with all ones is the bitwise complement ~s; lanes chosen by useBack get the back colour, so
// every pixel is written.
template <bool OntoOpaque>
void keyedBackRows(PixelRows d, ConstPixelRows s, int w, int h, std::uint32_t back) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i bv = _mm256_set1_epi32(static_cast<int>(back));
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const __m256i sv = load(sp + x);
            __m256i useBack = _mm256_cmpeq_epi32(sv, z);
            if (OntoOpaque) useBack = _mm256_or_si256(useBack, _mm256_cmpeq_epi32(load(dp + x), z));
            store(dp + x, _mm256_blendv_epi8(_mm256_xor_si256(sv, ones), bv, useBack));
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
    // The clamp runs before both paths, so the vector and scalar parts see the same level: 40
    // becomes 32 and -3 becomes 0.
    const int a = level < 0 ? 0 : level > 32 ? 32 : level;
    const __m256i as = _mm256_set1_epi16(static_cast<short>(a));
    const __m256i ad = _mm256_set1_epi16(static_cast<short>(32 - a));
    const __m256i z = _mm256_setzero_si256();
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const __m256i sv = load(sp + x);
            const __m256i dv = load(dp + x);
            __m256i keep = _mm256_cmpeq_epi32(sv, z);
            if (OntoOpaque) keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(dv, z));
            // A movemask of -1 means all 32 bytes are set, so all 8 pixels keep their destination;
            // the store is skipped, and the result is the same either way.
            if (_mm256_movemask_epi8(keep) == -1) continue;
            store(dp + x, _mm256_blendv_epi8(blend8(sv, dv, as, as, ad, ad), dv, keep));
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
    const __m256i z = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(32);
    // The unsigned byte minimum caps each plane level at 32, so a level of 200 blends as 32.
    const __m128i maxLevel = _mm_set1_epi8(32);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* dp = d.first + y * d.stride;
        const std::uint32_t* sp = s.first + y * s.stride;
        const std::uint8_t* mp = m.first + y * m.stride;
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const __m256i sv = load(sp + x);
            const __m256i dv = load(dp + x);
            __m256i keep = _mm256_cmpeq_epi32(sv, z);
            if (OntoOpaque) keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(dv, z));
            if (_mm256_movemask_epi8(keep) == -1) continue;
            // loadl_epi64 reads exactly the 8 level bytes of this block.
            const __m128i levels =
                _mm_min_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mp + x)), maxLevel);
            // One level per 32-bit lane, then the same level in both 16-bit halves.
            __m256i a = _mm256_cvtepu8_epi32(levels);
            // unpacklo_epi32 and unpackhi_epi32 then work within each 128-bit half. asLo holds
            // levels for pixels 0, 1, 4 and 5, and asHi holds levels for pixels 2, 3, 6 and 7,
            // four 16-bit copies each. This matches the byte order that unpacklo_epi8 and
            // unpackhi_epi8 give in blend8.
            a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
            const __m256i asLo = _mm256_unpacklo_epi32(a, a);
            const __m256i asHi = _mm256_unpackhi_epi32(a, a);
            // The destination weight 32 - level is taken per 16-bit lane, so each pixel gets its
            // own complement.
            const __m256i adLo = _mm256_sub_epi16(full, asLo);
            const __m256i adHi = _mm256_sub_epi16(full, asHi);
            store(dp + x, _mm256_blendv_epi8(blend8(sv, dv, asLo, asHi, adLo, adHi), dv, keep));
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

// Aggregate initialisation is positional: the entries must follow KernelSet's field order, from
// name through maskBlendOntoOpaque.
KernelSet avx2Kernels() {
    return KernelSet{
        "avx2",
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
