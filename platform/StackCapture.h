#pragma once
#include <cstdint>

namespace platform {

// Records the call chain of its caller's caller, innermost first: entry 0 lies in the call
// that entered the function which calls CaptureCallSites, the next one in the call that
// entered that function, and so on outward. The first `skip` of those frames are left out,
// at most `capacity` are stored, and the number stored is returned. Every entry is the
// return address minus one, so it falls inside the call instruction itself (x86-64 calls
// have no fixed length); entries inside the program file are given as the program's own
// link-time addresses (see ProgramAddress). The caller must not be inlined.
[[gnu::noinline]] int CaptureCallSites(std::uintptr_t* out, int capacity, int skip);

// A code address as it can be looked up in the program file: an address inside the
// program's own code loses the load offset that address-space randomisation added;
// addresses in shared libraries stay as they are.
std::uintptr_t ProgramAddress(std::uintptr_t raw);

// Called on the throwing thread at every C++ throw, before any handler runs. One
// observer at a time; an empty observer ends the notifications. When SetThrowObserver
// returns, no call of the previous observer is running any more, so its context may go.
// The observer must not throw.
using ThrowObserver = void (*)(void* context);
void SetThrowObserver(ThrowObserver observer, void* context);

// Resolves the run-time library's own throw routine and loads the unwinder, so the first
// throw and a capture inside a signal handler need no allocation. False when the throw
// routine cannot be found (exceptions then still abort loudly at the first throw).
bool PrepareStackCapture();

}  // namespace platform
