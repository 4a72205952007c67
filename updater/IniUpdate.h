#pragma once
#include <optional>
#include <string>
#include <string_view>

// Ini texts as the client reads them: a line ends at CR LF, a CR or an LF; "[name]" opens
// a section; "key=value" belongs to the section above it;
// names, keys and values are trimmed; sections and keys match case-insensitively for the
// letters A to Z; a key that comes twice keeps its later value.
namespace updater {

enum class LineEnds {
    Cr,        // a lone LF is no line end: the rule of older clients
    CrOrLf,    // the client's rule: CR LF, CR and LF alike
};

// The value that a reader following these rules finds; nullopt when the key is absent.
[[nodiscard]] std::optional<std::string> ReadIniValue(std::string_view text, std::string_view section,
                                                      std::string_view key, LineEnds ends = LineEnds::CrOrLf);

// Sets key=value in section, editing the text in place line by line: every line of that
// key in that section gets the new value, a missing key is added after the section's last
// line, a missing section is added at the end; every other byte stays as it was, each line
// keeping its own line end. New lines end in CR LF.
void SetIniValue(std::string& text, std::string_view section, std::string_view key, std::string_view value);

// Applies an ini-update text (fields ended by the byte 1, in triples: section, key, value;
// a missing field is empty) to text. Throws PackError when an item cannot be written so
// that it reads back as given (a line break inside it, a "]" in a section name, an "=" in
// a key...), since writing it would change other entries or lose this one.
void ApplyIniUpdate(std::string& text, std::string updateText);

}  // namespace updater
