#pragma once
#include <string>

// The updater keeps its own copies of the client's field routines, with the same
// behaviour, so that `start` stands on nothing of the client but the byte buffer.
namespace updater {

// The separator of fields in ini-update texts.
inline constexpr char kFieldSeparator = '\x01';

// The text before the first byte 1 of s; s loses that text and the byte 1. Without a
// byte 1 the whole of s is returned and s becomes empty.
std::string NextField(std::string& s);

// item := the text before the first "," of list, and list loses it and the comma; without
// a comma item := list and list becomes empty. Items are not trimmed.
void NextCommaItem(std::string& list, std::string& item);

// templ with "{1}" replaced by the first item of the comma-separated values, "{2}" by the
// second, and so on. Text an item brings in is not replaced again for that number;
// placeholders without an item stay.
std::string FillPlaceholders(std::string values, const std::string& templ);

}  // namespace updater
