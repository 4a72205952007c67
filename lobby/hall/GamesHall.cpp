// The game hall's views of the registry: the game bar, the buttons, the lists of open tables,
// joiners and running tables, the play-to and Games menus, and the rules that decide which
// button shows.
#include "lobby/hall/Games.h"

#include "core/Exception.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GameHint.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/GameSelect.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/MessageFields.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/Webform.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Turns lobby messages about tables, joiners and running games into rows of per-type lists, and
// decides which hall pages and buttons show. BuildViews creates the shared buttons, menus and
// embedded preview, then each TGame's lists through BuildLobby. FreeViews frees all of these and
// nulls their pointers, so the views exist only between those two calls. Incoming AddGame,
// DelGame, Join and running-table messages edit the Created, Joins and Running lists, then call
// UpdateButtons and UpdateCounts so the buttons and game-bar counts follow the lists.
// UpdateButtons gathers facts from the lists into HallRules::TFacts and lets HallRules::Decide
// pick the visible buttons, while button clicks send outgoing lobby messages through SendLobby.
THallLinks HallLinks;

namespace {

namespace Out = LobbyMessages::Out;

// Sends Message only while a lobby connection exists. With LobbyNet null, every outgoing request
// is dropped here, so the click handlers below need no check of their own.
template <class M>
void SendLobby(const M& message) {
    if (LobbyNet) LobbyMessages::Send(*LobbyNet, message);
}

// This is how long my own table may stand before Withdraw deletes it: 120000 ms, which is two
// minutes. AddTable restarts the timer each time my table is announced.
constexpr std::int32_t kWithdrawMs = 120000;
// The joiner list's own icons.
constexpr char kNotChosen = 1, kChosen = 2;

// Builds the two-byte prefix a cell uses to show icon Frame: the byte 1 followed by the frame
// number as a char, so Frame must fit in a char. IsChosenRow reads the same prefix back.
std::string Icon(std::int32_t frame) { return std::string(1, '\x01') + static_cast<char>(frame); }

// Game numbers 13 to 17 are the hall games. BuildViews and ShowType index StartButtons by n - 13
// over the same range.
bool IsHallGameNumber(std::int32_t n) { return n >= 13 && n <= 17; }

// Calls Show or Hide only when the state differs, so repeated calls change nothing. A null element
// is ignored, which lets callers pass views that were never built.
void SetShown(TMygfx* element, bool on) {
    if (!element) return;
    if (on && !element->Visible()) element->Show();
    if (!on && element->Visible()) element->Hide();
}

// The maker's page [Web] Key: the lobby's addresses when it has them.
std::string WebAddress(const std::string& key) {
    // HallLinks.WebAddress may be unset, or may return an empty optional for a key. Either way the
    // address falls back to WebHost plus the layout's Web entry for Key.
    if (HallLinks.WebAddress)
        if (std::optional<std::string> address = HallLinks.WebAddress(key)) return std::move(*address);
    return WebHost + GetLayoutEntry("Web", key);
}

void OpenWebWindow(const std::string& address, std::int32_t width, std::int32_t height, bool modal) {
    // Does nothing without a LobbyPainter to host the window, and the created form is not kept
    // here.
    if (LobbyPainter) (void)TWebform::Create(LobbyPainter, width, height, address, modal);
}

// The user the high-score page is about: the one selected in the lobby's user list, else me.
std::string SelectedUserName() {
    // An empty user list, or an empty first cell in the selected row, falls back to the session's
    // own name.
    if (Users && Users->RowCount() > 0) {
        const std::string name = Users->GetCellText(0, Users->Selected());
        if (!name.empty()) return name;
    }
    return SessionName;
}

TMultilist* MakeList(TMygfx* parent, std::int32_t columns, const std::string& key, TMyimagelist* icons,
                     std::int32_t sortColumn) {
    // The list goes into the Games layout section under Key. When Icons is given, the list gets
    // its own transparent image list made from it by CreateShared. A SortColumn of 0 or less
    // leaves sorting as the list has it.
    auto* list = new TMultilist(parent, columns, "Games", key);
    if (icons) {
        TMyimagelist* view = TMyimagelist::CreateShared(list, 0, 0, *icons);
        view->Transparent = true;
        list->Icons = view;
    }
    if (sortColumn > 0) list->SetSortColumn(sortColumn);
    return list;
}

// The number of columns the layout gives a list (its Key + "colwidths" entry), at least Min.
std::int32_t LayoutColumns(const std::string& key, std::int32_t min) {
    const std::string widths = GetLayoutEntry("Games", key + "colwidths");
    if (widths.empty()) return min;
    // A widths entry with N commas gives N + 1 columns. For example "40,80,120,60" gives 4, which
    // beats Min 3, while "40,80" gives 2 and is raised to Min.
    return std::max<std::int32_t>(min, static_cast<std::int32_t>(std::count(widths.begin(), widths.end(), ',')) + 1);
}

// The row whose first cell names Name (markup taken off), or -1.
std::int32_t RowOfName(const TMultilist* list, const std::string& name) {
    // A null list gives -1, the same as a missing name. Only the first match is returned, so
    // callers that must drop duplicates loop until -1.
    if (!list) return -1;
    for (std::int32_t row = 0; row < list->RowCount(); ++row)
        if (list->GetCellText(0, row) == name) return row;
    return -1;
}

bool IsChosenRow(const TMultilist* list, std::int32_t row) {
    const std::string cell = list->GetCell(0, row);
    // A row is chosen when its cell starts with the Icon prefix for kChosen. A short or unprefixed
    // cell counts as not chosen.
    return cell.size() >= 2 && cell[0] == '\x01' && cell[1] == kChosen;
}

}  // namespace

// ---- The rules -------------------------------------------------------------------------

