// Watching running tables: the previews (inside the hall or in a window of their own), the
// start of a watched game with the replay of its backlog, the watch messages and the end
// banner.
#include "lobby/hall/Games.h"

#include "core/Exception.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace In = LobbyMessages::In;
namespace Out = LobbyMessages::Out;
namespace Code = LobbyMessages::Code;

// Two minutes: how long the end banner stays before the preview is left on its own, counted from
// the latest PeekDone.
constexpr std::int32_t kEndBannerMs = 120000;
constexpr std::int32_t kEndBannerZ = 24;

// Cell text for an icon: a 0x01 byte followed by the frame number as one char, so frames above 255
// do not fit in it.
std::string Icon(std::int32_t frame) { return std::string(1, '\x01') + static_cast<char>(frame); }

// Column 0 of the player list holds the seat number as text, so a seat's row is found by that
// text. The result is -1 when there is no list or no such row.
std::int32_t SeatRow(const TMultilist* list, std::int32_t seat) {
    return list ? list->FindRow(0, std::to_string(seat)) : -1;
}

// A watched game's seat number from a watch message, or none when the table has no such seat.
TBasePlayer* WatchedSeat(const TGamePreview* preview, std::int32_t seat) {
    if (!preview || !preview->Game || seat < 1 || seat > preview->Game->Players) return nullptr;
    return preview->Game->GetPlayer(seat);
}

// Text with every "{1}" replaced by Value as it stands (a name may hold a comma).
std::string FillOne(std::string text, const std::string& value) {
    // The search goes on after the inserted value, so a value that itself holds "{1}" is not
    // replaced again. For example, "{1} won" with "A{1}" gives "A{1} won".
    for (std::size_t at = text.find("{1}"); at != std::string::npos; at = text.find("{1}", at + value.size()))
        text.replace(at, 3, value);
    return text;
}

}  // namespace

std::int32_t TGames::NextTableNumber() {
    // Numbers run 1 to 255 and then wrap back to 1, so 0 is never handed out and each number fits
    // the byte sent in Out::Peek. For example, 254 gives 255, and 255 gives 1.
    TableCounter = TableCounter >= 255 ? 1 : static_cast<std::uint8_t>(TableCounter + 1);
    return TableCounter;
}

std::int32_t TGames::OpenPreview(std::int32_t table, bool ownWindow) {
    // A negative table asks for a fresh number. -2 only reserves that number and opens nothing.
    const std::int32_t number = table < 0 ? NextTableNumber() : table;
    if (table == -2) return number;
    // The embedded preview is reused for each watch. It only gets the new number, loses its old
    // game and is added to Previews once.
    if (!ownWindow) {
        TGamePreview* preview = EmbeddedPreview.get();
        if (!preview) return number;
        if (TBaseGame* old = preview->Game) FreeObject(old);  // its end closes the preview
        preview->Table = number;
        preview->Replaying = true;
        if (std::find(Previews.begin(), Previews.end(), preview) == Previews.end()) Previews.push_back(preview);
        return number;
    }
    auto* preview = new TGamePreview();
    preview->OwnWindow = true;
    preview->Table = number;
    preview->Replaying = true;
    preview->Form = new TForm();
    // The "Peek" graphic is used when present. Without a background, the painter takes the form's
    // size.
    preview->Painter = new TPaint(preview->Form, GfxExists("Peek") ? "Peek" : "");
    if (!preview->Painter->Background()) preview->Painter->SetSize(preview->Form->Width(), preview->Form->Height());
    preview->Surface = preview->Painter;
    // Closing the window, or choosing the menu's only item below, goes through LeavePreview, so
    // the server is told and the game is freed.
    preview->Form->OnClose = [this, preview](TForm*, TCloseAction&) { LeavePreview(preview); };
    preview->PlayerList = new TMultilist(preview->Painter, 4, "Games", "PeekPlayers");
    if (HallIcons) {
        TMyimagelist* icons = TMyimagelist::CreateShared(preview->PlayerList, 0, 0, *HallIcons);
        icons->Transparent = true;
        preview->PlayerList->Icons = icons;
    }
    preview->PlayerList->Show();
    preview->Menu = new TGlide(preview->Painter, "Peekmenu", "", "", 1, 0,
                               [this, preview](TRollover*, std::int32_t, std::int32_t) { LeavePreview(preview); },
                               TGlide::AlignCentre, TGlide::AlignCentre);
    preview->Menu->AddItem("PeekDel", "PeekDel");
    Previews.push_back(preview);
    preview->Form->Show();
    return number;
}

