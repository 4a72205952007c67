#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// What a crash-signal handler knows about the crash.
struct CrashFacts {
    int signal = 0;
    const char* signalName = "";   // "SIGSEGV"
    const char* meaning = "";      // "invalid memory access"
    bool hasFaultAddress = false;      // SIGSEGV and SIGBUS name the address they touched
    std::uintptr_t faultAddress = 0;
    // The call chain at the crash, innermost first: entry 0 is the instruction that
    // failed, the rest lie in the calls outward (as CaptureCallSites gives them).
    const std::uintptr_t* stack = nullptr;
    int stackCount = 0;
};

// Runs inside the signal handler: it may only do what is safe there (no allocation, no
// locks, no stdio), for which SignalSafeWriter is made.
using CrashReporter = void (*)(const CrashFacts& facts);

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on every thread; the main thread
// (the caller) also gets an alternate stack, so a stack overflow is reported too. The
// reporter runs once, for the first crash; then the signal is raised again with its
// default action, so the process ends as it would have without us. Called again, it
// replaces the reporter.
void InstallCrashHandler(CrashReporter reporter);

// Appends text to a file from a signal handler: open(2), a fixed buffer, write(2).
class SignalSafeWriter {
public:
    // Opens for appending, creating the file (mode 0644) when it is missing.
    explicit SignalSafeWriter(const char* path) noexcept;
    SignalSafeWriter(const SignalSafeWriter&) = delete;
    SignalSafeWriter& operator=(const SignalSafeWriter&) = delete;
    ~SignalSafeWriter();  // flushes and closes

    bool ok() const { return fd_ >= 0; }
    void append(std::string_view text) noexcept;
    void append(char c) noexcept;
    void appendDecimal(std::uint64_t value) noexcept;
    void flush() noexcept;

private:
    int fd_ = -1;
    std::size_t used_ = 0;
    char buffer_[4096];
};

}  // namespace platform
