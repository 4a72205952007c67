#pragma once
#include "games/common/GameTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TBaseGame;
class TMyTimer;

// How an offline test game's answers reach the game.
enum class TTestPump {
    // A turn-based table: the timer wakes only when answers wait, and one tick hands over
    // all of them, also those that the game's own replies add while it runs.
    Queued,
    // A table that plays by the clock: the timer ticks on, each tick moves the table on by
    // one interval and hands over what was waiting when the tick began.
    Clocked,
};

// The offline test game's pump: the game's table plays the server (and the computer seats)
// inside the client, and this hands its answers to the game as if they came from the
// server, a timer tick at a time, so that a game that leaves on a message leaves between
// two of them. Made by the game's StartTestGame, which keeps its table and its rules; the
// game tells it what it sends (Receive) and when it leaves (Stop).
class TTestGameRunner {
public:
    // Gives the table the names and computer flags of seats 1 .. Seats.
    TTestGameRunner(TBaseGame& game, TGameTable& table, std::int32_t seats, TTestPump pump, std::int32_t intervalMs);
    ~TTestGameRunner();
    TTestGameRunner(const TTestGameRunner&) = delete;
    TTestGameRunner& operator=(const TTestGameRunner&) = delete;

    // A queued pump waits PaceMs instead of going on after each message that Paced picks,
    // while more wait behind it, so a computer's moves come one by one.
    void SetPace(std::function<bool(const std::string& payload)> paced, std::int32_t paceMs);

    // The table's start, once; later calls do nothing.
    void Start();
    bool Started() const { return started_; }
    // My message to the table, and its answers queued.
    void Receive(std::string_view payload);
    // Answers of the table: those for my seat (or for every seat) are queued.
    void Take(TGameTable::TOutList out);
    // The game leaves: the timer stops and what waited is dropped.
    void Stop();

private:
    void Deliver();

    TBaseGame& game_;
    TGameTable& table_;
    TTestPump pump_;
    std::int32_t intervalMs_;
    std::function<bool(const std::string& payload)> paced_;
    std::int32_t paceMs_ = 0;
    std::vector<std::string> inbox_;
    TMyTimer* timer_ = nullptr;
    bool started_ = false;
};