namespace HallRules {

// The owner of a table sees the joiners page, and everyone else sees the page of open tables.
TPage PageFor(bool ownTable) { return ownTable ? TPage::Joiners : TPage::Tables; }

// The owner takes one seat, so at most MaxPlayers - 1 joiners may be chosen. With MaxPlayers 4,
// choosing is allowed while Chosen is 0, 1 or 2.
bool MayChoose(std::int32_t chosen, std::int32_t maxPlayers) { return chosen < maxPlayers - 1; }

// Hall games ignore the lists and show only the four general buttons, and only when the update
// concerns my own name. Other games apply nothing until one of the created lists is showing.
TView Decide(const TFacts& facts, bool nameIsMine) {
    TView view;
    if (facts.HallGame) {
        if (!nameIsMine) return view;
        view.Applies = true;
        view.Top100 = view.Help = view.Rating = view.Singleplayer = true;
        return view;
    }
    if (!facts.CreatedShowing) return view;
    view.Applies = true;
    view.Page = PageFor(facts.OwnTable);
    view.Create = !facts.OwnTable;
    view.Del = facts.OwnTable;
    view.StopWithdraw = !facts.OwnTable;
    // Join needs at least one row, and the selected row must not be my own table.
    view.Join = !facts.ListEmpty && !facts.SelectedIsOwn;
    // Accept shows once the chosen joiners reach the minimum less my own seat. With MinPlayers 3,
    // two chosen joiners show it with the Accept caption. With MinPlayers 1 and nobody chosen, it
    // shows with the Single caption.
    if (facts.OwnTable && facts.Chosen >= facts.MinPlayers - 1) {
        view.JoinJa = true;
        view.Caption = facts.Chosen >= 1 ? TJoinJaCaption::Accept : TJoinJaCaption::Single;
    }
    view.Top100 = view.Help = view.Rating = view.Singleplayer = true;
    return view;
}

}  // namespace HallRules

// ---- TGame: one type's lobby objects ----------------------------------------------------

void TGame::ReadPreviewRects() {
    // Both vectors are rebuilt from scratch and stay index-aligned: PreviewGroups[i] is the group
    // of PreviewRects[i].
    PreviewRects.clear();
    PreviewGroups.clear();
    const std::vector<std::string> fields = SplitText(GetLayoutEntry("Game" + std::to_string(Number), "Preview"), ",");
    // The Preview entry is read in groups of ten fields: a group number, two sets of four numbers
    // passed to TShrinkRect::Create, and a flag. A trailing group shorter than ten is dropped, so
    // 22 fields give two groups and the last two fields are ignored.
    for (std::size_t at = 0; at + 10 <= fields.size(); at += 10) {
        std::int32_t v[9];
        bool whole = true;
        for (int i = 0; i < 9; ++i) {
            // The int32 minimum marks a field that LayoutInt could not read, so that exact value
            // cannot stand as a real coordinate.
            const std::int32_t missing = std::numeric_limits<std::int32_t>::min();
            v[i] = LayoutInt(fields[at + static_cast<std::size_t>(i)], missing);
            if (v[i] == missing) whole = false;
        }
        // A group with a field that is not a number says nothing sure about where to draw.
        if (!whole) continue;
        PreviewGroups.push_back(v[0]);
        PreviewRects.push_back(
            TShrinkRect::Create({v[1], v[2], v[3], v[4]}, {v[5], v[6], v[7], v[8]}, LayoutBool(fields[at + 9])));
    }
}

void TGame::BuildLobby(TMyImage* page1, TMyImage* page2, TMyImage* previewSurface, TMyimagelist* icons) {
    const std::string section = "Game" + std::to_string(Number);
    // The withdraw timer starts disabled, and AddTable enables it when my own table is announced.
    // TGames::FreeViews later frees the timer, the menu and every list made here.
    WithdrawTimer = new TMyTimer();
    WithdrawTimer->SetInterval(kWithdrawMs);
    WithdrawTimer->SetEnabled(false);
    WithdrawTimer->OnTimer = [this](TMyTimer*) { Withdraw(); };
    ReadPreviewRects();

    // Each comma-separated PlayTo option becomes one menu item whose Tag is its index. The item's
    // caption is kept in PlayToCaptions at the same index, so ChoosePlayTo can map a click back to
    // its text.
    const std::vector<std::string> options = PlayTo.empty() ? std::vector<std::string>{} : SplitText(PlayTo, ",");
    PlayToCaptions.clear();
    if (!options.empty()) {
        PlayToMenu = new TGlide(hall_.ViewParent, section, "Playtoheader", "", static_cast<std::int32_t>(options.size()),
                                0, [this](TRollover* item, std::int32_t, std::int32_t) {
                                    if (item) ChoosePlayTo(item->Tag);
                                },
                                TGlide::AlignCentre, TGlide::AlignCentre);
        for (std::size_t i = 0; i < options.size(); ++i) {
            PlayToMenu->Params = options[i];
            TRollover* item = PlayToMenu->AddItem("G" + std::to_string(Number) + "_poi", "Playtopoint");
            item->Tag = static_cast<std::int32_t>(i);
            PlayToCaptions.push_back(item->Caption());
        }
    }
    Name = GetLangText(section, "Gamename");

    const std::int32_t columns = LayoutColumns("Created", 3);
    // Both created lists hold the same rows. A click in either copies its selection to the other
    // before the buttons update, so whichever page shows next has the same row selected.
    auto rowClick = [this](bool second) {
        return [this, second](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, std::int32_t, bool, bool&) {
            TMultilist* from = second ? CreatedList2 : CreatedList;
            TMultilist* to = second ? CreatedList : CreatedList2;
            if (from && to) to->SetSelected(from->Selected());
            hall_.UpdateButtons(Number, SessionName);
        };
    };
    // Created2 sits on page2, the page for players without a table. Created sits on page1 beside
    // the joiners list, the page ShowType gives to owners.
    CreatedList2 = MakeList(page2, columns, "Created2", icons, 2);
    CreatedList2->OnMouseDown = rowClick(true);
    CreatedList = MakeList(page1, columns, "Created", icons, 2);
    CreatedList->OnMouseDown = rowClick(false);

    JoinsList = MakeList(page1, 2, "Joins", nullptr, 2);
    {
        TMyimagelist* own = TMyimagelist::Create(JoinsList, 0, 0);
        own->Transparent = true;
        own->AddFrameNamed("Small_of");
        own->AddFrameNamed("Small_on");
        JoinsList->Icons = own;
    }
    // Clicking a joiner row toggles whether that joiner is chosen.
    JoinsList->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                                    std::int32_t, std::int32_t, bool, bool&) { ToggleJoiner(JoinsList->Selected()); };

    RunningList = MakeList(previewSurface, 2, "Running", nullptr, 2);
    RunningList->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t, std::int32_t, bool, bool&) {
        // An empty running list or a missing peek menu does nothing. Otherwise the selected row's
        // key is stored for the PeekMenu handler, which hands it to WatchTable.
        if (RunningList->RowCount() == 0 || !hall_.PeekMenu) return;
        hall_.PeekKey = RunningList->GetCellText(0, RunningList->Selected());
        hall_.PeekMenu->Popup();
    };

    // Only listed types get a preview button, and it opens the Games menu at the button's right
    // edge.
    if (Listed) {
        PreviewButton = new TRollover(previewSurface, "Games", "PreviewButton", "G" + std::to_string(Number) + "_PRE",
                                      [this](TMyObject*) {
                                          if (!hall_.GamesMenu || !PreviewButton) return;
                                          hall_.GamesMenu->Popup(PreviewButton->OriginX() + PreviewButton->Width(),
                                                                 PreviewButton->OriginY());
                                      },
                                      0);
    }
    // PeekBitmap stays an empty reference when no Peek graphic exists for this number.
    PeekBitmap = GfxExists("Peek_" + std::to_string(Number)) ? TMybitmap::CreateNamed("Peek_" + std::to_string(Number))
                                                              : BitmapRef{};
}

