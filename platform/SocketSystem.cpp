#include "platform/SocketSystem.h"

#include "platform/EventLoop.h"
#include "platform/Text.h"

#include <gio/gio.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <unordered_map>

namespace platform {

namespace {

struct Record {
    int fd = -1;
    EventLoop::WatchId watch = 0;
    unsigned watched = 0;      // conditions the watch polls now
    unsigned selected = 0;     // SocketEvent mask asked for
    bool connecting = false;
    bool connected = false;
    bool readPending = false;     // a read event went out and no Receive followed yet
    bool readUnanswered = false;  // ... and its handler returned without one
    bool writeArmed = false;      // a Send fell short; report when the socket drains
    bool closeReported = false;
    std::size_t queued = 0;       // events posted to the loop and not yet delivered
};

// Connect failures that a non-blocking connect may report at once although they belong to
// the completion; they go out as a connect event so callers see one road for every refusal.
bool isCompletionError(int error) {
    return error == ECONNREFUSED || error == ETIMEDOUT || error == ECONNRESET || error == EHOSTUNREACH ||
           error == ENETUNREACH;
}

}  // namespace

struct SocketSystem::Impl : std::enable_shared_from_this<Impl> {
    Impl(EventLoop& l, SocketEventSink& s) : loop(l), sink(s) {}

    EventLoop& loop;
    SocketEventSink& sink;
    std::unordered_map<SocketId, Record> sockets;
    SocketId nextSocket = 1;
    std::unordered_map<LookupId, GCancellable*> lookups;
    std::size_t queued = 0;

    Record* find(SocketId id) {
        auto it = sockets.find(id);
        return it == sockets.end() ? nullptr : &it->second;
    }

    // Events are queued on the loop like window messages; delivery re-checks that the socket
    // still exists, which is what drops the events of a closed one.
    void post(SocketId id, SocketEvent event, int error) {
        Record* r = find(id);
        if (!r || !(r->selected & event)) return;
        std::weak_ptr<Impl> weak = weak_from_this();
        ++queued;
        ++r->queued;
        loop.Post([weak, id, event, error] {
            const std::shared_ptr<Impl> self = weak.lock();
            if (!self) return;
            --self->queued;
            Record* record = self->find(id);
            if (!record) return;
            --record->queued;
            self->deliver(id, event, error);
        });
    }

    // Hands one event to the sink. A read event whose handler did not receive leaves the
    // socket unpolled for reading until it does: the data stay where they are, and a
    // level-triggered poll must not spin on them meanwhile.
    void deliver(SocketId id, SocketEvent event, int error) {
        const std::shared_ptr<Impl> keep = shared_from_this();  // the sink may drop the system
        sink.SocketEventArrived(id, event, error);
        if (event != SocketRead) return;
        Record* r = find(id);
        if (!r || !r->readPending) return;
        r->readUnanswered = true;
        rewatch(id, *r);
    }

    // The read watch stays in place from one read event to the next: it is taken away only
    // while a delivered read waits for its receive, and the event itself goes to the sink
    // from the watch's own callback (unless events queued before it must arrive first),
    // without a second trip round the loop.
    void rewatch(SocketId id, Record& r) {
        unsigned want = 0;
        if (r.connecting || r.writeArmed) want |= IoWritable;
        if (r.connected && !r.readUnanswered && !r.closeReported && (r.selected & (SocketRead | SocketClose)))
            want |= IoReadable | IoPeerClosed;
        if (want == r.watched) return;
        r.watched = want;
        if (r.watch == 0) {
            r.watch = loop.AddWatch(r.fd, want, [this, id](int, unsigned conditions) { ready(id, conditions); });
        } else {
            loop.ChangeWatch(r.watch, want);
        }
    }

