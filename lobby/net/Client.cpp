#include "lobby/net/Client.h"

#include "core/Exception.h"
#include "core/MyTimer.h"
#include "core/MyZip.h"
#include "lobby/net/MySocket.h"
#include "platform/EventLoop.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <limits>
#include <string_view>

namespace {

constexpr std::uint8_t kAcknowledgement = 127;
constexpr std::uint8_t kChallenge = 253;
constexpr std::uint8_t kGreeting = 253;
constexpr std::uint8_t kAcknowledgedGreeting = 252;
constexpr std::uint8_t kResumeRequest = 249;
constexpr std::int64_t kAttemptSpacing = 5000;
constexpr std::int64_t kResyncAfter = 60 * 60 * 1000;
constexpr std::int64_t kClockTolerance = 50;
constexpr std::uint32_t kAcknowledgeEvery = 1000;
// What one read asks the socket for at least (the largest single read permitting).
constexpr std::int32_t kReadChunk = 256 * 1024;
// The room the message text keeps between reads.
constexpr std::size_t kKeptTextRoom = 64 * 1024;

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The digits of a control text as a number; 0 when they are not one.
template <class T>
T numberOrZero(std::string_view digits) {
    T value{};
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return T{};
    return value;
}

// The bytes of a frame that could not be cut, for the error report: enough to recognise it.
std::string frameStart(const TMymem& buffer, std::int32_t at) {
    const std::int32_t n = std::min<std::int32_t>(buffer.GetSize() - at, 16);
    if (n <= 0) return {};
    return std::string(reinterpret_cast<const char*>(buffer.GetMemory() + at), static_cast<std::size_t>(n));
}

std::string dataErrorText(const std::string& error, const std::string& message) {
    const int code = message.empty() ? 0 : static_cast<std::uint8_t>(message[0]);
    return error + " - Error in processing data: {" + std::to_string(code) + "} " + message;
}

}  // namespace

// ---- Wire framing --------------------------------------------------------------------------

namespace {

// Every frame but a short message; apart from the hot path, whose frame stays small so.
[[gnu::noinline]] FrameStatus readOtherFrame(TMymem& buffer, std::string& text, std::string& error) {
    text.clear();
    const std::int32_t start = buffer.GetPosition();
    const std::int32_t available = buffer.Remaining();
    if (available <= 0) return FrameStatus::Incomplete;
    const std::uint8_t* p = buffer.GetMemory() + start;
    const std::uint8_t first = p[0];

    if (first == '{' || first == '|' || first == kAcknowledgement) {
        text.assign(1, static_cast<char>(first));
        buffer.SetPosition(start + 1);
        return FrameStatus::Frame;
    }
    if (first == '}' || first == '~') {
        const std::int32_t look = std::min(available - 1, kLongestControlText);
        const void* end = look > 0 ? std::memchr(p + 1, 1, static_cast<std::size_t>(look)) : nullptr;
        if (!end) {
            if (available - 1 >= kLongestControlText) {
                error = "Control text without end byte";
                return FrameStatus::Malformed;
            }
            return FrameStatus::Incomplete;
        }
        const auto length = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(end) - p + 1);
        text.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        buffer.SetPosition(start + length);
        return FrameStatus::Frame;
    }
    if (first == 'y') {
        if (available - 1 < 8) return FrameStatus::Incomplete;
        const std::uint32_t field = le32(p + 1);
        const std::uint32_t expanded = le32(p + 5);
        if (expanded > static_cast<std::uint32_t>(kLargestBlockMessage)) {
            error = "Compressed block too large (" + std::to_string(expanded) + " bytes)";
            return FrameStatus::Malformed;
        }
        // A zlib stream of stored blocks is the largest form of any content: a few bytes per
        // 64 KiB over the content itself.
        const std::uint64_t largestStream = std::uint64_t(expanded) + expanded / 8 + 1024;
        if (field < 4 || field - 4 > largestStream) {
            error = "Compressed block length fields inconsistent (" + std::to_string(field) + ", " +
                    std::to_string(expanded) + ")";
            return FrameStatus::Malformed;
        }
        const auto compressed = static_cast<std::int32_t>(field - 4);
        if (available - 9 < compressed) return FrameStatus::Incomplete;
        std::uint8_t none = 0;
        text.resize(expanded);
        const int result = InflateBuffer(p + 9, compressed, expanded ? static_cast<void*>(text.data()) : &none,
                                         static_cast<std::int32_t>(expanded));
        if (result != kZipStreamEnd) {
            text.clear();
            error = "Compressed block does not expand to its size (zlib " + std::to_string(result) + ")";
            return FrameStatus::Malformed;
        }
        buffer.SetPosition(start + 9 + compressed);
        return expanded == 0 ? FrameStatus::Skipped : FrameStatus::Frame;
    }

