/*
 * Shared helpers for text fields and comma lists, numbered placeholders, a table-driven CRC and
 * percent escapes, numbers written with the program's decimal separator, colours, and integer
 * point paths. The point functions append x,y pairs to a flat PointList; ArcPoints builds on
 * CirclePoints and RotatePoints, and point coordinates are rounded through roundToInt. The machine
 * id runs the same CRC over the machine facts that are present. The program folders are worked out
 * once from the running file, and SetExeFolder can replace them later.
 */
#include "core/MyStrings.h"

#include "core/Exception.h"
#include "platform/MachineFacts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Half to even, as every number the program stores or sends is rounded; out-of-range and NaN
// values are pinned instead of overflowing the conversion.
std::int32_t roundToInt(double v) {
    const double r = std::nearbyint(v);
    // NaN is the only value unequal to itself, so it maps to 0.
    if (!(r == r)) return 0;
    // The limit is exact as a double, so 3e9 gives the maximum instead of an out-of-range cast.
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// Each byte's entry comes from eight shift steps, least significant bit first; constexpr builds
// the table at compile time.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

// Only the three low bytes are adjusted, each clamped to 0..255; the top byte is dropped. Example:
// 0x00FF8010 with delta 32 gives 0x00FFA030, because the top channel stops at 255.
std::uint32_t clampChannels(std::uint32_t color, std::int64_t delta) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::int64_t c = static_cast<std::int64_t>((color >> shift) & 0xFF) + delta;
        if (c < 0) c = 0;
        if (c > 255) c = 255;
        out |= static_cast<std::uint32_t>(c) << shift;
    }
    return out;
}

void addPoint(PointList& list, std::int32_t x, std::int32_t y) {
    list.push_back(x);
    list.push_back(y);
}

}  // namespace

// --- Fields and lists ---

std::string NextField(std::string& s) {
    // With s = "ab" + separator + "c", this returns "ab" and leaves "c"; with no separator, the
    // whole string moves into the field and s is left empty.
    const auto at = s.find(kFieldSeparator);
    std::string field;
    if (at == std::string::npos) {
        field.swap(s);
    } else {
        field.assign(s, 0, at);
        s.erase(0, at + 1);
    }
    return field;
}

// An empty string gives 0, the same as a leading zero byte.
std::uint8_t NextChar(std::string& s) {
    if (s.empty()) return 0;
    const auto c = static_cast<std::uint8_t>(s.front());
    s.erase(0, 1);
    return c;
}

// With no comma, the list ends up empty. A trailing comma ("a,") therefore yields only "a", while
// ",b" yields an empty item first.
void NextCommaItem(std::string& list, std::string& item) {
    const auto at = list.find(',');
    if (at == std::string::npos) {
        item = std::move(list);
        list.clear();
    } else {
        item.assign(list, 0, at);
        list.erase(0, at + 1);
    }
}

// Empty pieces between separators are kept, but a trailing empty piece is not: "a,,b," split on
// "," gives "a", "", "b".
std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        if (!text.empty()) parts.emplace_back(text);
        return parts;
    }
    for (;;) {
        const auto at = text.find(separator);
        if (at == std::string_view::npos) break;
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    if (!text.empty()) parts.emplace_back(text);
    return parts;
}

std::string ReplaceChar(std::string_view s, char from, char to) {
    std::string out(s);
    for (char& c : out)
        if (c == from) c = to;
    return out;
}

// Low byte first: 0x1234 gives the bytes 0x34, then 0x12.
std::string WordToChars(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// --- Placeholders ---

std::string FillPlaceholders(std::string_view values, std::string_view templ) {
    std::string result(templ);
    std::string list(values);
    std::string item;
    // Numbers are handled in order over the whole result. Example: values "x,y" and template
    // "{2}{1}{1}" give "yxx". An item whose text holds a later placeholder, such as "{2}" for {1},
    // is replaced again in the later pass.
    for (int n = 1; !list.empty(); ++n) {
        NextCommaItem(list, item);
        const std::string placeholder = "{" + std::to_string(n) + "}";
        // Searching on after the inserted item is what keeps an item's own text intact.
        for (std::size_t at = result.find(placeholder); at != std::string::npos;
             at = result.find(placeholder, at + item.size())) {
            result.replace(at, placeholder.size(), item);
        }
    }
    return result;
}

// --- Checksums and escapes ---

std::uint32_t Crc32Buffer(const void* data, std::int32_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The CRC starts at 0 and is returned without a final inversion; a length of 0 or less returns
    // 0.
    std::uint32_t crc = 0;
    for (std::int32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kCrcTable[(crc ^ p[i]) & 0xFF];
    return crc;
}

std::uint32_t Crc32String(std::string_view s) {
    return Crc32Buffer(s.data(), static_cast<std::int32_t>(s.size()));
}

std::string ByteToHex(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 15]};
}

