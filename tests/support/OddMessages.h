#pragma once
// Streams of odd game messages for the games' fuzz tests: well-formed templates cut short,
// their fields set to the bytes at the edges of their ranges, spoiled at random, and random
// codes with random bytes. A game's test gives the templates (every code its window or table
// reads, fields drawn around their ranges) and the edge bytes that matter to it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace test::odd {

using TRandom = std::mt19937;

inline std::int32_t Below(TRandom& r, std::int32_t n) {
    return static_cast<std::int32_t>(r() % static_cast<std::uint32_t>(n));
}

inline char EdgeByte(TRandom& r, std::span<const std::int32_t> edges) {
    return static_cast<char>(edges[static_cast<std::size_t>(Below(r, static_cast<std::int32_t>(edges.size())))]);
}

// A message spoiled one way: cut at a length, a field set to an edge byte or to any byte, an
// edge byte added, or a random code with up to MaxTail random bytes.
inline std::string Spoiled(TRandom& r, const std::string& good, std::span<const std::int32_t> edges,
                           std::int32_t maxTail = 8) {
    std::string out = good;
    switch (Below(r, 5)) {
        case 0:
            out.resize(static_cast<std::size_t>(Below(r, static_cast<std::int32_t>(good.size()) + 1)));
            break;
        case 1:
            if (out.size() > 1)
                out[static_cast<std::size_t>(1 + Below(r, static_cast<std::int32_t>(out.size()) - 1))] = EdgeByte(r, edges);
            break;
        case 2:
            for (std::size_t i = 1; i < out.size(); ++i)
                if (Below(r, 2)) out[i] = static_cast<char>(Below(r, 256));
            break;
        case 3:
            out += EdgeByte(r, edges);
            break;
        default: {
            out.assign(1, static_cast<char>(Below(r, 256)));
            const std::int32_t n = Below(r, maxTail + 1);
            for (std::int32_t i = 0; i < n; ++i) out += static_cast<char>(Below(r, 256));
            break;
        }
    }
    return out;
}

struct TStreamShape {
    // The bytes each field is set to in turn.
    std::span<const std::int32_t> FieldEdges;
    // The bytes a spoiled message takes.
    std::span<const std::int32_t> SpoilEdges;
    // How many bytes after the code are fields (a long text's tail counts as one).
    std::size_t Fields = 8;
    // The longest tail of a random code.
    std::int32_t MaxTail = 8;
};

// Every template cut at every length and each of its fields set to each edge byte, then Count
// messages drawn from templates made afresh (a quarter well-formed, the rest spoiled).
template <class Templates>
std::vector<std::string> Stream(TRandom& r, Templates make, std::int32_t count, const TStreamShape& shape) {
    const std::vector<std::string> templates = make(r);
    std::vector<std::string> out;
    for (const std::string& t : templates) {
        for (std::size_t n = 0; n < t.size(); ++n) out.push_back(t.substr(0, n));
        for (std::size_t i = 1; i < std::min(t.size(), shape.Fields + 1); ++i)
            for (const std::int32_t edge : shape.FieldEdges) {
                std::string m = t;
                m[i] = static_cast<char>(edge);
                out.push_back(m);
            }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const std::vector<std::string> fresh = make(r);
        const std::string& t = fresh[static_cast<std::size_t>(Below(r, static_cast<std::int32_t>(fresh.size())))];
        out.push_back(Below(r, 4) == 0 ? t : Spoiled(r, t, shape.SpoilEdges, shape.MaxTail));
    }
    return out;
}

}  // namespace test::odd
