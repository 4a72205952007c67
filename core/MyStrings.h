#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct MachineFacts;
}

// Free routines shared across the program. Texts are 8-bit (Windows-1252) strings;
// message fields end with the byte 1, lists are separated by ",".

constexpr char kFieldSeparator = '\x01';

// --- Fields and lists ---

// The text before the first byte 1 of s; s loses it and the byte 1. Without a byte 1 the
// whole of s is returned and s becomes empty.
std::string NextField(std::string& s);
// The first byte of s (0 when s is empty); s loses it.
std::uint8_t NextChar(std::string& s);
// item := the text before the first "," of list; list loses it and the comma. Without a
// comma item takes the whole list and the list becomes empty. Items are not trimmed.
void NextCommaItem(std::string& list, std::string& item);
// The texts between separators, untrimmed. A trailing separator adds no empty last entry;
// a leading one gives an empty first entry.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
std::string ReplaceChar(std::string_view s, char from, char to);
// The wire form of a 16-bit number: low byte, then high byte.
std::string WordToChars(std::uint16_t value);

// --- Placeholders ---

// template with "{1}" replaced by the first item of the comma list values, "{2}" by the
// second and so on. A placeholder without an item stays; text that an item brings in is
// not replaced again for that item's number.
std::string FillPlaceholders(std::string_view values, std::string_view templ);

// --- Checksums and escapes ---

// Table CRC-32 of the reflected polynomial 0xEDB88320 starting at 0 and with no final
// inversion: not zlib's crc32, and the machine id and the server depend on the difference.
std::uint32_t Crc32Buffer(const void* data, std::int32_t length);
std::uint32_t Crc32String(std::string_view s);
// Two upper-case hexadecimal digits.
std::string ByteToHex(std::uint8_t value);
// Bytes 0..47 and 58..64 become "%" and two upper-case hex digits; letters, digits, bytes
// 91..126 and every byte from 128 on stay as they are.
std::string PercentEncode(std::string_view s);

// --- Numbers ---

// The process-wide decimal separator: every number text of the program's files uses it.
constexpr char kDecimalSeparator = ',';

// The number written in text with the decimal separator ",": an optional sign, digits with at
// most one ",", at least one digit, then an optional exponent ("E" or "e", an optional sign,
// digits). Blanks and control bytes around it are ignored. Anything else, a "." among it or a
// value beyond the range of a double, raises EConvertError naming the text.
double StrToFloat(std::string_view text);

// --- Time ---

// Seconds since midnight of a date-time value (days since 30.12.1899 as a double, the time
// of day in its fraction).
std::int32_t SecondsOfDay(double dateTime);

// --- Colours (red in bits 0..7, green 8..15, blue 16..23; bits 24..31 of a result are 0) ---

std::uint32_t DarkenColor(std::uint32_t color, std::int32_t amount);
std::uint32_t LightenColor(std::uint32_t color, std::int32_t amount);

// --- Point paths: x, y pairs in order, for counters moving over game boards ---

using PointList = std::vector<std::int32_t>;

// Appends count points from (x1, y1) to (x2, y2); the last step, onto the end point, is
// twice as long as the others.
void LinePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, PointList& list,
                std::int32_t count);
// LinePoints with one point about every spacing along the line.
void LinePointsBySpacing(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, double spacing,
                         PointList& list);
// Replaces list with a half circle of radius diameter div 2 about (r, 0) on the side of
// positive y, from (0, 0) through (r, r) to (2r, 0).
void CirclePoints(std::int32_t diameter, PointList& list);
// Rotates every point about the origin by angle radians.
void RotatePoints(PointList& list, double angle);
// Appends a half-circle path from (x1, y1) to (x2, y2), thinned to count points when the
// circle has more; mirror bulges it to the other side.
void ArcPoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t count,
               PointList& list, bool mirror);

// --- Machine id ---

// CRC-32 of the system and video BIOS dates and the system volume's id in decimal, each
// left out when it cannot be read. Callers write it as an unsigned decimal number.
std::uint32_t GetComputerId();
std::uint32_t GetComputerId(const platform::MachineFacts& facts);

// --- Program folders ---

// The folder of the running program file, with a trailing "/".
const std::string& ExeFolder();
// The parent of ExeFolder with a trailing "/"; the root is its own parent.
const std::string& ExeParentFolder();
// Sets both from a program folder (a trailing "/" is added when missing), for tests. An
// empty folder goes back to the running program's folder.
void SetExeFolder(std::string folder);
