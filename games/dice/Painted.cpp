#include "games/dice/Painted.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/dice/PaintedTable.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace PaintedModel;

namespace {

constexpr std::int32_t kSeatColumns = 4;
constexpr const char* kSection = "Painted";
// The maximum and cell labels sit this much below the row's middle.
constexpr std::int32_t kCellDrop = 2;

TDiceSetup PaintedSetup() {
    TDiceSetup setup;
    setup.Section = kSection;
    setup.Dice = DiceCount;
    setup.RollsPerTurn = RollsPerTurn;
    setup.FrameInterval = 80;
    setup.Banners = 3;
    setup.DieSequence = "Di";
    setup.HighlightPrefix = "di";
    setup.Colours = Colours;
    setup.ColourOf = &PaintedModel::ColourOf;
    setup.AutoPlayer = false;
    setup.HoldSendsOnlyOnTurn = true;
    setup.DiceTransparent = true;
    setup.GiveUpCancelsPendingScore = false;
    // The dice stay as they are when a round ends.
    setup.RoundEndFreezesDice = false;
    setup.Chat.GameNumber = TPainted::Number;
    setup.Chat.Section = kSection;
    setup.Chat.EditKey = "Chatedit";
    setup.Chat.WelcomeKey = "5_start";
    setup.Chat.DumpFile = "Painted.txt";
    return setup;
}

using DiceLayout::FieldAt;
using DiceLayout::FontNamed;

}  // namespace

namespace Painted {

TPlayer::~TPlayer() {
    for (TText* cell : Cells) FreeObject(cell);
    FreeObject(NameLabel);
    FreeObject(PointLabel);
    FreeObject(TurnBar);
}

}  // namespace Painted

TPainted::TPainted(const TGameParams& params) : TDiceGame(params, PaintedSetup()) {}

TPainted::~TPainted() {
    FreeObject(TitleLabel);
    FreeObject(MatchLabel);
    for (TText* label : RowNames) FreeObject(label);
    for (TText* label : RowMaxima) FreeObject(label);
}

Painted::TPlayer* TPainted::Seat(std::int32_t seat) const { return dynamic_cast<Painted::TPlayer*>(GetPlayer(seat)); }

void TPainted::BuildGameScreen() {
    BuildDiceScreen();
    MatchLabel = TText::Create2(Screen, kSection, "Matchlength");
    MatchLabel->SetText(FillPlaceholders(std::to_string(Matchlength), GameText("Matchlength")));
}

void TPainted::LayoutSheet() {
    TLayoutEntry entry(kSection, "Painted");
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

    const std::vector<std::string> names = SplitText(GetLangText(kSection, "Painted"), ",");
    const std::vector<std::string> maxima = SplitText(GetLayoutEntry(kSection, "PaintedMaxpoint"), ",");
    TitleLabel = new TText(Screen, g.Left + 6, g.Top, g.Left + g.NameWidth, g.Top + g.TitleHeight, FieldAt(names, 0),
                           nameFont, TText::KindPlain);
    TitleLabel->Show();
    const std::int32_t maxLeft = g.Left + g.NameWidth;
    const std::int32_t seatsLeft = maxLeft + g.MaxWidth;
    // Every row takes the row height; the computed ones are told by their font.
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        const std::int32_t y = g.Top + g.TitleHeight + (row - 1) * g.RowHeight;
        const std::int32_t h = g.RowHeight;
        g.RowTop[static_cast<std::size_t>(row)] = y;
        const bool computed = IsComputedRow(row);
        auto* name = new TText(Screen, g.Left + 6, y, maxLeft, y + h, FieldAt(names, static_cast<std::size_t>(row)),
                               computed ? sumFont : nameFont, TText::KindPlain);
        name->Show();
        RowNames[static_cast<std::size_t>(row)] = name;
        const std::int32_t cy = y + kCellDrop;
        auto* max = new TText(Screen, maxLeft, cy, seatsLeft, cy + h, FieldAt(maxima, static_cast<std::size_t>(row - 1)),
                              computed ? sumFont : maxFont, TText::KindMarqueeCentred);
        max->Show();
        RowMaxima[static_cast<std::size_t>(row)] = max;
        for (std::int32_t seat = 1; seat <= kSeatColumns; ++seat) {
            Painted::TPlayer* player = Seat(seat);
            if (!player) continue;
            const std::int32_t x = seatsLeft + (seat - 1) * g.PlayerWidth;
            auto* cell = new TText(Screen, x, cy, x + g.PlayerWidth, cy + h, "", computed ? sumFont : cellFont,
                                   TText::KindMarqueeCentred);
            if (seat <= Players) cell->Show();
            player->Cells[static_cast<std::size_t>(row)] = cell;
        }
    }
    g.RowTop[RowCount + 1] = g.Top + g.TitleHeight + RowCount * g.RowHeight;

    for (std::int32_t seat = 1; seat <= kSeatColumns; ++seat) {
        Painted::TPlayer* player = Seat(seat);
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
        player->TurnBar->SetZOrder(-1);
    }
}

