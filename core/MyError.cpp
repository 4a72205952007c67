/*
 * Keeps the program's recent error lines, turns error reports into one-line records of escaped
 * tag/value elements, records the call stack at each throw, and writes a record from the crash
 * handler. TErrorLines caps its list at kMaxLines and, after every change, copies it into fixed
 * storage that the crash writer reads without allocating. TMyError gathers parameters, machine
 * facts and the error lines; ErrorRecord renders it and AppendToFile appends it to a file.
 * InstallCrashRecord must run before a crash can occur: it renders the version and facts ahead of
 * time, keeps the UTC offset and registers writeCrashRecord.
 */
#include "core/MyError.h"

#include "core/CivilDays.h"
#include "core/Exception.h"
#include "core/MyObject.h"
#include "platform/CrashHandler.h"
#include "platform/StackCapture.h"
#include "platform/SystemInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

// The list the program appends to; each change reaches the crash copy through publish.
TErrorLines ErrorLines;

namespace {

// The error lines as the crash record reads them: fixed storage that the main thread
// rewrites after every change, and that a crash on another thread freezes before reading,
// waiting out a rewrite under way.
struct CrashLines {
    // Set by the crash writer and never cleared in this code, so after a crash starts, publish
    // stops changing the copy.
    std::atomic<bool> frozen{false};
    // True while publish copies; the crash writer waits while it is set.
    std::atomic<bool> writing{false};
    std::size_t count = 0;
    // Each line is clipped to kCrashLineBytes and has no terminator; length gives its end.
    std::size_t length[TErrorLines::kMaxLines] = {};
    char text[TErrorLines::kMaxLines][TErrorLines::kCrashLineBytes] = {};
};
CrashLines gCrashLines;

}  // namespace

void TErrorLines::push_back(std::string line) {
    // At the limit, only the newest kMaxLines - 1 lines are kept, so the list holds kMaxLines
    // after the push.
    if (lines_.size() >= kMaxLines)
        lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(kMaxLines - 1));
    lines_.push_back(std::move(line));
    publish();
}

void TErrorLines::clear() {
    lines_.clear();
    publish();
}

TErrorLines& TErrorLines::operator=(std::vector<std::string> lines) {
    // Only the last kMaxLines lines of the new list are kept; older ones are dropped.
    if (lines.size() > kMaxLines) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kMaxLines));
    lines_ = std::move(lines);
    publish();
    return *this;
}

void TErrorLines::publish() const {
    CrashLines& copy = gCrashLines;
    // writing is raised before frozen is tested, so a crash that freezes during the copy still
    // sees writing and waits.
    copy.writing.store(true);
    // After a crash has begun to read, nothing changes under it.
    if (!copy.frozen.load()) {
        copy.count = lines_.size();
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            // A longer line is cut at kCrashLineBytes.
            const std::size_t n = std::min(lines_[i].size(), kCrashLineBytes);
            std::memcpy(copy.text[i], lines_[i].data(), n);
            copy.length[i] = n;
        }
    }
    copy.writing.store(false);
}

namespace {

// One escaping rule for both roads to the log: into a string, and into the crash
// writer, which must not allocate.
template <class Sink>
void escapeInto(Sink& sink, std::string_view value) {
    // plain marks the start of the unescaped run; each run is appended whole before its
    // replacement, so "a<b" becomes "a", "&lt;", "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char* replacement = nullptr;
        switch (value[i]) {
            case '\0': replacement = "&zero;"; break;
            case '<': replacement = "&lt;"; break;
            case '\r': replacement = "&cr;"; break;
            case '\n': replacement = "&nl;"; break;
            // Any other character stays in the current run.
            default: continue;
        }
        sink.append(value.substr(plain, i - plain));
        sink.append(std::string_view(replacement));
        plain = i + 1;
    }
    sink.append(value.substr(plain));
}

struct StringSink {
    std::string& text;
    void append(std::string_view part) { text.append(part); }
};