    std::int32_t header = 2;
    std::int32_t length;
    if (first >= 128) {
        header = 1;
        length = first - 127;
    } else if (first == 0) {
        error = "Frame header 0";
        return FrameStatus::Malformed;
    } else {
        if (available < 2) return FrameStatus::Incomplete;
        length = (first - 1) * 256 + p[1];
    }
    if (available - header < length) return FrameStatus::Incomplete;
    buffer.SetPosition(start + header + length);
    if (length == 0) return FrameStatus::Skipped;
    text.assign(reinterpret_cast<const char*>(p + header), static_cast<std::size_t>(length));
    return FrameStatus::Frame;
}

// The common case: a message behind its one or two header bytes, there whole. Answers its
// header and length.
inline bool shortMessage(const std::uint8_t* p, std::int32_t available, std::int32_t& header, std::int32_t& length) {
    if (available < 2) return false;  // a message of one byte is no common case
    const std::uint8_t first = p[0];
    if (first >= 128) {
        header = 1;
        length = first - 127;
    } else if (first > 0 && first < 'y') {  // below every control byte
        header = 2;
        length = (first - 1) * 256 + p[1];
        if (length == 0) return false;
    } else {
        return false;
    }
    return available - header >= length;
}

// A message into the loop's string. One no longer than the string is now takes the room
// the string has, without the general assignment's checks.
inline void copyMessage(std::string& text, const std::uint8_t* p, std::int32_t length) {
    const auto n = static_cast<std::size_t>(length);
    if (n <= text.size()) {
        text.resize(n);
        std::memcpy(text.data(), p, n);
    } else {
        text.assign(reinterpret_cast<const char*>(p), n);
    }
}

}  // namespace

FrameStatus ReadFrame(TMymem& buffer, std::string& text, std::string& error) {
    const std::int32_t start = buffer.GetPosition();
    std::int32_t header = 0;
    std::int32_t length = 0;
    if (shortMessage(buffer.GetMemory() + start, buffer.GetSize() - start, header, length)) {
        text.assign(reinterpret_cast<const char*>(buffer.GetMemory() + start + header), static_cast<std::size_t>(length));
        buffer.SetPosition(start + header + length);
        return FrameStatus::Frame;
    }
    return readOtherFrame(buffer, text, error);
}

void WriteFrame(TMymem& buffer, const void* data, std::int32_t len) {
    if (len <= 0) return;
    buffer.SetPosition(buffer.GetSize());
    if (len > kLongestFramedMessage) {
        const std::int32_t at = buffer.GetPosition();
        buffer.Fill(0, 9);
        const int compressed = DeflateToMem(data, len, buffer, 0);
        if (compressed < 0) {
            buffer.SetSize(at);
            throw Exception("Compressing a message of " + std::to_string(len) + " bytes failed (zlib " +
                            std::to_string(compressed) + ")");
        }
        const std::int32_t end = buffer.GetPosition();
        buffer.SetPosition(at);
        buffer.WriteByte('y');
        buffer.WriteInt(static_cast<std::uint32_t>(compressed) + 4);
        buffer.WriteInt(static_cast<std::uint32_t>(len));
        buffer.SetPosition(end);
    } else if (len <= 128) {
        buffer.WriteByte(static_cast<std::uint8_t>(len + 127));
        buffer.WriteBuffer(data, len);
    } else {
        buffer.WriteByte(static_cast<std::uint8_t>(len / 256 + 1));
        buffer.WriteByte(static_cast<std::uint8_t>(len % 256));
        buffer.WriteBuffer(data, len);
    }
}

// ---- The connection ------------------------------------------------------------------------

namespace {

// Fires one of the owner's events with the client locked. What the handler throws is
// reported and goes no further: the connection must stay consistent whatever its owner does.
template <class F>
[[nodiscard]] bool fire(TMyObject& client, F&& call) {
    CallGuard guard(client);
    try {
        call();
    } catch (...) {
        platform::ReportCallbackError("connection event", std::current_exception());
    }
    return guard.unlock();
}

}  // namespace

TMessageSlot& TMessageSlot::operator=(Handler handler) {
    std::unique_ptr<Handler> next = handler ? std::make_unique<Handler>(std::move(handler)) : nullptr;
    if (running_ > 0 && handler_) replaced_.push_back(std::move(handler_));
    handler_ = std::move(next);
    return *this;
}

TClient::TClient() {
    keepAliveTimer_ = new TMyTimer();
    keepAliveTimer_->SetInterval(60000);
    keepAliveTimer_->OnTimer = [this](TMyTimer*) { KeepAlive(); };
    handshakeTimer_ = new TMyTimer();
    handshakeTimer_->SetInterval(30000);
    handshakeTimer_->OnTimer = [this](TMyTimer*) { HandshakeTimeout(); };
}

