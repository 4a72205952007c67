#pragma once
#include <string>

namespace platform {

// Hands a web address (UTF-8 conversion of Windows-1252 text) to the desktop's own web
// browser through xdg-open, with the address as its one argument and never through a
// shell. Only http and https addresses are passed on; false for any other, or when
// xdg-open cannot be started. The child is reaped by the main loop.
bool OpenInUserBrowser(const std::string& url);

}  // namespace platform