std::int32_t TGame::OwnTableRow() const { return RowOfName(CreatedList, SessionName); }

// Names come back in list order without the icon prefix, and an absent list gives none.
std::vector<std::string> TGame::ChosenJoiners() const {
    std::vector<std::string> names;
    if (!JoinsList) return names;
    for (std::int32_t row = 0; row < JoinsList->RowCount(); ++row)
        if (IsChosenRow(JoinsList, row)) names.push_back(JoinsList->GetCellText(0, row));
    return names;
}

std::int32_t TGame::ChosenCount() const { return static_cast<std::int32_t>(ChosenJoiners().size()); }

void TGame::ToggleJoiner(std::int32_t row) {
    // Rows out of range are ignored. A chosen joiner is always unchosen on click, but choosing is
    // refused once MayChoose says the table is full. The buttons update either way.
    if (!JoinsList || row < 0 || row >= JoinsList->RowCount()) return;
    const std::string name = JoinsList->GetCellText(0, row);
    if (IsChosenRow(JoinsList, row)) {
        JoinsList->SetCell(0, row, Icon(kNotChosen) + name);
    } else if (HallRules::MayChoose(ChosenCount(), MaxPlayers)) {
        JoinsList->SetCell(0, row, Icon(kChosen) + name);
    }
    hall_.UpdateButtons(Number, SessionName);
}

void TGame::RemoveFromJoins(const std::string& name) {
    if (!JoinsList) return;
    bool removed = false;
    // Deletes every row with Name, not just the first. The buttons update only when a row was
    // removed.
    for (std::int32_t row = RowOfName(JoinsList, name); row >= 0; row = RowOfName(JoinsList, name)) {
        JoinsList->DeleteRow(row);
        removed = true;
    }
    if (removed) hall_.UpdateButtons(Number, SessionName);
}

void TGame::ClearJoins() {
    // A missing or already empty list skips the button update.
    if (!JoinsList || JoinsList->RowCount() == 0) return;
    JoinsList->Clear();
    hall_.UpdateButtons(Number, SessionName);
}

std::int32_t TGame::PlayerCount() const {
    // Counts one player for each open table, plus each running table's players, taken as its
    // second cell's commas plus one. Two open tables with running rows "a,b" and "c" give 2 + 2 +
    // 1 = 5.
    std::int32_t count = CreatedList ? CreatedList->RowCount() : 0;
    if (RunningList)
        for (std::int32_t row = 0; row < RunningList->RowCount(); ++row) {
            const std::string names = RunningList->GetCell(1, row);
            if (!names.empty()) count += static_cast<std::int32_t>(std::count(names.begin(), names.end(), ',')) + 1;
        }
    return count;
}

void TGame::ChoosePlayTo(std::int32_t index) {
    // The index comes from the item's Tag. Out-of-range values, as when there are no captions,
    // send nothing.
    if (index < 0 || index >= static_cast<std::int32_t>(PlayToCaptions.size())) return;
    const std::string& caption = PlayToCaptions[static_cast<std::size_t>(index)];
    // Unless the whole caption is wanted, only the text before the first space is sent, so "11
    // points" sends "11". A caption with no space sends an empty string unless PlayToWhole is set.
    const std::string choice = PlayToWhole ? caption : caption.substr(0, std::min(caption.find(' '), caption.size()));
    // StartHallGame sends the same message with the flag true and no text.
    SendLobby(Out::AddGame{static_cast<std::uint8_t>(Number), false, PlayToWhole || caption.find(' ') != std::string::npos ? choice : std::string()});
}

void TGame::Withdraw() {
    // Sends the delete only if my table is still listed, and always stops the timer so it fires
    // once.
    if (OwnTableRow() >= 0) SendLobby(Out::DelGame{static_cast<std::uint8_t>(Number)});
    if (WithdrawTimer) WithdrawTimer->SetEnabled(false);
}

// ---- TGames: building and showing ------------------------------------------------------

