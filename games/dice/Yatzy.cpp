#include "games/dice/Yatzy.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/dice/YatzyTable.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace YatzyModel;

namespace {

constexpr std::int32_t kSeatColumns = 4;
constexpr const char* kSection = "Yatzy";

TDiceSetup YatzySetup() {
    TDiceSetup setup;
    setup.Section = kSection;
    setup.Dice = DiceCount;
    setup.RollsPerTurn = RollsPerTurn;
    setup.FrameInterval = 80;
    setup.Banners = 3;
    setup.Chat.GameNumber = TYatzy::Number;
    setup.Chat.Section = kSection;
    setup.Chat.EditKey = "Chatedit";
    setup.Chat.WelcomeKey = "4_start";
    setup.Chat.DumpFile = "Yatzy.txt";
    setup.ZeroQuestionOverChat = true;
    return setup;
}

// The comma fields of a text, empty ones kept.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

using DiceLayout::FieldAt;
using DiceLayout::FontNamed;

}  // namespace

namespace Yatzy {

TPlayer::~TPlayer() {
    for (TText* cell : Cells) FreeObject(cell);
    FreeObject(NameLabel);
    FreeObject(PointLabel);
    FreeObject(TurnBar);
}

}  // namespace Yatzy

TYatzy::TYatzy(const TGameParams& params) : TDiceGame(params, YatzySetup()) {}

TYatzy::~TYatzy() {
    FreeObject(TitleLabel);
    FreeObject(MatchLabel);
    for (TText* label : RowNames) FreeObject(label);
    for (TText* label : RowMaxima) FreeObject(label);
}

Yatzy::TPlayer* TYatzy::Seat(std::int32_t seat) const { return dynamic_cast<Yatzy::TPlayer*>(GetPlayer(seat)); }

void TYatzy::BuildGameScreen() {
    BuildDiceScreen();
    MatchLabel = TText::Create2(Screen, kSection, "Matchlength");
    MatchLabel->SetText(FillPlaceholders(std::to_string(Matchlength), GameText("Matchlength")));
}

void TYatzy::LayoutSheet() {
    TLayoutEntry entry(kSection, "Yatzy");
    TMyfont* nameFont = FontNamed(entry.NextText());
    TMyfont* maxFont = FontNamed(entry.NextText());
    TMyfont* cellFont = FontNamed(entry.NextText());
    TMyfont* sumFont = FontNamed(entry.NextText());
    TGeometry& g = geometry_;
    g.Left = entry.NextInt(0);
    g.Top = entry.NextInt(0);
    g.TitleHeight = entry.NextInt(10);
    g.RowHeight = entry.NextInt(10);
    g.NameWidth = entry.NextInt(10);
    g.MaxWidth = entry.NextInt(10);
    g.PlayerWidth = entry.NextInt(10);
    g.TextOffset = cellFont ? (g.RowHeight - cellFont->Height()) / 2 : 0;

    const std::vector<std::string> names = Fields(GetLangText(kSection, "Yatzy"));
    const std::vector<std::string> maxima = Fields(GetLayoutEntry(kSection, "YatzyMaxpoint"));
    TitleLabel = new TText(Screen, g.Left + 6, g.Top, g.Left + g.NameWidth, g.Top + g.TitleHeight, FieldAt(names, 0),
                           nameFont, TText::KindPlain);
    TitleLabel->Show();
    std::int32_t y = g.Top + g.TitleHeight;
    const std::int32_t maxLeft = g.Left + g.NameWidth;
    const std::int32_t seatsLeft = maxLeft + g.MaxWidth;
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        const bool computed = IsComputedRow(row);
        const std::int32_t h = computed ? g.TitleHeight : g.RowHeight;
        g.RowTop[static_cast<std::size_t>(row)] = y;
        g.RowHeightOf[static_cast<std::size_t>(row)] = h;
        TMyfont* rowFont = computed ? sumFont : nameFont;
        auto* name = new TText(Screen, g.Left + 6, y, maxLeft, y + h, FieldAt(names, static_cast<std::size_t>(row)),
                               rowFont, TText::KindPlain);
        name->Show();
        RowNames[static_cast<std::size_t>(row)] = name;
        auto* max = new TText(Screen, maxLeft, y, seatsLeft, y + h, FieldAt(maxima, static_cast<std::size_t>(row - 1)),
                              computed ? sumFont : maxFont, TText::KindMarqueeCentred);
        max->Show();
        RowMaxima[static_cast<std::size_t>(row)] = max;
        for (std::int32_t seat = 1; seat <= kSeatColumns; ++seat) {
            Yatzy::TPlayer* player = Seat(seat);
            if (!player) continue;
            const std::int32_t x = seatsLeft + (seat - 1) * g.PlayerWidth;
            auto* cell = new TText(Screen, x, y, x + g.PlayerWidth, y + h, "", computed ? sumFont : cellFont,
                                   TText::KindMarqueeCentred);
            // A column without a player stays empty.
            if (seat <= Players) cell->Show();
            player->Cells[static_cast<std::size_t>(row)] = cell;
        }
        y += h;
    }
    g.RowTop[RowCount + 1] = y;

    for (std::int32_t seat = 1; seat <= kSeatColumns; ++seat) {
        Yatzy::TPlayer* player = Seat(seat);
        if (!player) continue;
        const std::string n = std::to_string(seat);
        player->NameLabel = TText::Create2(Screen, kSection, "Name" + n);
        player->PointLabel = TText::Create2(Screen, kSection, "Point" + n);
        if (seat <= Players) {
            player->NameLabel->SetText(player->Name);
            player->PointLabel->SetText(std::to_string(player->RoundsWon));
        } else {
            player->NameLabel->Hide();
            player->PointLabel->Hide();
        }
        TLayoutEntry at(kSection, "Turn" + n);
        const std::int32_t x = at.NextInt(0);
        player->TurnBar = TMyImage::CreateForGame(Screen, "Bar" + n + "on", GameNumber);
        player->TurnBar->SetPosition(x, at.NextInt(0));
        // Under the name it marks.
        player->TurnBar->SetZOrder(-1);
    }
}