TClient::~TClient() {
    FreeObject(sendTimer_);
    FreeObject(keepAliveTimer_);
    FreeObject(handshakeTimer_);
    FreeObject(pauseTimer_);
    DropSocket();
}

void TClient::DropSocket() {
    if (!socket_) return;
    socket_->OnRead = nullptr;
    socket_->OnWrite = nullptr;
    socket_->OnConnect = nullptr;
    socket_->OnClose = nullptr;
    socket_->OnError = nullptr;
    FreeObject(socket_);
    socket_ = nullptr;
}

void TClient::SetScrambling(bool on, std::uint32_t sendKey, std::uint32_t receiveKey) {
    scrambling_ = on;
    sendKey_ = sendKey;
    initialKey_ = sendKey;
    receiveKey_ = receiveKey;
    initialReceiveKey_ = receiveKey;
}

void TClient::Open(bool noWait, bool retry) {
    state_ = Connecting;
    sessionEstablished_ = false;
    roundTrip_ = 0;
    noWait_ = noWait;
    retry_ = retry;
    send_.Clear();
    receive_.Clear();
    resumeAt_ = -1;
    readHeld_ = false;
    keepAliveTimer_->SetEnabled(false);
    handshakeTimer_->SetEnabled(false);
    if (sendTimer_) sendTimer_->SetEnabled(false);
    if (pauseTimer_) pauseTimer_->SetEnabled(false);
    lastAttempt_ = 0;
    {
        CallGuard guard(*this);
        (void)Connect();
        if (guard.unlock() || noWait) return;
    }
    platform::EventLoop& loop = platform::MainLoop();
    // A program that is ending does not wait for its connection.
    while ((state_ == Connecting || state_ == Handshake) && !loop.QuitRequested()) {
        CallGuard guard(*this);
        loop.PumpOnce(true);
        if (guard.unlock()) return;
    }
}

bool TClient::Connect() {
    if (pauseTimer_ && pauseTimer_->GetEnabled()) return false;  // the next attempt is already due
    const std::int64_t now = GetMilliseconds();
    if (lastAttempt_ != 0 && lastAttempt_ <= now && now - lastAttempt_ < kAttemptSpacing) {
        // A timer, not a wait: this runs inside socket events, which must return.
        if (!pauseTimer_) {
            pauseTimer_ = new TMyTimer();
            pauseTimer_->OnTimer = [this](TMyTimer* timer) {
                timer->SetEnabled(false);
                (void)Attempt();
            };
        }
        pauseTimer_->SetInterval(kAttemptSpacing - (now - lastAttempt_));
        pauseTimer_->SetEnabled(true);
        return false;
    }
    return Attempt();
}

bool TClient::AttemptPending() const { return pauseTimer_ && pauseTimer_->GetEnabled(); }

bool TClient::Attempt() {
    if (state_ != Connecting && state_ != Reconnecting) return false;
    lastAttempt_ = GetMilliseconds();
    NewSocket();
    if (!ports_.empty() && !connectedOnce_) {
        port_ = ports_.front();
        ports_.erase(ports_.begin());
        ports_.push_back(port_);
    }
    TMyclientsocket* socket = socket_;
    CallGuard guard(*this);
    socket->Connect(host_, port_);
    return guard.unlock();
}

void TClient::NewSocket() {
    DropSocket();
    readHeld_ = false;  // the new socket brings its own read events
    socket_ = new TMyclientsocket();
    socket_->OnRead = [this](TMysocket*) { (void)SocketRead(); };
    socket_->OnWrite = [this](TMysocket*) { SocketWrite(); };
    socket_->OnConnect = [this](TMysocket*) { SocketConnected(); };
    socket_->OnClose = [this](TMysocket*) { (void)SocketClosed(); };
    socket_->OnError = [this](TMysocket*, const std::string& text) { (void)SocketError(text); };
}

void TClient::Close() {
    if (!socket_ || state_ == Closed) return;
    handshakeTimer_->SetEnabled(false);
    if (pauseTimer_) pauseTimer_->SetEnabled(false);
    if (IsResumable()) {
        acknowledged_ = false;
        if (state_ == Connected) {
            // The close byte must leave now, not with a delayed flush that state 0 would stop.
            if (sendTimer_) sendTimer_->SetEnabled(false);
            AppendControl('|');
            SocketWrite();
            state_ = Closed;
            if (send_.Remaining() == 0) {
                // The server closes the connection; what it still sends is read and dropped.
                socket_->Shutdown();
                return;
            }
        }
    }
    state_ = Closed;
    CallGuard guard(*this);
    (void)CloseSocket();
}