namespace {

// JoinJa and TourPage are button captions; the rest are language texts of the Games section.
void ReadHallTexts(THallTexts& t) {
    auto g = [](const char* key) { return GetLangText("Games", key); };
    t.PeekEndText = g("PeekEndText");
    t.JoinJaSingle = g("JoinJaSingle");
    t.JoinJa = GetCaption("Games", "JoinJa");
    t.TourTo = g("TourTo");
    t.TourAsap = g("TourAsap");
    t.TourStarted = g("TourStarted");
    t.TourStatusClosed = g("TourStatusClosed");
    t.TourStatusJoin = g("TourStatusJoin");
    t.TourStatusJoined = g("TourStatusJoined");
    t.TourStatusLost = g("TourStatusLost");
    t.TourStatusMember = g("TourStatusMember");
    t.TourStatusNotin = g("TourStatusNotin");
    t.TourStatusPay = g("TourStatusPay");
    t.TourStatusPlaying = g("TourStatusPlaying");
    t.TourStatusRank = g("TourStatusRank");
    t.TourStatusReady = g("TourStatusReady");
    t.TourStatusNotReady = g("TourStatusNotReady");
    t.TourStatusTimedout = g("TourStatusTimedout");
    t.TourStatusWon = g("TourStatusWon");
    t.TourStatusWonReady = g("TourStatusWonReady");
    t.TourInfoNo1 = g("TourInfoNo1");
    t.TourInfoNo2 = g("TourInfoNo2");
    t.TourInfoNo3 = g("TourInfoNo3");
    t.TourInfoOut = g("TourInfoOut");
    t.TourInfoWon = g("TourInfoWon");
    t.TourInfoChosen = g("TourInfoChosen");
    t.TourInfoTimeout = g("TourInfoTimeout");
    t.TourPage = GetCaption("Games", "Tour");
}

}  // namespace

void TGames::BuildViews(TMyImage* page1, TMyImage* page2, TMyImage* previewSurface, TMyimagelist* icons,
                        TMyImage* hallGameImage, TMygfx* parent) {
    // The order matters. Texts and the random picker come first, then tour views, shared buttons
    // and the embedded preview, then each type's lists. Only after those come the Games menu,
    // game-bar entries and counts, which read each type's Name as set in BuildLobby.
    Page1 = page1;
    Page2 = page2;
    PreviewSurface = previewSurface;
    HallIcons = icons;
    // A missing hall-game image or parent falls back to page2 or page1.
    HallGameImage = hallGameImage ? hallGameImage : page2;
    ViewParent = parent ? parent : page1;
    ReadHallTexts(Texts);
    TimeBias = TimeZoneBias();
    // A RandomIndex set beforehand is kept. Otherwise it picks uniformly in 0..count-1 from one
    // generator seeded on first use.
    if (!RandomIndex)
        RandomIndex = [](std::int32_t count) {
            static std::mt19937 generator{std::random_device{}()};
            return std::uniform_int_distribution<std::int32_t>(0, count - 1)(generator);
        };

    BuildTourViews();

    GameSelect = new TGameSelect(Page2, [this](TMyObject* sender) { GameBarSelect(sender); });

    // Each button is created on Page2 and calls its member function through a pointer. ShowType
    // later moves them to whichever page shows.
    auto button = [this](const std::string& key, const std::string& image, void (TGames::*click)()) {
        auto* b = new TRollover(Page2, "Games", key, image, [this, click](TMyObject*) { (this->*click)(); }, 0);
        return b;
    };
    CreateButton = button("Create", "Create", &TGames::CreateClick);
    JoinButton = button("Join", "Join", &TGames::JoinClick);
    DelButton = button("Del", "Del", &TGames::DelClick);
    JoinJaButton = button("JoinJa", "JoinJa", &TGames::JoinJaClick);
    Top100Button = button("Top100", "Top100", &TGames::Top100Click);
    HelpButton = button("Help", "Help", &TGames::HelpClick);
    RatingButton = button("Rating", "Menu12", &TGames::RatingClick);
    SingleplayerButton = button("Singleplayer", "Board", &TGames::SingleplayerClick);
    // Without a JoinJa language caption, the button's own caption serves as the Accept text.
    if (Texts.JoinJa.empty()) Texts.JoinJa = JoinJaButton->Caption();

    // The embedded preview: its player list, its menu, the end banner's font and text.
    EmbeddedPreview = std::make_unique<TGamePreview>();
    EmbeddedPreview->Surface = PreviewSurface;
    EmbeddedPreview->PlayerList = MakeList(PreviewSurface, 4, "PeekPlayers", HallIcons, 0);
    TGamePreview* embedded = EmbeddedPreview.get();
    EmbeddedPreview->Menu = new TGlide(ViewParent, "Peekmenu", "", "", 1, 0,
                                       [this, embedded](TRollover*, std::int32_t, std::int32_t) { LeavePreview(embedded); },
                                       TGlide::AlignCentre, TGlide::AlignCentre);
    EmbeddedPreview->Menu->AddItem("PeekDel", "PeekDel");
    {
        const std::string font = GetLayoutEntry("Games", "PeekEndFont");
        // The end font is looked up among loaded fonts first, then loaded from graphics if one by
        // that name exists. It stays null when the layout entry is empty.
        EndFont = font.empty() ? nullptr : EnsureFonts().FindFont(font);
        if (!EndFont && !font.empty() && GfxExists(font)) EndFont = EnsureFonts().GetFont(font);
        TLayoutEntry at("Games", "Peek");
        // The Peek entry gives x and then y, each 0 when absent.
        PeekX = at.NextInt(0);
        PeekY = at.NextInt(0);
    }

    // The hall games: their background and start buttons.
    {
        TLayoutEntry at("Message", "HallGameBackground");
        if (GfxExists("HallGameBackground")) {
            HallGameBackground = TMyImage::CreateNamed(HallGameImage, "HallGameBackground");
            // x is read in its own statement so that it comes before y. Two NextInt calls in one
            // argument list would run in unspecified order.
            const std::int32_t x = at.NextInt(0);
            HallGameBackground->SetPosition(x, at.NextInt(0));
        }
        const char* sections[] = {"RovantBingo", "Pyramids", "Zarvo", "PyramidsPlus", "BlockRovant"};
        // StartButtons keeps one slot per hall game 13 to 17, with null where the on-graphic is
        // missing, so index n - 13 always finds game n's slot.
        for (std::int32_t n = 13; n <= 17; ++n) {
            const std::string picture = "StartButton" + std::to_string(n);
            if (!GfxExists(picture + "on")) {
                StartButtons.push_back(nullptr);
                continue;
            }
            StartButtons.push_back(new TRollover(HallGameImage, sections[n - 13], "StartButton", picture,
                                                 [this, n](TMyObject*) { StartHallGame(n); }, 0));
        }
    }

    for (std::int32_t i = 0; i < Count(); ++i) GetGame(i)->BuildLobby(Page1, Page2, PreviewSurface, HallIcons);

    // The Games menu of the preview page: the listed types.
    std::int32_t listed = 0;
    // The menu is sized by the number of listed types. GamesMenuType defaults to the first listed
    // type, or stays -1 when none is listed.
    for (std::int32_t i = 0; i < Count(); ++i) listed += GetGame(i)->Listed ? 1 : 0;
    GamesMenu = new TGlide(ViewParent, "Gamesmenu", "", "", listed, 0,
                           [this](TRollover* item, std::int32_t, std::int32_t) {
                               if (!item) return;
                               GamesMenuType = item->Tag;
                               // Picking a type while the preview page is open reshows that page
                               // for the new type.
                               if (PreviewPageOpen) OpenPreviewPage(true);
                           },
                           TGlide::AlignAfter, TGlide::AlignCentre);
    GamesMenuType = -1;
    for (std::int32_t i = 0; i < Count(); ++i) {
        TGame* type = GetGame(i);
        if (!type->Listed) continue;
        TRollover* item = GamesMenu->AddItem("G" + std::to_string(type->Number) + "_POI", type->Name);
        item->SetCaption(type->Name);
        item->Tag = type->Number;
        if (GamesMenuType < 0) GamesMenuType = type->Number;
    }
    for (std::int32_t i = 0; i < Count(); ++i) GameSelect->AddGame(GetGame(i)->Name, GetGame(i)->Number);

    // Everything starts hidden; OpenHallPage and ShowType decide later what shows.
    HideViews();
    UpdateCounts();
    UpdateTourCount();

    // The menu has two items in one row, and the item in column 1 passes true as WatchTable's
    // second argument.
    PeekMenu = new TGlide(ViewParent, "Peekmenu", "", "", 2, 1,
                          [this](TRollover* item, std::int32_t column, std::int32_t) {
                              if (item) WatchTable(PeekKey, column == 1);
                          },
                          TGlide::AlignCentre, TGlide::AlignCentre);
    PeekMenu->AddItem("Peek", "Peek");
    PeekMenu->AddItem("PeekWin", "PeekWin");

    // Each started game replaces the previous hint. No hint is built without a game, a painter or
    // the GameHint graphic, and a missing chat room gives a null chat view.
    OnGameStarted = [this](TBaseGame* game) {
        FreeObject(GameHint);
        GameHint = nullptr;
        if (!game || !LobbyPainter || !GfxExists("GameHint")) return;
        TMygfx* chatView = Chat && Chat->CurrentRoom() ? Chat->CurrentRoom()->View : nullptr;
        GameHint = TGameHint::Create(LobbyPainter, chatView, *game);
    };
}

