// Opening a pack of a few thousand entries and loading every entry through TMypack, against
// a plain read of the same file and zlib's bare uncompress of each entry's stream. The pack
// layer should add little on top (target: within 1.2x).
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr int kEntries = 3000;

// Where an entry's compressed stream lies, as an absolute file offset, with its compressed and
// plain lengths; the bare path uses these to call uncompress without reading the directory.
struct Layout {
    std::uint32_t offset;  // in the file
    std::uint32_t packed;
    std::uint32_t size;
};

// unpackedBytes sums every entry's plain size for the bytes-per-second counters; the destructor
// removes the temp folder, the error_code keeping a failed removal from throwing.
struct PackFile {
    std::string folder;
    std::string path;
    std::vector<Layout> entries;
    std::size_t unpackedBytes = 0;

    ~PackFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Appends v little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Sizes the buffer to zlib's worst case, compresses at level 9, then shrinks it to the length
// compress2 wrote back into n; any zlib failure aborts.
std::vector<std::uint8_t> compress9(const std::vector<std::uint8_t>& data) {
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(n);
    if (compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK) std::abort();
    out.resize(n);
    return out;
}

// Entries of 1 to 16 KB of picture-like bytes (runs with noise), compressed at level 9 as the
// packs are; names sort in directory order so both sides walk the data area front to back.
const PackFile& packFile() {
    // Built once, on first call, on the heap; main deletes it after the runs so the folder goes
    // with it.
    static const PackFile* file = [] {
        auto* f = new PackFile;
        std::string templ = (std::filesystem::temp_directory_path() / "tav-bench-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX inside templ in place, which is why it gets templ's writable
        // buffer.
        if (!::mkdtemp(templ.data())) std::abort();
        f->folder = templ;
        f->path = templ + "/bench.pac";

        std::mt19937 rng(20240601);
        std::vector<std::uint8_t> directory, data;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
        for (int i = 0; i < kEntries; ++i) {
            // 1024 plus up to 15359 bytes, so each entry is 1024 to 16383 bytes long.
            std::vector<std::uint8_t> plain(1024 + rng() % (15 * 1024));
            std::uint8_t value = 0;
            for (auto& b : plain) {
                // On average one byte in sixteen starts a new value, so runs average about sixteen
                // bytes.
                if (rng() % 16 == 0) value = static_cast<std::uint8_t>(rng());
                b = value;
            }
            const std::vector<std::uint8_t> packed = compress9(plain);
            char name[32];
            std::snprintf(name, sizeof name, "entry%05d.bin", i);
            const std::string n = name;
            // Directory record: a zero byte, the name's length in one byte, the name, then the
            // packed and plain sizes as little-endian 32-bit words.
            directory.push_back(0);
            directory.push_back(static_cast<std::uint8_t>(n.size()));
            directory.insert(directory.end(), n.begin(), n.end());
            put32(directory, static_cast<std::uint32_t>(packed.size()));
            put32(directory, static_cast<std::uint32_t>(plain.size()));
            // Only the offset within the data area is known here; the absolute one waits for the
            // compressed directory's size.
            sizes.emplace_back(static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(packed.size()));
            f->entries.push_back({0, static_cast<std::uint32_t>(packed.size()), static_cast<std::uint32_t>(plain.size())});
            f->unpackedBytes += plain.size();
            data.insert(data.end(), packed.begin(), packed.end());
        }
        const std::vector<std::uint8_t> dir = compress9(directory);
        std::vector<std::uint8_t> bytes;
        // File layout: compressed directory length, raw directory length, the compressed
        // directory, then every entry's stream back to back.
        put32(bytes, static_cast<std::uint32_t>(dir.size()));
        put32(bytes, static_cast<std::uint32_t>(directory.size()));
        bytes.insert(bytes.end(), dir.begin(), dir.end());
        const auto dataStart = static_cast<std::uint32_t>(bytes.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
        // Absolute offset is header plus data offset: with a 20000-byte compressed directory,
        // dataStart is 20008, so an entry 5000 bytes into the data lies at 25008.
        for (std::size_t i = 0; i < f->entries.size(); ++i) f->entries[i].offset = dataStart + sizes[i].first;

        std::FILE* out = std::fopen(f->path.c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
            std::abort();
        return f;
    }();
    return *file;
}

void openAndLoadAll(const PackFile& f, TMymem& mem) {
    // A new TMypack on each call, so opening the pack is timed with the loads; the count check
    // aborts if the pack reads back a different number of entries.
    TMypack pack("", f.path);
    if (pack.GetCount() != kEntries) std::abort();
    for (std::int32_t i = 0; i < pack.GetCount(); ++i) {
        mem.SetSize(0);
        mem.SetPosition(0);
        pack.Load(i, mem);
        benchmark::DoNotOptimize(mem.GetMemory());
    }
}

// Reads the whole file, then uncompresses each stream at its recorded offset; file and out come
// from the caller, so their storage carries over between iterations.
void readAndUncompressAll(const PackFile& f, std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& out) {
    std::FILE* in = std::fopen(f.path.c_str(), "rb");
    if (!in) std::abort();
    file.resize(std::filesystem::file_size(f.path));
    if (std::fread(file.data(), 1, file.size(), in) != file.size()) std::abort();
    std::fclose(in);
    for (const Layout& e : f.entries) {
        out.resize(e.size);
        uLongf n = e.size;
        if (uncompress(out.data(), &n, file.data() + e.offset, e.packed) != Z_OK) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PackOpenAndLoadAll(benchmark::State& state) {
    const PackFile& f = packFile();
    TMymem mem;
    for (auto _ : state) openAndLoadAll(f, mem);
    // Counted in uncompressed bytes on both paths, so their reported rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedBytes));
    state.counters["entries"] = kEntries;
}

void BM_PlainReadAndUncompress(benchmark::State& state) {
    const PackFile& f = packFile();
    std::vector<std::uint8_t> file, out;
    for (auto _ : state) readAndUncompressAll(f, file, out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.unpackedBytes));
}

// Both in one loop, interleaved so that clock and cache drift hit them alike; "ratio" is the
// pack layer's time over the bare read and uncompress.
void BM_PackOverPlain(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const PackFile& f = packFile();
    TMymem mem;
    std::vector<std::uint8_t> file, out;
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        openAndLoadAll(f, mem);
        const auto t1 = Clock::now();
        readAndUncompressAll(f, file, out);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    // Ratio of summed times over all iterations: 120 ms ours against 100 ms bare gives 1.2; with
    // no bare time it reports 0 instead of dividing by zero.
    state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(ours.count()) / bare.count() : 0.0;
}

}  // namespace

BENCHMARK(BM_PackOpenAndLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadAndUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackOverPlain)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Nothing here ticks timers; a pack never starts the tick thread in this program.
    ResetMainTimer({nullptr, false});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs the static PackFile's destructor, deleting the temp folder, once every benchmark has
    // finished.
    delete &packFile();
    return 0;
}
