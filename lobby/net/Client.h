#pragma once
#include "core/MyMem.h"
#include "core/MyObject.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMyTimer;
class TMyclientsocket;

// ---- Wire framing --------------------------------------------------------------------------

// Messages longer than this travel as one compressed block.
constexpr std::int32_t kLongestFramedMessage = 30000;
// A compressed block that claims to expand beyond this is refused: a peer must not make us
// allocate at will.
constexpr std::int32_t kLargestBlockMessage = 16 * 1024 * 1024;
// A session number or resume reply is a decimal number; this many bytes without the end
// byte mean the stream is not what it claims to be.
constexpr std::int32_t kLongestControlText = 32;
// The most one frame may take on the wire: a compressed block's header and a zlib stream of
// stored blocks for the largest content.
constexpr std::int32_t kLargestFrameBytes = 9 + kLargestBlockMessage + kLargestBlockMessage / 8 + 1024;
// While a message is being handled (its handler may wait in a nested loop for as long as a
// box stays open), reading stops once the receive buffer holds this much, so that TCP
// makes a server that keeps sending wait instead of the buffer growing.
constexpr std::int32_t kReceiveHoldBytes = kLargestFrameBytes + 1024 * 1024;
// The most one read event takes from the socket; more waits for the next one.
constexpr std::int32_t kLargestRead = 4 * 1024 * 1024;
// In acknowledged mode, sent bytes the server has not acknowledged beyond this (the largest
// frame and what may be on its way) mean a server that does not acknowledge: the session
// ends with a data error instead of the send buffer growing for ever.
constexpr std::int32_t kUnacknowledgedLimit = kLargestFrameBytes + 8 * 1024 * 1024;

enum class FrameStatus {
    Frame,       // text holds the frame; the cursor is past it
    Incomplete,  // more bytes are needed; the cursor has not moved
    Skipped,     // an empty message; the cursor is past it and text is empty
    Malformed,   // the stream cannot be cut; error names the fault, the cursor has not moved
};

// Cuts one frame at the buffer's cursor: a message (expanded when it came compressed), or
// one of the connection's control texts ("{", "|", the byte 127, "}" or "~" with digits and
// the byte 1).
FrameStatus ReadFrame(TMymem& buffer, std::string& text, std::string& error);

// Appends one message of len > 0 bytes at the buffer's cursor, framed: one header byte for
// up to 128 bytes, two up to 30000, a compressed block beyond. The cursor ends behind it.
void WriteFrame(TMymem& buffer, const void* data, std::int32_t len);

// ---- The connection ------------------------------------------------------------------------

// The slot of the message handler, called once for every message. A handler may replace or
// clear the slot while it runs (a lobby stage handing the connection on to the next one);
// the closure it replaced then stays alive, where it was, until the call that runs it has
// returned. So a message is handed on without copying the handler.
class TMessageSlot {
public:
    using Handler = std::function<void(TMyclientsocket* sender, const std::string& message)>;

    TMessageSlot() = default;
    TMessageSlot(const TMessageSlot&) = delete;
    TMessageSlot& operator=(const TMessageSlot&) = delete;

    TMessageSlot& operator=(Handler handler);
    explicit operator bool() const { return handler_ != nullptr; }

    void operator()(TMyclientsocket* sender, const std::string& message) {
        if (!handler_) return;
        const Running running(*this);
        (*handler_)(sender, message);
    }

private:
    struct Running {
        explicit Running(TMessageSlot& s) : slot(s) { ++slot.running_; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running() {
            if (--slot.running_ == 0 && !slot.replaced_.empty()) slot.replaced_.clear();
        }
        TMessageSlot& slot;
    };

    // On the heap, so that the closure does not move when the slot changes.
    std::unique_ptr<Handler> handler_;
    std::vector<std::unique_ptr<Handler>> replaced_;  // replaced while a call ran
    std::int32_t running_ = 0;
};

// One framed TCP connection: batching, compressed blocks, the challenge handshake, byte
// acknowledgements with resume after a drop, keep-alive, the server clock, orderly close and
// optional scrambling. Create with new, free with FreeObject: every event is fired with the
// client locked, so a handler may free it.
//
// The handshake constant and any scrambling keys come from the owner's settings; the
// connection has no value of its own for them.
class TClient : public TMyObject {
public:
    enum State : std::uint8_t {
        Closed = 0,
        Connecting = 1,
        Handshake = 2,
        Connected = 3,
        Reconnecting = 4,
        ResumeRequested = 5,
    };

