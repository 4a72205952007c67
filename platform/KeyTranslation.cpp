/*
 * Turns GDK key events into the program's terms: virtual keys, typed Windows-1252 characters and
 * ShiftState bits. VirtualKeyFromKeysym first checks the keysym ranges of letters, digits, keypad
 * digits and function keys, then scans kKeys. KeyPressCharacter settles the special keys and Ctrl
 * combinations first. For other keys it takes the Unicode character of the shifted keysym, encodes
 * it as UTF-8 and converts that to Windows-1252. KeyShiftState corrects GDK's modifier mask for
 * the modifier key of the event itself. The functions keep no state and need no display.
 */
#include "platform/KeyTranslation.h"

#include "platform/Text.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include <gdk/gdk.h>

#include <string>

namespace platform {
namespace {

// One table row, a keysym and its virtual key. Several keysyms may share one virtual key, as the
// keypad and main-block keys do.
struct KeyPair {
    std::uint32_t keysym;
    int vk;
};

// VirtualKeyFromKeysym scans this in order, and only after its range checks, so letters, digits,
// keypad digits and F keys never reach it. A keysym missing here gives 0. The layout rows reuse
// the Oem codes of US keys, so ae and odiaeresis both give Oem3.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, vk::Back},
    {GDK_KEY_Tab, vk::Tab},
    {GDK_KEY_ISO_Left_Tab, vk::Tab},
    {GDK_KEY_Clear, vk::Clear},
    {GDK_KEY_KP_Begin, vk::Clear},
    {GDK_KEY_Return, vk::Return},
    {GDK_KEY_KP_Enter, vk::Return},
    {GDK_KEY_Shift_L, vk::Shift},
    {GDK_KEY_Shift_R, vk::Shift},
    {GDK_KEY_Control_L, vk::Control},
    {GDK_KEY_Control_R, vk::Control},
    {GDK_KEY_Alt_L, vk::Menu},
    {GDK_KEY_Alt_R, vk::Menu},
    {GDK_KEY_Meta_L, vk::Menu},
    {GDK_KEY_Meta_R, vk::Menu},
    {GDK_KEY_ISO_Level3_Shift, vk::Menu},  // AltGr
    {GDK_KEY_Pause, vk::Pause},
    {GDK_KEY_Break, vk::Pause},
    {GDK_KEY_Caps_Lock, vk::Capital},
    {GDK_KEY_Escape, vk::Escape},
    {GDK_KEY_space, vk::Space},
    {GDK_KEY_KP_Space, vk::Space},
    {GDK_KEY_Page_Up, vk::Prior},
    {GDK_KEY_KP_Page_Up, vk::Prior},
    {GDK_KEY_Page_Down, vk::Next},
    {GDK_KEY_KP_Page_Down, vk::Next},
    {GDK_KEY_End, vk::End},
    {GDK_KEY_KP_End, vk::End},
    {GDK_KEY_Home, vk::Home},
    {GDK_KEY_KP_Home, vk::Home},
    {GDK_KEY_Left, vk::Left},
    {GDK_KEY_KP_Left, vk::Left},
    {GDK_KEY_Up, vk::Up},
    {GDK_KEY_KP_Up, vk::Up},
    {GDK_KEY_Right, vk::Right},
    {GDK_KEY_KP_Right, vk::Right},
    {GDK_KEY_Down, vk::Down},
    {GDK_KEY_KP_Down, vk::Down},
    {GDK_KEY_Print, vk::Snapshot},
    {GDK_KEY_Sys_Req, vk::Snapshot},
    {GDK_KEY_Insert, vk::Insert},
    {GDK_KEY_KP_Insert, vk::Insert},
    {GDK_KEY_Delete, vk::Delete},
    {GDK_KEY_KP_Delete, vk::Delete},
    {GDK_KEY_Super_L, vk::LWin},
    {GDK_KEY_Super_R, vk::RWin},
    {GDK_KEY_Menu, vk::Apps},
    {GDK_KEY_KP_Multiply, vk::Multiply},
    {GDK_KEY_KP_Add, vk::Add},
    {GDK_KEY_KP_Subtract, vk::Subtract},
    {GDK_KEY_KP_Decimal, vk::Decimal},
    {GDK_KEY_KP_Separator, vk::Decimal},  // the keypad's comma key is the decimal key there
    {GDK_KEY_KP_Divide, vk::Divide},
    {GDK_KEY_Num_Lock, vk::NumLock},
    {GDK_KEY_Scroll_Lock, vk::Scroll},
    // US punctuation.
    {GDK_KEY_semicolon, vk::Oem1},
    {GDK_KEY_equal, vk::OemPlus},
    {GDK_KEY_plus, vk::OemPlus},
    {GDK_KEY_comma, vk::OemComma},
    {GDK_KEY_minus, vk::OemMinus},
    {GDK_KEY_period, vk::OemPeriod},
    {GDK_KEY_slash, vk::Oem2},
    {GDK_KEY_grave, vk::Oem3},
    {GDK_KEY_bracketleft, vk::Oem4},
    {GDK_KEY_backslash, vk::Oem5},
    {GDK_KEY_bracketright, vk::Oem6},
    {GDK_KEY_apostrophe, vk::Oem7},
    {GDK_KEY_less, vk::Oem102},
    // Danish and Norwegian, Swedish and Finnish, German.
    {GDK_KEY_onehalf, vk::Oem5},
    {GDK_KEY_section, vk::Oem5},
    {GDK_KEY_ae, vk::Oem3},
    {GDK_KEY_oslash, vk::Oem7},
    {GDK_KEY_aring, vk::Oem6},
    {GDK_KEY_odiaeresis, vk::Oem3},
    {GDK_KEY_adiaeresis, vk::Oem7},
    {GDK_KEY_udiaeresis, vk::Oem1},
    {GDK_KEY_ssharp, vk::Oem4},
    {GDK_KEY_dead_diaeresis, vk::Oem1},
    {GDK_KEY_dead_acute, vk::Oem6},
    {GDK_KEY_dead_circumflex, vk::Oem5},
    {GDK_KEY_numbersign, vk::Oem2},
};

// Only the Shift, Ctrl and Alt/Meta keysyms report a bit. ISO_Level3_Shift maps to vk::Menu in
// kKeys but is not listed here, so KeyShiftState leaves its bits as GDK reports them.
bool isModifierKeysym(std::uint32_t keysym, unsigned& bit) {
    switch (keysym) {
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R: bit = ShiftKey; return true;
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R: bit = CtrlKey; return true;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
        case GDK_KEY_Meta_L:
        case GDK_KEY_Meta_R: bit = AltKey; return true;
        default: return false;
    }
}

// Encodes one code point as UTF-8 for Utf8ToCp1252. U+00E9 takes the two-byte branch:
// 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
std::string utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

// The arithmetic relies on GDK keysyms being consecutive within each range. GDK_KEY_c gives
// vk::KeyA + 2 and GDK_KEY_F3 gives vk::F1 + 2, and upper- and lowercase letters give the same
// key.
int VirtualKeyFromKeysym(std::uint32_t baseKeysym) {
    const std::uint32_t k = baseKeysym;
    if (k >= GDK_KEY_a && k <= GDK_KEY_z) return vk::KeyA + static_cast<int>(k - GDK_KEY_a);
    if (k >= GDK_KEY_A && k <= GDK_KEY_Z) return vk::KeyA + static_cast<int>(k - GDK_KEY_A);
    if (k >= GDK_KEY_0 && k <= GDK_KEY_9) return vk::Key0 + static_cast<int>(k - GDK_KEY_0);
    if (k >= GDK_KEY_KP_0 && k <= GDK_KEY_KP_9) return vk::Numpad0 + static_cast<int>(k - GDK_KEY_KP_0);
    if (k >= GDK_KEY_F1 && k <= GDK_KEY_F24) return vk::F1 + static_cast<int>(k - GDK_KEY_F1);
    for (const KeyPair& p : kKeys)
        if (p.keysym == k) return p.vk;
    return 0;
}

std::optional<char> KeyPressCharacter(std::uint32_t keysym, std::uint32_t baseKeysym, unsigned shift) {
    const bool ctrl = (shift & CtrlKey) != 0;
    const bool alt = (shift & AltKey) != 0;
    // Any Alt bit ends here with no character, whether or not Ctrl is held as well.
    if (alt) return std::nullopt;  // Alt combinations are commands, never typed text
    // These keys are settled by keysym before the Ctrl branch, so Ctrl+Backspace and Ctrl+Enter
    // still type a character, while Ctrl+Tab and Ctrl+Escape type nothing.
    switch (keysym) {
        case GDK_KEY_BackSpace: return ctrl ? '\x7F' : '\b';
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
        case GDK_KEY_KP_Tab: return ctrl ? std::nullopt : std::optional<char>('\t');
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter: return ctrl ? '\n' : '\r';
        case GDK_KEY_Escape: return ctrl ? std::nullopt : std::optional<char>('\x1B');
        default: break;
    }
    // Ctrl uses the base keysym, so Shift does not change the code: Ctrl+C and Ctrl+Shift+C both
    // give 1 + 2 = 3. Every other Ctrl combination gives nothing.
    if (ctrl) {
        const std::uint32_t b = baseKeysym;
        if (b >= GDK_KEY_a && b <= GDK_KEY_z) return static_cast<char>(1 + (b - GDK_KEY_a));
        if (b >= GDK_KEY_A && b <= GDK_KEY_Z) return static_cast<char>(1 + (b - GDK_KEY_A));
        if (b == GDK_KEY_bracketleft) return '\x1B';
        if (b == GDK_KEY_backslash) return '\x1C';
        if (b == GDK_KEY_bracketright) return '\x1D';
        return std::nullopt;
    }
    // gdk_keyval_to_unicode returns 0 for keysyms without a character. The next test drops that
    // value along with the C0 controls, DEL and the C1 range 0x80 to 0x9F.
    const char32_t c = gdk_keyval_to_unicode(keysym);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return std::nullopt;
    const std::string cp = Utf8ToCp1252(utf8Of(c));
    // A character is typed only when the conversion yields exactly one byte; any other length
    // gives nothing.
    if (cp.size() != 1) return std::nullopt;
    return cp[0];
}

// GDK_MOD1_MASK is taken as Alt, and buttons 1, 2 and 3 as left, middle and right.
unsigned ShiftFromModifiers(std::uint32_t gdkState) {
    unsigned s = 0;
    if (gdkState & GDK_SHIFT_MASK) s |= ShiftKey;
    if (gdkState & GDK_MOD1_MASK) s |= AltKey;
    if (gdkState & GDK_CONTROL_MASK) s |= CtrlKey;
    if (gdkState & GDK_BUTTON1_MASK) s |= LeftButton;
    if (gdkState & GDK_BUTTON3_MASK) s |= RightButton;
    if (gdkState & GDK_BUTTON2_MASK) s |= MiddleButton;
    return s;
}

// Pressing Shift_L with nothing held: the GDK state lacks the Shift mask, so ShiftKey is added
// here. On its release the state still has it, and it is removed. A keysym that is not a modifier
// leaves the bits from the mask as they are.
unsigned KeyShiftState(std::uint32_t gdkState, std::uint32_t keysym, bool pressed) {
    unsigned s = ShiftFromModifiers(gdkState);
    unsigned bit = 0;
    if (isModifierKeysym(keysym, bit)) s = pressed ? (s | bit) : (s & ~bit);
    return s;
}

}  // namespace platform