std::pair<std::int32_t, std::int32_t> TYatzy::CellCentre(std::int32_t seat, std::int32_t row) const {
    const TGeometry& g = geometry_;
    const std::int32_t r = std::clamp(row, 1, RowCount);
    const std::int32_t x = g.Left + g.NameWidth + g.MaxWidth + (seat - 1) * g.PlayerWidth + g.PlayerWidth / 2;
    return {x, g.RowTop[static_cast<std::size_t>(r)] + g.RowHeightOf[static_cast<std::size_t>(r)] / 2};
}

std::int32_t TYatzy::ScoreOf(std::int32_t row) const { return YatzyModel::ScoreOf(row, DiceValues()); }

bool TYatzy::RowFree(std::int32_t seat, std::int32_t row) const {
    const Yatzy::TPlayer* player = Seat(seat);
    return player && player->Sheet.RowFree(row);
}

std::int32_t TYatzy::SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const {
    filled = false;
    const TGeometry& g = geometry_;
    const Yatzy::TPlayer* me = Seat(PlayerNo);
    if (!me) return 0;
    const std::int32_t right = g.Left + g.NameWidth + g.MaxWidth + kSeatColumns * g.PlayerWidth;
    if (x < g.Left || x >= right) return 0;
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        const std::int32_t top = g.RowTop[static_cast<std::size_t>(row)];
        if (y < top || y >= top + g.RowHeight) continue;
        // A written row under the point ends the search.
        filled = !me->Sheet.RowFree(row);
        return row;
    }
    return 0;
}

void TYatzy::UpdateSheet(std::int32_t seat) {
    Yatzy::TPlayer* player = Seat(seat);
    if (!player) return;
    player->Sheet.Update();
    for (std::int32_t row = 1; row <= RowCount; ++row)
        if (TText* cell = player->Cells[static_cast<std::size_t>(row)]) {
            const std::string text = player->Sheet.CellText(row);
            if (cell->Text() != text) cell->SetText(text);
        }
}

void TYatzy::ShowPreview(std::int32_t row, const std::string& text) {
    Yatzy::TPlayer* me = Seat(PlayerNo);
    if (!me || row < 1 || row > RowCount) return;
    if (TText* cell = me->Cells[static_cast<std::size_t>(row)]) cell->SetText(text);
}

void TYatzy::ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) {
    Yatzy::TPlayer* player = Seat(seat);
    if (!player || !player->Sheet.RowFree(row)) return;
    // A score ends the turn, whoever writes it.
    EndTurn();
    const TScoreResult result = YatzyModel::ScoreRow(player->Sheet, row, DiceValues(), automatic);
    if (result.YatzySound) {
        StopSounds();
        PlaySound("Yatzy.wav");
    }
    UpdateSheet(seat);
    for (const TScoreMessage& m : result.Messages) Send(dm::BuildScore(m.Row, m.Value));
}

void TYatzy::SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) {
    Yatzy::TPlayer* player = Seat(seat);
    if (!player) return;
    if (row == BonusRow)
        player->Sheet.DecideBonus(value);
    else
        player->Sheet.SetRowValue(row, value);
    UpdateSheet(seat);
}

void TYatzy::ResetSheets() {
    for (std::int32_t seat = 1; seat <= static_cast<std::int32_t>(PlayerList.size()); ++seat) {
        Yatzy::TPlayer* player = Seat(seat);
        if (!player) continue;
        player->Sheet.Reset();
        UpdateSheet(seat);
    }
}

void TYatzy::MarkTurn(std::int32_t seat) {
    for (std::int32_t s = 1; s <= static_cast<std::int32_t>(PlayerList.size()); ++s)
        if (Yatzy::TPlayer* player = Seat(s); player && player->TurnBar) {
            if (s == seat)
                player->TurnBar->Show();
            else
                player->TurnBar->Hide();
        }
}

void TYatzy::RoundWon(std::int32_t seat) {
    Yatzy::TPlayer* player = Seat(seat);
    if (!player) return;
    ++player->RoundsWon;
    if (player->PointLabel) player->PointLabel->SetText(std::to_string(player->RoundsWon));
}

void TYatzy::AutoMove() {
    Yatzy::TPlayer* player = Seat(CurrentSeat);
    if (!player) return;
    const std::vector<std::int32_t> dice = DiceValues();
    const TAutoMove move = YatzyModel::AutoMove(player->Sheet, dice, RollCount);
    if (move.SetHolds)
        for (const auto& die : Dice) {
            if (move.Hold[static_cast<std::size_t>(die->Number - 1)])
                die->Hold(true);
            else
                die->Release(true);
        }
    if (move.Score) {
        if (move.Row) ScoreRow(CurrentSeat, move.Row, true);
        return;
    }
    RollDice(true);
}

DiceMessages::TLimits TYatzy::Limits() const { return TYatzyTable::Limits(std::clamp(Players, 1, kSeatColumns)); }

std::unique_ptr<TDiceTable> TYatzy::MakeTestTable() {
    return std::make_unique<TYatzyTable>(std::clamp(Players, 1, kSeatColumns), Matchlength,
                                         static_cast<std::uint32_t>(Seed));
}
