#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace platform {

// Errors that reach a platform callback (a posted call, an fd watch, a window signal) end
// here instead of unwinding through the C library that called us. `where` names the kind of
// callback. The default hook writes one line to stderr; an empty hook restores it.
using CallbackErrorHook = std::function<void(const std::string& where, const std::string& message)>;
void SetCallbackErrorHook(CallbackErrorHook hook);
// Hands the exception to the hook; never throws (a failing hook falls back to stderr).
void ReportCallbackError(const char* where, std::exception_ptr error) noexcept;

// The one trampoline every C callback enters through: runs body, reports what it throws.
// Returns false when body threw.
template <class F>
bool RunGuarded(const char* where, F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        ReportCallbackError(where, std::current_exception());
        return false;
    }
}

// Conditions of an fd watch, combinable with |.
enum IoCondition : unsigned {
    IoReadable = 1u << 0,
    IoWritable = 1u << 1,
    IoHangUp = 1u << 2,
    IoError = 1u << 3,
    // The peer has shut its sending side (a stream socket's end of data), reported only
    // when watched. Readable without it means bytes are waiting, not the end of the stream.
    IoPeerClosed = 1u << 4,
};

// The program's main loop, on the GLib default main context so that GTK windows and our own
// sources are served by one loop on one thread. The loop thread is the thread that built the
// object; Run, PumpOnce and the watch calls belong to it. Post, InvokeAndWait and Quit may be
// called from any thread.
//
// Handlers may run nested: a handler that waits modally (PumpOnce in a loop) lets later posted
// calls, watches and window events run inside its wait, as a nested message loop would.
class EventLoop {
public:
    using Task = std::function<void()>;
    using WatchId = std::uint64_t;  // 0 is never a watch
    // Gets the conditions that hold, a subset of the watched ones plus IoHangUp and IoError,
    // which are reported whenever they occur, as poll does.
    using WatchHandler = std::function<void(int fd, unsigned conditions)>;

    EventLoop();
    // Removes its watches; calls still queued are dropped and their waiters released.
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool IsLoopThread() const { return std::this_thread::get_id() == loopThread_; }

    // Queues a call for the loop thread; calls run in the order they were posted.
    void Post(Task task);

    // Runs task on the loop thread and returns when it has run; on the loop thread itself it
    // is a direct call. An exception thrown by task is rethrown here. Returns false, without
    // running task, when stop was requested (or the loop went away) before the loop thread
    // took it up; a task already running is always waited for.
    [[nodiscard]] bool InvokeAndWait(const Task& task, std::stop_token stop = {});

    // Watches fd for the given conditions until RemoveWatch. With no conditions the fd is
    // not polled at all (hang-up and errors are then not reported either).
    WatchId AddWatch(int fd, unsigned conditions, WatchHandler handler);
    void ChangeWatch(WatchId id, unsigned conditions);
    // Unknown ids and 0 are ignored, so a handler may remove its own watch.
    void RemoveWatch(WatchId id);

    // One iteration of the loop: dispatches what is ready; with mayBlock, first waits until
    // something is. Returns whether anything was dispatched. For nested modal waits.
    bool PumpOnce(bool mayBlock);

    // Runs until Quit. Runs nest: Quit ends the innermost run under way when it is called,
    // and a run that was asked to end takes every run nested in it along, whether they began
    // before or after the request. With no run under way Quit does nothing.
    void Run();
    void Quit();
    // Whether a run under way has been asked to end: nested modal waits, which pump the loop
    // themselves, end early then, so that the request reaches the run it was meant for.
    bool QuitRequested() const;

    struct Impl;

private:
    std::thread::id loopThread_;
    std::unique_ptr<Impl> impl_;
};

// The process-wide loop, made on first use by the calling thread (which must be the main
// thread). The main timer delivers its ticks through it.
EventLoop& MainLoop();

}  // namespace platform