void TGames::WatchTable(const std::string& key, bool ownWindow) {
    if (key.empty()) return;
    // The preview is opened first so that its table number can go out in the request. The server's
    // watch messages then come back under that number.
    const std::int32_t number = OpenPreview(-1, ownWindow);
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, Out::Peek{key, static_cast<std::uint8_t>(number), 0});
}

void TGames::HandlePeek(const In::Peek& message) {
    TGamePreview* preview = FindPreview(message.Table);
    // Watch messages for a table with no preview or no game yet are dropped.
    if (!preview || !preview->Game || message.Payload.empty()) return;
    // The first payload byte chooses the handler. The three hall codes read only the bytes after
    // it, while any other code is passed whole, code byte included, to the watched game.
    const auto code = static_cast<std::uint8_t>(message.Payload[0]);
    const std::string_view body = std::string_view(message.Payload).substr(1);
    switch (code) {
        case Code::PeekDone:
            PeekDone(message.Table, LobbyMessages::Read<In::PeekWinner>(body).WinnerSeat);
            return;
        case Code::PeekScore: {
            const auto score = LobbyMessages::Read<In::PeekScore>(body);
            PeekScore(message.Table, score.Seat, score.Points);
            return;
        }
        case Code::PeekTurn:
            PeekTurn(message.Table, LobbyMessages::Read<In::PeekTurn>(body).Seat);
            return;
        default:
            preview->Game->ReceiveGameMessage(message.Payload);
    }
}

void TGames::PeekScore(std::int32_t table, std::int32_t seat, std::int64_t points) {
    TGamePreview* preview = FindPreview(table);
    if (!WatchedSeat(preview, seat)) return;
    const std::int32_t row = SeatRow(preview->PlayerList, seat);
    if (row >= 0)
        preview->PlayerList->SetCell(3, row, std::to_string(points) + " / " + std::to_string(preview->Game->Matchlength));
}

void TGames::PeekTurn(std::int32_t table, std::int32_t seat) {
    TGamePreview* preview = FindPreview(table);
    if (!WatchedSeat(preview, seat)) return;
    TBaseGame* game = preview->Game;
    // Players still on icon 0 are raised to icon 1 before drawing. The seat whose turn it is shows
    // the game's own icon (GameIconBase + GameNumber), and every other seat shows its PeekIcon.
    for (std::int32_t k = 1; k <= game->Players; ++k)
        if (TBasePlayer* player = game->GetPlayer(k); player && player->PeekIcon == 0) player->PeekIcon = 1;
    for (std::int32_t k = 1; k <= game->Players; ++k) {
        TBasePlayer* player = game->GetPlayer(k);
        const std::int32_t row = SeatRow(preview->PlayerList, k);
        if (!player || row < 0) continue;
        const std::int32_t icon = k == seat ? GameIconBase + game->GameNumber : player->PeekIcon;
        preview->PlayerList->SetCell(1, row, Icon(icon) + player->Name);
    }
}

