#pragma once
#include <cstdint>
#include <optional>

// From X key symbols (the numbers GDK key values carry) to the program's virtual keys and
// its characters. Pure functions: no display needed.
namespace platform {

// baseKeysym is the symbol of the pressed key with neither Shift nor Caps Lock (level 0 of
// its group, Num Lock applied), so that Shift+1 is still the key 1. Letters and digits give
// their ASCII codes; punctuation follows the US keyboard, the letters of the Nordic and
// German keyboards their own layouts' keys. 0 for keys without a virtual key.
int VirtualKeyFromKeysym(std::uint32_t baseKeysym);

// The character a key press types: the printable character of keysym (the symbol with Shift
// applied) when Windows-1252 has it ('?' when it has not), the control characters of
// Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+Enter 10 and Ctrl+Backspace 127, and
// Ctrl+letter 1 to 26 (Ctrl+[ \ ] 27 to 29). Nothing while Alt is held without Ctrl, for
// other Ctrl combinations, and for keys that type nothing. shift holds ShiftState bits.
std::optional<char> KeyPressCharacter(std::uint32_t keysym, std::uint32_t baseKeysym, unsigned shift);

// ShiftState bits from a GDK modifier mask.
unsigned ShiftFromModifiers(std::uint32_t gdkState);
// The same for a key event: GDK reports the state before the event and the program's
// handlers expect it after, so a modifier key's own bit is added on its press and removed on
// its release.
unsigned KeyShiftState(std::uint32_t gdkState, std::uint32_t keysym, bool pressed);

}  // namespace platform
