#pragma once
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "games/cards/CardTypes.h"
#include "games/cards/Spades.h"
#include "games/cards/SpadesModel.h"
#include "lobby/hall/GamePreview.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

// The card-picture cache of the demo pack, made by the first Spades window that finds none and
// copied into each later window's program folder (of any test program: ctest runs each test
// in a process of its own), so that only the first one draws the pictures, which takes a
// while under the sanitizers; the others read them. It lies in the build folder under the
// checksum of the demo's card pack, so a changed pack is drawn afresh.
class TSharedCardCache {
public:
    static TSharedCardCache& Get() {
        static TSharedCardCache cache;
        return cache;
    }
    // Into the program folder, when there is one to copy.
    void CopyTo(const std::string& folder) const {
        std::error_code ignored;
        if (!file_.empty() && std::filesystem::exists(file_))
            std::filesystem::copy_file(file_, folder + "Data8Card.pac", ignored);
    }
    // From the program folder, when there is none yet: through a file of its own renamed into
    // place, so a test that copies it meanwhile finds it whole or not at all.
    void TakeFrom(const std::string& folder) {
        std::error_code ignored;
        const std::string made = folder + "Data8Card.pac";
        if (file_.empty() || std::filesystem::exists(file_) || !std::filesystem::exists(made)) return;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        const std::filesystem::path part = file_.string() + "." + std::to_string(::getpid());
        std::filesystem::copy_file(made, part, std::filesystem::copy_options::overwrite_existing, ignored);
        std::filesystem::rename(part, file_, ignored);
        if (ignored) std::filesystem::remove(part, ignored);
    }

private:
    TSharedCardCache() {
        if (!std::filesystem::exists(TAV_BINARY_DIR "/data/Data8.pac")) return;
        const Bytes pack = ReadFile(TAV_BINARY_DIR "/data/Data8.pac");
        if (pack.empty()) return;
        const std::uint32_t crc = Crc32Buffer(pack.data(), static_cast<std::int32_t>(pack.size()));
        file_ = std::filesystem::path(TAV_BINARY_DIR "/tests/card-cache") / ("Data8Card-" + std::to_string(crc) + ".pac");
    }
    std::filesystem::path file_;
};

// A message of the Spades table: its code, then a byte a value.
inline std::string SpadesMsg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) {
    std::string out(1, static_cast<char>(code));
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// The Spades window on the demo data. The helpers speak the table's messages.
class SpadesWindowBase : public DiceWindow<TSpadesGame> {
protected:
    SpadesWindowBase() { TSharedCardCache::Get().CopyTo(AppFolder); }
    ~SpadesWindowBase() override {
        *alive_ = false;
        if (TSpadesGame* watched = watched_.Get()) watched->LeaveGame();
        hall->Previews.clear();
        hall.reset();
        FreeCardList();
        const std::string cache = AppFolder + "Data8Card.pac";
        for (std::int32_t i = 0; i < Mypacks().PackCount(); ++i)
            if (Mypacks().PackAt(i).GetPath() == cache) {
                Mypacks().Close(cache);
                break;
            }
        TSharedCardCache::Get().TakeFrom(AppFolder);
    }

    static std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) { return SpadesMsg(code, values); }

    // My hand as the table deals it, by suit and low to high: spades 4 9 Q A, hearts 3 10 K,
    // clubs 2 7 J, diamonds 5 8 A. The two of clubs lies in slot 8.
    static std::array<SpadesModel::TCard, SpadesModel::kHand> MyHand() {
        return {{{1, 4}, {1, 9}, {1, 12}, {1, 14}, {2, 3}, {2, 10}, {2, 13}, {3, 2}, {3, 7}, {3, 11}, {4, 5}, {4, 8}, {4, 14}}};
    }

    // My game in seat Own of four seats named Names (a byte below 10 a computer seat).
    TSpadesGame* Table(std::int32_t own = 1, std::vector<std::string> names = {"Me", "Olek", "Ines", "Tarmo"},
                       std::int32_t matchlength = 300) {
        return Open(4, own, matchlength, std::move(names));
    }
    // Moves the clock on in steps of 10 ms, running the timers and what waits in the main
    // loop (the score box comes from there), with a box's answer always ready. A watched game
    // runs too; my own only while it is the hall's game.
    void Tick(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms && (watching || hall->ActiveGame); t += 10) {
            Armed();
            Advance(10);
            PostAnswerer();
            test::PumpPending();
        }
    }
    // A box opened by a call waiting in the loop finds its answer queued behind it. Closing a
    // box may queue another (the next score box, once the queue moves on): after each box it
    // answers, the answerer stays queued for a few rounds more.
    void PostAnswerer(std::int32_t rounds = 1) {
        platform::MainLoop().Post([alive = alive_, this, rounds] {
            if (!*alive) return;
            const bool open = game && (watching || hall->ActiveGame == game) && game->Screen->CurrentMsgform;
            Answer();
            if (open)
                PostAnswerer(4);
            else if (rounds > 1)
                PostAnswerer(rounds - 1);
        });
    }
    // Runs the timers until the deal has flown out.
    void Dealt() {
        Feed(SpadesModel::DealMessage(MyHand()));
        Tick(6000);
    }
    // The bidding done with my bid: the board's button pressed, every seat's bid in.
    void Bid(std::int32_t mine = 4) {
        Feed(Msg(SpadesModel::Ready, {mine}));
        Click(game->BidButton);
        for (std::int32_t seat = 1; seat <= 4; ++seat) Feed(Msg(SpadesModel::BidMade, {seat, seat == game->PlayerNo ? mine : 3}));
    }
    TStandardCard* Mine(std::int32_t slot) const { return game->Seat(game->PlayerNo)->Hand->Card(slot); }
    // A click on one of my cards, where it shows.
    void ClickCard(std::int32_t slot) {
        const TStandardCard* card = Mine(slot);
        // The card's own pixels: its face lies a little right of where the next card covers it.
        const TRect& r = card->AbsRect();
        ClickAt(r.Left + 28, (r.Top + r.Bottom) / 2);
    }
    // Waits for everything that flies to land (the queue empties), at most Ms.
    void Settle(std::int64_t ms = 8000) {
        for (std::int64_t t = 0; t < ms && hall->ActiveGame && !game->Queue.Empty(); t += 10) Tick(10);
        Tick(50);
    }
    // A watched table of four, seen from seat 1; Live shows its preview live.
    TSpadesGame* Watched(bool live) {
        preview_ = std::make_unique<TGamePreview>();
        preview_->Table = 1;
        hall->Previews.push_back(preview_.get());
        watching = true;
        game = dynamic_cast<TSpadesGame*>(hall->CreateGame(*hall->FindGame(TSpadesGame::Number), 4, 1, 1, 300, "", 1));
        if (!game) return nullptr;
        watched_ = game;
        if (live) {
            // The table's picture shows in the lobby: the preview is live. The preview frees it.
            TForm* form = NewForm(0, 0, 200, 140);
            TPaint* painter = NewPainter(form);
            form->Show();
            painter->Show();
            TMyImage* image = TMyImage::Create(painter, 200, 140);
            image->Show();
            preview_->TableImage = image;
        }
        for (std::int32_t seat = 1; seat <= 4; ++seat) game->GetPlayer(seat)->SetName("W" + std::to_string(seat));
        game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
        game->Start();
        return game;
    }

    std::unique_ptr<TGamePreview> preview_;

private:
    TMyLink<TSpadesGame> watched_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace test
