/*
 * Turns chat lines that arrive from other users into wrapped, font-marked rows, and keeps the
 * rooms those rows go into. TChat::AddLine picks a room, cuts the text, and stores it as a raw
 * line. It then resolves the fonts through a TChatFonts made for that one line and calls LineRows.
 * LineRows splits off the speaker prefix, reads the markup with FontedChars, breaks the characters
 * by pixel width with WrapRows, and builds each cell with RowCell. Each user list is a sorted
 * TMultilist with two hash indexes beside it; IndexUser and UnindexUser must keep those indexes in
 * step with every row added or deleted. Rooms are counted from 1 in current_ and IndexOfRoom, but
 * from 0 in GetRoom.
 */
#include "gfx/ComponentsChat.h"

#include "gfx/ComponentsMarkup.h"
#include "gfx/ComponentsTexts.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>

// ==== Chat view ======================================================================

// ---- Chat lines ----------------------------------------------------------------------

namespace ChatLine {

namespace {

constexpr char kLf = '\n';

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::int32_t ViewFontNumber(std::string_view fontName) {
    // The first four characters are not checked, only skipped: "font12" gives digits "12", while
    // "font" or "fontx" gives 1.
    if (fontName.size() <= 4) return 1;
    const std::string_view digits = fontName.substr(4);
    if (!allDigits(digits)) return 1;
    return LayoutInt(digits, 1);
}

// The length counts bytes, markup included. Example: "Ann: hi" gives 5. For ": hi" the text
// becomes "hi" and the result is 0.
std::size_t TakeSpeakerPrefix(std::string& text) {
    const std::size_t at = text.find(": ");
    if (at == std::string::npos) return 0;
    if (at == 0) {
        text.erase(0, 2);
        return 0;
    }
    const std::size_t length = at + 2;
    // A prefix over MaxPrefix bytes without "~>" is treated as plain text, so the line is not
    // wrapped as speech.
    if (length > MaxPrefix && std::string_view(text).substr(0, length).find("~>") == std::string_view::npos)
        return 0;
    return length;
}

TChatFonts::TChatFonts(TMyfont* viewFont)
    : viewFont_(viewFont), viewNumber_(viewFont ? ViewFontNumber(viewFont->Name()) : 1) {}

bool TChatFonts::Exists(std::int32_t n) {
    // 255 is the switch back, so no line font can have that number.
    if (n < 0 || n > 254) return false;
    std::uint8_t& known = known_[static_cast<std::size_t>(n)];
    if (known == 0) {
        TMyfont* font = EnsureFonts().FindFont("font" + std::to_string(n));
        fonts_[static_cast<std::size_t>(n)] = font;
        known = font ? 2 : 1;
    }
    return known == 2;
}

std::int32_t TChatFonts::Resolve(std::int32_t n) { return Exists(n) ? n : viewNumber_; }

// Number 255, and any number without a font, measures and draws in the view's font.
TMyfont* TChatFonts::Font(std::uint8_t n) { return Exists(n) ? fonts_[n] : viewFont_; }

std::int32_t TChatFonts::Width(const TChatChar& c) {
    TMyfont* font = Font(c.Font);
    // A line is measured one character at a time, by summing these widths; with no font at all, a
    // character takes no room.
    return font ? font->TextWidth(std::string_view(&c.Ch, 1)) : 0;
}

std::vector<TChatChar> FontedChars(std::string_view text, std::uint8_t start, std::uint8_t fallback,
                                   TChatFonts& fonts) {
    std::vector<TChatChar> chars;
    chars.reserve(text.size());
    std::uint8_t font = start;
    FontMarkup::Reader reader(text);
    FontMarkup::Token token;
    while (reader.Next(token)) {
        switch (token.Kind) {
        case FontMarkup::TokenKind::Char:
            // Control bytes other than LF have no glyph and would measure otherwise than
            // they draw; they are not shown at all.
            if (token.Byte >= 32 || token.Byte == static_cast<std::uint8_t>(kLf))
                chars.push_back({static_cast<char>(token.Byte), font});
            break;
        case FontMarkup::TokenKind::FontSwitch:
            // The default-font switch never selects a font of its own; like a missing font, it
            // returns to Fallback.
            font = token.Byte != FontMarkup::DefaultFont && fonts.Exists(token.Byte) ? token.Byte : fallback;
            break;
        // Pixel skips and other sequences are dropped, so a sender cannot move or lay out text in
        // someone else's view.
        case FontMarkup::TokenKind::PixelSkip:
        case FontMarkup::TokenKind::Other:
            break;
        }
    }
    return chars;
}

std::vector<TChatRow> WrapRows(const std::vector<TChatChar>& chars, std::size_t prefixChars, std::int32_t width,
                               TChatFonts& fonts) {
    std::vector<TChatRow> rows;
    const std::size_t n = chars.size();
    std::size_t pos = 0;
    while (pos < n) {
        // Only a spoken line (one with a prefix) indents the rows after its first.
        const bool indented = prefixChars > 0 && !rows.empty();
        std::int32_t w = indented ? Indent : 0;
        std::size_t breakAt = 0;  // 0: no place to break found yet (a break never stands at the row's start)
        std::size_t i = pos, end = n, next = n;
        for (; i < n; ++i) {
            const TChatChar& c = chars[i];
            if (c.Ch == kLf) {
                end = i;
                next = i + 1;
                break;
            }
            // Blanks inside the speaker prefix are not break points. A blank is recorded before
            // its width is tested, so the blank that overflows can itself be the break.
            if (c.Ch == ' ' && i >= prefixChars && i > pos) breakAt = i;
            const std::int32_t cw = fonts.Width(c);
            // The i > pos test puts at least one character in every row, so a glyph wider than
            // Width, or a Width of 0 or less, still moves pos on and the loop ends.
            if (i > pos && w + cw > width) {
                if (breakAt > pos) {
                    end = breakAt;
                    // The blank at the break is skipped: it ends this row and does not start the
                    // next.
                    next = breakAt + 1;
                } else {
                    end = i;
                    // With no blank, the character that did not fit starts the next row. Worked
                    // example, 10 px glyphs, Width 100, "Ann: hello world foo", prefix 5: the rows
                    // are 0..9 ("Ann: hello"), then indented 11..15 ("world", 35+50 px), then
                    // 17..19 ("foo").
                    next = i;
                }
                break;
            }
            w += cw;
        }
        rows.push_back({pos, end, indented});
        // A final LF makes no empty row, because pos reaches n. An LF at a row's start makes an
        // empty row.
        pos = next;
    }
    return rows;
}

std::string RowCell(const std::vector<TChatChar>& chars, const TChatRow& row) {
    std::string cell{FontMarkup::Escape, static_cast<char>(FontMarkup::RichCellCode)};
    if (row.Indented) cell += FontMarkup::PixelSkip(Indent);
    // Starting at -1, which no uint8_t font equals, forces a switch before the first character, so
    // every cell names its own fonts.
    std::int32_t font = -1;
    for (std::size_t i = row.From; i < row.To; ++i) {
        if (chars[i].Font != font) {
            font = chars[i].Font;
            cell += FontMarkup::FontSwitch(chars[i].Font);
        }
        cell += chars[i].Ch;
    }
    return cell;
}

std::vector<std::string> LineRows(std::int32_t nameFont, std::int32_t textFont, std::string text,
                                  std::int32_t viewWidth, TChatFonts& fonts) {
    nameFont = fonts.Resolve(nameFont);
    textFont = fonts.Resolve(textFont);
    const std::size_t prefix = TakeSpeakerPrefix(text);
    const std::string_view all(text);
    const auto name = static_cast<std::uint8_t>(nameFont), body = static_cast<std::uint8_t>(textFont);
    // Characters in the name that switch to a missing font fall back to the text font, not the
    // name font.
    std::vector<TChatChar> chars = FontedChars(all.substr(0, prefix), name, body, fonts);
    // Counted in characters, not bytes: markup in the name takes no room in a row.
    const std::size_t prefixChars = prefix > 0 ? chars.size() : 0;
    // Switches in the name end with it: the text starts in its own font.
    const std::vector<TChatChar> rest = FontedChars(all.substr(prefix), body, body, fonts);
    chars.insert(chars.end(), rest.begin(), rest.end());

    std::vector<std::string> cells;
    // Rows are measured against the view width less 4 pixels.
    for (const TChatRow& row : WrapRows(chars, prefixChars, viewWidth - 4, fonts)) cells.push_back(RowCell(chars, row));
    return cells;
}

std::string RawLine(std::int32_t nameFont, std::int32_t textFont, std::string_view text) {
    // Example: fonts 2 and 3 with "Ann: hi" give "2", Escape, "3", Escape, "Ann: hi". The font
    // numbers are kept as given, unresolved.
    std::string raw = std::to_string(nameFont);
    raw += FontMarkup::Escape;
    raw += std::to_string(textFont);
    raw += FontMarkup::Escape;
    raw += text;
    return raw;
}

}  // namespace ChatLine

// ---- Chat rooms ----------------------------------------------------------------------

TMyimagelist* UserIcons = nullptr;

std::string_view UserRowName(std::string_view cell) {
    // Cells that do not start with Escape are returned whole.
    if (cell.size() >= 2 && cell[0] == FontMarkup::Escape) return cell.substr(2);
    return cell;
}

TChatroom::~TChatroom() {
    if (icons_) {
        // The list's pointer is cleared before the image list is freed, so freeing Users never
        // reaches the freed icons.
        Users->Icons = nullptr;
        FreeObject(icons_);
    }
    FreeObject(Users);
    FreeObject(View);
}

void TChatroom::AddLine(const std::string& row) {
    // Rows are dropped until at most 499 remain and the new row fits under MaxRoomBytes. A row
    // bigger than that limit is still added once the view is empty.
    while (View->RowCount() > 0 &&
           (View->RowCount() > ChatLine::MaxRows - 1 || viewBytes_ + row.size() > ChatLine::MaxRoomBytes)) {
        // Clamped, because the counter is unsigned and must not wrap below zero.
        viewBytes_ -= std::min(viewBytes_, View->GetCell(0, 0).size());
        View->DeleteRow(0);
    }
    View->AddCell(row);
    viewBytes_ += row.size();
}

void TChatroom::AddRawLine(std::string raw) {
    // The lines to drop are counted first and erased in one call, so the vector shifts once, not
    // once per line.
    std::size_t drop = 0;
    while (drop < RawLines.size() &&
           (RawLines.size() - drop > std::size_t(ChatLine::MaxRows - 1) || rawBytes_ + raw.size() > ChatLine::MaxRoomBytes))
        rawBytes_ -= std::min(rawBytes_, RawLines[drop++].size());
    RawLines.erase(RawLines.begin(), RawLines.begin() + static_cast<std::ptrdiff_t>(drop));
    rawBytes_ += raw.size();
    RawLines.push_back(std::move(raw));
}

void TChatroom::Clear() {
    // Only the view and raw lines are emptied; the user list and its indexes are left as they are.
    View->Clear();
    RawLines.clear();
    viewBytes_ = 0;
    rawBytes_ = 0;
}

namespace {
// Lower-case byte order, the order a sorted list keeps its rows in.
int CompareLower(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Each byte is lowered as Cp1252, and shorter text sorts first when it is a prefix of the
        // longer.
        const auto x = static_cast<unsigned char>(platform::LowerCp1252(a[i]));
        const auto y = static_cast<unsigned char>(platform::LowerCp1252(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string UserCell(std::uint8_t icon, std::string_view name) {
    // This must build the same bytes as the cells AddUser stores, because lookups rebuild a cell
    // and search for exactly that text.
    std::string cell{FontMarkup::Escape, static_cast<char>(icon)};
    cell += name;
    return cell;
}
}  // namespace

std::int32_t TChatroom::RowOfCell(const std::string& cell) const {
    std::int32_t low = 0, high = Users->RowCount();
    // Finds the first row not below the cell when compared ignoring case.
    while (low < high) {
        const std::int32_t mid = low + (high - low) / 2;
        if (CompareLower(Users->GetCell(0, mid), cell) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    // Names that differ only in case sit together in no set order, so this run is scanned for the
    // exact bytes.
    for (std::int32_t row = low; row < Users->RowCount(); ++row) {
        const std::string here = Users->GetCell(0, row);
        if (here == cell) return row;
        if (CompareLower(here, cell) != 0) break;
    }
    return -1;
}

void TChatroom::IndexUser(const std::string& name, std::uint8_t icon) {
    // A name already indexed keeps its first icon, and the lower-case entry is not added twice.
    if (userIcons_.emplace(name, icon).second) usersByLower_.emplace(platform::LowerCp1252(name), name);
}

void TChatroom::UnindexUser(const std::string& name) {
    if (userIcons_.erase(name) == 0) return;
    // Only the entry for this exact spelling is removed; other spellings of the same lower-case
    // name stay.
    const auto [from, to] = usersByLower_.equal_range(platform::LowerCp1252(name));
    for (auto it = from; it != to; ++it)
        if (it->second == name) {
            usersByLower_.erase(it);
            return;
        }
}

std::int32_t TChatroom::FindUser(std::string_view name) const {
    if (!Users) return -1;
    const auto it = userIcons_.find(std::string(name));
    // The stored icon rebuilds the row's exact cell, and RowOfCell finds it by halves rather than
    // by scanning.
    return it == userIcons_.end() ? -1 : RowOfCell(UserCell(it->second, name));
}

std::int32_t TChatroom::FindUserAnyCase(std::string_view name) const {
    if (!Users) return -1;
    std::int32_t first = -1;
    const auto [from, to] = usersByLower_.equal_range(platform::LowerCp1252(name));
    for (auto it = from; it != to; ++it) {
        const auto icon = userIcons_.find(it->second);
        if (icon == userIcons_.end()) continue;
        const std::int32_t row = RowOfCell(UserCell(icon->second, it->second));
        // Of all spellings, the one whose row comes first wins.
        if (row >= 0 && (first < 0 || row < first)) first = row;
    }
    return first;
}

TChat::TChat(TMygfx* owner, TBar* bar, std::string section, std::string key, TMygfxMouseEvent onUserClick)
    : bar_(bar), owner_(owner), section_(std::move(section)), key_(std::move(key)),
      onUserClick_(std::move(onUserClick)) {}

TChat::~TChat() {
    for (TChatroom* room : rooms_) FreeObject(room);
    FreeObject(bar_);
}

bool TChat::AddRoom(std::int32_t roomId, std::int32_t kind, const std::string& caption, std::string image,
                    std::int32_t extra) {
    if (RoomCount() >= MaxRooms) {
        // The refusal is printed once per chat, not once per refused room.
        if (!roomsRefusedTold_)
            std::fprintf(stderr, "Tavaline: the chat holds %d rooms; room %d and any further ones are not opened\n",
                         MaxRooms, roomId);
        roomsRefusedTold_ = true;
        return false;
    }
    // A missing image + "on" falls back to "forum". An empty image skips this check and goes to
    // the tab as it is.
    if (!image.empty() && !GfxExists(image + "on")) {
        image = "forum";
        if (!GfxExists(image + "on")) return false;
    }
    auto* room = new TChatroom;
    room->Extra = extra;
    room->Kind = kind;
    room->Caption = caption;
    room->RoomId = roomId;
    rooms_.push_back(room);
    if (bar_) bar_->AddTab(image, caption, roomId);

    // BigMode is read here, so it only affects rooms added after it is set.
    room->View = new TMultilist(owner_, 1, section_, BigMode ? key_ + "big" : key_, {});
    room->View->SetZOrder(zOrder_);
    room->View->Selectable = false;
    room->View->FollowNew = true;
    if (kind != TChatroom::KindNoUsers) {
        room->Users = new TMultilist(owner_, 1, section_, key_ + "users", onUserClick_);
        room->Users->Selectable = true;
        room->Users->SetSortColumn(1);
        if (UserIcons) {
            room->icons_ = TMyimagelist::CreateShared(room->Users, 0, 0, *UserIcons);
            room->icons_->Transparent = true;
            room->Users->Icons = room->icons_;
        }
    }
    // Only the first room becomes current on its own; later rooms leave current_ alone.
    if (rooms_.size() == 1) current_ = 1;
    return true;
}

void TChat::DeleteRoom(std::int32_t roomId) {
    const std::int32_t index = IndexOfRoom(roomId);
    // IndexOfRoom gives -1 for an unknown id or id 0, so nothing changes.
    if (index < 1) return;
    if (bar_) bar_->DeleteTabByTag(roomId);
    // This keeps the same room current. Example: rooms A, B, C with C current (3); deleting A
    // makes current_ 2, still C. Deleting the current room itself leaves current_ on the next
    // room, or, past the end, CurrentRoom falls back to the first room.
    if (index < current_) --current_;
    TChatroom* room = rooms_[static_cast<std::size_t>(index - 1)];
    rooms_.erase(rooms_.begin() + (index - 1));
    FreeObject(room);
}

void TChat::ShowRoom(std::int32_t index) {
    if (TChatroom* room = CurrentRoom(); room && room->View->Visible()) {
        room->View->Hide();
        if (room->Users) room->Users->Hide();
    }
    // An index out of range keeps current_, so the room just hidden is shown again.
    if (index >= 1 && index <= RoomCount()) current_ = index;
    TChatroom* room = CurrentRoom();
    if (!room) return;
    if (!room->View->Visible()) {
        room->View->Show();
        if (room->Users) room->Users->Show();
    }
    // Only kinds below 2 blink, so only they need their blink stopped.
    if (room->Kind < 2 && bar_)
        if (TBlink* tab = bar_->GetTabByTag(room->RoomId)) tab->StopBlink();
}

void TChat::ShowRoomById(std::int32_t roomId) { ShowRoom(IndexOfRoom(roomId)); }

std::int32_t TChat::IndexOfRoom(std::int32_t roomId) const {
    if (roomId == 0) return -1;
    // The search runs from the end, so with duplicate ids the last room wins.
    for (std::int32_t i = RoomCount(); i >= 1; --i)
        if (rooms_[static_cast<std::size_t>(i - 1)]->RoomId == roomId) return i;
    return -1;
}

std::int32_t TChat::HasRoom(std::int32_t roomId) const { return IndexOfRoom(roomId) > 0 ? roomId : 0; }

TChatroom* TChat::GetRoom(std::int32_t index) const {
    // Unlike the other lookups, this index is 0-based.
    if (index < 0 || index >= RoomCount()) return nullptr;
    return rooms_[static_cast<std::size_t>(index)];
}

TChatroom* TChat::CurrentRoom() const {
    if (rooms_.empty()) return nullptr;
    if (current_ >= 1 && current_ <= RoomCount()) return rooms_[static_cast<std::size_t>(current_ - 1)];
    return rooms_.front();
}

TChatroom* TChat::RoomById(std::int32_t roomId) const {
    const std::int32_t index = IndexOfRoom(roomId);
    return index > 0 ? rooms_[static_cast<std::size_t>(index - 1)] : nullptr;
}

TChatroom* TChat::RoomOrCurrent(std::int32_t roomId) const {
    TChatroom* room = RoomById(roomId);
    return room ? room : CurrentRoom();
}

// The first room's view is used, not the current one.
std::int32_t TChat::ViewLeft() const { return rooms_.empty() ? -1 : rooms_.front()->View->OriginX(); }
std::int32_t TChat::ViewTop() const { return rooms_.empty() ? -1 : rooms_.front()->View->OriginY(); }
std::int32_t TChat::ViewWidth() const { return rooms_.empty() ? -1 : rooms_.front()->View->Width(); }

void TChat::SetZOrder(std::int32_t z) {
    zOrder_ = z;
    // Only the views get Z; user lists keep their own order.
    for (TChatroom* room : rooms_) room->View->SetZOrder(z);
}

void TChat::FreezeUsers(std::int32_t roomId) {
    if (TChatroom* room = RoomById(roomId)) room->UsersFrozen = true;
}

void TChat::AddUser(std::int32_t roomId, const std::string& name, std::uint8_t icon, TMyfont* font) {
    TChatroom* room = RoomById(roomId);
    if (!room || room->UsersFrozen || !room->Users) return;
    const std::string cell = std::string{FontMarkup::Escape, static_cast<char>(icon)} + name;
    // Only the row of exactly this name is replaced: a user whose name differs in case is
    // somebody else and keeps his row.
    const std::int32_t row = room->FindUser(name);
    if (row >= 0) {
        // Same name and icon: only the font changes, and the row keeps its place.
        if (room->Users->GetCell(0, row) == cell) {
            room->Users->SetCellFont(0, row, font);
            return;
        }
        room->Users->DeleteRow(row);
        // The index is updated right after the row changes, since FindUser relies on the two
        // matching.
        room->UnindexUser(name);
    }
    const std::int32_t added = room->Users->AddCell(cell);
    room->IndexUser(name, icon);
    if (added >= 0) room->Users->SetCellFont(0, added, font);
}

void TChat::RemoveUser(std::int32_t roomId, const std::string& name) {
    TChatroom* room = RoomById(roomId);
    if (!room || !room->Users) return;
    const std::int32_t row = room->FindUserAnyCase(name);
    if (row < 0) return;
    // The exact spelling is read from the row before the row is deleted, so the right index
    // entries go.
    room->UnindexUser(std::string(UserRowName(room->Users->GetCell(0, row))));
    room->Users->DeleteRow(row);
}

void TChat::AddLine(std::int32_t roomId, std::int32_t nameFont, std::int32_t textFont, const std::string& text) {
    TChatroom* room = RoomOrCurrent(roomId);
    if (!room || text.empty()) return;
    // Lines come from anybody: none takes more than a screenful of its room.
    bool cut = text.size() > ChatLine::MaxLineBytes;
    // The cut text, not the whole text, is what the raw line keeps and what is wrapped.
    const std::string line = cut ? text.substr(0, ChatLine::MaxLineBytes) : text;
    room->AddRawLine(ChatLine::RawLine(nameFont, textFont, line));

    TMultilist* view = room->View;
    // A fresh TChatFonts per line means fonts loaded since the last line are seen.
    ChatLine::TChatFonts fonts(view->Font());
    nameFont = fonts.Resolve(nameFont);
    textFont = fonts.Resolve(textFont);
    std::vector<std::string> rows = ChatLine::LineRows(nameFont, textFont, line, view->Width(), fonts);
    // VisibleRows is clamped to 1..MaxRows, so a view showing nothing still keeps one row of the
    // line.
    const std::size_t screenful = std::size_t(std::clamp(view->VisibleRows(), 1, ChatLine::MaxRows));
    if (rows.size() > screenful) {
        rows.resize(screenful);
        cut = true;
    }
    if (cut && !linesCutTold_) {
        std::fprintf(stderr, "Tavaline: chat lines longer than a screenful are cut (first in room %d)\n", room->RoomId);
        linesCutTold_ = true;
    }
    for (const std::string& row : rows) room->AddLine(row);

    // A tab blinks only when both fonts resolve to line fonts other than the view's, and only when
    // the room is not the selected tab.
    if (nameFont != fonts.ViewNumber() && textFont != fonts.ViewNumber() && room->Kind < 2 && bar_) {
        TBlink* tab = bar_->GetTabByTag(room->RoomId);
        if (tab && tab != bar_->GetTab(bar_->Selected())) {
            tab->StartBlink();
            bar_->UpdateArrowBlink();
        }
    }
    view->DrawRows();
    // Rows are drawn now, but rendered at once only when the view is showing.
    if (view->IsShowing() && view->Painter()) view->Painter()->RenderPending();
}