std::pair<std::int32_t, std::int32_t> TPainted::CellCentre(std::int32_t seat, std::int32_t row) const {
    const TGeometry& g = geometry_;
    const std::int32_t r = std::clamp(row, 1, RowCount);
    const std::int32_t x = g.Left + g.NameWidth + g.MaxWidth + (seat - 1) * g.PlayerWidth + g.PlayerWidth / 2;
    return {x, g.RowTop[static_cast<std::size_t>(r)] + kCellDrop + g.RowHeight / 2};
}

std::int32_t TPainted::ScoreOf(std::int32_t row) const { return PaintedModel::ScoreOf(row, DiceValues()); }

bool TPainted::RowFree(std::int32_t seat, std::int32_t row) const {
    const Painted::TPlayer* player = Seat(seat);
    return player && player->Sheet.RowFree(row);
}

std::int32_t TPainted::SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const {
    filled = false;
    const TGeometry& g = geometry_;
    const Painted::TPlayer* me = Seat(PlayerNo);
    if (!me) return 0;
    const std::int32_t right = g.Left + g.NameWidth + g.MaxWidth + kSeatColumns * g.PlayerWidth;
    if (x < g.Left || x >= right) return 0;
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        // The band of the row's cell label, one row high.
        const std::int32_t top = g.RowTop[static_cast<std::size_t>(row)] + kCellDrop;
        if (y < top || y >= top + g.RowHeight) continue;
        filled = !me->Sheet.RowFree(row);
        return row;
    }
    return 0;
}

void TPainted::UpdateSheet(std::int32_t seat) {
    Painted::TPlayer* player = Seat(seat);
    if (!player) return;
    player->Sheet.Update();
    for (std::int32_t row = 1; row <= RowCount; ++row)
        if (TText* cell = player->Cells[static_cast<std::size_t>(row)]) {
            const std::string text = player->Sheet.CellText(row);
            if (cell->Text() != text) cell->SetText(text);
        }
}

void TPainted::ShowPreview(std::int32_t row, const std::string& text) {
    Painted::TPlayer* me = Seat(PlayerNo);
    if (!me || row < 1 || row > RowCount) return;
    if (TText* cell = me->Cells[static_cast<std::size_t>(row)]) cell->SetText(text);
}

void TPainted::ScoreRow(std::int32_t seat, std::int32_t row, bool) {
    Painted::TPlayer* player = Seat(seat);
    if (!player) return;
    const TScoreResult result = PaintedModel::ScoreRow(player->Sheet, row, DiceValues());
    if (result.YatzySound) {
        StopSounds();
        PlaySound("Yatzy.wav");
    }
    UpdateSheet(seat);
    for (const TScoreMessage& m : result.Messages) Send(dm::BuildScore(m.Row, m.Value));
}

void TPainted::SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) {
    Painted::TPlayer* player = Seat(seat);
    if (!player) return;
    if (row == UpperBonusRow || row == ColourBonusRow)
        player->Sheet.DecideBonus(row, value);
    else
        // A written row 23 takes the extra Yatzy's new value.
        player->Sheet.SetRowValue(row, value);
    UpdateSheet(seat);
}

void TPainted::ResetSheets() {
    for (std::int32_t seat = 1; seat <= static_cast<std::int32_t>(PlayerList.size()); ++seat) {
        Painted::TPlayer* player = Seat(seat);
        if (!player) continue;
        player->Sheet.Reset();
        UpdateSheet(seat);
    }
}

void TPainted::MarkTurn(std::int32_t seat) {
    for (std::int32_t s = 1; s <= static_cast<std::int32_t>(PlayerList.size()); ++s)
        if (Painted::TPlayer* player = Seat(s); player && player->TurnBar) {
            if (s == seat)
                player->TurnBar->Show();
            else
                player->TurnBar->Hide();
        }
}

void TPainted::RoundWon(std::int32_t seat) {
    Painted::TPlayer* player = Seat(seat);
    if (!player) return;
    ++player->RoundsWon;
    if (player->PointLabel) player->PointLabel->SetText(std::to_string(player->RoundsWon));
}

DiceMessages::TLimits TPainted::Limits() const { return TPaintedTable::Limits(std::clamp(Players, 1, kSeatColumns)); }

std::unique_ptr<TDiceTable> TPainted::MakeTestTable() {
    return std::make_unique<TPaintedTable>(std::clamp(Players, 1, kSeatColumns), Matchlength,
                                           static_cast<std::uint32_t>(Seed));
}
