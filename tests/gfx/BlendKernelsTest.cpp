#include "gfx/kernels/BlendKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace blend_kernels_test {

namespace {

struct Case {
    int w, h, pad;
};
constexpr Case kCases[] = {{1, 1, 0}, {3, 1, 0}, {7, 2, 1}, {8, 1, 0}, {9, 3, 2}, {17, 9, 3}, {64, 2, 0}, {33, 5, 7}};

// A w x h image inside rows of w + pad pixels; the padding must survive every kernel.
struct Image {
    int w, h, stride;
    std::vector<std::uint32_t> px;
    PixelRows rows() { return {px.data(), stride}; }
    ConstPixelRows crows() const { return {px.data(), stride}; }
};

Image randomImage(std::mt19937& rng, const Case& c) {
    Image img{c.w, c.h, c.w + c.pad, std::vector<std::uint32_t>(std::size_t(c.w + c.pad) * c.h)};
    for (auto& p : img.px) {
        // A third of the pixels 0, so every kernel meets transparent sources and
        // destinations side by side with ordinary ones.
        p = rng() % 3 == 0 ? 0u : static_cast<std::uint32_t>(rng());
    }
    return img;
}

std::vector<std::uint8_t> randomLevels(std::mt19937& rng, const Case& c, int stride) {
    std::vector<std::uint8_t> m(std::size_t(stride) * c.h);
    for (std::size_t i = 0; i < m.size(); ++i) {
        // Every level, both extremes, and now and then a corrupt value above 32.
        m[i] = i % 41 == 40 ? static_cast<std::uint8_t>(200 + rng() % 56) : static_cast<std::uint8_t>(rng() % 33);
    }
    return m;
}

void expectSamePixels(const Image& expected, const Image& actual) {
    ASSERT_EQ(expected.px.size(), actual.px.size());
    for (int y = 0; y < expected.h; ++y)
        for (int x = 0; x < expected.stride; ++x) {
            const auto i = std::size_t(y) * expected.stride + x;
            if (expected.px[i] != actual.px[i]) {
                ADD_FAILURE() << "first difference at x=" << x << " y=" << y << (x >= expected.w ? " (padding)" : "")
                              << ": expected " << std::hex << expected.px[i] << ", got " << actual.px[i];
                return;
            }
        }
}

// The SIMD sets this CPU runs; SSE2 is there on every x86-64 CPU.
std::vector<KernelSet> simdSets() {
    std::vector<KernelSet> sets;
    if (__builtin_cpu_supports("avx2")) sets.push_back(avx2Kernels());
    if (__builtin_cpu_supports("sse2")) sets.push_back(sse2Kernels());
    return sets;
}

// Runs one kernel of the scalar set and of each SIMD set on copies of the same start and
// compares them.
template <class Run>
void compareSets(Run run) {
    const KernelSet scalar = scalarKernels();
    for (const KernelSet& simd : simdSets()) {
        SCOPED_TRACE(simd.name);
        std::mt19937 rng(20240601);
        for (const Case c : kCases) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " pad " << c.pad);
            const Image src = randomImage(rng, c);
            const auto levels = randomLevels(rng, c, c.w + c.pad);
            Image expected = randomImage(rng, c);
            Image actual = expected;
            run(scalar, expected, src, levels);
            run(simd, actual, src, levels);
            expectSamePixels(expected, actual);
        }
    }
}

LevelRows levelRows(const std::vector<std::uint8_t>& m, int stride) { return {m.data(), stride}; }

TEST(BlendKernels, KeyedKernelsOfEverySetAgree) {
    compareSets([](const KernelSet& k, Image& d, const Image& s, const auto&) { k.keyed(d.rows(), s.crows(), d.w, d.h); });
    compareSets([](const KernelSet& k, Image& d, const Image& s, const auto&) {
        k.keyedOntoOpaque(d.rows(), s.crows(), d.w, d.h);
    });
    compareSets([](const KernelSet& k, Image& d, const Image& s, const auto&) {
        k.keyedBack(d.rows(), s.crows(), d.w, d.h, 0x12345678u);
    });
    compareSets([](const KernelSet& k, Image& d, const Image& s, const auto&) {
        k.keyedBackOntoOpaque(d.rows(), s.crows(), d.w, d.h, 0x00FF00FFu);
    });
    compareSets([](const KernelSet& k, Image& d, const Image& s, const auto&) { k.copy(d.rows(), s.crows(), d.w, d.h); });
}

