#pragma once
#include <stdexcept>
#include <string>

// The general exception class: every failure the program raises carries a message
// that names the operation and the item, so one log line stands alone.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A file could not be opened, read or written; code is the system's error number.
class EInOutError : public Exception {
public:
    EInOutError(const std::string& message, int code) : Exception(message), code(code) {}
    int code;
};

// A text is no number of the kind asked for.
class EConvertError : public Exception {
public:
    explicit EConvertError(const std::string& message) : Exception(message) {}
};