    // Senders are the client socket in use at the time, not the connection.
    using Event = std::function<void(TMyclientsocket* sender)>;
    using MessageEvent = TMessageSlot::Handler;
    using ErrorEvent = std::function<void(TMyclientsocket* sender, const std::string& text)>;
    using DataErrorEvent =
        std::function<void(TMyclientsocket* sender, const std::string& errorText, const std::string& message)>;

    TMessageSlot OnMessage;
    Event OnConnected;
    Event OnDisconnected;
    ErrorEvent OnError;
    DataErrorEvent OnDataError;
    Event OnReconnecting;
    // The server took the resume: the session goes on where the drop left it.
    Event OnResumed;

    TClient();

    // Opens the connection. Without noWait it pumps the main loop until the handshake has
    // succeeded or failed, the client was freed or the main loop was asked to end. With retry a failed attempt is followed
    // by the next one, 5 seconds after the previous one began.
    virtual void Open(bool noWait, bool retry);
    // Orderly close by the owner.
    void Close();

    void SetHost(const std::string& host) { host_ = host; }
    const std::string& GetHost() const { return host_; }
    void SetPort(std::uint16_t port) { port_ = port; }
    // Alternative ports: until one handshake has succeeded, each attempt takes the next one.
    void SetPorts(const std::vector<std::uint16_t>& ports) { ports_ = ports; }
    const std::vector<std::uint16_t>& GetPorts() const { return ports_; }
    std::uint16_t GetPort() const { return port_; }

    void SetVariant(std::uint8_t variant) { variant_ = variant; }
    std::uint8_t GetVariant() const { return variant_; }
    void SetAcknowledged(bool on) { acknowledged_ = on; }
    bool GetAcknowledged() const { return acknowledged_; }
    void SetHandshakeConstant(std::uint32_t value) { handshakeConstant_ = value; }
    // Scrambling of both directions. Both keys start again at each new session; the send
    // key also at each resume request.
    void SetScrambling(bool on, std::uint32_t sendKey, std::uint32_t receiveKey);
    bool IsResumable() const { return acknowledged_ && sessionEstablished_; }

    void SendText(const std::string& message);
    void SendData(const void* data, std::int32_t len);
    void Flush();
    void FlushNow();
    void SetSendDelay(std::int32_t milliseconds);
    std::int32_t GetSendDelay() const;
    std::int32_t UnreadBytes() const { return receive_.Remaining(); }
    std::int32_t UnsentBytes() const { return send_.Remaining(); }

    void SetTimeSync(bool on);
    bool GetTimeSync() const { return timeSync_; }
    void RequestTime();
    // The server's clock in milliseconds.
    std::int64_t ServerTime() const;
    std::int64_t ServerOffset() const { return serverOffset_; }
    std::int64_t LastSynchronisation() const { return lastSync_; }
    std::int32_t ClockSamples() const { return sampleCount_; }

    std::uint8_t GetState() const { return state_; }
    bool SessionEstablished() const { return sessionEstablished_; }
    bool ConnectedOnce() const { return connectedOnce_; }
    std::int32_t ReconnectCount() const { return reconnectCount_; }
    std::uint64_t SentTotal() const { return sentTotal_; }
    std::uint64_t ReceivedTotal() const { return receivedTotal_; }
    std::uint32_t ReceivedSinceAck() const { return receivedSinceAck_; }
    std::uint32_t SessionNumber() const { return session_; }
    std::uint32_t RoundTrip() const { return roundTrip_; }
    TMyclientsocket* Socket() const { return socket_; }
    // A connect attempt waits for the spacing between attempts to run out.
    bool AttemptPending() const;
    // A read event was left unanswered while a message is being handled and the receive
    // buffer is full; the read follows once the handling is done.
    bool ReadHeld() const { return readHeld_; }
    // The hold and the most one read event takes; tests make them small so that a flood which
    // shows the hold stays small.
    void SetReadLimits(std::int32_t holdBytes, std::int32_t largestRead) {
        receiveHold_ = holdBytes;
        largestRead_ = largestRead;
    }
    // The send buffer, acknowledged bytes first, its cursor at the first unsent byte.
    const TMymem& SendBuffer() const { return send_; }

