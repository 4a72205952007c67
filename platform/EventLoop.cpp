/*
 * Serves the program's event loop on GLib's default main context. Post and InvokeAndWait add
 * entries from any thread to a queue guarded by a mutex, then wake the context. A custom "posted
 * calls" source drains that queue on the loop thread, and one source per fd watch hands poll
 * results to a handler stored in Impl::watches. Nested runs share the atomics depth and quitLevel,
 * which Run, Quit and QuitRequested read and update. Each callback that the loop dispatches goes
 * through RunGuarded, so exceptions reach the error hook or stderr instead of unwinding through
 * GLib.
 */
#include "platform/EventLoop.h"

#include <glib-unix.h>
#include <glib.h>
#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace platform {
namespace {

// Guards gHook; an empty gHook means report to stderr.
std::mutex gHookMutex;
CallbackErrorHook gHook;

// Rethrows the stored exception to read what(); building the string can itself throw, which
// ReportCallbackError catches.
std::string messageOf(const std::exception_ptr& error) {
    if (!error) return "no exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void writeToStderr(const char* where, const std::string& message) noexcept {
    std::fprintf(stderr, "Error in %s: %s\n", where ? where : "callback", message.c_str());
    std::fflush(stderr);
}

// Throws, so a call from the wrong thread fails at once rather than touching GLib state from two
// threads.
void requireLoopThread(const EventLoop& loop, const char* operation) {
    if (!loop.IsLoopThread())
        throw std::logic_error(std::string("called off the loop thread in ") + operation);
}

// Readable asks for both normal and priority input. IoPeerClosed is passed as POLLRDHUP, a poll
// bit with no GLib name.
unsigned toGlib(unsigned conditions) {
    unsigned c = 0;
    if (conditions & IoReadable) c |= G_IO_IN | G_IO_PRI;
    if (conditions & IoWritable) c |= G_IO_OUT;
    if (conditions & IoHangUp) c |= G_IO_HUP;
    if (conditions & IoError) c |= G_IO_ERR;
    if (conditions & IoPeerClosed) c |= POLLRDHUP;  // GLib hands poll's own bits through
    return c;
}

unsigned fromGlib(unsigned revents) {
    unsigned c = 0;
    if (revents & (G_IO_IN | G_IO_PRI)) c |= IoReadable;
    if (revents & G_IO_OUT) c |= IoWritable;
    if (revents & G_IO_HUP) c |= IoHangUp;
    // G_IO_NVAL, an fd that is not open, is reported as IoError.
    if (revents & (G_IO_ERR | G_IO_NVAL)) c |= IoError;
    if (revents & POLLRDHUP) c |= IoPeerClosed;
    return c;
}

// The hand-over between a thread in InvokeAndWait and the loop thread.
struct Waiter {
    // Pending becomes Running and then Done on the loop thread; the caller or dropQueue turns
    // Pending into Abandoned. Each change happens under mutex, and only a Pending entry is ever
    // taken up.
    enum class State { Pending, Running, Done, Abandoned };
    std::mutex mutex;
    // The _any variant is the one whose wait accepts a stop_token.
    std::condition_variable_any done;
    State state = State::Pending;
    // Points to the caller's own task rather than a copy; the caller keeps it alive because it
    // does not return while the state is Running.
    const EventLoop::Task* task = nullptr;  // the caller's, valid while it waits
    std::exception_ptr error;
};

struct Entry {
    EventLoop::Task task;
    // When set, task is empty and the waiter's task runs instead.
    std::shared_ptr<Waiter> waiter;  // set for InvokeAndWait
};

}  // namespace

void SetCallbackErrorHook(CallbackErrorHook hook) {
    std::lock_guard lock(gHookMutex);
    gHook = std::move(hook);
}

// The hook is copied under the lock and called outside it, so a hook may itself call
// SetCallbackErrorHook without deadlock. A hook that throws gets its own stderr line, and then the
// original message is written to stderr too.
void ReportCallbackError(const char* where, std::exception_ptr error) noexcept {
    std::string message;
    try {
        message = messageOf(error);
    } catch (...) {
        writeToStderr(where, "error message unavailable");
        return;
    }
    try {
        CallbackErrorHook hook;
        {
            std::lock_guard lock(gHookMutex);
            hook = gHook;
        }
        if (hook) {
            hook(where ? where : "callback", message);
            return;
        }
    } catch (...) {
        writeToStderr("error hook", messageOf(std::current_exception()));
    }
    writeToStderr(where, message);
}

