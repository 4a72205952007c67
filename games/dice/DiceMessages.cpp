/*
 * Builds the dice games' messages as byte strings and reads arriving ones into a TMessage checked
 * against a TLimits. Each message starts with its code byte. Dice, seats, rows and columns follow
 * as single bytes, while text and decimal scores run to byte 1 or to the end. Read switches on the
 * code and checks each index byte before storing it. ReadCall, ReadPowerShown and DecimalField
 * cover the forms Read leaves alone.
 */
#include "games/dice/DiceMessages.h"

#include <algorithm>
#include <charconv>

namespace DiceMessages {

namespace {

constexpr char kEnd = '\x01';

std::string Coded(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }

// Only the low 8 bits of a number go out, so 257 is sent as 1.
std::string Bytes(std::uint8_t code, std::int32_t a) {
    std::string out = Coded(code);
    out += static_cast<char>(static_cast<std::uint8_t>(a));
    return out;
}

std::string Bytes(std::uint8_t code, std::int32_t a, std::int32_t b) {
    std::string out = Bytes(code, a);
    out += static_cast<char>(static_cast<std::uint8_t>(b));
    return out;
}

// With no byte 1 in Rest, find gives npos and the whole of Rest is the field.
std::string_view Field(std::string_view rest) { return rest.substr(0, rest.find(kEnd)); }

}  // namespace

std::string BuildReady() { return ">"; }
std::string BuildLeave() { return Coded(Leave); }
std::string BuildGiveUp() { return Coded(GaveUp); }
std::string BuildRolled() { return Coded(Rolled); }
std::string BuildHold(std::int32_t die, bool held) { return Bytes(Hold, die, held ? 1 : 0); }
std::string BuildValue(std::int32_t die, std::int32_t value) { return Bytes(Value, die, value); }
// Row 3 with value 25 gives the code, byte 3, the characters "25" and byte 1, which Read's Score
// case takes apart in that order.
std::string BuildScore(std::int32_t row, std::int32_t value) {
    return Bytes(Score, row) + std::to_string(value) + kEnd;
}
// No count byte goes first; the reader takes as many bytes as its limits name dice.
std::string BuildValues(std::span<const std::int32_t> values) {
    std::string out = Coded(Value);
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}
std::string BuildScore(std::int32_t column, std::int32_t row, std::int32_t value) {
    return Bytes(Score, column, row) + std::to_string(value) + kEnd;
}
// Shares the Score code: the multiplier byte follows the row, and only a reader whose limits set
// Multipliers looks for it.
std::string BuildPowerScore(std::int32_t row, std::int32_t multiplier, std::int32_t value) {
    return Bytes(Score, row, multiplier) + std::to_string(value) + kEnd;
}
std::string BuildPowerShown(bool shown) { return Bytes(PowerShown, shown ? 1 : 0); }
std::string BuildExtraRoll() { return Coded(ExtraRoll); }
std::string BuildChat(const std::string& text) { return Coded(Chat) + text + kEnd; }
std::string BuildCall(std::int32_t row) { return Bytes(Call, row); }

std::string BuildTurn(std::int32_t seat) { return Bytes(Turn, seat); }
std::string BuildRoundWon(std::int32_t seat) { return Bytes(RoundWon, seat); }
std::string BuildDroppedOut(std::int32_t seatFromZero) { return Bytes(DroppedOut, seatFromZero); }
std::string BuildGaveUp(const std::string& name) { return Coded(GaveUp) + name + kEnd; }
std::string BuildPlayAuto() { return Coded(PlayAuto); }
std::string BuildBanner(std::int32_t slot, const std::string& address) { return Bytes(Banner, slot) + address + kEnd; }

// Call, PowerShown and ExtraRoll are not listed, so this is false for them.
bool Known(std::uint8_t code) {
    switch (code) {
        case Chat: case ChatLine: case Closed: case Leave: case Ready: case Banner: case Turn: case Hold:
        case Value: case Rolled: case Score: case RoundWon: case DroppedOut: case GaveUp: case PlayAuto:
            return true;
        default:
            return false;
    }
}

// The row byte comes back unchecked; bytes after it are ignored.
std::optional<std::int32_t> ReadCall(std::string_view payload) {
    if (payload.size() < 2 || static_cast<std::uint8_t>(payload[0]) != Call) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint8_t>(payload[1]));
}

std::optional<bool> ReadPowerShown(std::string_view payload) {
    if (payload.size() < 2 || static_cast<std::uint8_t>(payload[0]) != PowerShown) return std::nullopt;
    const auto shown = static_cast<std::uint8_t>(payload[1]);
    if (shown > 1) return std::nullopt;
    return shown == 1;
}

