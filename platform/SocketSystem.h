#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class EventLoop;

// Identifies one socket for as long as the process lives. The kernel hands out a closed
// socket's fd number again at once, so nothing is ever keyed by fd: an event queued for a
// socket that has since been closed can never reach its successor.
using SocketId = std::uint64_t;  // 0 is never a socket
using LookupId = std::uint64_t;  // 0 is never a lookup

// Socket events, numbered as the connection code and its tests know them.
enum SocketEvent : unsigned {
    SocketRead = 1,
    SocketWrite = 2,
    SocketAccept = 8,
    SocketConnect = 16,
    SocketClose = 32,
};

struct LookupResult {
    bool ok = false;
    std::uint32_t address = 0;  // first IPv4 address, in host byte order
    std::string error;          // Windows-1252
};

// Receives the notifications, always on the loop thread and never from inside a call of
// SocketSystem.
class SocketEventSink {
public:
    virtual ~SocketEventSink() = default;
    // error is 0 or an errno value.
    virtual void SocketEventArrived(SocketId id, SocketEvent event, int error) = 0;
    virtual void LookupDone(LookupId id, const LookupResult& result) = 0;
};

// Non-blocking IPv4 stream sockets watched by the event loop, keeping the notification rules
// the connection code relies on:
// - one read event until the next Receive (a further one follows when data remain);
// - a write event after the connect completes and after a Send that could not take
//   everything, never while sends go through;
// - connect completion, successful or failed, as a connect event;
// - the close event only once every received byte has been read;
// - Close drops the events still queued for that socket.
// Host lookups run on GLib's resolver and complete on the loop.
class SocketSystem {
public:
    // Ignores SIGPIPE for the process: a peer that resets must not end the program.
    SocketSystem(EventLoop& loop, SocketEventSink& sink);
    ~SocketSystem();
    SocketSystem(const SocketSystem&) = delete;
    SocketSystem& operator=(const SocketSystem&) = delete;

    // Whether the machine can make IPv4 stream sockets at all.
    static bool CanOpenSockets();

    // A new socket, or 0 with error set to the errno value.
    SocketId Open(int& error);
    void Close(SocketId id);
    bool IsOpen(SocketId id) const;

    // Asks for the given events (a mask of SocketEvent); 0 stops all notifications.
    // Returns 0 or an errno value.
    [[nodiscard]] int Select(SocketId id, unsigned events);
    // Starts a connect; its end arrives as a connect event. Returns 0 when it is under way
    // (or already failed and reported through that event), else an errno value.
    [[nodiscard]] int Connect(SocketId id, std::uint32_t address, std::uint16_t port);

    // Bytes that can be read without waiting; 0 on error.
    std::size_t Available(SocketId id) const;
    // Bytes read, or -1 with error set; 0 with error 0 at the end of the stream.
    long Receive(SocketId id, void* buffer, std::size_t size, int& error);
    // Bytes taken, or -1 with error set (EAGAIN when nothing could be taken now).
    long Send(SocketId id, const void* data, std::size_t size, int& error);
    void ShutdownSend(SocketId id);
    // The local IPv4 address as dotted text; empty on failure.
    std::string LocalAddress(SocketId id) const;

    // Events posted to the loop and not yet delivered or dropped.
    std::size_t QueuedEvents() const;

    LookupId StartLookup(const std::string& host);
    // A cancelled lookup reports nothing.
    void CancelLookup(LookupId id);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
