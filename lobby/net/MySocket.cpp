/*
 * Connects socket objects to the platform socket system and its event loop. One TSocketHandler,
 * made on first use by SocketHandler() and never freed, keeps the list of live TMysocket objects:
 * each socket adds itself when constructed and removes itself when destroyed. Socket events and
 * finished host lookups come in through SocketEventArrived and LookupDone. They are matched to a
 * socket by handle or by pending lookup id, then dispatched under a CallGuard to that socket's Do
 * methods, which for TMyclientsocket call the owner's event slots. Exceptions from handlers are
 * reported and swallowed, so later events are still dispatched.
 */
#include "lobby/net/MySocket.h"

#include "platform/EventLoop.h"
#include "platform/SystemMessage.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <stdexcept>

namespace {

// Used only to label error texts; an unknown event gives an empty label.
const char* eventName(unsigned event) {
    switch (event) {
        case platform::SocketRead: return "Reading";
        case platform::SocketWrite: return "Writing";
        case platform::SocketAccept: return "Accepting";
        case platform::SocketConnect: return "Connecting";
        case platform::SocketClose: return "Closing";
        default: return "";
    }
}

// A whole number with an optional sign; -1 is the address test's "no number" answer, so it
// does not count.
bool isWholeNumber(const std::string& part, long long& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+')) negative = part[i++] == '-';
    if (i == part.size()) return false;
    value = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') return false;
        if (value < 1000000000000LL) value = value * 10 + (part[i] - '0');  // only the size matters beyond that
    }
    if (negative) value = -value;
    return value != -1;
}