bool TClient::CloseSocket() {
    if (!socket_) return false;
    CallGuard guard(*this);
    if (socket_->Handle() == 0) {
        (void)SocketClosed();  // closed already: carry on as its close event would have
    } else {
        socket_->Close();
    }
    return guard.unlock();
}

void TClient::SendText(const std::string& message) {
    if (message.empty()) return;
    SendData(message.data(), static_cast<std::int32_t>(message.size()));
}

void TClient::SendData(const void* data, std::int32_t len) {
    if (len <= 0 || state_ == Closed) return;
    const std::int32_t unsent = send_.GetPosition();
    WriteFrame(send_, data, len);
    send_.SetPosition(unsent);
    if (!sendTimer_) {
        SocketWrite();
    } else if (UnsentBytes() > 1200) {
        SocketWrite();
    } else if (!sendTimer_->GetEnabled()) {
        sendTimer_->SetInterval(sendDelay_);
        sendTimer_->SetEnabled(true);
    } else {
        sendTimer_->SetInterval(sendDelay_);
    }
}

void TClient::Flush() { SocketWrite(); }

void TClient::FlushNow() {
    if (sendTimer_) sendTimer_->SetEnabled(false);
    SocketWrite();
}

void TClient::SetSendDelay(std::int32_t milliseconds) {
    if (milliseconds <= 0) {
        FreeObject(sendTimer_);
        sendTimer_ = nullptr;
        sendDelay_ = 0;
        return;
    }
    sendDelay_ = milliseconds;
    if (!sendTimer_) {
        sendTimer_ = new TMyTimer();
        sendTimer_->OnTimer = [this](TMyTimer* timer) {
            timer->SetEnabled(false);
            SocketWrite();
        };
    }
    sendTimer_->SetInterval(milliseconds);
}

std::int32_t TClient::GetSendDelay() const { return sendTimer_ ? sendDelay_ : 0; }

std::int32_t TClient::SendRaw(void* data, std::int32_t len) {
    if (!socket_ || len <= 0) return 0;
    if (!scrambling_) return socket_->Send(data, len);
    XorBuffer(sendKey_, data, len);
    const std::int32_t sent = socket_->Send(data, len);
    XorBuffer(sendKey_, data, len);
    // Only what the socket took is on the wire; the rest goes again with the key it will
    // meet then.
    sendKey_ = RotateKey(sendKey_, sent);
    return sent;
}

void TClient::AppendControl(std::uint8_t byte) {
    const std::int32_t unsent = send_.GetPosition();
    send_.SetPosition(send_.GetSize());
    send_.WriteByte(byte);
    send_.SetPosition(unsent);
}

void TClient::SocketWrite() {
    if (!socket_ || send_.GetSize() == 0 || state_ != Connected) return;
    if (sendTimer_ && sendTimer_->GetEnabled()) {
        sendTimer_->SetInterval(1);
        return;
    }
    const std::int32_t at = send_.GetPosition();
    const std::int32_t pending = send_.GetSize() - at;
    if (pending > 0) {
        const std::int32_t sent = SendRaw(send_.GetMemory() + at, pending);
        send_.SetPosition(at + sent);
        sentTotal_ += static_cast<std::uint64_t>(sent);
    }
    if (!acknowledged_ && send_.Remaining() == 0) send_.Clear();
    if (acknowledged_ && send_.GetPosition() > kUnacknowledgedLimit && !unacknowledgedReported_) {
        unacknowledgedReported_ = true;
        // From the loop, not from here: this runs inside the owner's own calls (SendText),
        // which must not see the connection go under them.
        platform::MainLoop().Post([link = TMyLink<TClient>(this)] {
            if (TClient* client = link.Get()) (void)client->AcknowledgementsMissing();
        });
    }
}

bool TClient::AcknowledgementsMissing() {
    unacknowledgedReported_ = false;
    if (!acknowledged_ || send_.GetPosition() <= kUnacknowledgedLimit) return false;  // caught up meanwhile
    // Without the server's count of what it holds the stream can no longer be resumed.
    acknowledged_ = false;
    const std::string error =
        "Server does not acknowledge (" + std::to_string(send_.GetPosition()) + " bytes sent unacknowledged)";
    if (fire(*this, [&] {
            if (const DataErrorEvent handler = OnDataError) handler(socket_, error, std::string());
        }))
        return true;
    return HandleError(socket_, dataErrorText(error, std::string()));
}