void TGames::HideViews() {
    // Hides lists, buttons, start buttons and tour views, but not the pages, running lists or
    // preview buttons, which OpenPreviewPage handles.
    for (std::int32_t i = 0; i < Count(); ++i) {
        TGame* type = GetGame(i);
        SetShown(type->CreatedList, false);
        SetShown(type->CreatedList2, false);
        SetShown(type->JoinsList, false);
    }
    for (TMygfx* b : {static_cast<TMygfx*>(CreateButton), static_cast<TMygfx*>(JoinButton),
                      static_cast<TMygfx*>(DelButton), static_cast<TMygfx*>(JoinJaButton),
                      static_cast<TMygfx*>(Top100Button), static_cast<TMygfx*>(HelpButton),
                      static_cast<TMygfx*>(RatingButton), static_cast<TMygfx*>(SingleplayerButton)})
        SetShown(b, false);
    for (TRollover* b : StartButtons) SetShown(b, false);
    SetShown(HallGameBackground, false);
    HideTourViews();
}

void TGames::FreeViews() {
    // The previews' games are freed before the previews are closed, and both loops walk a copy of
    // Previews rather than the vector itself.
    for (TGamePreview* preview : std::vector<TGamePreview*>(Previews))
        if (preview->Game) FreeObject(preview->Game);
    for (TGamePreview* preview : std::vector<TGamePreview*>(Previews)) ClosePreview(preview);
    for (std::int32_t i = 0; i < Count(); ++i) {
        TGame* type = GetGame(i);
        for (TMultilist** list : {&type->CreatedList, &type->CreatedList2, &type->JoinsList, &type->RunningList})
            FreeHallList(*list);
        // The casts let one loop free pointers of several types, and each pointer is nulled so
        // later null checks see the view as gone.
        for (TMyObject** p : {reinterpret_cast<TMyObject**>(&type->PlayToMenu),
                              reinterpret_cast<TMyObject**>(&type->WithdrawTimer),
                              reinterpret_cast<TMyObject**>(&type->PreviewButton),
                              reinterpret_cast<TMyObject**>(&type->InfoButton)}) {
            FreeObject(*p);
            *p = nullptr;
        }
        type->PlayToCaptions.clear();
    }
    if (EmbeddedPreview) {
        FreeObject(EmbeddedPreview->Menu);
        FreeHallList(EmbeddedPreview->PlayerList);
        EmbeddedPreview.reset();
    }
    FreeTourViews();
    for (TMyObject** p :
         {reinterpret_cast<TMyObject**>(&CreateButton), reinterpret_cast<TMyObject**>(&JoinButton),
          reinterpret_cast<TMyObject**>(&DelButton), reinterpret_cast<TMyObject**>(&JoinJaButton),
          reinterpret_cast<TMyObject**>(&Top100Button), reinterpret_cast<TMyObject**>(&HelpButton),
          reinterpret_cast<TMyObject**>(&RatingButton), reinterpret_cast<TMyObject**>(&SingleplayerButton),
          reinterpret_cast<TMyObject**>(&HallGameBackground), reinterpret_cast<TMyObject**>(&GamesMenu),
          reinterpret_cast<TMyObject**>(&PeekMenu), reinterpret_cast<TMyObject**>(&InfoMenu),
          reinterpret_cast<TMyObject**>(&GameSelect)}) {
        FreeObject(*p);
        *p = nullptr;
    }
    for (TRollover* b : StartButtons) FreeObject(b);
    StartButtons.clear();
    OnGameStarted = nullptr;
    // From here on the page pointers are null, so BuildViews must run again before anything can
    // show.
    Page1 = Page2 = PreviewSurface = HallGameImage = nullptr;
    HallIcons = nullptr;
    ViewParent = nullptr;
    HallPageOpen = PreviewPageOpen = false;
}

