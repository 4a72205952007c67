#pragma once
#include <string>
#include <string_view>

namespace platform {

// Text inside the program is Windows-1252; these convert at the platform edge only.
// The five bytes that code page leaves unassigned map to the C1 controls of the same
// number, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view cp1252);
// Characters outside the code page become '?'; malformed UTF-8 bytes become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// The lower-case form of a Windows-1252 byte: A-Z and the code page's accented capitals
// (the letters the system's case-insensitive comparisons fold); every other byte as it is.
char LowerCp1252(char c);
std::string LowerCp1252(std::string_view text);
// The upper-case form: the same letters the other way round.
char UpperCp1252(char c);
// Case-insensitive order of two Windows-1252 texts: the byte order of their lower-case
// forms. Negative, 0 or positive.
int CompareTextCp1252(std::string_view a, std::string_view b);

}  // namespace platform