void TGames::PeekDone(std::int32_t table, std::int32_t winnerSeat) {
    TGamePreview* preview = FindPreview(table);
    TBasePlayer* winner = WatchedSeat(preview, winnerSeat);
    if (!winner) return;
    TBaseGame* game = preview->Game;
    // Every screen of the game except its main one is hidden, so the banner is not covered.
    for (TMygfx* surface : game->Screens)
        if (surface && surface != game->Screen && surface->Visible()) surface->Hide();
    // A banner from an earlier PeekDone is removed first, so only one is ever shown.
    FreeEndBanner(preview);
    const std::string text = FillOne(Texts.PeekEndText, winner->Name);
    TMyImage* image = preview->TableImage;
    TMyfont* font = EndFont ? EndFont : (preview->PlayerList ? preview->PlayerList->Font() : nullptr);
    if (image && font && preview->Surface) {
        // The width is the text plus 10 pixels, capped at the table image's width. For example,
        // text 200 wide on a 150 image gives 150. The banner is centred on that image.
        const std::int32_t width = std::min(font->TextWidth(text) + 10, image->Width());
        const std::int32_t height = font->Height() + 10;
        BitmapRef frame = MakeStdwindowFrame(std::max(width, 1), height);
        preview->EndBanner = TMyImage::CreateFromBitmap(preview->Surface, frame.get(), false);
        preview->EndBanner->SetPosition(image->Left() + (image->Width() - width) / 2,
                                        image->Top() + (image->Height() - height) / 2);
        preview->EndBanner->SetZOrder(kEndBannerZ);
        preview->EndText = new TText(preview->EndBanner, 5, 5, width - 5, height - 5, text, font, TText::KindPlain);
        preview->EndText->Show();
        // The banner is made even while the image is hidden, but it is only shown with the image.
        if (image->IsShowing()) preview->EndBanner->Show();
    }
    // The timer is made once per preview. Its handler disables itself before leaving, so it fires
    // only once.
    if (!preview->EndTimer) {
        preview->EndTimer = new TMyTimer();
        preview->EndTimer->SetInterval(kEndBannerMs);
        preview->EndTimer->OnTimer = [this, preview](TMyTimer* timer) {
            timer->SetEnabled(false);
            LeavePreview(preview);
        };
    }
    // Turning the timer off and on again restarts the full two minutes when a second PeekDone
    // arrives.
    preview->EndTimer->SetEnabled(false);
    preview->EndTimer->SetEnabled(true);
}