void TGames::ShowType(std::int32_t n) {
    HideViews();
    TGame* type = n >= 0 ? FindGame(n) : nullptr;
    // A negative or unknown type hides page1, shows page2 only if the hall page is open, and
    // switches to the tour page.
    if (!type) {
        SetShown(Page1, false);
        SetShown(Page2, HallPageOpen);
        SelectedType = -1;
        ShowTourPage();
        return;
    }
    // Owners of a table of this type get page1 with the joiners; others get page2.
    const bool own = type->OwnTableRow() >= 0;
    TMyImage* page = own ? Page1 : Page2;
    SetShown(Page1, HallPageOpen && own);
    SetShown(Page2, HallPageOpen && !own);
    // The shared views go onto the page shown.
    if (page) {
        if (GameSelect) GameSelect->SetParent(page);
        for (TRollover* b : {CreateButton, JoinButton, DelButton, JoinJaButton, Top100Button, HelpButton, RatingButton,
                             SingleplayerButton})
            if (b && b->Parent() != page) b->SetParent(page);
        if (TourPageButton && TourPageButton->Parent() != page) TourPageButton->SetParent(page);
    }
    // Hall games have no table lists to show.
    if (!type->HallGame) {
        SetShown(own ? type->CreatedList : type->CreatedList2, true);
        SetShown(type->JoinsList, own);
    }
    // SelectedType is set before the buttons update because the click handlers read it.
    SelectedType = n;
    UpdateButtons(n, SessionName);
    if (IsHallGameNumber(n)) {
        SetShown(TourPageButton, false);
        SetShown(HallGameBackground, true);
        // The size check covers a StartButtons that BuildViews has not filled, and a null slot
        // stays hidden.
        if (TRollover* start = StartButtons.size() > std::size_t(n - 13) ? StartButtons[std::size_t(n - 13)] : nullptr)
            SetShown(start, true);
    } else {
        SetShown(TourPageButton, true);
        SetShown(HallGameBackground, false);
    }
}

void TGames::OpenHallPage(bool open) {
    HallPageOpen = open;
    // Closing hides everything but keeps SelectedType, so reopening shows the same type again.
    if (!open) {
        HideViews();
        SetShown(Page1, false);
        SetShown(Page2, false);
        if (GameSelect) GameSelect->Hide();
        return;
    }
    if (GameSelect) GameSelect->Show();
    ShowType(SelectedType);
}

void TGames::OpenPreviewPage(bool open) {
    PreviewPageOpen = open;
    for (std::int32_t i = 0; i < Count(); ++i) {
        TGame* type = GetGame(i);
        // Only the type picked in the Games menu shows its running list and preview button.
        const bool shown = open && type->Number == GamesMenuType;
        SetShown(type->RunningList, shown);
        SetShown(type->PreviewButton, shown);
    }
    if (EmbeddedPreview) {
        SetShown(EmbeddedPreview->PlayerList, open);
        if (EmbeddedPreview->TableImage) SetShown(EmbeddedPreview->TableImage, open);
        if (EmbeddedPreview->EndBanner) SetShown(EmbeddedPreview->EndBanner, open);
    }
    // A table is picked automatically only when opening a preview that neither holds a game nor is
    // replaying one.
    if (!open || !EmbeddedPreview || EmbeddedPreview->Game || EmbeddedPreview->Replaying) return;
    // Something to look at: one running table of the listed types, chosen evenly over all.
    std::vector<std::string> keys;
    for (std::int32_t i = 0; i < Count(); ++i) {
        TGame* type = GetGame(i);
        if (!type->Listed || !type->RunningList) continue;
        for (std::int32_t row = 0; row < type->RunningList->RowCount(); ++row)
            keys.push_back(type->RunningList->GetCellText(0, row));
    }
    if (keys.empty()) return;
    // With three keys, RandomIndex(3) gives 0, 1 or 2. The clamp keeps a preset picker that
    // returns out of range inside the keys.
    const std::int32_t pick = RandomIndex ? RandomIndex(static_cast<std::int32_t>(keys.size())) : 0;
    WatchTable(keys[static_cast<std::size_t>(std::clamp<std::int32_t>(pick, 0, std::int32_t(keys.size()) - 1))], false);
}

void TGames::UpdateButtons(std::int32_t type, const std::string& name) {
    TGame* game = FindGame(type);
    if (!game) return;
    HallRules::TFacts facts;
    facts.HallGame = game->HallGame;
    // Name is the owner the change concerns, and only my session name lets a hall game show its
    // buttons. The shown list is CreatedList when it shows, else CreatedList2.
    facts.CreatedShowing = (game->CreatedList && game->CreatedList->IsShowing()) ||
                           (game->CreatedList2 && game->CreatedList2->IsShowing());
    const std::int32_t own = game->OwnTableRow();
    facts.OwnTable = own >= 0;
    TMultilist* shown = game->CreatedList && game->CreatedList->IsShowing() ? game->CreatedList : game->CreatedList2;
    facts.ListEmpty = !shown || shown->RowCount() == 0;
    // A missing or empty list makes SelectedIsOwn false without reading a cell.
    facts.SelectedIsOwn = shown && !facts.ListEmpty && shown->GetCellText(0, shown->Selected()) == SessionName;
    facts.Chosen = game->ChosenCount();
    facts.MinPlayers = game->MinPlayers;
    const HallRules::TView view = HallRules::Decide(facts, name == SessionName);
    // When nothing applies, such as a hall game about another owner, every button stays as it was.
    if (!view.Applies) return;
    if (view.StopWithdraw && DelButton && DelButton->Visible() && game->WithdrawTimer)
        game->WithdrawTimer->SetEnabled(false);
    SetShown(CreateButton, view.Create);
    SetShown(DelButton, view.Del);
    SetShown(JoinButton, view.Join);
    if (JoinJaButton) {
        // A None caption leaves the button's text unchanged.
        if (view.Caption != HallRules::TJoinJaCaption::None)
            JoinJaButton->SetCaption(view.Caption == HallRules::TJoinJaCaption::Accept ? Texts.JoinJa : Texts.JoinJaSingle);
        SetShown(JoinJaButton, view.JoinJa);
    }
    SetShown(Top100Button, view.Top100);
    SetShown(HelpButton, view.Help);
    SetShown(RatingButton, view.Rating);
    SetShown(SingleplayerButton, view.Singleplayer);
}