TEST(BlendKernels, ConstantBlendOfEverySetAgreesAtEveryLevel) {
    for (int level = -1; level <= 33; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        compareSets([level](const KernelSet& k, Image& d, const Image& s, const auto&) {
            k.blend(d.rows(), s.crows(), d.w, d.h, level);
        });
        compareSets([level](const KernelSet& k, Image& d, const Image& s, const auto&) {
            k.blendOntoOpaque(d.rows(), s.crows(), d.w, d.h, level);
        });
    }
}

TEST(BlendKernels, MaskBlendOfEverySetAgrees) {
    compareSets([](const KernelSet& k, Image& d, const Image& s, const std::vector<std::uint8_t>& m) {
        k.maskBlend(d.rows(), s.crows(), levelRows(m, s.stride), d.w, d.h);
    });
    compareSets([](const KernelSet& k, Image& d, const Image& s, const std::vector<std::uint8_t>& m) {
        k.maskBlendOntoOpaque(d.rows(), s.crows(), levelRows(m, s.stride), d.w, d.h);
    });
}

TEST(BlendKernels, MaskRunsOfNoLevelAndOfTheFullLevelAgree) {
    // Shaped planes: long runs of 0 and of 32 (or a corrupt value that counts as 32) around
    // a soft edge, the runs starting at every offset from a four-pixel boundary.
    struct Plane {
        const char* name;
        std::vector<std::uint8_t> runs;  // repeated along each row
    };
    const Plane planes[] = {
        {"nothing then everything", {0, 0, 0, 0, 0, 0, 0, 0, 32, 32, 32, 32, 32, 32, 32, 32}},
        {"shifted runs", {0, 0, 0, 0, 0, 32, 32, 32, 32, 32, 32, 0, 0}},
        {"corrupt full level", {200, 200, 200, 200, 32, 32, 32, 255, 0, 0, 0, 0}},
        {"soft edge", {0, 0, 0, 0, 4, 12, 20, 28, 32, 32, 32, 32, 31, 1, 0, 0}},
    };
    for (const Plane& plane : planes) {
        SCOPED_TRACE(plane.name);
        compareSets([&plane](const KernelSet& k, Image& d, const Image& s, const auto&) {
            std::vector<std::uint8_t> m(s.px.size());
            for (std::size_t i = 0; i < m.size(); ++i) m[i] = plane.runs[i % plane.runs.size()];
            k.maskBlend(d.rows(), s.crows(), levelRows(m, s.stride), d.w, d.h);
        });
        compareSets([&plane](const KernelSet& k, Image& d, const Image& s, const auto&) {
            std::vector<std::uint8_t> m(s.px.size());
            for (std::size_t i = 0; i < m.size(); ++i) m[i] = plane.runs[(i + 3) % plane.runs.size()];
            k.maskBlendOntoOpaque(d.rows(), s.crows(), levelRows(m, s.stride), d.w, d.h);
        });
    }
}

TEST(BlendKernels, BottomUpRowsAgree) {
    // Negative strides, as a bottom-up back buffer has them.
    compareSets([](const KernelSet& k, Image& d, const Image& s, const std::vector<std::uint8_t>& m) {
        const std::ptrdiff_t last = std::ptrdiff_t(d.h - 1) * d.stride;
        k.maskBlend({d.px.data() + last, -d.stride}, {s.px.data() + last, -s.stride},
                    {m.data() + last, -s.stride}, d.w, d.h);
    });
}

