/*
 * Checks the translation functions that turn GDK key events into the platform's key model. They
 * map keysyms to virtual-key codes and work out the character a key press types from its keysym,
 * its unmodified base keysym and the shift bits. They also turn GDK modifier masks into shift bits
 * and give the shift state of an event on a modifier key itself. The tests are tables or a few
 * direct expectations. The constants below spell out the X keysym and mask numbers the cases need.
 */
#include "platform/KeyTranslation.h"

#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace key_translation_test {

using platform::KeyPressCharacter;
using platform::KeyShiftState;
using platform::ShiftFromModifiers;
using platform::VirtualKeyFromKeysym;
namespace vk = platform::vk;

// Key symbols are X keysym numbers, as GDK key values carry them.
namespace {
constexpr std::uint32_t kBackSpace = 0xff08, kTab = 0xff09, kReturn = 0xff0d, kEscape = 0xff1b;
constexpr std::uint32_t kIsoLeftTab = 0xfe20, kKpEnter = 0xff8d, kKp1 = 0xffb1, kKpEnd = 0xff9c;
constexpr std::uint32_t kShiftL = 0xffe1, kControlR = 0xffe4, kAltL = 0xffe9, kF1 = 0xffbe, kF24 = 0xffd5;
constexpr std::uint32_t kLeft = 0xff51, kDelete = 0xffff, kPrior = 0xff55, kEuroSign = 0x20ac;
constexpr std::uint32_t kCyrillicA = 0x6c1, kSmiley = 0x100263a, kVolumeUp = 0x1008ff13;
// GDK modifier masks.
constexpr std::uint32_t kShiftMask = 1, kLockMask = 2, kControlMask = 4, kMod1Mask = 8, kMod2Mask = 16;
// Mouse button masks, which ShiftFromModifiers turns into the platform's button bits.
constexpr std::uint32_t kButton1Mask = 256, kButton2Mask = 512, kButton3Mask = 1024;

TEST(KeyTranslation, KeysymsGiveTheVirtualKeysOfTheirKeys) {
    struct Case {
        const char* name;
        std::uint32_t keysym;
        int vk;
    };
    // Letters give the upper-case key whether the keysym is lower or upper case. Keypad keys
    // depend on Num Lock through the keysym: KP_1 gives Numpad1, KP_End gives End. Punctuation and
    // the Danish letters give the OEM codes of their key positions, and a keysym with no key gives
    // 0.
    const Case cases[] = {
        {"a", 'a', 'A'},
        {"A (Caps Lock)", 'A', 'A'},
        {"z", 'z', 'Z'},
        {"1", '1', '1'},
        {"space", ' ', vk::Space},
        {"BackSpace", kBackSpace, vk::Back},
        {"Tab", kTab, vk::Tab},
        {"ISO_Left_Tab", kIsoLeftTab, vk::Tab},
        {"Return", kReturn, vk::Return},
        {"KP_Enter", kKpEnter, vk::Return},
        {"Escape", kEscape, vk::Escape},
        {"Shift_L", kShiftL, vk::Shift},
        {"Control_R", kControlR, vk::Control},
        {"Alt_L", kAltL, vk::Menu},
        {"F1", kF1, vk::F1},
        {"F24", kF24, vk::F1 + 23},
        {"KP_1 (Num Lock on)", kKp1, vk::Numpad0 + 1},
        {"KP_End (Num Lock off)", kKpEnd, vk::End},
        {"Left", kLeft, vk::Left},
        {"Prior", kPrior, vk::Prior},
        {"Delete", kDelete, vk::Delete},
        {"semicolon", ';', vk::Oem1},
        {"comma", ',', vk::OemComma},
        {"minus", '-', vk::OemMinus},
        {"grave", '`', vk::Oem3},
        {"backslash", '\\', vk::Oem5},
        {"apostrophe", '\'', vk::Oem7},
        {"less (European extra key)", '<', vk::Oem102},
        {"onehalf (Danish, left of 1)", 0xbd, vk::Oem5},
        {"ae (Danish)", 0xe6, vk::Oem3},
        {"oslash (Danish)", 0xf8, vk::Oem7},
        {"aring (Danish)", 0xe5, vk::Oem6},
        {"XF86AudioRaiseVolume", kVolumeUp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE names the failing row, since every row runs inside one test.
        EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk);
    }
}

TEST(KeyTranslation, KeyPressCharactersIncludeTheControlCharactersTextInputLacks) {
    using platform::AltKey;
    using platform::CtrlKey;
    using platform::ShiftKey;
    struct Case {
        const char* name;
        std::uint32_t keysym, base;
        unsigned shift;
        std::optional<char> typed;
    };
    // base is the keysym without modifiers, so Shift+Tab arrives as ISO_Left_Tab with base Tab and
    // still types a tab. Ctrl with a letter gives the control code of its alphabet position: a
    // gives 1, z gives 26 (0x1A). Ctrl+Shift+a gives 1 like Ctrl+a, and Ctrl+[ and Ctrl+] give
    // 0x1B and 0x1D. Characters outside the code page come out as '?'. Any Alt combination, Ctrl+1
    // and non-character keys type nothing.
    const Case cases[] = {
        {"a", 'a', 'a', 0, 'a'},
        {"Shift+a", 'A', 'a', ShiftKey, 'A'},
        {"Shift+1", '!', '1', ShiftKey, '!'},
        {"e acute", 0xe9, 0xe9, 0, '\xE9'},
        {"euro sign", kEuroSign, kEuroSign, 0, '\x80'},
        {"Cyrillic a: not in the code page", kCyrillicA, kCyrillicA, 0, '?'},
        {"a smiley: not in the code page", kSmiley, kSmiley, 0, '?'},
        {"keypad 1", kKp1, kKp1, 0, '1'},
        {"BackSpace", kBackSpace, kBackSpace, 0, '\b'},
        {"Ctrl+BackSpace", kBackSpace, kBackSpace, CtrlKey, '\x7F'},
        {"Tab", kTab, kTab, 0, '\t'},
        {"Shift+Tab", kIsoLeftTab, kTab, ShiftKey, '\t'},
        {"Return", kReturn, kReturn, 0, '\r'},
        {"KP_Enter", kKpEnter, kKpEnter, 0, '\r'},
        {"Ctrl+Return", kReturn, kReturn, CtrlKey, '\n'},
        {"Escape", kEscape, kEscape, 0, '\x1B'},
        {"Ctrl+a", 'a', 'a', CtrlKey, '\x01'},
        {"Ctrl+Shift+a", 'A', 'a', CtrlKey | ShiftKey, '\x01'},
        {"Ctrl+z", 'z', 'z', CtrlKey, '\x1A'},
        {"Ctrl+[", '[', '[', CtrlKey, '\x1B'},
        {"Ctrl+]", ']', ']', CtrlKey, '\x1D'},
        {"Ctrl+1", '1', '1', CtrlKey, std::nullopt},
        {"Alt+a", 'a', 'a', AltKey, std::nullopt},
        {"Alt+Return", kReturn, kReturn, AltKey, std::nullopt},
        {"Ctrl+Alt+a", 'a', 'a', CtrlKey | AltKey, std::nullopt},
        {"F1", kF1, kF1, 0, std::nullopt},
        {"Shift_L", kShiftL, kShiftL, ShiftKey, std::nullopt},
        {"Left", kLeft, kLeft, 0, std::nullopt},
        {"Delete", kDelete, kDelete, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional means the press types no character.
        EXPECT_EQ(KeyPressCharacter(c.keysym, c.base, c.shift), c.typed);
    }
}

TEST(KeyTranslation, ModifierMasksBecomeShiftBitsAndLockKeysAreIgnored) {
    // Shift, Control and Mod1 become ShiftKey, CtrlKey and AltKey, and several masks at once
    // combine into several bits.
    EXPECT_EQ(ShiftFromModifiers(kShiftMask | kControlMask | kMod1Mask),
              platform::ShiftKey | platform::CtrlKey | platform::AltKey);
    EXPECT_EQ(ShiftFromModifiers(kButton1Mask | kButton2Mask | kButton3Mask),
              platform::LeftButton | platform::MiddleButton | platform::RightButton);
    // The lock masks are dropped, so the result is 0 even though both bits are set.
    EXPECT_EQ(ShiftFromModifiers(kLockMask | kMod2Mask), 0u);  // Caps Lock and Num Lock
}

TEST(KeyTranslation, ModifierKeyEventsCountTheirOwnKey) {
    // GDK gives the state before the event; a Shift press must already carry Shift, its
    // release no longer.
    EXPECT_EQ(KeyShiftState(0, kShiftL, true), platform::ShiftKey);
    // On release the key's own bit is cleared even though GDK still reports Shift held.
    EXPECT_EQ(KeyShiftState(kShiftMask, kShiftL, false), 0u);
    // Pressing Control_R with Shift already held adds Ctrl to the Shift bit.
    EXPECT_EQ(KeyShiftState(kShiftMask, kControlR, true), platform::ShiftKey | platform::CtrlKey);
    // For a key that is no modifier the translated state passes through unchanged.
    EXPECT_EQ(KeyShiftState(kControlMask, 'a', true), platform::CtrlKey);
}

}  // namespace

}  // namespace key_translation_test
