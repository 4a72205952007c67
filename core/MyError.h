#pragma once
#include <string>
#include <string_view>
#include <vector>

// Recent diagnostic lines (timer names and intervals, loader steps), emptied into the
// next error record. Main thread only.
extern std::vector<std::string> ErrorLines;

// A value made safe for one line of the error log: each zero byte becomes "&zero;",
// then "<" becomes "&lt;", CR "&cr;" and LF "&nl;". ">" and "&" stay as they are.
std::string EscapeLogValue(std::string_view value);