// "dd.mm.yyyy hh:nn:ss" into out (19 characters, no terminator).
void formatDateTime(char* out, int year, int month, int day, int hour, int minute, int second) {
    // Only the last two digits of value are written; a year goes in as year/100 and year%100, so
    // years 0 to 9999 get four digits.
    const auto two = [](char* at, int value) {
        at[0] = static_cast<char>('0' + value / 10 % 10);
        at[1] = static_cast<char>('0' + value % 10);
    };
    two(out, day);
    out[2] = '.';
    two(out + 3, month);
    out[5] = '.';
    two(out + 6, year / 100);
    two(out + 8, year % 100);
    out[10] = ' ';
    two(out + 11, hour);
    out[13] = ':';
    two(out + 14, minute);
    out[16] = ':';
    two(out + 17, second);
}

// Created by InitExceptionCapture and freed by DoneExceptionCapture; while it is null no throw
// stacks are kept.
std::unique_ptr<TMyException> gException;

}  // namespace

std::string EscapeLogValue(std::string_view value) {
    std::string out;
    // Escaping only lengthens the text, so the input size is a lower bound.
    out.reserve(value.size());
    StringSink sink{out};
    escapeInto(sink, value);
    return out;
}

// ---- stack capture ----

void WalkStack(TStackBuffer& buffer, int skip) {
    // Zero-filled so the unused tail reads as the end of the chain; readers stop at the first
    // zero.
    buffer.fill(0);
    platform::CaptureCallSites(buffer.data(), kStackBufferEntries, skip);
    // Keeps this frame alive through the call: as a tail call it would vanish from the
    // chain and every entry would move by one.
    asm volatile("" ::: "memory");
}

std::string TMyStack::GetText() const {
    std::string text;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(items_[i]);
    }
    return text;
}

std::uintptr_t TMyStack::GetItem(int index) const {
    // An index outside 0..GetCount()-1 throws Exception, whose message names the index and the
    // count.
    if (index < 0 || index >= GetCount())
        throw Exception("index " + std::to_string(index) + " out of range in TMyStack.GetItem (" +
                        std::to_string(GetCount()) + " entries)");
    return items_[static_cast<std::size_t>(index)];
}

void TMyStack::LoadFromLastRaise() {
    items_.clear();
    const TMyException* capture = ExceptionCapture();
    // Without InitExceptionCapture the stack stays empty.
    if (!capture) return;
    const TStackBuffer raise = capture->LastRaise();
    // At most kStackBufferEntries - 1 entries are read, ending at the first zero, the same limit
    // the crash writer uses.
    for (int i = 0; i < kStackBufferEntries - 1 && raise[static_cast<std::size_t>(i)] != 0; ++i)
        items_.push_back(raise[static_cast<std::size_t>(i)]);
}

std::unique_ptr<TMyStack> GetRaiseStack() {
    auto stack = std::make_unique<TMyStack>();
    stack->LoadFromLastRaise();
    return stack;
}

TMyException::TMyException() { platform::SetThrowObserver(&TMyException::onRaise, this); }

TMyException::~TMyException() { platform::SetThrowObserver(nullptr, nullptr); }

void TMyException::InstallHooks() { (void)platform::PrepareStackCapture(); }

TStackBuffer TMyException::LastRaise() const {
    std::lock_guard lock(mutex_);
    // A copy is returned under the lock because onRaise rewrites stack_ from the throwing thread.
    return stack_;
}

void TMyException::onRaise(void* self) {
    // The stack is walked before the lock is taken, so the lock covers only the copy.
    TStackBuffer stack;
    // Leaves out this handler and the throw hook, so the first entry is the throw itself.
    WalkStack(stack, 2);
    auto* watcher = static_cast<TMyException*>(self);
    std::lock_guard lock(watcher->mutex_);
    watcher->stack_ = stack;
}

void InitExceptionCapture() {
    // Repeat calls reuse the existing watcher and only rerun InstallHooks.
    if (!gException) gException = std::make_unique<TMyException>();
    gException->InstallHooks();
}

void DoneExceptionCapture() { gException.reset(); }

TMyException* ExceptionCapture() { return gException.get(); }

// ---- records ----

void TMyError::AddParameter(const std::string& name, const std::string& value) {
    names_.push_back(name);
    values_.push_back(value);
}

void TMyError::AddDateTime(const std::string& name, std::chrono::system_clock::time_point value) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(value);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[19];
    formatDateTime(text, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec);
    // Exactly 19 characters, because formatDateTime writes no terminator.
    AddParameter(name, std::string(text, sizeof text));
}

void TMyError::AddSystemInfo() { AddSystemInfo(platform::LiveSystemInfo()); }

