#pragma once
#include "gfx/ComponentsControls.h"
#include "gfx/ComponentsList.h"
#include "gfx/ComponentsTabs.h"
#include "gfx/MyGfx.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TMyimagelist;

// ==== Chat view ======================================================================

// ---- Chat lines ----------------------------------------------------------------------

// How one incoming chat line becomes the rows of a chat view: the speaker's name and the
// text in their fonts, wrapped to the view's width. Lines come from other users, so the
// markup in them is never trusted: switches to fonts that do not exist fall back to the
// line's text font, and every other markup sequence and control byte (but LF) is
// dropped, so a line can only ever make rows of its own.
namespace ChatLine {

// Rows a view keeps and raw lines a room keeps; the oldest goes first.
inline constexpr std::int32_t MaxRows = 500;
// Bytes of one line taken in; the rest is cut before it is wrapped. A line that wraps to
// more rows than its view shows at once is cut after a screenful.
inline constexpr std::size_t MaxLineBytes = 4096;
// Bytes a room keeps of its rows, and as many of its raw lines; the oldest go first.
inline constexpr std::size_t MaxRoomBytes = 256 * 1024;
// Pixels the rows after the first of a spoken line are moved in by.
inline constexpr std::int32_t Indent = 35;
// A longer speaker prefix only counts for whispers ("~>" in it).
inline constexpr std::size_t MaxPrefix = 30;

// The font number of a view's font for lines: the decimal number after the first four
// characters of its name ("font2" gives 2); 1 when there is none.
std::int32_t ViewFontNumber(std::string_view fontName);

// The length of the speaker prefix of Text (up to and including the first ": "), 0 when
// it has none. A ": " at the very start is taken out of Text and there is no prefix.
std::size_t TakeSpeakerPrefix(std::string& text);

// A character of a line and the number of the font it is shown in.
struct TChatChar {
    char Ch = 0;
    std::uint8_t Font = 0;
    friend bool operator==(const TChatChar&, const TChatChar&) = default;
};

// The fonts a line is measured in, by number: "font" + n, or the view's font for
// numbers no font has.
class TChatFonts {
public:
    explicit TChatFonts(TMyfont* viewFont);
    TMyfont* ViewFont() const { return viewFont_; }
    std::int32_t ViewNumber() const { return viewNumber_; }
    // N itself when "font" + N exists and N fits a switch (0..254), else the view's.
    std::int32_t Resolve(std::int32_t n);
    bool Exists(std::int32_t n);
    TMyfont* Font(std::uint8_t n);
    std::int32_t Width(const TChatChar& c);

private:
    TMyfont* viewFont_;
    std::int32_t viewNumber_;
    // 0 not looked up, 1 missing, 2 there.
    std::array<std::uint8_t, 256> known_{};
    std::array<TMyfont*, 256> fonts_{};
};

// The characters of marked-up text with their fonts: Start until the first switch; a
// switch to 255 or to a font that does not exist means Fallback (the line's text font).
std::vector<TChatChar> FontedChars(std::string_view text, std::uint8_t start, std::uint8_t fallback,
                                   TChatFonts& fonts);

// One row cut from a line: the characters From .. To - 1, indented or not.
struct TChatRow {
    std::size_t From = 0, To = 0;
    bool Indented = false;
    friend bool operator==(const TChatRow&, const TChatRow&) = default;
};

// Cuts the characters into rows at most Width pixels wide (an indented row counting its
// indent). Blanks from PrefixChars on are the places to break at (the blank itself is
// not shown); a row with none ends before the character that does not fit, and takes at
// least one character. LF ends a row and is not shown. With a prefix (PrefixChars > 0)
// the rows after the first are indented.
std::vector<TChatRow> WrapRows(const std::vector<TChatChar>& chars, std::size_t prefixChars, std::int32_t width,
                               TChatFonts& fonts);

// The rich list cell of a row: byte 1, 255, the indent's pixel skip, then the characters
// with a font switch before the first and wherever the font changes.
std::string RowCell(const std::vector<TChatChar>& chars, const TChatRow& row);

// A line as list cells for a view ViewWidth pixels wide: the speaker prefix in NameFont,
// the rest in TextFont (each resolved first), wrapped to ViewWidth - 4.
std::vector<std::string> LineRows(std::int32_t nameFont, std::int32_t textFont, std::string text,
                                  std::int32_t viewWidth, TChatFonts& fonts);

// The raw form a room keeps of a line: NameFont, byte 1, TextFont, byte 1, Text.
std::string RawLine(std::int32_t nameFont, std::int32_t textFont, std::string_view text);

}  // namespace ChatLine

// ---- Chat rooms ----------------------------------------------------------------------

// The user-state icons, set by the lobby window before rooms are made; every user list
// shows them through an image list of its own that shares these frames.
extern TMyimagelist* UserIcons;

// One room of a chat: its text view and, for most kinds, its user list.
class TChatroom : public TMyObject {
public:
    // The kind whose rooms have no user list.
    static constexpr std::int32_t KindNoUsers = 5;

    // Given at creation and kept for the owner.
    std::int32_t Extra = 0;
    // Rooms of a kind below 2 blink on news; the lobby uses further kinds for its
    // special tabs.
    std::int32_t Kind = 0;
    std::string Caption;
    // One column, not selectable, following new rows.
    TMultilist* View = nullptr;
    // One column, selectable, sorted; none for kind 5. Rows are byte 1, the icon and the
    // name.
    TMultilist* Users = nullptr;
    bool UsersFrozen = false;
    std::int32_t RoomId = 0;
    // The names of users who left this private room; the lobby fills and reads them.
    std::vector<std::string> GoneUsers;
    // The lines as they came, at most ChatLine::MaxRows: NameFont, byte 1, TextFont,
    // byte 1, Text.
    std::vector<std::string> RawLines;