// Yields at most four pieces, and text after a fourth dot is dropped. "a.b" gives two pieces;
// "1.2.3.4.5" gives "1", "2", "3", "4".
std::vector<std::string> firstFourParts(const std::string& host) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 4) {
        const std::size_t dot = host.find('.', start);
        if (dot == std::string::npos) {
            parts.push_back(host.substr(start));
            break;
        }
        parts.push_back(host.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

void reportSwallowed(const char* where) {
    // A failing socket handler must not end the dispatch of later events; it is still told.
    platform::ReportCallbackError(where, std::current_exception());
}

}  // namespace

bool IsDottedAddress(const std::string& host) {
    const std::vector<std::string> parts = firstFourParts(host);
    if (parts.size() != 4) return false;
    for (const std::string& p : parts) {
        long long v;
        if (!isWholeNumber(p, v)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

TSocketHandler::TSocketHandler(platform::EventLoop& loop)
    : system_(std::make_unique<platform::SocketSystem>(loop, static_cast<platform::SocketEventSink&>(*this))) {}

TSocketHandler::~TSocketHandler() = default;

// Removing first keeps a socket from being listed twice.
void TSocketHandler::Add(TMysocket* socket) {
    Remove(socket);
    sockets_.push_back(socket);
}

void TSocketHandler::Remove(TMysocket* socket) { std::erase(sockets_, socket); }

// Handle 0 stands for no handle, so it never matches. The search is linear over the live sockets.
TMysocket* TSocketHandler::find(platform::SocketId id) const {
    if (id == 0) return nullptr;
    for (TMysocket* s : sockets_)
        if (s->Handle() == id) return s;
    return nullptr;
}

void TSocketHandler::SocketEventArrived(platform::SocketId id, platform::SocketEvent event, int error) {
    WMSocketEvent(id, event, error);
}

void TSocketHandler::LookupDone(platform::LookupId id, const platform::LookupResult& result) {
    WMLookupDone(id, result);
}

void TSocketHandler::WMSocketEvent(platform::SocketId id, unsigned event, int error) {
    TMysocket* socket = find(id);
    // A socket whose release has been requested gets no further events.
    if (!socket || socket->ReleaseRequested()) return;
    // The guard is held across the handler and unlocked only after the catch, so a handler that
    // frees its own socket does so after returning.
    CallGuard guard(*socket);
    try {
        // A nonzero error replaces the normal handler, e.g. error 5 on a read gives "5: Reading"
        // to DoError.
        if (error != 0) {
            socket->DoError(std::to_string(error) + ": " + eventName(event));
        } else {
            switch (event) {
                case platform::SocketRead: socket->DoRead(); break;
                case platform::SocketWrite: socket->DoWrite(); break;
                case platform::SocketAccept: socket->DoAccept(); break;
                case platform::SocketConnect: socket->DoConnect(); break;
                case platform::SocketClose: socket->DoClose(); break;
                default: break;
            }
        }
    } catch (...) {
        reportSwallowed("socket event");
    }
    (void)guard.unlock();
}

void TSocketHandler::WMLookupDone(platform::LookupId id, const platform::LookupResult& result) {
    if (id == 0) return;
    auto it = std::find_if(sockets_.begin(), sockets_.end(), [id](TMysocket* s) { return s->PendingLookup() == id; });
    if (it == sockets_.end() || (*it)->ReleaseRequested()) return;
    TMysocket* socket = *it;
    CallGuard guard(*socket);
    try {
        if (!result.ok) {
            socket->DoError("Socket lookup failed: " + result.error);
        } else {
            // The inner catch turns a ConnectTo failure into the socket's own error event. The
            // outer catch covers DoError itself throwing.
            try {
                socket->ConnectTo(result.address);
            } catch (...) {
                socket->DoError("Socket lookup failed: " + CurrentExceptionMessage());
            }
        }
    } catch (...) {
        reportSwallowed("host lookup");
    }
    (void)guard.unlock();
}

TSocketHandler& SocketHandler() {
    // The lambda runs once. If sockets cannot be opened, the process ends through FatalExit before
    // any handler exists.
    static TSocketHandler* handler = [] {
        if (!platform::SocketSystem::CanOpenSockets()) platform::FatalExit("error", "Failed to initialize socket");
        return new TSocketHandler(platform::MainLoop());  // lives until the process ends
    }();
    return *handler;
}

// ---------------------------------------------------------------------------------------------

TMysocket::TMysocket() {
    // A failed open does not throw: handle_ stays 0 and the text is kept for Connect to report.
    // The socket is still added to the handler's list.
    int error = 0;
    handle_ = system().Open(error);
    if (handle_ == 0) creationError_ = "Socket creation failed: " + std::to_string(error);
    SocketHandler().Add(this);
}

TMysocket::~TMysocket() {
    if (handle_ != 0) {
        (void)system().Select(handle_, 0);  // the socket closes next; a refusal changes nothing
        system().Close(handle_);
        handle_ = 0;
    }
    SocketHandler().Remove(this);
}

platform::SocketSystem& TMysocket::system() const { return SocketHandler().System(); }

std::int32_t TMysocket::AvailableBytes() const {
    if (handle_ == 0) return 0;
    const std::size_t n = system().Available(handle_);
    // Caps the count at the largest 32-bit signed value.
    return n > 0x7fffffff ? 0x7fffffff : static_cast<std::int32_t>(n);
}

std::int32_t TMysocket::Receive(void* buffer, std::int32_t size) {
    if (handle_ == 0 || size <= 0) return 0;
    int error = 0;
    const long n = system().Receive(handle_, buffer, static_cast<std::size_t>(size), error);
    // Errors and a zero result both give 0, and the counters count only bytes actually moved.
    if (n <= 0) return 0;
    received_ += static_cast<std::uint64_t>(n);
    return static_cast<std::int32_t>(n);
}

std::int32_t TMysocket::Send(const void* data, std::int32_t len) {
    if (handle_ == 0 || len <= 0) return 0;
    int error = 0;
    const long n = system().Send(handle_, data, static_cast<std::size_t>(len), error);
    if (n <= 0) return 0;
    sent_ += static_cast<std::uint64_t>(n);
    return static_cast<std::int32_t>(n);
}

std::string TMysocket::LocalAddress() const { return handle_ ? system().LocalAddress(handle_) : std::string(); }

void TMysocket::Shutdown() {
    if (handle_ != 0) system().ShutdownSend(handle_);
}

// ---------------------------------------------------------------------------------------------

TMyclientsocket::~TMyclientsocket() {
    // Cancels an unfinished lookup so its result is not awaited for a dead socket.
    if (lookup_ != 0) system().CancelLookup(lookup_);
    lookup_ = 0;
}

void TMyclientsocket::Connect(const std::string& host, std::uint16_t port) {
    port_ = port;
    // A creation failure is reported through OnError rather than raised.
    if (handle_ == 0 && !creationError_.empty()) {
        DoError(creationError_);
        return;
    }
    if (IsDottedAddress(host)) {
        const std::vector<std::string> parts = firstFourParts(host);
        std::uint32_t address = 0;
        for (const std::string& p : parts) {
            long long v = 0;
            (void)isWholeNumber(p, v);
            if (v < 0 || v > 255) {
                DoError("Socket connect error: " + std::to_string(EINVAL));
                return;
            }
            address = (address << 8) | static_cast<std::uint32_t>(v);
        }
        ConnectTo(address);
        return;
    }
    // A new name replaces any earlier lookup. Its result arrives later through WMLookupDone, which
    // calls ConnectTo.
    if (lookup_ != 0) system().CancelLookup(lookup_);
    lookup_ = system().StartLookup(host);
}

void TMyclientsocket::ConnectTo(std::uint32_t address) {
    // Clears the finished lookup so Close and the destructor do not cancel it.
    lookup_ = 0;
    const int selectError = system().Select(
        handle_, platform::SocketRead | platform::SocketWrite | platform::SocketConnect | platform::SocketClose);
    // A select failure is reported but the connect is still tried, so both may raise OnError in
    // one call.
    if (selectError != 0) DoError("Socket WSAAsyncSelect error: " + std::to_string(selectError));
    const int connectError = system().Connect(handle_, address, port_);
    if (connectError != 0) DoError("Socket connect error: " + std::to_string(connectError));
}

void TMyclientsocket::Close() {
    if (lookup_ != 0) {
        system().CancelLookup(lookup_);
        lookup_ = 0;
    }
    // handle_ is zeroed before OnClose runs, so a second Close, such as DoClose after a manual
    // Close, returns here without firing OnClose again.
    if (handle_ == 0) return;
    system().Close(handle_);
    handle_ = 0;
    // Locked for the event like every other: a handler that frees the socket (the owner
    // replacing it for its next attempt) does so once the handler has returned.
    CallGuard guard(*this);
    if (const Event handler = OnClose) handler(this);  // a copy: the handler may replace the slot
}

// A peer's close goes through Close, so the handle is released and OnClose fires only once.
void TMyclientsocket::DoClose() { Close(); }

void TMyclientsocket::DoConnect() {
    // Each Do method copies its slot before calling, so a handler may reassign the slot during the
    // call.
    if (const Event handler = OnConnect) handler(this);
}

void TMyclientsocket::DoRead() {
    if (const Event handler = OnRead) handler(this);
}

void TMyclientsocket::DoWrite() {
    if (const Event handler = OnWrite) handler(this);
}

// The throw is caught and reported by WMSocketEvent, so dispatch goes on.
void TMyclientsocket::DoAccept() {
    // Client sockets never ask for accept events; one arriving means the wiring is broken.
    throw std::logic_error("accept event on a client socket");
}

void TMyclientsocket::DoError(const std::string& text) {
    if (const ErrorEvent handler = OnError) handler(this, text);
}