namespace {

// The StartPeek fields before the backlog.
void ReadPeekStart(LobbyMessages::FieldReader& f, In::StartPeek& m) {
    namespace detail = LobbyMessages::detail;
    // Fields are read strictly in this order. The seat list holds exactly Players entries, and the
    // backlog's code and table come after the seats.
    f.Byte(m.Table);
    f.Byte(m.OwnWindow);
    f.Byte(m.Game);
    f.Decimal(m.Seed, 0);
    f.Decimal(m.Players, 2);
    f.Decimal(m.PlayerNo, 1);
    f.Decimal(m.Matchlength, 1);
    detail::Counted(f, m.Seats, m.Players, [](auto& f2, auto& seat) {
        f2.Text(seat.Name);
        f2.Text(seat.Info);
        f2.Decimal(seat.PeekIcon, 0);
    });
    f.Byte(m.BacklogCode);
    f.Byte(m.BacklogTable);
}

// Saturates instead of wrapping. For example, 3000000000 becomes 2147483647.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The replay's bookkeeping: the table counts as replaying until the replay ends, however it
// ends.
class TGames::TReplay {
public:
    // While this object lives, the table is in replaying_ and its preview is marked Replaying. The
    // destructor undoes both, also when a backlog item throws.
    TReplay(TGames& hall, std::int32_t table) : hall_(hall), table_(table) {
        hall_.replaying_.push_back(table);
        if (TGamePreview* p = hall_.FindPreview(table)) p->Replaying = true;
    }
    ~TReplay() {
        auto& r = hall_.replaying_;
        r.erase(std::find(r.begin(), r.end(), table_));
        if (TGamePreview* p = hall_.FindPreview(table_)) p->Replaying = false;
    }
    // Copies are forbidden, so each registration is removed exactly once.
    TReplay(const TReplay&) = delete;
    TReplay& operator=(const TReplay&) = delete;

private:
    TGames& hall_;
    std::int32_t table_;
};

// Returns false when nothing should be replayed: the table is mid-replay, it has no preview, the
// game could not be made, or its start failed. An unknown game id throws instead.
bool TGames::BeginPeek(const In::StartPeek& m) {
    // A start for a table whose backlog is being replayed would free the game under the replay.
    if (std::find(replaying_.begin(), replaying_.end(), m.Table) != replaying_.end()) return false;
    // A second window for a table that has one already: the one there is shows it.
    if (m.OwnWindow == 1 && !FindPreview(m.Table)) OpenPreview(m.Table, true);
    TGamePreview* preview = FindPreview(m.Table);
    if (!preview) return false;
    TGame* type = FindGame(m.Game);
    if (!type) throw Exception("Unknown game " + std::to_string(m.Game) + " in StartPeek");

    if (TBaseGame* old = preview->Game) {
        // The preview stays for the new game; only the old one goes.
        preview->Game = nullptr;
        // The old game is detached from the preview before it is freed, so freeing it does not
        // take the preview down.
        old->Preview = nullptr;
        FreeObject(old);
    }
    // The previous game's end timer and banner go too, or the old timer could still close the new
    // watch.
    FreeObject(preview->EndTimer);
    preview->EndTimer = nullptr;
    FreeEndBanner(preview);
    if (preview->PlayerList) preview->PlayerList->Clear();

    TBaseGame* game =
        CreateGame(*type, Clamp32(m.Players), Clamp32(m.PlayerNo), Clamp32(m.Seed), Clamp32(m.Matchlength), "", m.Table);
    if (!game) return false;
    // Seat i in the message is player i + 1. Seats the game does not have are skipped.
    for (std::size_t i = 0; i < m.Seats.size(); ++i) {
        TBasePlayer* seat = game->GetPlayer(static_cast<std::int32_t>(i) + 1);
        if (!seat) continue;
        seat->SetName(m.Seats[i].Name);
        seat->Info = m.Seats[i].Info;
        seat->PeekIcon = Clamp32(m.Seats[i].PeekIcon);
    }
    CallGuard guard(*game);
    game->Start();
    // The start counts as done only when unlocking the guard reports false.
    return !guard.unlock();
}

void TGames::ReplayItem(std::uint8_t code, std::uint8_t table, std::string item) {
    // Only the table's own watch messages are played again.
    if (code == Code::Peek) HandlePeek(In::Peek{table, std::move(item)});
}

void TGames::StartPeek(const In::StartPeek& m) {
    if (!BeginPeek(m)) return;
    // The replay guard lasts for the whole loop, so a StartPeek for this table that arrives during
    // the replay is refused.
    TReplay replay(*this, m.Table);
    for (const std::string& item : m.Backlog) ReplayItem(m.BacklogCode, m.BacklogTable, item);
}

void TGames::StartPeek(std::string_view body) {
    LobbyMessages::FieldReader f(body);
    In::StartPeek m;
    ReadPeekStart(f, m);
    if (!BeginPeek(m)) return;
    TReplay replay(*this, m.Table);
    while (!f.AtEnd()) {
        // Each backlog item starts with a length byte. A 0 there means a two-byte length follows,
        // so 5 gives a 5-byte item, while 0 followed by 300 gives a 300-byte item.
        std::uint8_t length = 0;
        f.Byte(length);
        std::int64_t n = length;
        if (length == 0) {
            std::uint16_t wide = 0;
            if (f.Unread().size() < 2) throw Exception("StartPeek backlog: a long item's length is cut off");
            f.Room(wide);
            n = wide;
        }
        // A length that runs past the message throws. TReplay's destructor still clears the replay
        // mark.
        if (static_cast<std::int64_t>(f.Unread().size()) < n)
            throw Exception("StartPeek backlog: an item of " + std::to_string(n) + " bytes runs past the message (" +
                            std::to_string(f.Unread().size()) + " left)");
        std::string item;
        f.Raw(item, n);
        ReplayItem(m.BacklogCode, m.BacklogTable, std::move(item));
    }
}

void TGames::LeavePreviewGame(const In::PeekDone& message) {
    TGamePreview* preview = FindPreview(message.Table);
    // Only the game is freed here, and the preview window is left as it is.
    if (preview && preview->Game) FreeObject(preview->Game);
}

void TGames::LeavePreview(TGamePreview* preview) {
    // The embedded preview stays made when it watches nothing; there is nothing to leave.
    if (!preview || std::find(Previews.begin(), Previews.end(), preview) == Previews.end()) return;
    std::string first;
    // The server gets the first row's column 1 text, which is the icon marker plus name, or an
    // empty string when the list has no rows.
    if (preview->PlayerList && preview->PlayerList->RowCount() > 0) first = preview->PlayerList->GetCellText(1, 0);
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, Out::PeekDone{first});
    // With a game, freeing the game is the whole step. Without one, the preview is closed
    // directly.
    if (preview->Game)
        FreeObject(preview->Game);
    else
        ClosePreview(preview);
}