    // Adds a row to the view, dropping its oldest rows while it holds 500 or the rows'
    // bytes would pass MaxRoomBytes.
    void AddLine(const std::string& row);
    // Keeps a line as it came, dropping the oldest the same way.
    void AddRawLine(std::string raw);
    // Empties the view and the raw lines.
    void Clear();

    // The row of the user list whose name is exactly Name, -1 when none.
    std::int32_t FindUser(std::string_view name) const;
    // The first row whose name is Name in any letter case, -1 when none.
    std::int32_t FindUserAnyCase(std::string_view name) const;

protected:
    ~TChatroom() override;

private:
    friend class TChat;
    // The row of exactly this cell text, found by halves, -1 when none.
    std::int32_t RowOfCell(const std::string& cell) const;
    void IndexUser(const std::string& name, std::uint8_t icon);
    void UnindexUser(const std::string& name);

    // The user list's icons, sharing the frames of UserIcons.
    TMyimagelist* icons_ = nullptr;
    // The user rows by name, so a room of thousands finds a user by halves: each exact
    // name's icon (with it the row's cell and its place), and the exact names a lower-case
    // name stands for.
    std::unordered_map<std::string, std::uint8_t> userIcons_;
    std::unordered_multimap<std::string, std::string> usersByLower_;
    std::size_t viewBytes_ = 0;
    std::size_t rawBytes_ = 0;
};

// The name of a user row: the cell after its two icon bytes.
std::string_view UserRowName(std::string_view cell);

// The multi-room chat: rooms with a view and a user list each, of which only the current
// room's show, and the tab bar with one tab per room (tagged with the room id). Lines
// are wrapped to the view's width; a line in a room that is not shown makes its tab
// blink.
class TChat : public TMyObject {
public:
    // No rooms yet. The views and user lists go into Owner, placed by the layout
    // entries Key (Key + "big" in big mode) and Key + "users" of Section. The chat owns
    // Bar, which may be none.
    TChat(TMygfx* owner, TBar* bar, std::string section, std::string key, TMygfxMouseEvent onUserClick);

    // Views made from now on use the layout key with "big" appended.
    bool BigMode = false;

    // Rooms a chat holds at once: a server naming ever new rooms gets no more.
    static constexpr std::int32_t MaxRooms = 100;

    // False when Image (not empty) has no picture Image + "on" and the "forum" picture is
    // missing too, or when the chat holds MaxRooms; else the room is appended (with a tab
    // when there is a bar), the first one becoming current. Its view and user list are
    // not shown here.
    bool AddRoom(std::int32_t roomId, std::int32_t kind, const std::string& caption, std::string image,
                 std::int32_t extra);
    void DeleteRoom(std::int32_t roomId);
    // Shows the room at Index (1-based) instead of the current one; an index out of range
    // shows the current room again.
    void ShowRoom(std::int32_t index);
    void ShowRoomById(std::int32_t roomId);
    // 1-based index of the last room with that id; -1 when none or for id 0.
    std::int32_t IndexOfRoom(std::int32_t roomId) const;
    // RoomId when such a room exists, else 0.
    std::int32_t HasRoom(std::int32_t roomId) const;
    std::int32_t RoomCount() const { return static_cast<std::int32_t>(rooms_.size()); }
    // 0-based; none out of range.
    TChatroom* GetRoom(std::int32_t index) const;
    // The current room, the first one when Current is out of range, none without rooms.
    TChatroom* CurrentRoom() const;
    std::int32_t Current() const { return current_; }

    // Absolute left, absolute top and width of the first room's view; -1 without rooms.
    std::int32_t ViewLeft() const;
    std::int32_t ViewTop() const;
    std::int32_t ViewWidth() const;

    // Every room's view and the views made later get Z.
    void SetZOrder(std::int32_t z);
    std::int32_t ZOrder() const { return zOrder_; }

    // Later AddUser calls for that room are ignored.
    void FreezeUsers(std::int32_t roomId);
    // Adds the user (or gives the row the new font when name and icon are the same),
    // sorted; a row of that name with another icon is replaced.
    void AddUser(std::int32_t roomId, const std::string& name, std::uint8_t icon, TMyfont* font);
    // Deletes the first row whose name is Name in any letter case.
    void RemoveUser(std::int32_t roomId, const std::string& name);
    // Wraps the line into the room with that id, or the current one (see ChatLine);
    // an empty text does nothing. A line beyond MaxLineBytes or a screenful is cut.
    void AddLine(std::int32_t roomId, std::int32_t nameFont, std::int32_t textFont, const std::string& text);

    TBar* Bar() const { return bar_; }
    TMygfx* Owner() const { return owner_; }
    const std::string& Section() const { return section_; }
    const std::string& Key() const { return key_; }
    const TMygfxMouseEvent& OnUserClick() const { return onUserClick_; }

protected:
    ~TChat() override;

private:
    // The room with that id, or the current one.
    TChatroom* RoomOrCurrent(std::int32_t roomId) const;
    TChatroom* RoomById(std::int32_t roomId) const;

    TBar* bar_ = nullptr;
    std::int32_t zOrder_ = 0;
    std::vector<TChatroom*> rooms_;
    TMygfx* owner_ = nullptr;
    std::string section_;
    std::string key_;
    std::int32_t current_ = 0;
    TMygfxMouseEvent onUserClick_;
    // What was refused or cut is told once a chat.
    bool roomsRefusedTold_ = false;
    bool linesCutTold_ = false;
};