void TMyError::AddSystemInfo(const platform::SystemInfo& info) {
    // Error lines are moved into the record only when the machine facts succeeded; otherwise
    // ErrorLines keeps them for a later record.
    if (addMachineFacts(info)) takeErrorLines();
}

// Each group has its own try: failing graphics facts add a LoggingError parameter but the screen
// facts still follow, and only a failure in the second group returns false.
bool TMyError::addMachineFacts(const platform::SystemInfo& info) {
    try {
        for (const platform::GraphicsDevice& device : info.graphicsDevices())
            AddParameter("System.Graphicscard" + std::to_string(device.index), device.description);
    } catch (...) {
        AddParameter("LoggingError", "Failed to add gfx info");
    }
    try {
        const platform::ScreenFacts screen = info.screen();
        AddParameter("Screen.Width", std::to_string(screen.width));
        AddParameter("Screen.Height", std::to_string(screen.height));
        AddParameter("Screen.Monitors", std::to_string(screen.monitors));
        AddParameter("Screen.Depth", std::to_string(screen.depth));
        AddParameter("System.OS", GetOSVersionText(info));
        AddParameter("System.Language", info.localeName());
        const platform::KeyboardLayout keyboard = info.keyboardLayout();
        AddParameter("System.Keyboard", keyboard.name + " (" + std::to_string(keyboard.id) + ")");
        AddParameter("System.Memory", std::to_string(info.totalMemory()));
        return true;
    } catch (...) {
        AddParameter("LoggingError", "Failed to add system info");
        return false;
    }
}

void TMyError::takeErrorLines() {
    try {
        for (std::size_t i = 0; i < ErrorLines.size(); ++i)
            AddParameter("Errorlog" + std::to_string(i + 1), ErrorLines[i]);
        // The list is cleared after copying, so each line goes into one record only.
        ErrorLines.clear();
    } catch (...) {
        AddParameter("LoggingError", "Failed to add system info");
    }
}

void TMyError::CaptureStack() { Stack = GetRaiseStack(); }

void TMyError::GetExceptionMessage(std::string& text) const { text = CurrentExceptionMessage(); }

void TMyError::GetText(std::string& line) const { line += ErrorRecord(*this); }

void TMyError::AppendToFile(const std::string& fileName) const {
    std::string line = ErrorRecord(*this);
    line += "\r\n";
    const auto fail = [&fileName](int code) {
        throw EInOutError(std::system_category().message(code) + " in append error record (" + fileName + ")", code);
    };
    // O_APPEND puts every write at the current end of file; a missing file is created with mode
    // 0644.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fail(errno);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        // A write cut short by a signal is retried from the same offset.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that moves no bytes is reported as EIO, so the loop cannot spin forever.
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            fail(code);
        }
        done += static_cast<std::size_t>(n);
    }
    // EINTR from close is not counted as a failure.
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
}

std::string ErrorRecord(const TMyError& error) {
    std::string line;
    StringSink sink{line};
    // Tags go in raw and values escaped: a Description of "a<b" becomes
    // "<Description>a&lt;b</Description>".
    const auto element = [&](std::string_view tag, std::string_view value) {
        line += '<';
        line += tag;
        line += '>';
        escapeInto(sink, value);
        line += "</";
        line += tag;
        line += '>';
    };
    // Empty fields and a null Stack are left out; parameters follow in the order they were added.
    if (!error.Description.empty()) element("Description", error.Description);
    if (!error.Version.empty()) element("Version", error.Version);
    if (!error.Data.empty()) element("Data", error.Data);
    if (error.Stack) element("Stack", error.Stack->GetText());
    const auto& names = error.ParameterNames();
    const auto& values = error.ParameterValues();
    for (std::size_t i = 0; i < names.size(); ++i) element("Parameter:" + names[i], values[i]);
    return line;
}

std::string GetOSVersionText() { return GetOSVersionText(platform::LiveSystemInfo()); }

std::string GetOSVersionText(const platform::SystemInfo& info) {
    const std::optional<platform::KernelVersion> version = info.kernelVersion();
    // "Unknown" covers both a missing kernel version and an empty name.
    if (!version || version->name.empty()) return "Unknown";
    return version->name + "." + version->release;
}

// ---- the record written at a crash ----

