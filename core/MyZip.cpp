#include "core/MyZip.h"

#include "core/MyMem.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

static_assert(kZipStreamEnd == Z_STREAM_END);

namespace {

// zlib refuses a null output pointer even when there is no room to write into.
std::uint8_t noRoom;

// One inflate call with the finish flag; out receives how many bytes were produced.
int inflateOnce(const std::uint8_t* source, std::int32_t sourceLength, std::uint8_t* dest,
                std::int32_t destLength, std::int32_t& out) {
    out = 0;
    z_stream strm{};
    strm.next_in = const_cast<Bytef*>(source ? source : &noRoom);
    strm.avail_in = static_cast<uInt>(sourceLength);
    int rc = inflateInit(&strm);
    if (rc != Z_OK) return rc;
    strm.next_out = destLength > 0 ? dest : &noRoom;
    strm.avail_out = static_cast<uInt>(destLength);
    rc = inflate(&strm, Z_FINISH);
    out = destLength - static_cast<std::int32_t>(strm.avail_out);
    inflateEnd(&strm);
    // Our streams never use a preset dictionary; one that asks for it is damaged input.
    if (rc == Z_NEED_DICT) rc = Z_DATA_ERROR;
    // With the finish flag anything short of the stream end is a failure, never "ok".
    if (rc == Z_OK) rc = Z_BUF_ERROR;
    return rc;
}

bool badBlock(const void* p, std::int32_t length) { return length < 0 || (length > 0 && !p); }

}  // namespace

int InflateBuffer(const void* source, std::int32_t sourceLength, void* dest, std::int32_t destLength) {
    if (badBlock(source, sourceLength) || badBlock(dest, destLength)) return Z_STREAM_ERROR;
    std::int32_t produced = 0;
    const int rc = inflateOnce(static_cast<const std::uint8_t*>(source), sourceLength,
                               static_cast<std::uint8_t*>(dest), destLength, produced);
    // A stream that ends early leaves part of dest unwritten: the caller's known size and the
    // data disagree, so the result must not read as success.
    if (rc == Z_STREAM_END && produced != destLength) return Z_DATA_ERROR;
    return rc;
}

int DeflateToMem(const void* source, std::int32_t length, TMymem& dest, int level) {
    if (badBlock(source, length)) return Z_STREAM_ERROR;
    z_stream strm{};
    int rc = deflateInit(&strm, level);
    if (rc != Z_OK) return rc;

    const std::int32_t start = dest.GetPosition();
    const std::int32_t oldSize = dest.GetSize();
    // zlib's own bound is the only room that is sure to hold a finished stream; the fixed
    // 500 bytes of slack falls short for large stored blocks.
    const auto n = static_cast<uLong>(length);
    const std::int64_t room = std::max({static_cast<std::int64_t>(length) + 500,
                                        static_cast<std::int64_t>(compressBound(n)),
                                        static_cast<std::int64_t>(deflateBound(&strm, n))});
    const std::int64_t newSize = std::max(oldSize, start) + room;
    if (newSize > std::numeric_limits<std::int32_t>::max()) {
        deflateEnd(&strm);
        return Z_MEM_ERROR;
    }
    dest.SetSize(static_cast<std::int32_t>(newSize));
    dest.SetPosition(start);

    strm.next_in = const_cast<Bytef*>(length > 0 ? static_cast<const Bytef*>(source) : &noRoom);
    strm.avail_in = static_cast<uInt>(length);
    strm.next_out = dest.GetMemory() + start;
    strm.avail_out = static_cast<uInt>(newSize - start);
    rc = deflate(&strm, Z_FINISH);
    const auto produced = static_cast<std::int32_t>(strm.total_out);
    deflateEnd(&strm);

    if (rc != Z_STREAM_END) {
        // An unfinished stream is no stream: report it and leave dest as it was.
        dest.SetSize(oldSize);
        dest.SetPosition(start);
        return rc < 0 ? rc : Z_BUF_ERROR;
    }
    dest.SetPosition(start + produced);
    dest.SetSize(start + produced);
    return produced;
}

int InflateMem(const TMymem& source, TMymem& dest, std::int32_t outSize) {
    if (outSize < 0) return Z_STREAM_ERROR;
    const std::int32_t from = source.GetPosition();
    const std::int32_t sourceLength = source.GetSize() > from ? source.GetSize() - from : 0;
    const std::int32_t at = dest.GetPosition();
    if (static_cast<std::int64_t>(at) + outSize > std::numeric_limits<std::int32_t>::max()) return Z_MEM_ERROR;
    if (dest.GetSize() < at + outSize) {
        dest.SetSize(at + outSize);
        dest.SetPosition(at);
    }
    std::int32_t produced = 0;
    const std::uint8_t* in = sourceLength > 0 ? source.GetMemory() + from : nullptr;
    const int rc = inflateOnce(in, sourceLength, dest.GetMemory() + at, outSize, produced);
    dest.SetPosition(at + produced);
    return rc;
}