void TClient::SocketConnected() {
    if (state_ == Reconnecting) {
        state_ = ResumeRequested;
        resumeAt_ = -1;
        if (scrambling_) sendKey_ = initialKey_;
        std::string request(1, static_cast<char>(kResumeRequest));
        request += std::to_string(session_);
        request += '\1';
        request += std::to_string(receivedTotal_);
        request += '\1';
        (void)SendRaw(request.data(), static_cast<std::int32_t>(request.size()));
        // A server that takes the connection and never answers must not hold the session
        // in its reconnect for ever: the reply has as long as a handshake's.
        handshakeTimer_->SetEnabled(true);
        return;
    }
    if (state_ != Connecting) return;  // a connect that completes after the client was closed
    state_ = Handshake;
    // A new session: the totals count its stream only, which is what the server counts and
    // what a later resume must agree on.
    receive_.Clear();
    sentTotal_ = 0;
    receivedTotal_ = 0;
    receivedSinceAck_ = 0;
    session_ = 0;
    // A fresh connection is a fresh stream for the server's keys as well.
    sendKey_ = initialKey_;
    receiveKey_ = initialReceiveKey_;
    std::uint8_t greeting = acknowledged_ ? kAcknowledgedGreeting : kGreeting;
    sentTotal_ += static_cast<std::uint64_t>(SendRaw(&greeting, 1));
    handshakeTimer_->SetEnabled(true);
}

bool TClient::SocketRead() {
    // A read that filled its room most likely left more in the socket: it is read in this
    // same event, up to the largest read, rather than after another poll and loop turn.
    TMyclientsocket* const reading = socket_;
    std::int32_t taken = 0;
    for (;;) {
        bool filled = false;
        if (ReadAndProcess(taken, filled)) return true;
        if (filled && taken < largestRead_ && socket_ == reading && !readHeld_) continue;
        // A read held back while a message was handled is made up for once the handling
        // (further up this call, or in this one) is done.
        if (!readHeld_ || processing_) return false;
        readHeld_ = false;
        taken = 0;  // a read of its own, as the event it makes up for would have been
    }
}

bool TClient::ReadAndProcess(std::int32_t& taken, bool& filled) {
    filled = false;
    if (!socket_) return false;
    if (state_ == Closed) {
        // After an orderly close the server's last bytes are of no use, but they must be read
        // for its close to be reported and the socket to go.
        char scratch[4096];
        std::int32_t left = socket_->AvailableBytes();
        std::int32_t got;
        do {
            got = socket_->Receive(scratch, sizeof scratch);  // at least once: it asks for the next event
            left -= got;
        } while (got > 0 && left > 0);
        return false;
    }
    if (state_ != Handshake && state_ != Connected && state_ != ResumeRequested) return false;
    // Bytes read inside a handler's nested wait only wait in the buffer; past this much they
    // wait in the socket instead, and the server's sends wait with them.
    if (processing_ && receive_.GetSize() > receiveHold_) {
        readHeld_ = true;
        return false;
    }
    // Straight into the buffer's free room, without asking the socket first how much it
    // holds: what does not fit comes with the next read event. The room is kept small
    // enough for the buffer to stay in cache while messages are cut from it.
    const std::int32_t before = receive_.GetSize();
    const std::int32_t chunk = std::min(largestRead_, kReadChunk);
    if (receive_.GetCapacity() - before < chunk) {
        // Twice what is needed, so that a buffer that keeps growing is not moved at every read.
        const std::int64_t room = 2 * (static_cast<std::int64_t>(before) + chunk);
        receive_.Reserve(static_cast<std::int32_t>(std::min<std::int64_t>(room, std::numeric_limits<std::int32_t>::max())));
        if (receive_.GetCapacity() - before < chunk) receive_.Reserve(before + chunk);
    }
    const std::int32_t room = std::min(receive_.GetCapacity() - before, largestRead_ - taken);
    const std::int32_t got = socket_->Receive(receive_.GetMemory() + before, room);
    if (got > 0) {
        taken += got;
        filled = got == room;
        receive_.SetSize(before + got);
        if (scrambling_) {
            XorBuffer(receiveKey_, receive_.GetMemory() + before, got);
            receiveKey_ = RotateKey(receiveKey_, got);
        }
    }
    switch (state_) {
        case Handshake:
            if (HandshakeReply()) return true;
            break;
        case ResumeRequested:
            if (resumeAt_ == -1 && got > 0) resumeAt_ = receive_.GetByte(before) == '}' ? before : -2;
            if (resumeAt_ >= 0 && ResumeReply()) return true;
            break;
        case Connected:
            CountReceived(got);
            break;
        default:
            break;
    }
    if (!processing_ && (state_ == Connected || state_ == ResumeRequested)) return ProcessInput();
    return false;
}