namespace {

// Everything the crash writer needs, made before the crash: inside the signal handler
// there is no allocation and no formatting by the C library.
struct CrashRecordSetup {
    std::string path;
    std::string version;     // "<Version>...</Version>" or empty
    std::string facts;       // the machine's facts as parameters
    // False when the machine facts failed; the crash writer then leaves out the error lines, as
    // AddSystemInfo does.
    bool factsComplete = true;
    long utcOffset = 0;      // seconds east of UTC when installed
};
// Set before any crash can come; a later installation frees the earlier setup.
CrashRecordSetup* gCrashSetup = nullptr;

void writeCrashRecord(const platform::CrashFacts& crash) {
    // With nothing installed, a crash writes no record.
    const CrashRecordSetup* setup = gCrashSetup;
    if (!setup) return;
    platform::SignalSafeWriter out(setup->path.c_str());
    if (!out.ok()) return;
    out.append("<Description>Signal ");
    out.append(crash.signalName);
    out.append(" (");
    out.append(crash.meaning);
    out.append(")");
    if (crash.hasFaultAddress) {
        out.append(" at address ");
        out.appendDecimal(crash.faultAddress);
    }
    out.append("</Description>");
    out.append(setup->version);
    out.append("<Stack>");
    for (int i = 0; i < crash.stackCount && i < kStackBufferEntries - 1; ++i) {
        if (i) out.append(',');
        out.appendDecimal(crash.stack[i]);
    }
    out.append("</Stack>");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The offset is the one saved at installation, so a later change of local time zone rules is
    // not reflected.
    const std::int64_t local = static_cast<std::int64_t>(now.tv_sec) + setup->utcOffset;
    std::int64_t days = local / 86400;
    std::int64_t secondOfDay = local % 86400;
    // % on a negative count rounds toward zero; this makes it floor: local = -1 gives day -1 at
    // 86399 seconds, 31.12.1969 23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Arithmetic alone, no C library: safe inside the crash handler.
    std::int64_t year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char stamp[19];
    formatDateTime(stamp, static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                   static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                   static_cast<int>(secondOfDay % 60));
    out.append("<Parameter:Clienttime>");
    out.append(std::string_view(stamp, sizeof stamp));
    out.append("</Parameter:Clienttime>");
    out.append(setup->facts);
    if (setup->factsComplete) {
        CrashLines& lines = gCrashLines;
        // Freezing comes first, so no new rewrite starts while the copy is read.
        lines.frozen.store(true);
        // A rewrite under way on another thread ends within microseconds; one on this
        // thread (a crash inside it) never does, so the wait is bounded.
        for (int i = 0; i < 200 && lines.writing.load(); ++i) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
        // count and each length are clipped again, so a torn rewrite cannot index past the arrays.
        const std::size_t count = std::min(lines.count, TErrorLines::kMaxLines);
        for (std::size_t i = 0; i < count; ++i) {
            out.append("<Parameter:Errorlog");
            out.appendDecimal(i + 1);
            out.append('>');
            escapeInto(out, std::string_view(lines.text[i], std::min(lines.length[i], TErrorLines::kCrashLineBytes)));
            out.append("</Parameter:Errorlog");
            out.appendDecimal(i + 1);
            out.append('>');
        }
    }
    out.append("\r\n");
}

}  // namespace

void InstallCrashRecord(const std::string& logPath, const std::string& version) {
    InstallCrashRecord(logPath, version, platform::LiveSystemInfo());
}

void InstallCrashRecord(const std::string& logPath, const std::string& version, const platform::SystemInfo& info) {
    // Everything is built here with ordinary allocation, outside the signal handler.
    auto setup = std::make_unique<CrashRecordSetup>();
    setup->path = logPath;
    TMyError versionOnly;
    versionOnly.Version = version;
    // A record with only Version set renders as one Version element, or as empty text when version
    // is empty.
    setup->version = ErrorRecord(versionOnly);
    TMyError facts;
    setup->factsComplete = facts.addMachineFacts(info);
    setup->facts = ErrorRecord(facts);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC at the moment of installation.
    setup->utcOffset = local.tm_gmtoff;
    CrashRecordSetup* old = gCrashSetup;
    // The new setup is published before the old one is freed, so gCrashSetup never points at freed
    // memory.
    gCrashSetup = setup.release();
    delete old;
    // The handler is registered last, once its setup is in place.
    platform::InstallCrashHandler(&writeCrashRecord);
}
