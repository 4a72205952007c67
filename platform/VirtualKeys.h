#pragma once

// The program's virtual-key numbers: the game and control code compares key events with
// these numbers, and some reach the server. Letters are their
// upper-case ASCII codes and digits their ASCII codes, whatever Shift says.
namespace platform::vk {

inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Clear = 12;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;  // Alt
inline constexpr int Pause = 19;
inline constexpr int Capital = 20;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Prior = 33;  // Page Up
inline constexpr int Next = 34;   // Page Down
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Snapshot = 44;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Key0 = 48;  // to Key0 + 9
inline constexpr int KeyA = 65;  // to KeyA + 25
inline constexpr int LWin = 91;
inline constexpr int RWin = 92;
inline constexpr int Apps = 93;
inline constexpr int Numpad0 = 96;  // to Numpad0 + 9
inline constexpr int Multiply = 106;
inline constexpr int Add = 107;
inline constexpr int Separator = 108;
inline constexpr int Subtract = 109;
inline constexpr int Decimal = 110;
inline constexpr int Divide = 111;
inline constexpr int F1 = 112;  // to F1 + 23 (F24)
inline constexpr int NumLock = 144;
inline constexpr int Scroll = 145;
// Punctuation keys, named after their place on a US keyboard.
inline constexpr int Oem1 = 186;       // ; :
inline constexpr int OemPlus = 187;    // = +
inline constexpr int OemComma = 188;   // , <
inline constexpr int OemMinus = 189;   // - _
inline constexpr int OemPeriod = 190;  // . >
inline constexpr int Oem2 = 191;       // / ?
inline constexpr int Oem3 = 192;       // ` ~
inline constexpr int Oem4 = 219;       // [ {
inline constexpr int Oem5 = 220;       // \ |
inline constexpr int Oem6 = 221;       // ] }
inline constexpr int Oem7 = 222;       // ' "
inline constexpr int Oem102 = 226;     // the extra key beside left Shift on European keyboards

}  // namespace platform::vk