    // Timer handlers. The handshake timer also waits for the reply to a resume request.
    void KeepAlive();
    void HandshakeTimeout();

protected:
    ~TClient() override;

private:
    // Every operation that can fire an event answers whether the client was released
    // meanwhile; the caller must then return without touching it.
    [[nodiscard]] bool Connect();
    [[nodiscard]] bool Attempt();
    void NewSocket();
    // The socket goes with every event handler cut: it may outlive us by the rest of an event
    // it is handling.
    void DropSocket();
    [[nodiscard]] bool Reconnect(bool afterRefusedResume);
    [[nodiscard]] bool HandleError(TMyclientsocket* sender, const std::string& text);
    [[nodiscard]] bool CloseSocket();
    [[nodiscard]] bool FailHandshake();
    [[nodiscard]] bool ProcessInput();
    [[nodiscard]] bool ProcessFrames();
    [[nodiscard]] bool HandshakeReply();
    [[nodiscard]] bool ResumeReply();
    [[nodiscard]] bool StreamNotResumable();
    [[nodiscard]] bool FramingError(const std::string& error, const std::string& frame);
    [[nodiscard]] bool Deliver(const std::string& text);
    [[nodiscard]] bool DeliveryFailed(const std::exception_ptr& thrown, const std::string& text);
    [[nodiscard]] bool AcknowledgementsMissing();
    // taken counts the bytes read in this read event; filled tells whether this read took
    // all the room it had.
    [[nodiscard]] bool ReadAndProcess(std::int32_t& taken, bool& filled);
    void StartSession();
    void CountReceived(std::int32_t bytes);
    void Acknowledge();
    void ClockSample(const std::string& digits);
    void AppendControl(std::uint8_t byte);
    std::int32_t SendRaw(void* data, std::int32_t len);

    // Socket events.
    [[nodiscard]] bool SocketRead();
    void SocketWrite();
    void SocketConnected();
    [[nodiscard]] bool SocketClosed();
    [[nodiscard]] bool SocketError(const std::string& text);

    std::uint8_t variant_ = 0;
    std::uint8_t state_ = Closed;
    bool sessionEstablished_ = false;
    bool retry_ = false;
    bool noWait_ = false;
    bool acknowledged_ = false;
    bool processing_ = false;
    bool readHeld_ = false;
    std::int32_t receiveHold_ = kReceiveHoldBytes;
    std::int32_t largestRead_ = kLargestRead;
    bool unacknowledgedReported_ = false;
    std::int32_t reconnectCount_ = 0;
    std::string host_;
    std::uint16_t port_ = 0;
    std::vector<std::uint16_t> ports_;
    std::uint64_t sentTotal_ = 0;
    std::uint64_t receivedTotal_ = 0;
    std::uint32_t receivedSinceAck_ = 0;
    std::int32_t sendDelay_ = 0;
    bool scrambling_ = false;
    std::uint32_t sendKey_ = 0;
    std::uint32_t receiveKey_ = 0;
    std::uint32_t initialKey_ = 0;
    std::uint32_t initialReceiveKey_ = 0;
    std::uint32_t handshakeConstant_ = 0;
    std::int64_t serverOffset_ = 0;
    bool offsetKnown_ = false;
    bool timeSync_ = false;
    std::int64_t lastSync_ = 0;  // main-timer milliseconds
    std::uint32_t roundTrip_ = 0;
    std::uint32_t keepAliveSent_ = 0;
    TMyTimer* sendTimer_ = nullptr;
    TMyTimer* keepAliveTimer_ = nullptr;
    TMyTimer* handshakeTimer_ = nullptr;
    TMyTimer* pauseTimer_ = nullptr;  // the wait between two connect attempts
    std::int64_t lastAttempt_ = 0;
    std::int64_t requestTime_ = 0;
    std::int64_t samples_[5] = {};
    std::int32_t sampleCount_ = 0;
    TMymem send_;
    TMymem receive_;
    std::string frameText_;  // the message being handed on
    // Where the resume reply begins in the receive buffer while it has not come whole; -1
    // before the first read after the resume request, -2 when that read began otherwise.
    std::int32_t resumeAt_ = -1;
    std::uint32_t session_ = 0;
    TMyclientsocket* socket_ = nullptr;
    bool connectedOnce_ = false;
};

// The lobby connection: a TClient that knows how far its logon has come.
class Tnet : public TClient {
public:
    enum class TLogonState : std::uint8_t {
        NotAsked,  // the logon message has not gone out on this connection
        Asked,     // it has, and no reply came yet
        LoggedOn,  // the reply that logged it on came
    };
    TLogonState LogonState = TLogonState::NotAsked;

protected:
    ~Tnet() override = default;
};
