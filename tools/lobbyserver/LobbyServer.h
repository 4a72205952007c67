#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lobbyserver {

// The values a lobby client and its server must share: the handshake constant and the
// scrambling keys. Neither side carries one in its code; both read them from their settings.
struct ConnectionSettings {
    std::uint32_t handshakeConstant = 0;
    std::uint32_t clientSendKey = 0;
    std::uint32_t clientReceiveKey = 0;
};

class LobbyServer;

// What a server makes of the client's messages. Called on the server's thread, one call at a
// time and never with the server's lock held, so it may call Send.
class Conversation {
public:
    virtual ~Conversation() = default;
    // A client began a new session (a greeting, not a resume): whatever came before is over.
    virtual void SessionStarted(LobbyServer& /*server*/) {}
    // One message of the client's stream, in order, code byte first.
    virtual void Received(LobbyServer& server, const std::string& message) = 0;
    // The client closed the session in order.
    virtual void SessionClosed(LobbyServer& /*server*/) {}
};

// A lobby server on 127.0.0.1, on its own thread: the connection's protocol from the
// server's side, written apart from the client's code: the challenge handshake, frames and
// compressed blocks, keep-alive answers, clock answers, acknowledgements of every 1000 bytes,
// the session number, resume after a drop and the orderly close. One client at a time: a
// client that connects anew takes the place of the one before, once it has said its first
// byte; a connection that says nothing (a port probe) leaves the session alone. It keeps a
// record of every byte in both directions and can drop the connection at a chosen point of
// its stream. All calls are thread-safe.
class LobbyServer {
public:
    struct Options {
        bool scrambling = false;
        std::uint8_t challengeByte = 253;  // anything else fails the client's handshake
        bool answerGreeting = true;        // false: silence, the client's handshake times out
        bool sendSessionNumber = true;
        std::uint32_t sessionNumber = 1001;  // of the first session; each further one counts up
        bool answerKeepAlive = true;
        bool answerClock = true;
        bool acknowledge = true;  // 127 for every 1000 bytes received (acknowledged sessions)
        bool refuseResume = false;
        // The start of the stream goes out with the challenge, in the same write.
        bool streamWithChallenge = false;
        // Added to what a resume reply says the server holds: a server that lies.
        std::int64_t replyOffset = 0;
        // The next resume reply breaks off after two bytes and the connection closes.
        bool cutNextResumeReply = false;
        // 0: a port the system picks.
        std::uint16_t port = 0;
        // Keep the record of the bytes and messages (a long-running server turns it off).
        bool record = true;
        // Clock requests are answered with the system clock's milliseconds, unless answers
        // were set; otherwise with the set answers (0 before any).
        bool systemClock = false;
    };

    struct Connection {
        std::string received;  // as it came off the wire
        std::string sent;      // as it went onto the wire
        bool resume = false;   // began with a resume request
        bool refused = false;
        std::uint32_t resumeSession = 0;
        std::uint64_t resumeReceived = 0;  // the client's received total in its request
        std::uint64_t replied = 0;         // what the reply said the server holds
    };

    struct Snapshot {
        std::vector<Connection> connections;
        std::vector<std::string> messages;  // client messages in the order of its stream
        std::string stream;                 // the client's stream after the handshake, each byte once
        int handshakes = 0;
        int failedHandshakes = 0;
        int resumes = 0;
        int refusedResumes = 0;
        int keepAlives = 0;
        int acknowledgements = 0;      // bytes 127 from the client
        int acknowledgementsSent = 0;  // bytes 127 to the client
        bool clientClosed = false;     // the client's "|"
        bool connected = false;
        std::uint64_t clientStreamReceived = 0;
        std::uint64_t streamTotal = 0;  // bytes of the server's own stream so far
        std::string protocolError;      // what the server could not accept, empty when all was well
    };

    // Throws when it cannot listen. The conversation, when given, must outlive the server.
    LobbyServer(const ConnectionSettings& settings, Options options, Conversation* conversation = nullptr);
    virtual ~LobbyServer();
    LobbyServer(const LobbyServer&) = delete;
    LobbyServer& operator=(const LobbyServer&) = delete;

    std::uint16_t Port() const { return port_; }