bool TClient::HandshakeReply() {
    if (receive_.Remaining() == 0) return false;
    if (receive_.GetByte(receive_.GetPosition()) != kChallenge) {
        handshakeTimer_->SetEnabled(false);
        return FailHandshake();
    }
    if (receive_.Remaining() < 5) return false;  // the rest of the challenge is on its way
    handshakeTimer_->SetEnabled(false);
    (void)receive_.ReadByte();
    const std::uint32_t answer = receive_.ReadInt() ^ handshakeConstant_;
    std::uint8_t reply[5] = {acknowledged_ ? kAcknowledgedGreeting : kGreeting, static_cast<std::uint8_t>(answer),
                             static_cast<std::uint8_t>(answer >> 8), static_cast<std::uint8_t>(answer >> 16),
                             static_cast<std::uint8_t>(answer >> 24)};
    sentTotal_ += static_cast<std::uint64_t>(SendRaw(reply, 5));
    state_ = Connected;
    connectedOnce_ = true;
    // What came behind the challenge is the start of the session's stream.
    CountReceived(receive_.Remaining());
    if (fire(*this, [&] {
            if (const Event handler = OnConnected) handler(socket_);
        }))
        return true;
    if (state_ == Connected) StartSession();
    return false;
}

bool TClient::FailHandshake() {
    receive_.Clear();
    if (retry_) {
        state_ = Connecting;
        if (CloseSocket()) return true;
        return Connect();
    }
    state_ = Closed;
    return CloseSocket();
}

void TClient::StartSession() {
    sessionEstablished_ = true;
    keepAliveTimer_->SetEnabled(true);
    KeepAlive();
    if (timeSync_) RequestTime();
}

bool TClient::ResumeReply() {
    const std::int32_t size = receive_.GetSize();
    const std::uint8_t* memory = receive_.GetMemory();
    const std::int32_t look = size - resumeAt_ - 1;
    const void* end = look > 0 ? std::memchr(memory + resumeAt_ + 1, 1, static_cast<std::size_t>(look)) : nullptr;
    if (!end) {
        if (look >= kLongestControlText) return FramingError("Resume reply without end byte", frameStart(receive_, resumeAt_));
        return false;  // the rest of the reply is on its way
    }
    const auto endAt = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(end) - memory);
    const std::string digits(reinterpret_cast<const char*>(memory + resumeAt_ + 1),
                             static_cast<std::size_t>(endAt - resumeAt_ - 1));
    const std::int32_t cursor = receive_.GetPosition();
    receive_.SetPosition(resumeAt_);
    receive_.Delete(endAt - resumeAt_ + 1);
    receive_.SetPosition(cursor);
    const std::int32_t following = receive_.GetSize() - resumeAt_;
    resumeAt_ = -1;
    handshakeTimer_->SetEnabled(false);
    state_ = Connected;
    CountReceived(following);

    const auto held = numberOrZero<std::uint64_t>(digits);
    // The server can only hold bytes that were sent and that we still keep.
    if (held > sentTotal_ || sentTotal_ - held > static_cast<std::uint64_t>(send_.GetPosition()))
        return StreamNotResumable();
    send_.SetPosition(send_.GetPosition() - static_cast<std::int32_t>(sentTotal_ - held));
    sentTotal_ = held;
    SocketWrite();
    return fire(*this, [&] {
        if (const Event handler = OnResumed) handler(socket_);
    });
}

void TClient::CountReceived(std::int32_t bytes) {
    if (bytes <= 0) return;
    receivedTotal_ += static_cast<std::uint64_t>(bytes);
    if (!acknowledged_) return;
    receivedSinceAck_ += static_cast<std::uint32_t>(bytes);
    while (receivedSinceAck_ > kAcknowledgeEvery) {
        AppendControl(kAcknowledgement);
        receivedSinceAck_ -= kAcknowledgeEvery;
    }
}

bool TClient::StreamNotResumable() {
    acknowledged_ = false;
    processing_ = false;
    return CloseSocket();
}

bool TClient::FramingError(const std::string& error, const std::string& frame) {
    // Past a frame that cannot be cut the stream has no known boundaries left: neither the
    // rest of it nor a resume at its end can be trusted.
    acknowledged_ = false;
    receive_.Clear();
    if (fire(*this, [&] {
            if (const DataErrorEvent handler = OnDataError) handler(socket_, error, frame);
        }))
        return true;
    return HandleError(socket_, dataErrorText(error, frame));
}