std::string PercentEncode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto b = static_cast<std::uint8_t>(ch);
        // Bytes 0..47 (controls, space, punctuation up to '/') and 58..64 (':' to '@') are
        // escaped; digits, letters and bytes above 127 pass through. Example: "a b" gives "a%20b".
        if (b <= 47 || (b >= 58 && b <= 64)) {
            out += '%';
            out += ByteToHex(b);
        } else {
            out += ch;
        }
    }
    return out;
}

// --- Numbers ---

double StrToFloat(std::string_view text) {
    // Declared to return double so every branch can write return fail(); it always throws.
    const auto fail = [&]() -> double {
        throw EConvertError("not a number in StrToFloat ('" + std::string(text) + "')");
    };
    std::string_view s = text;
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    const auto digitsFrom = [&](std::size_t from) {
        std::size_t j = from;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        return j;
    };
    // from_chars reads the C locale's form: the same text with "." for the separator.
    std::string plain;
    std::size_t i = 0;
    // A minus sign is copied, but a plus sign is dropped, because from_chars does not accept a
    // leading '+'.
    if (i < s.size() && s[i] == '-') plain += s[i++];
    else if (i < s.size() && s[i] == '+') ++i;
    std::size_t j = digitsFrom(i);
    bool anyDigit = j > i;
    plain.append(s.substr(i, j - i));
    i = j;
    if (i < s.size() && s[i] == kDecimalSeparator) {
        j = digitsFrom(i + 1);
        anyDigit = anyDigit || j > i + 1;
        plain += '.';
        plain.append(s.substr(i + 1, j - i - 1));
        i = j;
    }
    // A digit on either side of the separator is enough, so "5." and ".5" parse; a lone separator
    // or sign fails.
    if (!anyDigit) return fail();
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        j = digitsFrom(k);
        if (j == k) return fail();
        plain.append(s.substr(i, j - i));
        i = j;
    }
    // Anything left over, such as a second separator or "inf", fails.
    if (i != s.size()) return fail();
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // An out-of-range value such as "1e999" makes from_chars report an error, which fails here
    // too.
    if (ec != std::errc() || end != plain.data() + plain.size()) return fail();
    return value;
}

// --- Time ---

std::int32_t SecondsOfDay(double dateTime) {
    // The time of day is taken as whole milliseconds first, so 23:59:59.9996 is midnight
    // again, the way the run-time library decodes a date-time.
    constexpr double kMsPerDay = 86400000.0;
    const double ms = std::nearbyint(std::fabs(dateTime) * kMsPerDay);
    if (!std::isfinite(ms)) return 0;
    // fmod drops whole days and the division truncates, so the result lies in 0..86399. Example:
    // 0.5 gives 43200.
    return static_cast<std::int32_t>(std::fmod(ms, kMsPerDay) / 1000.0);
}

// --- Colours ---

std::uint32_t DarkenColor(std::uint32_t color, std::int32_t amount) {
    // The delta is widened first so negating the smallest int32 cannot overflow.
    return clampChannels(color, -static_cast<std::int64_t>(amount));
}

std::uint32_t LightenColor(std::uint32_t color, std::int32_t amount) { return clampChannels(color, amount); }

// --- Point paths ---

void LinePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, PointList& list,
                std::int32_t count) {
    // Points k*step for k = 0..count-2, then the end point itself. Example: (0,0)-(10,0) with
    // count 4 gives x = 0, 2, 5, 10; 2.5 rounds to even. The list is appended to, not cleared.
    if (count <= 0) return;
    const double stepX = (static_cast<double>(x2) - x1) / count;
    const double stepY = (static_cast<double>(y2) - y1) / count;
    list.reserve(list.size() + 2 * static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k <= count - 2; ++k) addPoint(list, roundToInt(x1 + stepX * k), roundToInt(y1 + stepY * k));
    addPoint(list, x2, y2);
}

void LinePointsBySpacing(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, double spacing,
                         PointList& list) {
    const double count = std::nearbyint(std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1) / spacing);
    // A spacing of zero or less (or one so small the count overflows) has no sensible path.
    if (!(spacing > 0) || !(count <= std::numeric_limits<std::int32_t>::max())) return;
    LinePoints(x1, y1, x2, y2, list, static_cast<std::int32_t>(count));
}

// Midpoint method for one octant, then mirrored into a half circle from (0,0) to (2r,0) with y >=
// 0. Example: diameter 4 gives (0,0),(0,1),(1,2),(2,2),(2,2),(3,2),(4,1),(4,0); points where the
// octants meet repeat.
void CirclePoints(std::int32_t diameter, PointList& list) {
    list.clear();
    const std::int32_t r = diameter / 2;
    std::vector<std::pair<std::int32_t, std::int32_t>> octant;
    std::int32_t x = r, y = 0, d = 1 - r;
    do {
        octant.emplace_back(x, y);
        if (d < 0) {
            d += 2 * y + 3;
        } else {
            d += 2 * y + 5 - 2 * x;
            --x;
        }
        ++y;
    } while (x >= y);

    list.reserve(octant.size() * 8);
    for (auto it = octant.begin(); it != octant.end(); ++it) addPoint(list, r - it->first, it->second);
    for (auto it = octant.rbegin(); it != octant.rend(); ++it) addPoint(list, r - it->second, it->first);
    for (auto it = octant.begin(); it != octant.end(); ++it) addPoint(list, r + it->second, it->first);
    for (auto it = octant.rbegin(); it != octant.rend(); ++it) addPoint(list, r + it->first, it->second);
}