    void ready(SocketId id, unsigned conditions) {
        Record* r = find(id);
        if (!r) return;
        if (r->connecting) {
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(r->fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
            if (error == 0 && !(conditions & (IoWritable | IoError | IoHangUp))) return;
            r->connecting = false;
            if (error == 0) {
                r->connected = true;
                post(id, SocketConnect, 0);
                post(id, SocketWrite, 0);  // a fresh connection can be written to
            } else {
                post(id, SocketConnect, error);
            }
            rewatch(id, *r);
            return;
        }
        if (r->writeArmed && (conditions & (IoWritable | IoError | IoHangUp))) {
            r->writeArmed = false;
            post(id, SocketWrite, 0);
        }
        bool readable = false;
        if (r->connected && !r->readPending && !r->closeReported &&
            (conditions & (IoReadable | IoHangUp | IoError))) {
            // Readable and nothing else means bytes are waiting, which is all a read event
            // needs to know: the receive that answers it finds out how many. Only at the
            // end of the stream or on an error must the socket be asked whether bytes
            // still come before the close.
            int available = 0;
            if (!(conditions & (IoPeerClosed | IoHangUp | IoError))) {
                readable = true;
            } else if (::ioctl(r->fd, FIONREAD, &available) == 0 && available > 0) {
                readable = true;
            } else {
                char byte;
                const ssize_t n = ::recv(r->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n > 0) {
                    readable = true;
                } else if (n == 0) {
                    r->closeReported = true;
                    post(id, SocketClose, 0);
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    r->closeReported = true;
                    post(id, SocketClose, errno);
                }
            }
        }
        rewatch(id, *r);
        if (!readable) return;
        r->readPending = true;
        if (!(r->selected & SocketRead)) {
            // Nobody takes read events: the data wait for a receive, unpolled.
            r->readUnanswered = true;
            rewatch(id, *r);
            return;
        }
        if (r->queued > 0) {
            post(id, SocketRead, 0);  // behind the events that came first
        } else {
            deliver(id, SocketRead, 0);
        }
    }

    void close(SocketId id) {
        auto it = sockets.find(id);
        if (it == sockets.end()) return;
        if (it->second.watch) loop.RemoveWatch(it->second.watch);
        ::close(it->second.fd);
        sockets.erase(it);
    }

    void cancelLookup(LookupId id) {
        auto it = lookups.find(id);
        if (it == lookups.end()) return;
        GCancellable* c = it->second;
        lookups.erase(it);
        g_cancellable_cancel(c);
        g_object_unref(c);
    }

    void shutdown() {
        while (!sockets.empty()) close(sockets.begin()->first);
        while (!lookups.empty()) cancelLookup(lookups.begin()->first);
    }
};

namespace {

// The resolver calls back through a plain number: a pending lookup then owns no memory of
// ours, whether or not the loop ever runs its completion.
std::unordered_map<LookupId, std::weak_ptr<SocketSystem::Impl>>& lookupOwners() {
    static auto* owners = new std::unordered_map<LookupId, std::weak_ptr<SocketSystem::Impl>>();
    return *owners;
}
LookupId gNextLookup = 1;

// The completion's work, all of it inside the trampoline: converting the answer and
// tidying the maps can throw as well as the sink, and nothing may unwind through GIO.
void finishLookup(LookupId id, GList* addresses, const GError* error) {
    LookupResult outcome;
    if (addresses) {
        for (GList* a = addresses; a; a = a->next) {
            GInetAddress* address = G_INET_ADDRESS(a->data);
            if (g_inet_address_get_family(address) != G_SOCKET_FAMILY_IPV4) continue;
            const guint8* b = g_inet_address_to_bytes(address);
            outcome.address = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
                              std::uint32_t(b[3]);
            outcome.ok = true;
            break;
        }
        if (!outcome.ok) outcome.error = "no IPv4 address";
    } else {
        outcome.error = Utf8ToCp1252(error ? error->message : "unknown error");
    }

    auto& owners = lookupOwners();
    auto owner = owners.find(id);
    if (owner == owners.end()) return;
    const std::shared_ptr<SocketSystem::Impl> impl = owner->second.lock();
    owners.erase(owner);
    if (!impl) return;
    auto pending = impl->lookups.find(id);
    if (pending == impl->lookups.end()) return;  // cancelled meanwhile
    g_object_unref(pending->second);
    impl->lookups.erase(pending);
    impl->sink.LookupDone(id, outcome);
}

void lookupFinished(GObject* source, GAsyncResult* result, gpointer data) {
    const auto id = static_cast<LookupId>(reinterpret_cast<std::uintptr_t>(data));
    GError* error = nullptr;
    GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(source), result, &error);
    RunGuarded("host lookup", [&] { finishLookup(id, addresses, error); });
    if (addresses) g_resolver_free_addresses(addresses);
    if (error) g_error_free(error);
}

}  // namespace

SocketSystem::SocketSystem(EventLoop& loop, SocketEventSink& sink) : impl_(std::make_shared<Impl>(loop, sink)) {
    std::signal(SIGPIPE, SIG_IGN);
}

SocketSystem::~SocketSystem() { impl_->shutdown(); }

bool SocketSystem::CanOpenSockets() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

SocketId SocketSystem::Open(int& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        error = errno;
        return 0;
    }
    // Small frames go out as they are queued; the connection batches them itself.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    error = 0;
    const SocketId id = impl_->nextSocket++;
    Record r;
    r.fd = fd;
    impl_->sockets.emplace(id, r);
    return id;
}