// Every message goes through here, so it is kept inline in the loop that cuts them.
[[gnu::always_inline]] inline bool TClient::Deliver(const std::string& text) {
    // Called with the client locked (ProcessInput).
    std::exception_ptr failure;
    try {
        OnMessage(socket_, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ReleaseRequested()) return true;
    if (!failure) [[likely]]
        return false;
    return DeliveryFailed(failure, text);
}

bool TClient::ProcessInput() {
    // One lock for the whole run of messages rather than one per message: each handler's
    // release is seen at once, and the client goes when the run ends.
    CallGuard guard(*this);
    const bool released = ProcessFrames();
    return guard.unlock() || released;
}

bool TClient::ProcessFrames() {
    processing_ = true;
    // One text for every message of the session (this loop never runs nested): small
    // messages then cost no allocation each, nor each read. A large one's room is given
    // back when the loop ends, so that one big block is not held for the session.
    std::string& text = frameText_;
    struct GiveBackLargeRoom {
        std::string& text;
        ~GiveBackLargeRoom() {
            if (text.capacity() > kKeptTextRoom) std::string().swap(text);
        }
    } const giveBack{text};
    std::string error;
    while (state_ != Closed && receive_.Remaining() > 0) {
        if (state_ == ResumeRequested && resumeAt_ >= 0) break;  // the reply must be cut out first
        // Handlers that wait in nested loops can keep this loop going for a long time; the
        // handled front goes now and then, so that the buffer does not grow with the session.
        if (receive_.GetPosition() > 1000000 && receive_.GetPosition() > receive_.Remaining()) {
            const std::int32_t handled = receive_.GetPosition();
            receive_.SetPosition(0);
            receive_.Delete(handled);
        }
        const std::int32_t at = receive_.GetPosition();
        FrameStatus status = FrameStatus::Frame;
        try {
            std::int32_t header = 0;
            std::int32_t length = 0;
            if (shortMessage(receive_.GetMemory() + at, receive_.GetSize() - at, header, length)) [[likely]] {
                // Cut here rather than through ReadFrame: this is most of what a session receives.
                copyMessage(text, receive_.GetMemory() + at + header, length);
                receive_.SetPosition(at + header + length);
            } else {
                status = ReadFrame(receive_, text, error);
            }
        } catch (...) {
            error = CurrentExceptionMessage();
            status = FrameStatus::Malformed;
        }
        if (status != FrameStatus::Frame) [[unlikely]] {
            if (status == FrameStatus::Incomplete) break;
            if (status == FrameStatus::Skipped) continue;
            if (status == FrameStatus::Malformed) {
                processing_ = false;
                return FramingError(error, frameStart(receive_, at));
            }
        }
        const auto code = static_cast<std::uint8_t>(text[0]);
        const bool single = text.size() == 1;
        if (single && code == '{') {
            roundTrip_ = static_cast<std::uint32_t>(GetMilliseconds()) - keepAliveSent_;
            std::string answer = "z";
            answer += std::to_string(roundTrip_);
            SendText(answer);
        } else if (acknowledged_ && single && code == '|') {
            acknowledged_ = false;
            processing_ = false;
            return CloseSocket();
        } else if (acknowledged_ && single && code == kAcknowledgement) {
            if (send_.GetPosition() < static_cast<std::int32_t>(kAcknowledgeEvery)) return StreamNotResumable();
            const std::int32_t unsent = send_.GetPosition();
            send_.SetPosition(0);
            send_.Delete(kAcknowledgeEvery);
            send_.SetPosition(unsent - static_cast<std::int32_t>(kAcknowledgeEvery));
        } else if (acknowledged_ && code == '~') {
            session_ = numberOrZero<std::uint32_t>(std::string_view(text).substr(1, text.size() - 2));
        } else if (code == 'x') {
            ClockSample(text.substr(1));
        } else if (Deliver(text)) {
            return true;
        }
    }
    processing_ = false;
    if (state_ == ResumeRequested && resumeAt_ >= 0) return false;  // offsets into the buffer stay valid
    if (receive_.Remaining() == 0) {
        receive_.Clear();
    } else if (receive_.GetPosition() > 1000000 || (receive_.GetPosition() > 30000 && receive_.Remaining() < 100)) {
        const std::int32_t handled = receive_.GetPosition();
        receive_.SetPosition(0);
        receive_.Delete(handled);
    }
    return false;
}

bool TClient::DeliveryFailed(const std::exception_ptr& thrown, const std::string& text) {
    std::string failure;
    try {
        std::rethrow_exception(thrown);
    } catch (...) {
        failure = CurrentExceptionMessage();
    }
    if (fire(*this, [&] {
            if (const DataErrorEvent handler = OnDataError) handler(socket_, failure, text);
        }))
        return true;
    return HandleError(socket_, dataErrorText(failure, text));
}

bool TClient::HandleError(TMyclientsocket* sender, const std::string& text) {
    if (OnError && !IsResumable()) {
        if (fire(*this, [&] {
                if (const ErrorEvent handler = OnError) handler(sender, text);
            }))
            return true;
    }
    if (IsResumable()) return CloseSocket();  // its close event begins the reconnect
    CallGuard guard(*this);
    Close();
    return guard.unlock();
}

bool TClient::SocketClosed() {
    handshakeTimer_->SetEnabled(false);
    switch (state_) {
        case Reconnecting:
            return Connect();
        case Connected:
        case ResumeRequested: {
            const bool refusedResume = state_ == ResumeRequested;
            // A reply cut off by the drop belongs to the failed attempt, not to the stream.
            if (refusedResume && resumeAt_ >= 0) receive_.SetSize(resumeAt_);
            resumeAt_ = -1;
            state_ = Closed;
            if (IsResumable()) return Reconnect(refusedResume);
            return fire(*this, [&] {
                if (const Event handler = OnDisconnected) handler(socket_);
            });
        }
        case Handshake:
            return FailHandshake();
        default:
            return false;
    }
}

bool TClient::Reconnect(bool afterRefusedResume) {
    state_ = Reconnecting;
    ++reconnectCount_;
    if (fire(*this, [&] {
            if (const Event handler = OnReconnecting) handler(socket_);
        }))
        return true;
    if (state_ != Reconnecting) return false;
    // The first attempt after a drop goes at once; after a refused resume the spacing holds,
    // or a server that keeps refusing would be asked again and again without pause.
    if (!afterRefusedResume) lastAttempt_ = 0;
    return Connect();
}

bool TClient::SocketError(const std::string& text) {
    handshakeTimer_->SetEnabled(false);
    if (state_ == Closed) return CloseSocket();  // a closed client stays silent
    if (state_ == Connecting) {
        if (retry_) return Connect();
        state_ = Closed;
    }
    return HandleError(socket_, text);
}

void TClient::KeepAlive() {
    if (state_ != Connected) return;
    AppendControl('{');
    SocketWrite();
    keepAliveSent_ = static_cast<std::uint32_t>(GetMilliseconds());
    if (timeSync_ && GetMilliseconds() - lastSync_ > kResyncAfter) {
        SetTimeSync(false);
        SetTimeSync(true);
    }
}

void TClient::HandshakeTimeout() {
    handshakeTimer_->SetEnabled(false);
    if (state_ != Handshake && state_ != ResumeRequested) return;
    CallGuard guard(*this);
    // The deadline's tick and the answer can come in one turn of the loop, the tick first
    // (a loop held up by a busy machine serves both at once): what arrived in time is read
    // before the deadline is judged.
    if (socket_ && socket_->AvailableBytes() > 0) {
        CallGuard reading(*socket_);
        (void)SocketRead();
    }
    if (ReleaseRequested()) return;
    if (state_ == Handshake) {
        (void)FailHandshake();
    } else if (state_ == ResumeRequested) {
        // As a refused resume: the next attempt follows, spaced from this one.
        (void)CloseSocket();
    }
}

void TClient::SetTimeSync(bool on) {
    timeSync_ = on;
    if (!on || state_ == Connecting) return;
    lastSync_ = GetMilliseconds();
    std::fill(std::begin(samples_), std::end(samples_), 0);
    sampleCount_ = 0;
    RequestTime();
}

void TClient::RequestTime() {
    requestTime_ = GetMilliseconds();
    SendText("x");
    FlushNow();
}

std::int64_t TClient::ServerTime() const { return GetMilliseconds() - serverOffset_; }

void TClient::ClockSample(const std::string& digits) {
    const std::int64_t now = GetMilliseconds();
    const std::int32_t k = sampleCount_ < 5 ? ++sampleCount_ : 5;
    const auto server = numberOrZero<std::int64_t>(digits);
    // Wrapping arithmetic: the server's number is outside input and must not overflow.
    samples_[k - 1] = static_cast<std::int64_t>(static_cast<std::uint64_t>(requestTime_) -
                                                static_cast<std::uint64_t>(server) +
                                                static_cast<std::uint64_t>((now - requestTime_) / 2));
    if (k == 1 && !offsetKnown_) {
        serverOffset_ = samples_[0];
        offsetKnown_ = true;
    }
    if (k < 5) {
        RequestTime();
        return;
    }
    __int128 sum = 0;
    for (const std::int64_t s : samples_) sum += s;
    const auto mean = static_cast<std::int64_t>(sum / 5);
    const bool steady = std::all_of(std::begin(samples_), std::end(samples_), [mean](std::int64_t s) {
        const __int128 d = static_cast<__int128>(s) - mean;
        return d <= kClockTolerance && d >= -kClockTolerance;
    });
    if (steady) {
        lastSync_ = now;
        serverOffset_ = mean;
        offsetKnown_ = true;
        return;
    }
    std::fill(std::begin(samples_), std::end(samples_), 0);
    sampleCount_ = 0;
    RequestTime();
}
