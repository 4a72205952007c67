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

}  // namespace platform
