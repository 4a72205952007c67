#pragma once
#include <cstdint>

class TMymem;

// One-shot zlib compression of whole blocks. Every stream is a zlib stream (two-byte
// header, deflate data, Adler-32 trailer); nothing streams across calls. Results are zlib
// result codes and are returned, never raised.

// zlib's stream-end code: the one result of the two expansions that means success.
constexpr int kZipStreamEnd = 1;

// Expands the zlib stream in source into dest, which holds exactly destLength bytes: the
// known expanded size. Returns kZipStreamEnd only when the stream ended and filled dest
// exactly; 0 or a negative code when it was cut short, damaged, or expands to more or fewer
// bytes than destLength.
[[nodiscard]] int InflateBuffer(const void* source, std::int32_t sourceLength, void* dest,
                                std::int32_t destLength);

// Compresses length bytes at zlib level 0..9 into dest at its cursor. Returns the compressed
// length, after which dest's cursor and size both stand at the end of the compressed data;
// or a negative zlib code, after which dest's cursor and size are what they were.
[[nodiscard]] int DeflateToMem(const void* source, std::int32_t length, TMymem& dest, int level);

// Expands the zlib stream from source's cursor to its size into dest at its cursor, with
// room for outSize bytes there (dest grows to hold them when it is smaller). Source's cursor
// does not move; dest's cursor ends after the expanded bytes. kZipStreamEnd means success.
[[nodiscard]] int InflateMem(const TMymem& source, TMymem& dest, std::int32_t outSize);