std::optional<std::int32_t> DecimalField(std::string_view field) {
    field = Field(field);
    if (field.empty()) return std::nullopt;
    std::int32_t value = 0;
    // from_chars accepts a leading minus but not a plus, and stops at the first non-digit, so
    // "12a" fails the end test below; a value beyond 32 bits gives an error.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::optional<TMessage> Read(std::string_view payload, const TLimits& limits) {
    if (payload.empty()) return std::nullopt;
    TMessage m;
    m.Code = static_cast<std::uint8_t>(payload[0]);
    std::string_view rest = payload.substr(1);
    // Unchecked: each case tests Rest's size before reading an index.
    const auto byte = [&rest](std::size_t i) { return static_cast<std::int32_t>(static_cast<std::uint8_t>(rest[i])); };
    const auto inRange = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; };
    switch (m.Code) {
        // These carry nothing more; bytes after the code are ignored.
        case Closed: case Leave: case Rolled: case PlayAuto:
            return m;
        case Ready:
            // ">" from a client has nothing after it; a table's start names its state.
            m.Value = rest.empty() ? 0 : byte(0);
            return m;
        case Chat:
            m.Text = std::string(Field(rest));
            return m;
        case ChatLine:
            // Two skipped bytes and the two fonts are needed. With 10 bytes after the code the
            // text is bytes 4 to 8; with exactly 4 it is empty.
            if (rest.size() < 4) return std::nullopt;
            m.NameFont = static_cast<std::uint8_t>(rest[2]);
            m.TextFont = static_cast<std::uint8_t>(rest[3]);
            // The last byte closes the line and is not part of it.
            m.Text = std::string(rest.substr(4, rest.size() > 4 ? rest.size() - 5 : 0));
            return m;
        case Banner:
            if (rest.empty()) return std::nullopt;
            m.Index = byte(0);
            m.Text = std::string(Field(rest.substr(1)));
            return m;
        case Turn: case RoundWon:
            if (rest.empty() || !inRange(byte(0), 1, limits.Seats)) return std::nullopt;
            m.Index = byte(0);
            return m;
        case DroppedOut:
            // The seat arrives 0-based: with 4 seats, byte 0 gives Index 1 and byte 4 reads as
            // none.
            if (rest.empty() || !inRange(byte(0), 0, limits.Seats - 1)) return std::nullopt;
            m.Index = byte(0) + 1;
            return m;
        case Hold:
            if (rest.size() < 2 || !inRange(byte(0), 1, limits.Dice) || byte(1) > 1) return std::nullopt;
            m.Index = byte(0);
            m.Value = byte(1);
            return m;
        case Value:
            if (limits.AllDiceValues) {
                // Clamped to 6 so the loop never writes past Values.
                const auto dice = static_cast<std::size_t>(std::clamp(limits.Dice, 0, 6));
                if (rest.size() < dice) return std::nullopt;
                for (std::size_t i = 0; i < dice; ++i) {
                    // With Dice 6, Faces 6 and LastDieFaces 3, bytes one to five may be 0..6 and
                    // the sixth only 0..3; 0 passes because it keeps the die.
                    const bool last = i + 1 == dice && limits.LastDieFaces > 0;
                    if (!inRange(byte(i), 0, last ? limits.LastDieFaces : limits.Faces)) return std::nullopt;
                    m.Values[i] = byte(i);
                }
                return m;
            }
            // In the single-die form a value of 0 is refused.
            if (rest.size() < 2 || !inRange(byte(0), 1, limits.Dice) || !inRange(byte(1), 1, limits.Faces))
                return std::nullopt;
            m.Index = byte(0);
            m.Value = byte(1);
            return m;
        case Score: {
            if (limits.Columns > 0) {
                // The column and the row are both needed; the row is checked again below once the
                // column is consumed.
                if (rest.size() < 2 || !inRange(byte(0), 1, limits.Columns)) return std::nullopt;
                m.Column = byte(0);
                rest = rest.substr(1);
            }
            if (rest.empty() || !inRange(byte(0), 1, limits.Rows)) return std::nullopt;
            // Rows the sheet computes itself are refused even when in range.
            if (limits.RejectedRow && limits.RejectedRow(byte(0))) return std::nullopt;
            m.Index = byte(0);
            rest = rest.substr(1);
            if (limits.Multipliers > 0) {
                if (rest.empty() || !inRange(byte(0), 1, limits.Multipliers)) return std::nullopt;
                m.Multiplier = byte(0);
                rest = rest.substr(1);
            }
            // With no columns or multipliers, the bytes Score, 3, "25", 1 give Index 3 and Value
            // 25; "2x" or an empty field reads as none.
            const std::optional<std::int32_t> value = DecimalField(rest);
            if (!value) return std::nullopt;
            m.Value = *value;
            return m;
        }
        case GaveUp:
            m.Text = std::string(Field(rest));
            return m;
        // Call, PowerShown and ExtraRoll land here too, with only Code set.
        default:
            return m;
    }
}

}  // namespace DiceMessages
