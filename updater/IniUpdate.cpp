/*
 * Reads and edits ini texts by cutting them into lines that each keep their own line end, so
 * joining them back gives the same bytes. ReadIniValue scans those lines for the last matching key
 * in a matching section. SetIniValue rewrites the matching key lines in place, or inserts a key
 * line or a whole section. ApplyIniUpdate runs SetIniValue for each section, key and value triple
 * of an update text, then reads each item back with ReadIniValue to reject any that would not
 * round-trip.
 */
#include "updater/IniUpdate.h"

#include "updater/UpdateFields.h"
#include "updater/UpdatePack.h"

#include <vector>

namespace updater {
namespace {

constexpr std::string_view kNewLineEnd = "\r\n";

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r", "\r\n", "\n" or nothing for a last line without one
};

// Cuts text into lines, taking CR LF as a single end; in Cr mode a lone LF stays inside a line's
// text. Example: "a\nb\r\nc" in Cr mode gives "a\nb" with end "\r\n", then "c" with no end. An
// empty text gives no lines, and joinLines of the result rebuilds the input byte for byte.
std::vector<Line> splitLines(std::string_view text, LineEnds ends) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t stop = ends == LineEnds::Cr ? text.find('\r', at) : text.find_first_of("\r\n", at);
        if (stop == std::string_view::npos) {
            lines.push_back({std::string(text.substr(at)), {}});
            break;
        }
        std::size_t next = stop + 1;
        if (text[stop] == '\r' && next < text.size() && text[next] == '\n') ++next;
        lines.push_back({std::string(text.substr(at, stop - at)), std::string(text.substr(stop, next - stop))});
        at = next;
    }
    return lines;
}

std::string joinLines(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines) out += l.text + l.end;
    return out;
}

// Strips every byte up to and including space from both ends, so tabs and control bytes go too,
// while bytes from 0x80 up stay because of the unsigned cast.
std::string_view trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Folds only A to Z, so Windows-1252 letters from 0x80 up must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The section a header line opens, or nullopt for any other line. A "[" line without a "]"
// is no header and leaves the current section as it was.
std::optional<std::string_view> headerName(std::string_view trimmed) {
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Only the text up to the first "]" counts, so "[ Main ] x" names Main.
    return trim(trimmed.substr(1, close - 1));
}

}  // namespace

std::optional<std::string> ReadIniValue(std::string_view text, std::string_view section, std::string_view key,
                                        LineEnds ends) {
    const std::string_view wantSection = trim(section);
    const std::string_view wantKey = trim(key);
    std::optional<std::string> found;
    bool inSection = false;  // key lines before the first section belong nowhere
    for (const Line& line : splitLines(text, ends)) {
        const std::string_view t = trim(line.text);
        if (t.empty()) continue;
        if (const auto name = headerName(t)) {
            inSection = sameName(*name, wantSection);
            continue;
        }
        // A "[" line without "]" is neither a header nor a key line, even when it holds an "=".
        if (t.front() == '[' || !inSection) continue;
        const auto eq = t.find('=');
        if (eq == std::string_view::npos) continue;
        // The key ends at the first "=", so a value may itself hold "="; each later match
        // overwrites found, which leaves the last one.
        if (sameName(trim(t.substr(0, eq)), wantKey)) found = std::string(trim(t.substr(eq + 1)));
    }
    return found;
}

void SetIniValue(std::string& text, std::string_view section, std::string_view key, std::string_view value) {
    std::vector<Line> lines = splitLines(text, LineEnds::CrOrLf);
    const std::string_view wantSection = trim(section);
    const std::string_view wantKey = trim(key);
    bool inSection = false;
    // Only the first header of the wanted section decides where a new key goes; keys under later
    // repeats of that header are still replaced.
    bool inFirstMatch = false;
    bool haveSection = false;
    bool replaced = false;
    std::size_t insertAt = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = trim(lines[i].text);
        if (const auto name = headerName(t)) {
            inSection = sameName(*name, wantSection);
            inFirstMatch = inSection && !haveSection;
            if (inFirstMatch) {
                haveSection = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection || t.empty()) continue;
        // insertAt follows the last non-blank line of that first section, so a new key lands
        // before the blank lines that part it from the next section.
        if (inFirstMatch) insertAt = i + 1;
        if (t.front() == '[') continue;
        // Everything up to and including "=" is kept, including the key's spacing and case; only
        // what follows is replaced, by value exactly as given.
        const auto eq = lines[i].text.find('=');
        if (eq == std::string::npos) continue;
        if (!sameName(trim(std::string_view(lines[i].text).substr(0, eq)), wantKey)) continue;
        // The reader takes the later of two equal keys, so every one of them must change.
        lines[i].text = lines[i].text.substr(0, eq + 1) + std::string(value);
        replaced = true;
    }
    if (!replaced) {
        std::vector<Line> added;
        if (!haveSection) {
            // A missing section goes at the end, after a blank line unless the last line is
            // already blank; section and key are written as given, untrimmed.
            insertAt = lines.size();
            if (!lines.empty() && !trim(lines.back().text).empty()) added.push_back({{}, std::string(kNewLineEnd)});
            added.push_back({"[" + std::string(section) + "]", std::string(kNewLineEnd)});
        }
        added.push_back({std::string(key) + "=" + std::string(value), std::string(kNewLineEnd)});
        // A last line without a line end would run into the first added line.
        if (insertAt > 0 && lines[insertAt - 1].end.empty()) lines[insertAt - 1].end = kNewLineEnd;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
    }
    text = joinLines(lines);
}

// Each pass takes the next three fields as section, key and value. When an item throws, text
// already holds that item and every earlier one.
void ApplyIniUpdate(std::string& text, std::string updateText) {
    while (!updateText.empty()) {
        const std::string section = NextField(updateText);
        const std::string key = NextField(updateText);
        const std::string value = NextField(updateText);
        SetIniValue(text, section, key, value);
        // Reading back under the client's rule catches sections, keys and values whose bytes would
        // break the line or the header. The value is compared trimmed because the reader trims it:
        // " 5 " reads back as "5".
        const auto back = ReadIniValue(text, section, key);
        if (!back || *back != trim(value))
            throw PackError("Ini item cannot be written so that it reads back ([" + section + "] " + key + "=" +
                            value + ")");
    }
}

}  // namespace updater
