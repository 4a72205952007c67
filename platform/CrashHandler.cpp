#include "platform/CrashHandler.h"

#include "platform/StackCapture.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

struct SignalText {
    int number;
    const char* name;
    const char* meaning;
};
constexpr SignalText kSignals[] = {
    {SIGSEGV, "SIGSEGV", "invalid memory access"},
    {SIGBUS, "SIGBUS", "bus error"},
    {SIGFPE, "SIGFPE", "arithmetic error"},
    {SIGILL, "SIGILL", "illegal instruction"},
    {SIGABRT, "SIGABRT", "aborted"},
};

std::atomic<CrashReporter> gReporter{nullptr};
// The thread that is reporting a crash; 0 while none is.
std::atomic<long> gReportingThread{0};

// Big enough for the reporter even with the address sanitizer's larger frames.
alignas(16) char gAltStack[256 * 1024];

std::uintptr_t interruptedInstruction(const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc) return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

// The chain from the failed instruction outward: the unwinder passes through this
// handler and the signal frame first, so start where it reaches the interrupted code.
int crashStack(std::uintptr_t pc, std::uintptr_t* out, int capacity) {
    constexpr int kMaxFrames = 160;
    void* frames[kMaxFrames];
    const int got = backtrace(frames, kMaxFrames);
    int first = -1;
    for (int i = 0; i < got; ++i) {
        if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc) {
            first = i;
            break;
        }
    }
    int stored = 0;
    if (first < 0) {
        // No match (no context, or an unwinder that does not cross signal frames): keep
        // the failed instruction and whatever the unwinder saw.
        if (pc != 0) out[stored++] = ProgramAddress(pc);
        first = 0;
    } else {
        out[stored++] = ProgramAddress(pc);
        ++first;
    }
    for (int i = first; i < got && stored < capacity; ++i) {
        const auto raw = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (raw == 0) break;
        out[stored++] = ProgramAddress(raw - 1);
    }
    return stored;
}

void reRaise(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    // Blocked while we run; delivered with the default action as the handler returns
    // (a fault that the kernel raised also simply happens again).
    raise(signal);
}

void onCrash(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const long self = syscall(SYS_gettid);
    long expected = 0;
    if (!gReportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {  // the reporter itself crashed
            reRaise(signal);
            return;
        }
        for (;;) pause();  // another thread is reporting; its re-raise ends us all
    }
    CrashFacts facts;
    facts.signal = signal;
    for (const SignalText& s : kSignals) {
        if (s.number == signal) {
            facts.signalName = s.name;
            facts.meaning = s.meaning;
        }
    }
    facts.hasFaultAddress = signal == SIGSEGV || signal == SIGBUS;
    if (info && facts.hasFaultAddress)
        facts.faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    std::uintptr_t stack[128];
    facts.stack = stack;
    facts.stackCount = crashStack(interruptedInstruction(context), stack, 128);
    if (const CrashReporter reporter = gReporter.load()) reporter(facts);
    errno = savedErrno;
    reRaise(signal);
}

}  // namespace

void InstallCrashHandler(CrashReporter reporter) {
    PrepareStackCapture();  // no first-time loading of the unwinder inside the handler
    gReporter.store(reporter);
    stack_t alt{};
    alt.ss_sp = gAltStack;
    alt.ss_size = sizeof gAltStack;
    sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const SignalText& s : kSignals) sigaction(s.number, &action, nullptr);
}

SignalSafeWriter::SignalSafeWriter(const char* path) noexcept {
    do {
        fd_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
}

SignalSafeWriter::~SignalSafeWriter() {
    flush();
    if (fd_ >= 0) ::close(fd_);
}

void SignalSafeWriter::append(std::string_view text) noexcept {
    while (!text.empty()) {
        if (used_ == sizeof buffer_) flush();
        const std::size_t n = std::min(text.size(), sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void SignalSafeWriter::append(char c) noexcept { append(std::string_view(&c, 1)); }

void SignalSafeWriter::appendDecimal(std::uint64_t value) noexcept {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char text[20];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    append(std::string_view(text, static_cast<std::size_t>(n)));
}

void SignalSafeWriter::flush() noexcept {
    std::size_t done = 0;
    while (fd_ >= 0 && done < used_) {
        const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
}

}  // namespace platform
