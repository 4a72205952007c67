/*
 * A single-client lobby protocol server for tests: a poll loop on its own thread accepts a
 * loopback connection, unscrambles the client's bytes, runs the greeting/challenge or resume
 * handshake, cuts the client's stream into frames and answers keep-alives, clock requests and
 * acknowledgements. Public calls from other threads only change state under mutex_ and write the
 * eventfd; Run then does all socket work under the same lock. Outgoing data goes into stream_ (or
 * queued_ before a session), then Transmit scrambles it into tx_ and hands it to the socket.
 * Conversation callbacks get the events collected in a round, called after the lock is released.
 */
#include "tools/lobbyserver/LobbyServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <map>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace lobbyserver {

namespace {

// One greeting byte plus the five-byte answer; a resume reply counts these in with the client's
// stream bytes.
constexpr std::uint64_t kHandshakeBytes = 6;  // the client's greeting and answer

// Reads four bytes at offset at as little-endian; the caller must first check that at+4 bytes are
// present.
std::uint32_t le32(const std::string& s, std::size_t at) {
    auto b = [&](std::size_t i) { return std::uint32_t(static_cast<std::uint8_t>(s[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// Inverse of le32: for example, 0x01020304 becomes the bytes 04 03 02 01.
std::string le32Bytes(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// The stream scrambling, written here on its own: byte i of a stream meets key byte i mod 4.
std::uint32_t rotate(std::uint32_t key, std::uint64_t count) {
    // Rotates right by whole bytes, so after count bytes the key's low byte is the one the next
    // stream byte meets; count 4 or 8 leaves the key unchanged, and count 5 rotates it by 8 bits.
    const unsigned shift = 8u * static_cast<unsigned>(count % 4);
    return shift == 0 ? key : (key >> shift) | (key << (32 - shift));
}

// Each byte is XORed with the key byte its position selects, and the key is then rotated by the
// length, so two calls of 3 and 2 bytes give the same result as one call of 5.
void scramble(std::uint32_t& key, std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ (key >> (8 * (i % 4))));
    key = rotate(key, bytes.size());
}

// Lengths 1 to 128 take one header byte n+127 (a 5-byte message gets 132); lengths up to 30000
// take two bytes n/256+1 and n%256 (300 gives 2, 44); anything longer is zlib-compressed behind
// 'y'.
std::string frame(const std::string& m) {
    const std::size_t n = m.size();
    if (n <= 128) return std::string(1, static_cast<char>(n + 127)) + m;
    if (n <= 30000) return std::string(1, static_cast<char>(n / 256 + 1)) + std::string(1, static_cast<char>(n % 256)) + m;
    uLongf room = compressBound(n);
    std::string packed(room, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &room, reinterpret_cast<const Bytef*>(m.data()), n, 6) != Z_OK)
        throw std::runtime_error("lobby server cannot compress");
    packed.resize(room);
    // The first length counts the packed bytes plus the 4-byte original size that follows it;
    // ProcessStream subtracts those 4 again.
    return "y" + le32Bytes(static_cast<std::uint32_t>(room + 4)) + le32Bytes(static_cast<std::uint32_t>(n)) + packed;
}

// Accepts only a non-empty string that is all digits of T's range: a sign, spaces, trailing text
// or an overflow all return false.
template <class T>
bool parseNumber(const std::string& s, T& value) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Section names and keys are compared ignoring case, as the client's ini reader does.
bool sameText(const std::string& a, const char* b) {
    // Matches the whole of both strings: a prefix of the other fails.
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && !b[i];
}

// With linger on and a zero timeout, close discards unsent data and resets the connection instead
// of the normal FIN.
void abortiveClose(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// A non-blocking listening socket on 127.0.0.1; port 0 lets the system pick one. The port
// in use is written back.
int listenOnLoopback(std::uint16_t& port) {
    // The socket is non-blocking because Run only accepts after poll reports it readable, and
    // accept4 may still find nothing.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    const int one = 1;
    // Address reuse is set only for a fixed port, so that a restarted server can bind it again
    // while old connections linger.
    if (fd >= 0 && port != 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("lobby server cannot listen on 127.0.0.1 port " + std::to_string(port) + ": " +
                                 std::strerror(error));
    }
    // For port 0 this is where the system's choice becomes known.
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

// The sockets exist before the thread starts, so Run never sees an unset descriptor; a listening
// failure throws before any thread exists.
LobbyServer::LobbyServer(const ConnectionSettings& settings, Options options, Conversation* conversation)
    : settings_(settings), options_(options), conversation_(conversation) {
    port_ = options_.port;
    listenFd_ = listenOnLoopback(port_);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

// stopping_ is set under the lock and the thread is woken so that Run leaves its poll; descriptors
// are closed only after the join, when nothing else uses them.
LobbyServer::~LobbyServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    thread_.join();
    if (connFd_ >= 0) ::close(connFd_);
    if (candidateFd_ >= 0) ::close(candidateFd_);
    ::close(listenFd_);
    ::close(wakeFd_);
}

// Adding to the eventfd counter makes it readable, which ends Run's poll; Run reads it back to
// zero.
void LobbyServer::Wake() {
    const std::uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

// Framing happens on the caller's thread; the bytes go out on the loop's next round.
void LobbyServer::Send(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        AppendStream(frame(message));
    }
    Wake();
}

void LobbyServer::SendStream(const std::string& bytes) {
    {
        std::lock_guard lock(mutex_);
        AppendStream(bytes);
    }
    Wake();
}

// The deque keeps the order; ProcessStream pops an answer only while more than one is left, so the
// last one repeats.
void LobbyServer::SetClockAnswers(std::vector<std::int64_t> answers) {
    std::lock_guard lock(mutex_);
    clockAnswers_.assign(answers.begin(), answers.end());
}

// Follows the same order ProcessStream applies to a clock request, without consuming an answer.
std::int64_t LobbyServer::ClockNow() const {
    std::lock_guard lock(mutex_);
    if (!clockAnswers_.empty()) return clockAnswers_.front();
    if (options_.systemClock)
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return lastClockAnswer_;
}

void LobbyServer::SetRefuseResume(bool on) {
    std::lock_guard lock(mutex_);
    options_.refuseResume = on;
}

// Both drop calls share dropReset_, so the later call decides how either drop closes.
void LobbyServer::DropAfterSent(std::uint64_t streamPosition, bool reset) {
    {
        std::lock_guard lock(mutex_);
        dropAfterSent_ = streamPosition;
        dropReset_ = reset;
    }
    Wake();
}

void LobbyServer::DropAfterReceived(std::uint64_t clientStreamPosition, bool reset) {
    {
        std::lock_guard lock(mutex_);
        dropAfterReceived_ = clientStreamPosition;
        dropReset_ = reset;
    }
    Wake();
}

void LobbyServer::Drop(bool reset) {
    {
        std::lock_guard lock(mutex_);
        dropNow_ = true;
        dropReset_ = reset;
    }
    Wake();
}

// connected and streamTotal are computed here from live fields rather than kept in state_.
LobbyServer::Snapshot LobbyServer::Take() const {
    std::lock_guard lock(mutex_);
    Snapshot s = state_;
    s.connected = connFd_ >= 0;
    s.streamTotal = streamBase_ + stream_.size();
    return s;
}

// FIONREAD counts bytes still unread in a socket, and a zero-timeout poll on the listening socket
// shows a waiting connection that has not been accepted.
bool LobbyServer::Busy() const {
    std::lock_guard lock(mutex_);
    if (handling_) return true;
    const auto unread = [](int fd) {
        int n = 0;
        return fd >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 && n > 0;
    };
    if (unread(connFd_) || unread(candidateFd_)) return true;
    pollfd waiting{listenFd_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) > 0) return true;
    if (connFd_ < 0) return false;
    if (!tx_.empty()) return true;
    // The stream goes out once the handshake is through; a drop point holds back the rest.
    const bool streaming = phase_ == Phase::Stream || (phase_ == Phase::Answer && options_.streamWithChallenge);
    std::uint64_t limit = streamBase_ + stream_.size();
    // The same limit Transmit uses: a drop point below the stream's end holds the rest back, but
    // never below what has already gone out.
    if (dropAfterSent_ && *dropAfterSent_ < limit) limit = std::max(*dropAfterSent_, transmitted_);
    return streaming && transmitted_ < limit;
}

std::vector<std::string> LobbyServer::Messages() const {
    std::lock_guard lock(mutex_);
    return state_.messages;
}

std::size_t LobbyServer::MessageCount() const {
    std::lock_guard lock(mutex_);
    return state_.messages.size();
}

// Each round polls the wake eventfd, the listener, the current connection and a waiting candidate,
// then handles them under the lock.
void LobbyServer::Run() {
    for (;;) {
        pollfd fds[4] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Write readiness is asked for only while tx_ holds bytes, otherwise poll would return
            // at once on every round.
            if (connFd_ >= 0) fds[2] = {connFd_, static_cast<short>(POLLIN | (tx_.empty() ? 0 : POLLOUT)), 0};
            if (candidateFd_ >= 0) fds[3] = {candidateFd_, POLLIN, 0};
        }
        // A signal interrupting poll starts a new round; any other poll error ends the thread.
        if (::poll(fds, 4, -1) < 0 && errno != EINTR) return;
        std::vector<Event> events;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // Draining the eventfd resets it, otherwise the next poll would return immediately.
            if (fds[0].revents & POLLIN) {
                std::uint64_t n;
                (void)!::read(wakeFd_, &n, sizeof n);
            }
            if (fds[1].revents & POLLIN) Accept();
            if (connFd_ >= 0 && fds[2].fd == connFd_ && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
                ReadConnection();
            if (candidateFd_ >= 0 && fds[3].fd == candidateFd_ && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)))
                CheckCandidate();
            // The session's connection ended meanwhile: the one waiting is the client now.
            if (connFd_ < 0 && candidateFd_ >= 0) {
                const int fd = candidateFd_;
                candidateFd_ = -1;
                Adopt(fd);
            }
            Transmit();
            CheckDrops();
            // Events are moved out under the lock; handling_ stays true until the callbacks
            // finish, so Busy reports the work still in hand.
            events.swap(events_);
            handling_ = !events.empty();
        }
        // The conversation answers through Send, which takes the lock; what it sends goes
        // out on the next round of the loop, woken by Send.
        if (!conversation_) continue;
        for (const Event& e : events) {
            switch (e.kind) {
                case EventKind::Started:
                    conversation_->SessionStarted(*this);
                    break;
                case EventKind::Message:
                    conversation_->Received(*this, e.message);
                    break;
                case EventKind::Closed:
                    conversation_->SessionClosed(*this);
                    break;
            }
        }
        std::lock_guard lock(mutex_);
        handling_ = false;
    }
}

// Disabling Nagle sends small frames and replies at once instead of holding them back.
void LobbyServer::Accept() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connFd_ < 0) {
        Adopt(fd);
        return;
    }
    // Anything on the machine may knock on the port (a probe, a program's test): only a
    // connection that speaks is a client coming again. Until then the session goes on; of
    // two that wait, the newer one counts.
    if (candidateFd_ >= 0) ::close(candidateFd_);
    candidateFd_ = fd;
}

// Peeking leaves the first byte in the socket, so ReadConnection reads it again after Adopt.
void LobbyServer::CheckCandidate() {
    char first = 0;
    const ssize_t n = ::recv(candidateFd_, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    // Nothing has arrived yet: the candidate keeps waiting.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    const int fd = candidateFd_;
    candidateFd_ = -1;
    // recv returning 0 means an orderly close before any byte; a negative value here is another
    // error.
    if (n <= 0) {
        ::close(fd);  // gone without a word: the session never knew of it
        return;
    }
    Adopt(fd);
}

// Every adoption adds one Connection record, so state_.connections.back() always belongs to the
// current connection.
void LobbyServer::Adopt(int fd) {
    // A client that comes again has given up the old connection; what it sent there
    // before is read first, whichever event the poll happened to report first.
    while (connFd_ >= 0 && ReadConnection()) {
    }
    // The old connection is reset, and any handshake bytes left unread are discarded with it.
    if (connFd_ >= 0) CloseConnection(true);
    connFd_ = fd;
    phase_ = Phase::Greeting;
    connRx_.clear();
    tx_.clear();
    // sendKey_ is not reset here: it belongs to the session and is set by a new greeting or
    // computed by a resume.
    receiveKey_ = settings_.clientSendKey;  // the client starts its key again on every connection
    state_.connections.emplace_back();
}

// Bytes are recorded as they came off the wire, then unscrambled with the key carried from the
// previous read, so frames split across reads still decode correctly.
bool LobbyServer::ReadConnection() {
    char buffer[65536];
    const ssize_t n = ::recv(connFd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (n <= 0) {
        CloseConnection(false);
        return false;
    }
    std::string bytes(buffer, static_cast<std::size_t>(n));
    if (options_.record) state_.connections.back().received += bytes;
    if (options_.scrambling) scramble(receiveKey_, bytes);
    // In the Stream phase bytes go straight to the frame buffer; before it they wait in connRx_
    // for the handshake parser.
    if (phase_ == Phase::Stream) {
        TakeStreamBytes(bytes);
    } else {
        connRx_ += bytes;
    }
    Process();
    return true;
}

// Acknowledgements are sent only in sessions opened with greeting 252. The count is strict: 2500
// bytes send two, leaving 500, and exactly 1000 sends none yet.
void LobbyServer::TakeStreamBytes(const std::string& bytes) {
    streamRx_ += bytes;
    if (options_.record) state_.stream += bytes;
    state_.clientStreamReceived += bytes.size();
    if (!acknowledged_ || !options_.acknowledge) return;
    sinceAck_ += bytes.size();
    while (sinceAck_ > 1000) {
        AppendStream(std::string(1, '\x7f'));
        ++state_.acknowledgementsSent;
        sinceAck_ -= 1000;
    }
}

// sendKey_ runs over every byte written, handshake replies included, which is why a resume has to
// recompute its position.
void LobbyServer::WriteRaw(const std::string& bytes) {
    std::string out = bytes;
    if (options_.scrambling) scramble(sendKey_, out);
    tx_ += out;
}

// Before a greeting opens a session, bytes collect in queued_ and are placed after the session
// number when the session starts.
void LobbyServer::AppendStream(const std::string& bytes) {
    if (session_) {
        stream_ += bytes;
    } else {
        queued_ += bytes;
    }
}

// Loops while the connection lasts, so one read can carry a greeting, its answer and stream
// frames, all handled in one call.
void LobbyServer::Process() {
    while (connFd_ >= 0) {
        if (phase_ == Phase::Greeting) {
            if (connRx_.empty()) return;
            const auto b = static_cast<std::uint8_t>(connRx_[0]);
            connRx_.erase(0, 1);
            // 252 and 253 both open a fresh session: 252 an acknowledged one, which alone may
            // later resume. 249 asks to resume; any other first byte fails the handshake.
            if (b == 252 || b == 253) {
                // A new session: whatever an earlier one left is gone.
                greeting_ = b;
                acknowledged_ = b == 252;
                session_ = true;
                stream_.clear();
                // Each session its own number, so a client left over from an earlier one
                // cannot resume this one.
                currentSession_ = options_.sessionNumber + sessionsStarted_++;
                if (options_.sendSessionNumber) stream_ = "~" + std::to_string(currentSession_) + "\x01";
                stream_ += queued_;
                queued_.clear();
                streamBase_ = 0;
                transmitted_ = 0;
                streamRx_.clear();
                sinceAck_ = 0;
                replyBytes_ = 0;
                state_.clientStreamReceived = 0;
                sendKey_ = settings_.clientReceiveKey;
                phase_ = Phase::Answer;
                if (conversation_) events_.push_back({EventKind::Started, {}});
                if (options_.answerGreeting) {
                    // Each greeting gets a new challenge, derived from the previous one by a fixed
                    // multiply-and-add, so two sessions never share a challenge and runs repeat
                    // exactly.
                    challenge_ = nextChallenge_;
                    nextChallenge_ = nextChallenge_ * 1103515245u + 12345u;
                    WriteRaw(std::string(1, static_cast<char>(options_.challengeByte)) + le32Bytes(challenge_));
                }
            } else if (b == 249) {
                phase_ = Phase::Resume;
            } else {
                ++state_.failedHandshakes;
                CloseConnection(true);
                return;
            }
        } else if (phase_ == Phase::Answer) {
            if (connRx_.size() < 5) return;
            // The answer must echo the greeting byte, followed by the challenge XORed with the
            // shared constant. The handshake also fails whenever the server withheld its challenge
            // or sent a different challenge byte.
            const bool right = static_cast<std::uint8_t>(connRx_[0]) == greeting_ &&
                               le32(connRx_, 1) == (challenge_ ^ settings_.handshakeConstant) && options_.answerGreeting &&
                               options_.challengeByte == 253;
            connRx_.erase(0, 5);
            if (!right) {
                ++state_.failedHandshakes;
                session_ = false;
                CloseConnection(true);
                return;
            }
            ++state_.handshakes;
            phase_ = Phase::Stream;
            // Bytes after the answer that came in the same read are already stream bytes.
            const std::string rest = std::move(connRx_);
            connRx_.clear();
            TakeStreamBytes(rest);
        } else if (phase_ == Phase::Resume) {
            // A resume request is the session number and the client's received total, each ended
            // by byte 1, for example "1001\x011000\x01".
            const auto first = connRx_.find('\x01');
            const auto second = first == std::string::npos ? first : connRx_.find('\x01', first + 1);
            if (second == std::string::npos) {
                // Up to 48 bytes may wait for the second delimiter; past that the request is
                // refused.
                if (connRx_.size() > 48) {
                    state_.protocolError = "resume request without end";
                    CloseConnection(true);
                }
                return;
            }
            Connection& c = state_.connections.back();
            c.resume = true;
            std::uint32_t session = 0;
            std::uint64_t received = 0;
            const bool numbers = parseNumber(connRx_.substr(0, first), session) &&
                                 parseNumber(connRx_.substr(first + 1, second - first - 1), received);
            c.resumeSession = session;
            c.resumeReceived = received;
            const std::string rest = connRx_.substr(second + 1);
            connRx_.clear();
            const std::uint32_t expected = options_.sendSessionNumber ? currentSession_ : 0;
            // A resume is refused when the numbers don't parse, the session is over or
            // unacknowledged, the number is not the current session's, or the position lies
            // outside what stream_ still holds (acknowledged bytes have been erased).
            if (!numbers || options_.refuseResume || !session_ || !acknowledged_ || session != expected ||
                received < streamBase_ || received > streamBase_ + stream_.size()) {
                c.refused = true;
                ++state_.refusedResumes;
                CloseConnection(true);
                return;
            }
            ++state_.resumes;
            // The client has unscrambled the challenge, every earlier reply and what it
            // received of the stream; its key stands where those left it.
            sendKey_ = rotate(settings_.clientReceiveKey, 5 + replyBytes_ + received);
            // With 100 client stream bytes and no offset, the reply reads "}106" followed by byte
            // 1.
            const std::uint64_t held = static_cast<std::uint64_t>(
                static_cast<std::int64_t>(kHandshakeBytes + state_.clientStreamReceived) + options_.replyOffset);
            c.replied = held;
            const std::string reply = "}" + std::to_string(held) + "\x01";
            replyBytes_ += reply.size();
            // Only the first two scrambled reply bytes are written, with a direct send, recorded,
            // and the connection then closes normally.
            if (options_.cutNextResumeReply) {
                options_.cutNextResumeReply = false;
                WriteRaw(reply.substr(0, 2));
                (void)!::send(connFd_, tx_.data(), tx_.size(), MSG_NOSIGNAL);
                if (options_.record) c.sent += tx_;
                tx_.clear();
                CloseConnection(false);
                return;
            }
            WriteRaw(reply);
            // Transmission restarts from the client's position, so the stream bytes lost with the
            // old connection go out again.
            transmitted_ = received;
            phase_ = Phase::Stream;
            TakeStreamBytes(rest);
        } else {
            if (!ProcessStream()) return;
        }
    }
}

// Cuts the client's frames; false when it has to wait for more (or gave up the connection).
bool LobbyServer::ProcessStream() {
    for (;;) {
        if (streamRx_.empty() || connFd_ < 0) return false;
        const auto b = static_cast<std::uint8_t>(streamRx_[0]);
        std::string message;
        std::size_t used;
        // A keep-alive, answered with one if enabled; it carries no frame.
        if (b == '{') {
            ++state_.keepAlives;
            if (options_.answerKeepAlive) AppendStream("{");
            streamRx_.erase(0, 1);
            continue;
        }
        if (b == '|') {
            state_.clientClosed = true;
            streamRx_.erase(0, 1);
            session_ = false;
            if (conversation_) events_.push_back({EventKind::Closed, {}});
            CloseConnection(false);
            return false;
        }
        // Each 127 from the client frees the first 1000 bytes of stream_, but only if they have
        // been handed to the connection.
        if (b == 127) {
            ++state_.acknowledgements;
            if (streamBase_ + 1000 > transmitted_) {
                state_.protocolError = "acknowledgement of bytes never sent";
            } else {
                stream_.erase(0, 1000);
                streamBase_ += 1000;
            }
            streamRx_.erase(0, 1);
            continue;
        }
        // Headers 128 to 255 are single-byte frames of 1 to 128 bytes; header 'y' marks a
        // compressed block, 0 is invalid, and any other value starts a two-byte length.
        if (b >= 128) {
            const std::size_t len = b - 127;
            if (streamRx_.size() < 1 + len) return false;
            message = streamRx_.substr(1, len);
            used = 1 + len;
        } else if (b == 'y') {
            // Nine header bytes: 'y', the packed length plus 4, and the original size.
            if (streamRx_.size() < 9) return false;
            const std::uint32_t packed = le32(streamRx_, 1) - 4;
            const std::uint32_t size = le32(streamRx_, 5);
            if (streamRx_.size() < 9 + std::size_t(packed)) return false;
            message.resize(size);
            uLongf got = size;
            if (uncompress(reinterpret_cast<Bytef*>(message.data()), &got,
                           reinterpret_cast<const Bytef*>(streamRx_.data() + 9), packed) != Z_OK ||
                got != size) {
                state_.protocolError = "compressed block does not expand";
                CloseConnection(true);
                return false;
            }
            used = 9 + packed;
        } else if (b == 0) {
            state_.protocolError = "frame header 0";
            CloseConnection(true);
            return false;
        } else {
            if (streamRx_.size() < 2) return false;
            const std::size_t len = (b - 1) * 256 + static_cast<std::uint8_t>(streamRx_[1]);
            if (streamRx_.size() < 2 + len) return false;
            message = streamRx_.substr(2, len);
            used = 2 + len;
        }
        streamRx_.erase(0, used);
        // Empty frames are dropped without a record or event.
        if (message.empty()) continue;
        if (options_.record) state_.messages.push_back(message);
        if (conversation_) events_.push_back({EventKind::Message, message});
        // A clock request "x" is answered with "x" and the milliseconds in decimal, taken from the
        // set answers, then the system clock, then the last answer again.
        if (message == "x" && options_.answerClock) {
            if (!clockAnswers_.empty()) {
                lastClockAnswer_ = clockAnswers_.front();
                if (clockAnswers_.size() > 1) clockAnswers_.pop_front();
            } else if (options_.systemClock) {
                lastClockAnswer_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
            }
            AppendStream(frame("x" + std::to_string(lastClockAnswer_)));
        }
    }
}

// Scrambles the new part of the stream into tx_, then writes until the socket would block; the
// rest waits for POLLOUT.
void LobbyServer::Transmit() {
    if (connFd_ < 0) return;
    // With streamWithChallenge the stream follows the challenge before the client's answer
    // arrives, in the same tx_ write.
    if (phase_ == Phase::Stream || (phase_ == Phase::Answer && options_.streamWithChallenge)) {
        std::uint64_t limit = streamBase_ + stream_.size();
        if (dropAfterSent_ && *dropAfterSent_ < limit) limit = std::max(*dropAfterSent_, transmitted_);
        if (transmitted_ < limit) {
            WriteRaw(stream_.substr(static_cast<std::size_t>(transmitted_ - streamBase_),
                                    static_cast<std::size_t>(limit - transmitted_)));
            transmitted_ = limit;
        }
    }
    while (!tx_.empty()) {
        const ssize_t n = ::send(connFd_, tx_.data(), tx_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return;
            // A peer that reset may have sent bytes that are still queued here; a server
            // reads its socket to the end before the connection counts as gone, so what
            // it holds does not depend on who noticed the reset first.
            tx_.clear();
            while (connFd_ >= 0 && ReadConnection()) {
            }
            if (connFd_ >= 0) CloseConnection(false);
            return;
        }
        // Only the bytes the socket accepted are recorded as sent, so a partial send is recorded
        // exactly.
        if (options_.record) state_.connections.back().sent += tx_.substr(0, static_cast<std::size_t>(n));
        tx_.erase(0, static_cast<std::size_t>(n));
    }
}

// A send-position drop waits for the Stream phase and for tx_ to empty, so every byte up to that
// position has reached the socket.
void LobbyServer::CheckDrops() {
    if (connFd_ < 0) return;
    bool drop = dropNow_;
    if (dropAfterSent_ && phase_ == Phase::Stream && transmitted_ >= *dropAfterSent_ && tx_.empty()) {
        drop = true;
        dropAfterSent_.reset();
    }
    if (dropAfterReceived_ && state_.clientStreamReceived >= *dropAfterReceived_) {
        drop = true;
        dropAfterReceived_.reset();
    }
    if (!drop) return;
    dropNow_ = false;
    CloseConnection(dropReset_);
}

// The session itself survives: only a greeting, a failed answer or the client's close changes
// session_, so a later connection can resume.
void LobbyServer::CloseConnection(bool reset) {
    if (connFd_ < 0) return;
    if (reset) {
        abortiveClose(connFd_);
    } else {
        ::close(connFd_);
    }
    connFd_ = -1;
    connRx_.clear();
    tx_.clear();
    phase_ = Phase::Greeting;
}

}  // namespace lobbyserver

namespace lobbyserver {

// Reads only the [Connection] section (matched ignoring case); ';' lines, blank lines and lines
// without '=' are skipped, and a later key replaces an earlier one.
ConnectionSettings ReadConnectionSettings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the connection settings in " + path);
    std::map<std::string, std::string> values;
    std::string line, section;
    while (std::getline(in, line)) {
        // Files with CRLF line ends lose the CR here, so values parse as plain digits.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const auto end = line.find(']');
            // A header without ']' takes the rest of the line as the section name.
            section = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || !sameText(section, "Connection")) continue;
        // Key and value are used as written and only the key is lowercased: nothing is trimmed, so
        // "HandshakeConstant = 5" is not matched.
        std::string key = line.substr(0, eq);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        values[key] = line.substr(eq + 1);
    }
    // A missing optional key gives 0; a present value must be plain decimal within 32 bits,
    // otherwise reading throws.
    auto number = [&](const char* key, bool required) {
        std::uint32_t v = 0;
        const auto it = values.find(key);
        if (it == values.end()) {
            if (required) throw std::runtime_error("the [Connection] section of " + path + " has no HandshakeConstant");
            return v;
        }
        if (!parseNumber(it->second, v))
            throw std::runtime_error("the [Connection] value " + std::string(key) + " of " + path + " is not a number");
        return v;
    };
    ConnectionSettings s;
    s.handshakeConstant = number("handshakeconstant", true);
    s.clientSendKey = number("clientsendkey", false);
    s.clientReceiveKey = number("clientreceivekey", false);
    return s;
}

}  // namespace lobbyserver