// base comes first, so the GSource* that GLib passes can be cast to this type; g_source_new
// allocates the full struct.
struct PostSource {
    GSource base;
    EventLoop::Impl* impl;
};

// tag is the handle from g_source_add_unix_fd; conditions holds the IoCondition bits being
// watched.
struct WatchSource {
    GSource base;
    EventLoop::Impl* impl;
    EventLoop::WatchId id;
    int fd;
    gpointer tag;  // null while no condition is watched
    unsigned conditions;
};

struct EventLoop::Impl {
    GMainContext* context = nullptr;
    GSource* posts = nullptr;

    std::mutex mutex;
    // Posted calls and InvokeAndWait entries share this one queue, so both run in the order they
    // were queued.
    std::deque<Entry> queue;
    // The queue's length, changed under the mutex: every loop turn asks twice whether
    // calls wait, and that answer needs no lock (a post wakes the loop after it is queued).
    std::atomic<std::size_t> queued{0};

    struct Watch {
        WatchSource* source;
        std::shared_ptr<WatchHandler> handler;
    };
    // Handlers are kept in shared_ptr so a dispatch can hold one while the watch is removed.
    std::unordered_map<WatchId, Watch> watches;
    // Starts at 1, so 0 is never handed out as an id.
    WatchId nextWatch = 1;

    // Runs under way, and the outermost of them that was asked to end (0: none). Levels
    // count from 1; a request stays until the run it names has ended, so neither a nested
    // run nor a nested wait can swallow it.
    std::atomic<int> depth{0};
    std::atomic<int> quitLevel{0};

    // Acquire pairs with the release stores made by the writers of queued.
    bool hasPosts() const { return queued.load(std::memory_order_acquire) != 0; }

    void runEntry(Entry& entry) {
        if (!entry.waiter) {
            RunGuarded("posted call", entry.task);
            return;
        }
        Waiter& w = *entry.waiter;
        const Task* task = nullptr;
        {
            std::lock_guard lock(w.mutex);
            // An abandoned waiter's task pointer may no longer be valid, so it is never called.
            if (w.state != Waiter::State::Pending) return;  // the caller gave up
            w.state = Waiter::State::Running;
            task = w.task;
        }
        std::exception_ptr error;
        // The exception is handed back to the waiting caller, not reported through the hook.
        try {
            (*task)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(w.mutex);
            w.error = error;
            w.state = Waiter::State::Done;
        }
        w.done.notify_all();
    }

    void dispatchPosts() {
        // Only what was queued when the dispatch began, so a call that posts again cannot
        // keep the loop from serving windows and sockets. One entry at a time: a nested
        // pump inside a call picks up the ones after it, in order.
        std::size_t budget;
        {
            std::lock_guard lock(mutex);
            // With 3 entries queued, of which the first posts 2 more, only 3 run in this dispatch;
            // the 2 new ones wait for the next iteration.
            budget = queue.size();
        }
        while (budget-- > 0) {
            Entry entry;
            {
                std::lock_guard lock(mutex);
                // A nested pump inside an earlier call may already have taken the rest.
                if (queue.empty()) return;
                entry = std::move(queue.front());
                queue.pop_front();
                queued.store(queue.size(), std::memory_order_release);
            }
            runEntry(entry);
        }
    }

    // Empties the queue under the lock, then releases waiters outside it; the posted tasks are
    // destroyed with dropped.
    void dropQueue() {
        std::deque<Entry> dropped;
        {
            std::lock_guard lock(mutex);
            dropped.swap(queue);
            queued.store(0, std::memory_order_release);
        }
        for (Entry& e : dropped) {
            if (!e.waiter) continue;
            {
                std::lock_guard lock(e.waiter->mutex);
                if (e.waiter->state == Waiter::State::Pending) e.waiter->state = Waiter::State::Abandoned;
            }
            e.waiter->done.notify_all();
        }
    }

    void dispatchWatch(WatchSource* source) {
        if (!source->tag) return;
        const unsigned revents = g_source_query_unix_fd(&source->base, source->tag);
        // Hang-up and error are always kept: with only IoWritable watched, OUT|HUP becomes
        // IoWritable|IoHangUp.
        const unsigned conditions = fromGlib(revents) & (source->conditions | IoHangUp | IoError);
        if (conditions == 0) return;
        auto it = watches.find(source->id);
        if (it == watches.end()) return;
        // The handler may remove its own watch; keep it alive for the call.
        std::shared_ptr<WatchHandler> handler = it->second.handler;
        const int fd = source->fd;
        // fd was copied out beforehand because the handler may destroy the source.
        RunGuarded("fd watch", [&] { (*handler)(fd, conditions); });
    }
};

