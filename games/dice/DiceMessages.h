#pragma once
#include "games/common/TableMessages.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The dice games' game messages (the bytes after "G" and the game number, or after the
// watched table's byte): building what a client or a table sends and reading what
// arrives, range-checked, so the game window and a table run by a server speak the same
// bytes. Yatzy's forms: a die and its value per message, a row byte and the score as
// decimal text. The newer games' forms: one message with a value byte for every die (0:
// the die keeps its value), and a column byte before the row.
namespace DiceMessages {

// Control codes. Some are both ways: 62 is ">" from a client and the start from a table.
enum Code : std::uint8_t {
    Chat = TableMessages::Chat,          // out: the line
    ChatLine = TableMessages::ChatLine,  // in: two bytes, name font, text font, the line and one byte more
    Closed = TableMessages::Closed,      // in: the table was closed
    Leave = 25,                          // out: I leave the game
    Ready = TableMessages::Ready,        // out: ">" (my screen is built); in: 1 = the game started
    Banner = 85,                         // in: slot, address
    Turn = 181,                          // in: the seat on turn
    Hold = 182,                          // die, 1 held or 0 released
    Value = 183,                         // die, value
    Rolled = 184,                        // the player on turn rolled
    Score = 185,                         // row, decimal value
    RoundWon = 186,                      // in: the seat that won the round
    DroppedOut = 187,                    // in: the seat that dropped out, 0-based
    GaveUp = 188,                        // in: the name of the player who gave up; out: I give up
    PlayAuto = 224,                      // in: play the current turn automatically
    // The games' own codes, outside what Known and Read take.
    Call = 225,                          // Yamb: the row called for this turn
    PowerShown = 226,                    // PowerYatzy: 1 shows the power indicator, 0 hides it
    ExtraRoll = 227,                     // PowerYatzy: the power die granted a fourth roll
};

// ---- Building ---------------------------------------------------------------------------

std::string BuildReady();
std::string BuildLeave();
std::string BuildGiveUp();
std::string BuildRolled();
std::string BuildHold(std::int32_t die, bool held);
std::string BuildValue(std::int32_t die, std::int32_t value);
std::string BuildScore(std::int32_t row, std::int32_t value);
// The newer games: a byte per die, 0 for a die that keeps its value.
std::string BuildValues(std::span<const std::int32_t> values);
std::string BuildScore(std::int32_t column, std::int32_t row, std::int32_t value);
std::string BuildChat(const std::string& text);
// Yamb: the player on turn calls a row.
std::string BuildCall(std::int32_t row);
// PowerYatzy's score: the row, the power die's multiplier and the unmultiplied score.
std::string BuildPowerScore(std::int32_t row, std::int32_t multiplier, std::int32_t value);
// PowerYatzy: the power indicator shown or hidden; the fourth roll granted.
std::string BuildPowerShown(bool shown);
std::string BuildExtraRoll();

// The start, the close and the relayed chat line are every table's.
using TableMessages::BuildStarted;
std::string BuildTurn(std::int32_t seat);
std::string BuildRoundWon(std::int32_t seat);
std::string BuildDroppedOut(std::int32_t seatFromZero);
std::string BuildGaveUp(const std::string& name);
std::string BuildPlayAuto();
using TableMessages::BuildClosed;
std::string BuildBanner(std::int32_t slot, const std::string& address);
using TableMessages::BuildChatLine;

// ---- Reading ----------------------------------------------------------------------------

// What a Yatzy message carries. Bytes used as indexes are checked here: a die or value
// outside 1..6, a seat outside the table, a row the player cannot write, a score that is
// not a number, or a message cut short reads as nothing, so the game drops it.
struct TMessage {
    std::uint8_t Code = 0;
    // Die, seat (1-based; DroppedOut's is made 1-based too), row or banner slot.
    std::int32_t Index = 0;
    // A die's value, 1/0 for a hold, a score or 62's start byte.
    std::int32_t Value = 0;
    // A score's column (games with columns).
    std::int32_t Column = 0;
    // A score's multiplier (games whose scores carry one).
    std::int32_t Multiplier = 0;
    // Every die's value (games that send them in one message; 0 keeps the die).
    std::array<std::int32_t, 6> Values{};
    // A name, an address or a chat line.
    std::string Text;
    // ChatLine: its fonts.
    std::uint8_t NameFont = 0, TextFont = 0;
};

// The limits a table sets for the indexes it may send.
struct TLimits {
    std::int32_t Seats = 4;
    std::int32_t Dice = 6;
    std::int32_t Faces = 6;
    std::int32_t Rows = 21;
    // Rows no score message may name (sums the sheet works out itself).
    bool (*RejectedRow)(std::int32_t row) = nullptr;
    // Score messages name a column 1..Columns before the row; 0: no column byte.
    std::int32_t Columns = 0;
    // A roll's values come in one message, a byte per die.
    bool AllDiceValues = false;
    // The last die's faces when it has fewer than the others; 0: as the others.
    std::int32_t LastDieFaces = 0;
    // Score messages name a multiplier 1..Multipliers after the row; 0: no multiplier byte.
    std::int32_t Multipliers = 0;
};

// A message the game knows, read and checked; none for a malformed one. A code that no
// case knows reads with Code set and nothing else, for the game's "Wrong control" box.
std::optional<TMessage> Read(std::string_view payload, const TLimits& limits);
// Whether the code is one of the dice games' own.
bool Known(std::uint8_t code);

// Yamb's call: the row byte; none for another code or a message cut short. The row is the
// game's to check.
std::optional<std::int32_t> ReadCall(std::string_view payload);
// PowerYatzy's power indicator: shown (1) or hidden (0); none for another code, another
// byte or a message cut short.
std::optional<bool> ReadPowerShown(std::string_view payload);

// A decimal field ended by byte 1 (or the end), within 32 bits; none otherwise.
std::optional<std::int32_t> DecimalField(std::string_view field);

}  // namespace DiceMessages
