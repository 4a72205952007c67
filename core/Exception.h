#pragma once
#include <stdexcept>
#include <string>

// The general exception class: every failure the program raises carries a message
// that names the operation and the item, so one log line stands alone.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};
