#include "platform/StackCapture.h"

// No throw expression may appear in this file: the compiler's own declaration of the
// throw routine would clash with the interposer below.

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

namespace platform {
namespace {

using RealThrow = void (*)(void*, void*, void (*)(void*));

std::atomic<RealThrow> gRealThrow{nullptr};
std::once_flag gPrepared;
std::once_flag gProgramFound;
// The program's own code: [gCodeStart, gCodeEnd) at run time, moved by gLoadBias.
std::uintptr_t gCodeStart = 0;
std::uintptr_t gCodeEnd = 0;
std::uintptr_t gLoadBias = 0;

std::mutex gObserverMutex;
std::atomic<bool> gHasObserver{false};
ThrowObserver gObserver = nullptr;
void* gObserverContext = nullptr;

RealThrow resolveRealThrow() {
    RealThrow real = gRealThrow.load(std::memory_order_acquire);
    if (!real) {
        real = reinterpret_cast<RealThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
        gRealThrow.store(real, std::memory_order_release);
    }
    return real;
}

int findProgram(dl_phdr_info* info, size_t, void*) {
    // The first object reported is the program itself.
    std::uintptr_t start = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        start = std::min<std::uintptr_t>(start, info->dlpi_addr + ph.p_vaddr);
        end = std::max<std::uintptr_t>(end, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    if (start < end) {
        gLoadBias = info->dlpi_addr;
        gCodeStart = start;
        gCodeEnd = end;
    }
    return 1;
}

void findProgramOnce() {
    std::call_once(gProgramFound, [] { dl_iterate_phdr(findProgram, nullptr); });
}

void prepareOnce() {
    findProgramOnce();
    // glibc loads the unwinder on the first backtrace; do it now, outside any handler.
    void* probe[4];
    (void)backtrace(probe, 4);
    (void)resolveRealThrow();
}

}  // namespace

bool PrepareStackCapture() {
    std::call_once(gPrepared, prepareOnce);
    return gRealThrow.load(std::memory_order_acquire) != nullptr;
}

std::uintptr_t ProgramAddress(std::uintptr_t raw) {
    findProgramOnce();  // done before any signal handler runs: see PrepareStackCapture
    if (raw >= gCodeStart && raw < gCodeEnd) return raw - gLoadBias;
    return raw;
}

int CaptureCallSites(std::uintptr_t* out, int capacity, int skip) {
    if (capacity <= 0) return 0;
    skip = std::clamp(skip, 0, 64);
    constexpr int kMaxFrames = 256;
    void* frames[kMaxFrames];
    const int want = std::min(kMaxFrames, capacity + skip + 8);
    const int got = backtrace(frames, want);
    // Under the address sanitizer backtrace is reached through an interceptor, so the
    // number of frames above ours is not fixed: find our own return address instead.
    void* const intoCaller = __builtin_return_address(0);
    int first = -1;
    for (int i = 0; i < got && i < 8; ++i) {
        if (frames[i] == intoCaller) {
            first = i + 1;
            break;
        }
    }
    if (first < 0) first = 2;  // backtrace called us directly: [us, our caller, ...]
    int stored = 0;
    for (int i = first + skip; i < got && stored < capacity; ++i) {
        const auto raw = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (raw == 0) break;
        out[stored++] = ProgramAddress(raw - 1);
    }
    return stored;
}

void SetThrowObserver(ThrowObserver observer, void* context) {
    if (observer) PrepareStackCapture();
    std::lock_guard lock(gObserverMutex);
    gObserver = observer;
    gObserverContext = context;
    gHasObserver.store(observer != nullptr, std::memory_order_release);
}

}  // namespace platform

// Every C++ throw of the program and of the run-time library enters here first: the
// program's definition wins over the library's, which is found behind it and called.
extern "C" [[noreturn]] void __cxa_throw(void* thrown, void* type, void (*destroy)(void*)) {
    using namespace platform;
    if (gHasObserver.load(std::memory_order_acquire)) {
        std::lock_guard lock(gObserverMutex);
        if (gObserver) gObserver(gObserverContext);
    }
    const RealThrow real = resolveRealThrow();
    if (!real) {
        static const char text[] = "fatal: the run-time library's throw routine was not found\n";
        (void)!write(STDERR_FILENO, text, sizeof text - 1);
        std::abort();
    }
#ifdef __SANITIZE_ADDRESS__
    // Our definition replaces the sanitizer's own hook, which would tell it that this
    // stack is about to be left without returning.
    __asan_handle_no_return();
#endif
    real(thrown, type, destroy);
    __builtin_unreachable();
}