    // A message into the server's stream, framed as the protocol frames it (compressed
    // beyond 30000 bytes). Sent while no session is open, it waits for the next one and
    // follows its session number.
    void Send(const std::string& message);
    // Bytes into the stream as they stand: control bytes, broken frames.
    void SendStream(const std::string& bytes);
    // Answers to the client's clock requests, in order; the last one repeats.
    void SetClockAnswers(std::vector<std::int64_t> answers);
    // The time a clock request would be answered with now: the next set answer, else the
    // system clock's milliseconds on a server that answers with it, else the last answer.
    std::int64_t ClockNow() const;
    void SetRefuseResume(bool on);
    // Drops the connection once this much of the server's stream has gone out (or the
    // client's stream has come in); mid-frame when the position falls inside one. reset
    // sends a reset, else the connection is closed normally.
    void DropAfterSent(std::uint64_t streamPosition, bool reset = true);
    void DropAfterReceived(std::uint64_t clientStreamPosition, bool reset = true);
    void Drop(bool reset = true);

    Snapshot Take() const;
    // Whether the server has work in hand: a connection not yet taken, client bytes not yet
    // read, a conversation call under way, or stream bytes not yet handed to the socket. A
    // test whose timers run on a virtual clock holds that clock while the server works, so
    // that the client's deadlines are not run out by the server's own slowness.
    bool Busy() const;
    std::vector<std::string> Messages() const;
    std::size_t MessageCount() const;

private:
    enum class Phase { Greeting, Answer, Resume, Stream };
    enum class EventKind { Started, Message, Closed };
    struct Event {
        EventKind kind;
        std::string message;
    };

    void Run();
    void Wake();
    void Accept();
    // A connection that came while a session runs on another speaks or goes.
    void CheckCandidate();
    void Adopt(int fd);
    // Takes what the socket holds; false when nothing was there or the connection ended.
    bool ReadConnection();
    void Process();
    bool ProcessStream();
    void TakeStreamBytes(const std::string& bytes);
    void AppendStream(const std::string& bytes);
    void Transmit();
    void CloseConnection(bool reset);
    void CheckDrops();
    void WriteRaw(const std::string& bytes);

    const ConnectionSettings settings_;
    Options options_;
    Conversation* const conversation_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    bool stopping_ = false;

    mutable std::mutex mutex_;
    int connFd_ = -1;
    // A connection accepted while connFd_ is open, not taken before its first byte.
    int candidateFd_ = -1;
    bool handling_ = false;  // conversation calls under way, outside the lock
    Phase phase_ = Phase::Greeting;
    std::string connRx_;    // this connection's bytes before its stream begins
    std::string streamRx_;  // the client's stream bytes not yet cut into frames
    std::string tx_;        // scrambled bytes waiting for the socket
    std::uint8_t greeting_ = 0;
    bool acknowledged_ = false;
    bool session_ = false;
    std::uint32_t currentSession_ = 0;
    std::uint32_t sessionsStarted_ = 0;
    std::uint32_t challenge_ = 0;
    std::uint32_t nextChallenge_ = 0x5a17c3e9;
    std::string queued_;  // sent while no session is open
    std::string stream_;  // the server's stream from streamBase_ on
    std::uint64_t streamBase_ = 0;
    std::uint64_t transmitted_ = 0;  // stream position handed to the current connection
    std::uint64_t sinceAck_ = 0;
    std::uint64_t replyBytes_ = 0;  // resume replies sent in this session: they run the key too
    std::uint32_t receiveKey_ = 0;
    std::uint32_t sendKey_ = 0;
    std::deque<std::int64_t> clockAnswers_;
    std::int64_t lastClockAnswer_ = 0;
    std::optional<std::uint64_t> dropAfterSent_;
    std::optional<std::uint64_t> dropAfterReceived_;
    bool dropNow_ = false;
    bool dropReset_ = true;
    std::vector<Event> events_;  // for the conversation, handed over outside the lock
    Snapshot state_;

    std::thread thread_;
};

// The settings from the [Connection] section of an ini file (HandshakeConstant,
// ClientSendKey, ClientReceiveKey, decimal; the keys default to 0, scrambling off). Throws
// when the file cannot be read or has no handshake constant.
ConnectionSettings ReadConnectionSettings(const std::string& path);

}  // namespace lobbyserver
