#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A loopback proxy between a client and a server, on its own thread: it passes each
// direction on in small pieces of random size with an occasional short delay, so the
// receiver's reads come cut at random places, and it resets both connections when a chosen
// number of bytes has gone through in one direction (mid-frame, as a real network would).
// The pieces come from a seeded generator; where they fall against the frames is the same
// for every run as far as the kernel lets it be.
class FaultProxy {
public:
    enum Direction { ToServer = 0, ToClient = 1 };

    struct Options {
        std::uint32_t seed = 1;
        std::size_t largestPiece = 2048;  // half the pieces are at most 16 bytes
        int delayOneIn = 64;              // this share of the pieces waits a millisecond first
    };

    FaultProxy(std::uint16_t targetPort, Options options);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::uint16_t Port() const { return port_; }

    // Resets both connections once the bytes passed in that direction, counted over the
    // proxy's whole life, reach position.
    void ResetAt(Direction direction, std::uint64_t position);
    // A stalled peer: while held, what comes for that direction waits in the proxy (it is
    // still read, so the sender never blocks); released, it goes on in pieces as usual.
    void Hold(Direction direction, bool on);
    // The bytes waiting in the proxy for that direction.
    std::size_t Waiting(Direction direction) const;

    int Connections() const;
    int Resets() const;
    std::uint64_t Passed(Direction direction) const;

private:
    struct Pipe {
        std::string pending;  // read from one side, not yet passed to the other
        std::chrono::steady_clock::time_point notBefore{};
    };

    void Run();
    void Accept();
    void ResetBoth();
    static bool Delivered(int fd);
    std::size_t NextPiece();

    std::uint16_t targetPort_;
    Options options_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    bool stopping_ = false;
    int fds_[2] = {-1, -1};  // towards the server, towards the client
    Pipe pipes_[2];
    std::uint64_t passed_[2] = {0, 0};
    std::vector<std::uint64_t> resets_[2];
    // Set when a reset point was reached: the reset waits until the peer's kernel has every
    // byte passed so far, or the position would not be where the peer's stream breaks.
    int resetDirection_ = -1;
    bool held_[2] = {false, false};
    std::chrono::steady_clock::time_point resetDeadline_{};
    int connections_ = 0;
    int resetCount_ = 0;
    std::mt19937 random_;

    std::thread thread_;
};

}  // namespace test