TEST(BlendKernels, EveryPairOfBytesAgreesAtEveryLevel) {
    // One row holding every source byte against every destination byte, in channels that
    // differ from each other, so that no pixel is 0 and every arithmetic case is met.
    constexpr int kPixels = 256 * 256;
    std::vector<std::uint32_t> src(kPixels), start(kPixels);
    std::vector<std::uint8_t> levels(kPixels);
    for (std::uint32_t i = 0; i < kPixels; ++i) {
        const std::uint32_t b = i & 255, e = i >> 8;
        src[i] = b | (255 - b) << 8 | b << 16 | (b ^ 0x5A) << 24;
        start[i] = e | e << 8 | (255 - e) << 16 | (e ^ 0xA5) << 24;
        levels[i] = static_cast<std::uint8_t>((e + 5 * b) % 33);  // every level with every byte
    }
    const KernelSet scalar = scalarKernels();
    for (const KernelSet& simd : simdSets()) {
        SCOPED_TRACE(simd.name);
        for (int level = 0; level <= 32; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            Image expected{kPixels, 1, kPixels, start}, actual = expected;
            scalar.blend(expected.rows(), {src.data(), kPixels}, kPixels, 1, level);
            simd.blend(actual.rows(), {src.data(), kPixels}, kPixels, 1, level);
            expectSamePixels(expected, actual);
        }
        Image expected{kPixels, 1, kPixels, start}, actual = expected;
        scalar.maskBlend(expected.rows(), {src.data(), kPixels}, {levels.data(), kPixels}, kPixels, 1);
        simd.maskBlend(actual.rows(), {src.data(), kPixels}, {levels.data(), kPixels}, kPixels, 1);
        expectSamePixels(expected, actual);
    }
}

TEST(BlendKernels, BlendArithmeticTruncatesEachTermOnItsOwn) {
    struct Row {
        std::uint32_t s, d;
        int level;
        std::uint32_t expected;
    };
    const Row rows[] = {
        {0xFF'FF'FF'FFu, 0x00'00'00'00u, 16, 0x7F'7F'7F'7Fu},  // over a transparent destination
        {0x80'80'80'80u, 0x40'40'40'40u, 8, 0x50'50'50'50u},  // (8*128>>5) + (24*64>>5) = 32 + 48
        {0x01'01'01'01u, 0x01'01'01'01u, 16, 0u},            // 0 + 0: the two halves truncate separately
        {0xFF'00'FF'00u, 0x00'FF'00'FFu, 32, 0xFF'00'FF'00u},  // level 32 writes the source
        {0x12'34'56'78u, 0x9A'BC'DE'F0u, 0, 0x9A'BC'DE'F0u},  // level 0 keeps the destination
        {0xFF'FF'FF'FFu, 0xFF'FF'FF'FFu, 1, 0xFE'FE'FE'FEu},  // 7 + 247: never above 255
        {0x00'00'00'00u, 0x11'22'33'44u, 32, 0x11'22'33'44u},  // source 0 is never drawn
    };
    for (const KernelSet& k : {scalarKernels(), selectKernels(true)}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << k.name << " s=" << std::hex << r.s << " d=" << r.d << " level "
                                            << std::dec << r.level);
            std::uint32_t d = r.d;
            k.blend({&d, 1}, {&r.s, 1}, 1, 1, r.level);
            EXPECT_EQ(r.expected, d) << std::hex;
            std::uint32_t o = r.d;
            k.blendOntoOpaque({&o, 1}, {&r.s, 1}, 1, 1, r.level);
            // Onto opaque leaves a transparent destination alone.
            EXPECT_EQ(r.d == 0 ? 0u : r.expected, o) << std::hex;
        }
    }
}

TEST(BlendKernels, TablesHoldTheBlendAndFadeArithmetic) {
    EXPECT_EQ(0, BlendTableValue(0, 255));
    EXPECT_EQ(255, BlendTableValue(32, 255));
    EXPECT_EQ(127, BlendTableValue(16, 255));
    EXPECT_EQ(7, BlendTableValue(1, 255));
    EXPECT_EQ(8, MaskLevelValue(16, 16));  // a plane value 16 at fade level 16 blends at 8
    EXPECT_EQ(32, MaskLevelValue(32, 32));
    EXPECT_EQ(0, MaskLevelValue(1, 31));
}

}  // namespace

}  // namespace blend_kernels_test
