#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SystemInfo;
}

// Recent diagnostic lines (timer names and intervals, loader steps), emptied into the
// next error record. Main thread only; a crash on any thread reads a fixed copy that every
// change keeps up to date, never the list itself.
class TErrorLines {
public:
    // Only the latest lines are kept: a timer that fails at every tick while nobody takes
    // the reports must not grow the list for as long as the program runs.
    static constexpr std::size_t kMaxLines = 100;
    // The crash record's copy holds each line up to this many bytes.
    static constexpr std::size_t kCrashLineBytes = 256;

    void push_back(std::string line);
    void clear();
    TErrorLines& operator=(std::vector<std::string> lines);

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](std::size_t index) const { return lines_[index]; }
    std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
    std::vector<std::string>::const_iterator end() const { return lines_.end(); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void publish() const;
    std::vector<std::string> lines_;
};
extern TErrorLines ErrorLines;

// A value made safe for one line of the error log: each zero byte becomes "&zero;",
// then "<" becomes "&lt;", CR "&cr;" and LF "&nl;". ">" and "&" stay as they are.
std::string EscapeLogValue(std::string_view value);

// The stack of one raise: code addresses, innermost first, 0 after the last one.
constexpr int kStackBufferEntries = 99;
using TStackBuffer = std::array<std::uintptr_t, kStackBufferEntries>;

// Records the current call stack into buffer: every entry is cleared, then the call
// sites are stored innermost first, starting with the one that called WalkStack and
// leaving out the first `skip` of them. Addresses inside the program are its link-time
// addresses, so they can be looked up in the program file.
[[gnu::noinline]] void WalkStack(TStackBuffer& buffer, int skip);

// A list of code addresses, innermost first; text form: decimal addresses joined by ",".
class TMyStack {
public:
    std::string GetText() const;
    int GetCount() const { return static_cast<int>(items_.size()); }
    std::uintptr_t GetItem(int index) const;  // throws Exception outside 0..count-1
    // Takes the stack of the latest raise: the entries from the start up to the first 0,
    // at most 98 of them. Empty when the capture is not running.
    void LoadFromLastRaise();

private:
    std::vector<std::uintptr_t> items_;
};

// A new stack holding the stack of the latest raise.
std::unique_ptr<TMyStack> GetRaiseStack();

// Watches every C++ throw of the program and keeps the stack of the latest one, whatever
// thread raised it.
class TMyException {
public:
    TMyException();
    ~TMyException();
    TMyException(const TMyException&) = delete;
    TMyException& operator=(const TMyException&) = delete;

    // Makes the capture ready before the first throw; a failure only means no stacks.
    void InstallHooks();
    TStackBuffer LastRaise() const;

private:
    static void onRaise(void* self);

    mutable std::mutex mutex_;
    TStackBuffer stack_{};
};

// The one watcher: made by InitExceptionCapture (first of the program's own start-up
// steps), freed by DoneExceptionCapture. Null outside that span.
void InitExceptionCapture();
void DoneExceptionCapture();
TMyException* ExceptionCapture();

// One error record: description, version, free data, an optional stack and named
// parameters in the order they were added (a name may come more than once).
class TMyError {
public:
    std::string Description;
    std::string Version;
    std::string Data;
    std::unique_ptr<TMyStack> Stack;

    void AddParameter(const std::string& name, const std::string& value);
    // The value as "dd.mm.yyyy hh:nn:ss" in local time.
    void AddDateTime(const std::string& name, std::chrono::system_clock::time_point value);
    // The machine's facts, then the lines of ErrorLines as "Errorlog1", "Errorlog2", ...
    // (ErrorLines is emptied). Failed queries become "LoggingError" parameters.
    // Main thread (the live facts ask the display).
    void AddSystemInfo();
    void AddSystemInfo(const platform::SystemInfo& info);
    // Attaches the stack of the latest raise.
    void CaptureStack();
    // The message of the exception being handled; for use inside a catch block.
    void GetExceptionMessage(std::string& text) const;
    // Appends the record line.
    void GetText(std::string& line) const;
    // Appends the record line and CR LF to the file, creating it when missing; throws
    // EInOutError when the file cannot be opened or written.
    void AppendToFile(const std::string& fileName) const;

    const std::vector<std::string>& ParameterNames() const { return names_; }
    const std::vector<std::string>& ParameterValues() const { return values_; }

private:
    friend void InstallCrashRecord(const std::string&, const std::string&, const platform::SystemInfo&);
    // False when a query failed and the list of facts was cut short.
    bool addMachineFacts(const platform::SystemInfo& info);
    void takeErrorLines();

    std::vector<std::string> names_;
    std::vector<std::string> values_;
};

// The record as one line of markup (no line break in it).
std::string ErrorRecord(const TMyError& error);

// "Linux." + the kernel release ("Linux.6.1.0-18-amd64"); "Unknown" when the system does
// not say.
std::string GetOSVersionText();
std::string GetOSVersionText(const platform::SystemInfo& info);

// From now on a crash (invalid memory access, bus error, arithmetic error, illegal
// instruction, abort) appends one error record to logPath before the program dies:
// the signal as Description, version, the stack at the crash, "Clienttime", the machine's
// facts as they were when this was called, and the lines of ErrorLines at the crash.
// Main thread; called by the programs themselves.
void InstallCrashRecord(const std::string& logPath, const std::string& version);
void InstallCrashRecord(const std::string& logPath, const std::string& version, const platform::SystemInfo& info);