void TGames::UpdateCounts() {
    if (!GameSelect) return;
    for (std::int32_t i = 0; i < Count(); ++i) {
        TGame* type = GetGame(i);
        // Each game-bar caption gets the type's current player count.
        GameSelect->SetCaption(type->Number, type->Name, type->PlayerCount());
    }
}

void TGames::GameBarSelect(TMyObject* sender) {
    auto* button = dynamic_cast<TGameButton*>(sender);
    if (!button) return;
    TGame* type = FindGame(button->Tag);
    if (!type) return;
    // Member-only types refuse non-members with a message box and keep the current selection.
    if (type->MemberOnly && MemberFlag == 0) {
        if (LobbyPainter) (void)MsgBox(LobbyPainter, "MemberOnlyGame", "Error", MsgOk, mbOk);
        return;
    }
    if (GameSelect) GameSelect->SelectOnly(type->Number);
    ShowType(type->Number);
    // The play-to menu opens only for a pressed button outside startup, only for non-hall types
    // that have a menu, and centred on the button.
    if (button->Down() && !StartingUp && !type->HallGame && type->PlayToMenu)
        type->PlayToMenu->Popup(button->OriginX() + button->Width() / 2, button->OriginY() + button->Height() / 2);
}

// ---- Buttons ---------------------------------------------------------------------------

void TGames::CreateClick() {
    // Clicks are ignored while a game is active. Otherwise the play-to menu opens at the button's
    // lower right, and the choice then sends AddGame through ChoosePlayTo.
    if (ActiveGame) return;
    TGame* type = FindGame(SelectedType);
    if (!type || !type->PlayToMenu || !CreateButton) return;
    type->PlayToMenu->Popup(CreateButton->OriginX() + CreateButton->Width(), CreateButton->OriginY() + CreateButton->Height());
}

void TGames::JoinClick() {
    if (ActiveGame) return;
    TGame* type = FindGame(SelectedType);
    if (!type) return;
    // The list read is the one showing, and joining my own table sends nothing.
    TMultilist* list = type->CreatedList && type->CreatedList->IsShowing() ? type->CreatedList : type->CreatedList2;
    if (!list || list->RowCount() == 0) return;
    const std::string owner = list->GetCellText(0, list->Selected());
    if (owner != SessionName) SendLobby(Out::Join{static_cast<std::uint8_t>(type->Number), owner});
}

void TGames::DelClick() {
    if (TGame* type = FindGame(SelectedType)) SendLobby(Out::DelGame{static_cast<std::uint8_t>(type->Number)});
}

void TGames::JoinJaClick() {
    // Sends the chosen joiners in list order; with none chosen, the list sent is empty.
    if (TGame* type = FindGame(SelectedType))
        SendLobby(Out::Accept{static_cast<std::uint8_t>(type->Number), type->ChosenJoiners()});
}

void TGames::Top100Click() {
    // SelectedType goes into the address as it is, so the address carries -1 when no type is
    // selected.
    OpenWebWindow(WebAddress("Hiscoreurl") + "&Game=" + std::to_string(SelectedType) +
                      "&Alias=" + PercentEncode(SelectedUserName()) + "&Popup=true",
                  440, 399, true);
}

void TGames::HelpClick() {
    OpenWebWindow(WebAddress("Helpurl") + "&Game=" + std::to_string(SelectedType) +
                      "&Alias=" + PercentEncode(SelectedUserName()) + "&Popup=true",
                  500, 500, true);
}

void TGames::RatingClick() {
    OpenWebWindow(WebAddress("Ratingurl") + "&Game=" + std::to_string(SelectedType) + "&Popup=true", 440, 399, true);
}

void TGames::SingleplayerClick() {
    // A layout without the maker's single-player page (the demo's) plays the chosen game
    // here instead, offline against the computer, as the logon's test button does.
    if (!GetLayoutEntry("Web", "Singleplayerurl").empty()) {
        OpenWebWindow(WebAddress("Singleplayerurl") + "&Popup=true", 440, 399, false);
        return;
    }
    TGame* type = FindGame(SelectedType);
    if (!type || ActiveGame) return;
    // Types that play offline start a test game. Others get the Alonenone text with the type's
    // name filled in.
    if (type->PlaysOffline) {
        (void)StartTestGame(*type);
        return;
    }
    if (LobbyPainter)
        (void)MsgBox(LobbyPainter, FillPlaceholders(type->Name, GetLangText("Games", "Alonenone")), "System", MsgOk,
                     mbOk);
}

// The request carries the flag true and no play-to text.
void TGames::StartHallGame(std::int32_t n) { SendLobby(Out::AddGame{static_cast<std::uint8_t>(n), true, {}}); }

// ---- Tables ----------------------------------------------------------------------------

void TGames::AddTable(const LobbyMessages::In::AddGame& message) {
    TGame* type = FindGame(message.Game);
    // Hall games, unknown types and types missing either created list ignore the announcement.
    if (!type || type->HallGame || !type->CreatedList || !type->CreatedList2) return;
    // One table an owner: a repeated announcement replaces the row.
    for (TMultilist* list : {type->CreatedList, type->CreatedList2})
        for (std::int32_t row = RowOfName(list, message.Owner); row >= 0; row = RowOfName(list, message.Owner))
            list->DeleteRow(row);
    // Each row is appended cell by cell: the owner with the type's icon, the info, the play-to
    // value, then a blank cell for each layout column from index 3 on. Both lists get identical
    // rows.
    for (TMultilist* list : {type->CreatedList, type->CreatedList2}) {
        list->AddCell(Icon(GameIconBase + type->Number) + message.Owner);
        list->AddCell(message.Info);
        std::int32_t row = list->AddCell(std::to_string(message.PlayTo));
        for (std::int32_t col = 3; col < list->ColCount(); ++col) row = list->AddCell(" ");
        (void)row;
    }
    const bool mine = message.Owner == SessionName;
    const bool showing = type->CreatedList->IsShowing() || type->CreatedList2->IsShowing();
    // Turning the timer off and on again restarts the two-minute countdown for my table.
    if (mine && type->WithdrawTimer) {
        type->WithdrawTimer->SetEnabled(false);
        type->WithdrawTimer->SetEnabled(true);
    }
    // Only my own table, announced while the lists show, moves me to page1. The Makehelp box shows
    // only the first time.
    if (mine && showing) {
        ShowType(type->Number);
        if (!MakeHelpShown && LobbyPainter) {
            MakeHelpShown = true;
            (void)MsgBox(LobbyPainter, "Makehelp", "Help", MsgOk, mbOk);
        }
    }
    UpdateButtons(type->Number, message.Owner);
    UpdateCounts();
}

