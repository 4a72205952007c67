#pragma once
#include "core/MyObject.h"
#include "platform/SocketSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class EventLoop;
}

class TMysocket;

// Turns the platform's socket notifications into calls on the socket they belong to. One
// global instance (SocketHandler); every socket registers with it while it lives.
class TSocketHandler : public TMyObject, private platform::SocketEventSink {
public:
    explicit TSocketHandler(platform::EventLoop& loop);

    void Add(TMysocket* socket);
    void Remove(TMysocket* socket);
    platform::SocketSystem& System() { return *system_; }

    // A socket event; error is 0 or an errno value.
    void WMSocketEvent(platform::SocketId id, unsigned event, int error);
    void WMLookupDone(platform::LookupId id, const platform::LookupResult& result);

protected:
    ~TSocketHandler() override;

private:
    void SocketEventArrived(platform::SocketId id, platform::SocketEvent event, int error) override;
    void LookupDone(platform::LookupId id, const platform::LookupResult& result) override;
    TMysocket* find(platform::SocketId id) const;

    std::vector<TMysocket*> sockets_;
    std::unique_ptr<platform::SocketSystem> system_;
};

// The global handler, made on first use on the main loop. A machine that cannot make IPv4
// sockets ends the program here ("Failed to initialize socket").
TSocketHandler& SocketHandler();

// One IPv4 stream socket. Freed with FreeObject: a socket released inside one of its own
// events goes only after that event's handler has returned.
class TMysocket : public TMyObject {
public:
    using Event = std::function<void(TMysocket* sender)>;
    using ErrorEvent = std::function<void(TMysocket* sender, const std::string& text)>;

    Event OnRead;
    Event OnWrite;
    Event OnClose;
    Event OnConnect;
    ErrorEvent OnError;

    // The platform id of the open socket, 0 once it is closed.
    platform::SocketId Handle() const { return handle_; }
    platform::LookupId PendingLookup() const { return lookup_; }
    std::uint64_t BytesReceived() const { return received_; }
    std::uint64_t BytesSent() const { return sent_; }

    std::int32_t AvailableBytes() const;
    std::int32_t Receive(void* buffer, std::int32_t size);
    std::int32_t Send(const void* data, std::int32_t len);
    std::string LocalAddress() const;

    virtual void Shutdown();
    virtual void Close() = 0;
    virtual void ConnectTo(std::uint32_t address) = 0;
    virtual void DoClose() = 0;
    virtual void DoConnect() = 0;
    virtual void DoRead() = 0;
    virtual void DoWrite() = 0;
    virtual void DoAccept() = 0;
    virtual void DoError(const std::string& text) = 0;

protected:
    TMysocket();
    ~TMysocket() override;

    platform::SocketSystem& system() const;
    // Set when the system gave no socket; the owner hears of it at Connect, once its
    // events are bound.
    std::string creationError_;
    platform::LookupId lookup_ = 0;
    platform::SocketId handle_ = 0;

private:
    std::uint64_t received_ = 0;
    std::uint64_t sent_ = 0;
};

class TMyclientsocket : public TMysocket {
public:
    TMyclientsocket() = default;

    // Host is a dotted address or a name to look up.
    virtual void Connect(const std::string& host, std::uint16_t port);
    std::uint16_t Port() const { return port_; }

    void Close() override;
    // address in host byte order.
    void ConnectTo(std::uint32_t address) override;
    void DoClose() override;
    void DoConnect() override;
    void DoRead() override;
    void DoWrite() override;
    void DoAccept() override;
    void DoError(const std::string& text) override;

protected:
    ~TMyclientsocket() override;

private:
    std::uint16_t port_ = 0;
};

// Four dot-separated whole numbers at the front (parts after the fourth are not looked at).
bool IsDottedAddress(const std::string& host);