void SocketSystem::Close(SocketId id) { impl_->close(id); }

bool SocketSystem::IsOpen(SocketId id) const { return impl_->find(id) != nullptr; }

int SocketSystem::Select(SocketId id, unsigned events) {
    Record* r = impl_->find(id);
    if (!r) return EBADF;
    r->selected = events;
    impl_->rewatch(id, *r);
    return 0;
}

int SocketSystem::Connect(SocketId id, std::uint32_t address, std::uint16_t port) {
    Record* r = impl_->find(id);
    if (!r) return EBADF;
    if (r->connecting || r->connected) return EISCONN;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    int result;
    do {
        result = ::connect(r->fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        r->connected = true;
        impl_->post(id, SocketConnect, 0);
        impl_->post(id, SocketWrite, 0);
    } else if (errno == EINPROGRESS) {
        r->connecting = true;
    } else if (isCompletionError(errno)) {
        impl_->post(id, SocketConnect, errno);
    } else {
        return errno;
    }
    impl_->rewatch(id, *r);
    return 0;
}

std::size_t SocketSystem::Available(SocketId id) const {
    Record* r = impl_->find(id);
    int n = 0;
    if (!r || ::ioctl(r->fd, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

long SocketSystem::Receive(SocketId id, void* buffer, std::size_t size, int& error) {
    Record* r = impl_->find(id);
    if (!r) {
        error = EBADF;
        return -1;
    }
    ssize_t n;
    do {
        n = ::recv(r->fd, buffer, size, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    error = n < 0 ? errno : 0;
    r->readPending = false;
    bool changed = r->readUnanswered;
    r->readUnanswered = false;
    if (n == 0 && size > 0 && r->connected && !r->closeReported) {
        // The receive met the end of the stream itself: every byte has been read.
        r->closeReported = true;
        impl_->post(id, SocketClose, 0);
        changed = true;
    }
    if (changed) impl_->rewatch(id, *r);
    return static_cast<long>(n);
}

long SocketSystem::Send(SocketId id, const void* data, std::size_t size, int& error) {
    Record* r = impl_->find(id);
    if (!r) {
        error = EBADF;
        return -1;
    }
    ssize_t n;
    do {
        n = ::send(r->fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    error = n < 0 ? errno : 0;
    if ((n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) || (n >= 0 && static_cast<std::size_t>(n) < size)) {
        r->writeArmed = true;
        impl_->rewatch(id, *r);
    }
    return static_cast<long>(n);
}

void SocketSystem::ShutdownSend(SocketId id) {
    if (Record* r = impl_->find(id)) ::shutdown(r->fd, SHUT_WR);
}

std::string SocketSystem::LocalAddress(SocketId id) const {
    Record* r = impl_->find(id);
    if (!r) return {};
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(r->fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return {};
    return text;
}

LookupId SocketSystem::StartLookup(const std::string& host) {
    const LookupId id = gNextLookup++;
    GCancellable* cancellable = g_cancellable_new();
    impl_->lookups.emplace(id, cancellable);
    lookupOwners().emplace(id, impl_);
    GResolver* resolver = g_resolver_get_default();
    const std::string name = Cp1252ToUtf8(host);
    g_resolver_lookup_by_name_with_flags_async(resolver, name.c_str(), G_RESOLVER_NAME_LOOKUP_FLAGS_IPV4_ONLY,
                                               cancellable, lookupFinished,
                                               reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(id)));
    g_object_unref(resolver);
    return id;
}

void SocketSystem::CancelLookup(LookupId id) { impl_->cancelLookup(id); }

std::size_t SocketSystem::QueuedEvents() const { return impl_->queued; }

}  // namespace platform