// Rotation about (0,0) by angle radians; an odd last value is left as it is.
void RotatePoints(PointList& list, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        const double x = list[i], y = list[i + 1];
        list[i] = roundToInt(x * c - y * s);
        list[i + 1] = roundToInt(x * s + y * c);
    }
}

// A half circle with the rounded chord length d as its diameter is turned to the chord's angle,
// then shifted to start at (x1,y1). Points are appended to list.
void ArcPoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t count,
               PointList& list, bool mirror) {
    const double dx = std::fabs(static_cast<double>(x2) - x1);
    const double dy = std::fabs(static_cast<double>(y2) - y1);
    const std::int32_t d = roundToInt(std::sqrt(dx * dx + dy * dy));
    if (d == 0) return;

    PointList points;
    CirclePoints(d, points);
    const auto total = static_cast<std::int32_t>(points.size() / 2);
    // Keeps count points at total/(count+1)*(f+1), so neither end is kept. Example: total 8 and
    // count 3 pick 2, 4, 6. A count of 0 or less keeps none.
    if (count < total) {
        PointList kept;
        for (std::int32_t f = 0; f < count; ++f) {
            std::int32_t at = roundToInt(static_cast<double>(total) / (count + 1) * (f + 1));
            if (at >= total) at = total - 1;
            addPoint(kept, points[2 * at], points[2 * at + 1]);
        }
        points.swap(kept);
    }
    // Negating y puts the arc on the other side of the chord.
    if (mirror)
        for (std::size_t i = 1; i < points.size(); i += 2) points[i] = -points[i];

    // d is rounded, so the ratios may sit a hair beyond 1 for asin.
    const auto ratio = [d](double v) { return std::asin(std::fmin(v / d, 1.0)); };
    // The chord's direction, chosen by quadrant; for example, the second branch gives pi/2 +
    // asin(dx/d), the same as pi - asin(dy/d).
    double angle;
    if (x2 >= x1 && y2 >= y1)
        angle = ratio(dy);
    else if (x2 < x1 && y2 >= y1)
        angle = ratio(dx) + std::numbers::pi / 2;
    else if (x2 <= x1 && y2 < y1)
        angle = ratio(dy) + std::numbers::pi;
    else
        angle = -ratio(dy);
    RotatePoints(points, angle);
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) addPoint(list, points[i] + x1, points[i + 1] + y1);
}

// --- Machine id ---

std::uint32_t GetComputerId(const platform::MachineFacts& facts) {
    // Facts that are absent are skipped. The pieces are joined without separators, so different
    // pieces that join to the same text give the same id.
    std::string source;
    if (facts.systemBiosDate) source += *facts.systemBiosDate;
    if (facts.videoBiosDate) source += *facts.videoBiosDate;
    if (facts.volumeSerial) source += std::to_string(*facts.volumeSerial);
    return Crc32String(source);
}

std::uint32_t GetComputerId() { return GetComputerId(platform::ReadMachineFacts()); }

// --- Program folders ---

namespace {

struct Folders {
    std::string exe;
    std::string parent;
};

Folders foldersOf(std::string folder) {
    // Example: "/opt/app" gives exe "/opt/app/" and parent "/opt/". "/" and a relative "app/" are
    // their own parents.
    if (folder.empty() || folder.back() != '/') folder += '/';
    Folders f;
    f.exe = folder;
    // The parent: drop the trailing "/", then keep everything up to the last "/" left.
    const auto cut = folder.find_last_of('/', folder.size() >= 2 ? folder.size() - 2 : std::string::npos);
    f.parent = (folder.size() <= 1 || cut == std::string::npos) ? folder : folder.substr(0, cut + 1);
    return f;
}

Folders runningFolders() {
    const std::string file = platform::RunningProgramFile();
    const auto slash = file.find_last_of('/');
    // With no slash in the path, both folders become "./".
    return foldersOf(slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1));
}

Folders& folders() {
    // Built on first use. SetExeFolder assigns into this same object, so references returned
    // earlier by ExeFolder and ExeParentFolder see the new value.
    static Folders f = runningFolders();
    return f;
}

}  // namespace

const std::string& ExeFolder() { return folders().exe; }

const std::string& ExeParentFolder() { return folders().parent; }

void SetExeFolder(std::string folder) { folders() = folder.empty() ? runningFolders() : foldersOf(std::move(folder)); }