void TGames::RemoveTable(const LobbyMessages::In::DelGame& message) {
    TGame* type = FindGame(message.Game);
    if (!type || !type->CreatedList || !type->CreatedList2) return;
    const bool mine = message.Owner == SessionName;
    // Removing my own table stops its withdraw timer first.
    if (mine && type->WithdrawTimer) type->WithdrawTimer->SetEnabled(false);
    const bool showing = type->CreatedList->IsShowing() || type->CreatedList2->IsShowing();
    for (TMultilist* list : {type->CreatedList, type->CreatedList2})
        for (std::int32_t row = RowOfName(list, message.Owner); row >= 0; row = RowOfName(list, message.Owner))
            list->DeleteRow(row);
    // Reshowing moves me back to page2 now that my table is gone.
    if (mine && showing) ShowType(type->Number);
    UpdateButtons(type->Number, message.Owner);
    UpdateCounts();
}

namespace {

void AddJoinerRow(TGame& type, const std::string& name, std::int64_t value) {
    if (!type.JoinsList || type.OwnTableRow() < 0 || RowOfName(type.JoinsList, name) >= 0) return;
    StopAllSounds();
    PlaySoundByName("Join.wav");
    type.JoinsList->AddCell(Icon(kNotChosen) + name);
    type.JoinsList->AddCell(std::to_string(value));
    type.Hall().UpdateButtons(type.Number, SessionName);
}

}  // namespace

void TGames::AddJoiner(const LobbyMessages::In::Join& message) {
    if (TGame* type = FindGame(message.Game)) AddJoinerRow(*type, message.Joiner, message.Value);
}

void TGames::JoinRequest(const LobbyMessages::In::JoinTable& message) {
    TGame* type = FindGame(message.Game);
    if (!type) return;
    const std::int32_t own = type->OwnTableRow();
    // The request counts only if its table info, as text, matches the second cell of my table's
    // row. A negative own also covers a missing created list.
    if (own < 0 || type->CreatedList->GetCell(1, own) != std::to_string(message.TableInfo)) return;
    AddJoinerRow(*type, message.Joiner, message.JoinerValue);
}

void TGames::RemoveFromJoins(const std::string& name) {
    for (std::int32_t i = 0; i < Count(); ++i) GetGame(i)->RemoveFromJoins(name);
}

void TGames::ClearJoins(std::int32_t game) {
    if (TGame* type = FindGame(game)) type->ClearJoins();
}

void TGames::AddRunning(const LobbyMessages::In::Newgamerunning& message) {
    // Players now seated at a running table leave every type's joiner lists, even when the
    // message's type is unknown.
    for (const auto& player : message.Players) RemoveFromJoins(player.Name);
    TGame* type = FindGame(message.Game);
    if (!type || !type->RunningList || message.Players.empty()) return;
    std::string names;
    for (const auto& player : message.Players) names += (names.empty() ? "" : ",") + player.Name;
    // The first player's name is the row key that RemoveRunning and the peek menu look up.
    type->RunningList->AddCell(message.Players.front().Name);
    type->RunningList->AddCell(names);
    UpdateCounts();
}

void TGames::RemoveRunning(const LobbyMessages::In::DelGamerunning& message) {
    for (std::int32_t i = 0; i < Count(); ++i) {
        TMultilist* list = GetGame(i)->RunningList;
        if (!list) continue;
        // Every type's running list is searched, and every row with the key is removed.
        for (std::int32_t row = list->FindRow(0, message.TableKey); row >= 0; row = list->FindRow(0, message.TableKey))
            list->DeleteRow(row);
    }
    UpdateCounts();
}

// ---- The player-info dialog's game menu ---------------------------------------------------

void TGames::BuildInfoMenu(TPaint* painter, std::function<void(std::int32_t n)> handler) {
    InfoHandler = std::move(handler);
    // Rebuilding frees the previous menu and each type's old info button first, so this may be
    // called again.
    FreeObject(InfoMenu);
    InfoMenu = new TGlide(painter, "Gamesmenu", "", "", Count(), 0,
                          [this](TRollover* item, std::int32_t, std::int32_t) {
                              if (item) SelectInfoType(item->Tag);
                          },
                          TGlide::AlignAfter, TGlide::AlignCentre);
    for (std::int32_t i = 0; i < Count(); ++i) {
        TGame* type = GetGame(i);
        TRollover* item = InfoMenu->AddItem("G" + std::to_string(type->Number) + "_POI", type->Name);
        item->SetCaption(type->Name);
        item->Tag = type->Number;
        FreeObject(type->InfoButton);
        type->InfoButton = new TRollover(painter, "Games", "InfoButton", "G" + std::to_string(type->Number) + "_PRE",
                                         [this, type](TMyObject*) {
                                             if (InfoMenu && type->InfoButton)
                                                 InfoMenu->Popup(type->InfoButton->OriginX() + type->InfoButton->Width(),
                                                                 type->InfoButton->OriginY());
                                         },
                                         0);
    }
}

void TGames::SelectInfoType(std::int32_t n) {
    // Only the chosen type's info button stays shown, and the handler then gets the type number.
    for (std::int32_t i = 0; i < Count(); ++i) SetShown(GetGame(i)->InfoButton, GetGame(i)->Number == n);
    if (InfoHandler) InfoHandler(n);
}