namespace {

// Sets no timeout; the source is ready only while the queue count is not zero.
gboolean postPrepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return reinterpret_cast<PostSource*>(source)->impl->hasPosts();
}

gboolean postCheck(GSource* source) { return reinterpret_cast<PostSource*>(source)->impl->hasPosts(); }

gboolean postDispatch(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<PostSource*>(source)->impl->dispatchPosts();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs kPostFuncs = {postPrepare, postCheck, postDispatch, nullptr, nullptr, nullptr};

// With no prepare function, the source is ready whenever poll reported any event on its fd.
gboolean watchCheck(GSource* source) {
    auto* w = reinterpret_cast<WatchSource*>(source);
    return w->tag && g_source_query_unix_fd(source, w->tag) != 0;
}

gboolean watchDispatch(GSource* source, GSourceFunc, gpointer) {
    auto* w = reinterpret_cast<WatchSource*>(source);
    w->impl->dispatchWatch(w);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs kWatchFuncs = {nullptr, watchCheck, watchDispatch, nullptr, nullptr, nullptr};

}  // namespace

// Whichever thread constructs the loop becomes its loop thread.
EventLoop::EventLoop() : loopThread_(std::this_thread::get_id()), impl_(std::make_unique<Impl>()) {
    impl_->context = g_main_context_ref(g_main_context_default());
    impl_->posts = g_source_new(&kPostFuncs, sizeof(PostSource));
    reinterpret_cast<PostSource*>(impl_->posts)->impl = impl_.get();
    // Lets a posted call that pumps the loop, such as a modal wait, dispatch later posted calls
    // inside it.
    g_source_set_can_recurse(impl_->posts, TRUE);
    g_source_set_name(impl_->posts, "posted calls");
    g_source_attach(impl_->posts, impl_->context);
}

// Watches go first, then the post source so nothing more is dispatched; dropping the queue then
// releases any waiting threads before the context reference is dropped.
EventLoop::~EventLoop() {
    while (!impl_->watches.empty()) RemoveWatch(impl_->watches.begin()->first);
    g_source_destroy(impl_->posts);
    g_source_unref(impl_->posts);
    impl_->dropQueue();
    g_main_context_unref(impl_->context);
}

void EventLoop::Post(Task task) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queue.push_back(Entry{std::move(task), nullptr});
        impl_->queued.store(impl_->queue.size(), std::memory_order_release);
    }
    // Wakes a blocked iteration so that prepare runs again and sees the new entry.
    g_main_context_wakeup(impl_->context);
}

bool EventLoop::InvokeAndWait(const Task& task, std::stop_token stop) {
    // Queuing here would deadlock, since the loop thread would be waiting on itself; the task's
    // exceptions simply propagate.
    if (IsLoopThread()) {
        task();
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    waiter->task = &task;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->queue.push_back(Entry{{}, waiter});
        impl_->queued.store(impl_->queue.size(), std::memory_order_release);
    }
    g_main_context_wakeup(impl_->context);

    std::unique_lock lock(waiter->mutex);
    using State = Waiter::State;
    // Ends on Done, on Abandoned, or when stop is requested.
    waiter->done.wait(lock, stop, [&] { return waiter->state == State::Done || waiter->state == State::Abandoned; });
    // runEntry then skips the entry when it reaches it.
    if (waiter->state == State::Pending) waiter->state = State::Abandoned;  // stopped before it was taken up
    // A task under way uses the caller's objects: wait for it whatever stop says.
    waiter->done.wait(lock, [&] { return waiter->state != State::Running; });
    if (waiter->state == State::Abandoned) return false;
    if (waiter->error) std::rethrow_exception(waiter->error);
    return true;
}

EventLoop::WatchId EventLoop::AddWatch(int fd, unsigned conditions, WatchHandler handler) {
    requireLoopThread(*this, "AddWatch");
    if (fd < 0) throw std::invalid_argument("negative fd in AddWatch");
    auto* source = reinterpret_cast<WatchSource*>(g_source_new(&kWatchFuncs, sizeof(WatchSource)));
    const WatchId id = impl_->nextWatch++;
    source->impl = impl_.get();
    source->id = id;
    source->fd = fd;
    source->conditions = conditions;
    // Zero conditions register no fd, so poll never reports on it.
    source->tag = conditions ? g_source_add_unix_fd(&source->base, fd, static_cast<GIOCondition>(toGlib(conditions)))
                             : nullptr;
    g_source_set_can_recurse(&source->base, TRUE);
    g_source_set_name(&source->base, "fd watch");
    impl_->watches.emplace(id, Impl::Watch{source, std::make_shared<WatchHandler>(std::move(handler))});
    // The map entry exists before the source is attached, so dispatchWatch finds it.
    g_source_attach(&source->base, impl_->context);
    return id;
}

void EventLoop::ChangeWatch(WatchId id, unsigned conditions) {
    requireLoopThread(*this, "ChangeWatch");
    auto it = impl_->watches.find(id);
    if (it == impl_->watches.end()) throw std::invalid_argument("unknown watch in ChangeWatch");
    WatchSource* source = it->second.source;
    source->conditions = conditions;
    if (conditions == 0) {
        if (source->tag) g_source_remove_unix_fd(&source->base, source->tag);
        source->tag = nullptr;
    } else if (source->tag) {
        g_source_modify_unix_fd(&source->base, source->tag, static_cast<GIOCondition>(toGlib(conditions)));
    } else {
        source->tag = g_source_add_unix_fd(&source->base, source->fd,
                                           static_cast<GIOCondition>(toGlib(conditions)));
    }
}

void EventLoop::RemoveWatch(WatchId id) {
    requireLoopThread(*this, "RemoveWatch");
    auto it = impl_->watches.find(id);
    // Unknown ids, 0 and ids removed before are ignored.
    if (it == impl_->watches.end()) return;
    WatchSource* source = it->second.source;
    // Erased before the source is destroyed; a running dispatch keeps its own copy of the handler.
    impl_->watches.erase(it);
    // Destroy detaches the source from the context; unref drops the reference that g_source_new
    // returned.
    g_source_destroy(&source->base);
    g_source_unref(&source->base);
}

bool EventLoop::PumpOnce(bool mayBlock) {
    requireLoopThread(*this, "PumpOnce");
    return g_main_context_iteration(impl_->context, mayBlock ? TRUE : FALSE) == TRUE;
}

void EventLoop::Run() {
    requireLoopThread(*this, "Run");
    // The outermost run is level 1; a Run called from a handler inside it is level 2.
    const int level = impl_->depth.load() + 1;
    // A request left for a level that is not running (it raced with that run's end) is
    // no request for this one.
    int stale = impl_->quitLevel.load();
    // A request for level 2 left behind by an ended run is cleared when a new level 2 starts; a
    // request for level 1 stays, so a new nested run ends at once.
    while (stale >= level && !impl_->quitLevel.compare_exchange_weak(stale, 0)) {
    }
    impl_->depth.store(level);
    const auto asked = [&] {
        const int q = impl_->quitLevel.load();
        // A run at level 2 ends when quitLevel is 1 or 2.
        return q != 0 && q <= level;
    };
    while (!asked()) g_main_context_iteration(impl_->context, TRUE);
    impl_->depth.store(level - 1);
    // This level is done; a request for an outer one stays for it.
    int done = level;
    // Cleared only when it names this level; a request for level 1 survives the end of level 2.
    impl_->quitLevel.compare_exchange_strong(done, 0);
}

void EventLoop::Quit() {
    const int level = impl_->depth.load();
    if (level == 0) return;
    int current = impl_->quitLevel.load();
    // The request only moves outward: 3 becomes 2 when Quit is called at level 2, while an
    // existing 1 stays.
    while ((current == 0 || current > level) && !impl_->quitLevel.compare_exchange_weak(current, level)) {
    }
    // Wakes a blocked iteration so Run checks the request again.
    g_main_context_wakeup(impl_->context);
}

bool EventLoop::QuitRequested() const {
    const int q = impl_->quitLevel.load();
    return q != 0 && q <= impl_->depth.load();
}

EventLoop& MainLoop() {
    // Never deleted, so the loop stays usable until the process ends.
    static EventLoop* loop = new EventLoop();  // lives until the process ends, like the context
    return *loop;
}

}  // namespace platform
