// The dispatcher's rows of the hall: the tables, the watched tables, the bar windows and the
// tournament messages, handed to the registry GameHall.
#include "lobby/Games.h"

#include "lobby/BarWindow.h"
#include "lobby/LobbyDispatcher.h"
#include "lobby/LobbyMessages.h"
#include "lobby/Tour.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace {

namespace In = LobbyMessages::In;
namespace Code = LobbyMessages::Code;

// Narrows a 64-bit message field by saturating at the int32 limits instead of wrapping, so
// 3000000000 becomes 2147483647 rather than a negative id.
std::int32_t ToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// A tournament message is one code byte followed by the body that the matching Read decodes; empty
// messages and unknown codes are dropped without effect.
void TGames::HandleTourMessage(std::string_view message) {
    if (message.empty()) return;
    const auto code = static_cast<std::uint8_t>(message.front());
    const std::string_view body = message.substr(1);
    using LobbyMessages::Read;
    // Looks up a tournament by its clamped id; per-tournament updates for an id that is not in the
    // list are dropped.
    auto tour = [this](std::int64_t id) { return FindTour(ToInt32(id)); };
    switch (code) {
        case Code::Newtour:
            AddTour(Read<In::Newtour>(body));
            return;
        case Code::Deltour:
            // Deletion by id; both this and the finished-deletion code go through RemoveTour.
            RemoveTour(ToInt32(Read<In::Deltour>(body).TourId));
            return;
        case Code::CMessageTourDelFinished:
            RemoveTour(ToInt32(Read<In::CMessageTourDelFinished>(body).TourId));
            return;
        case Code::TourJoin:
            if (TTour* t = tour(Read<In::TourJoin>(body).TourId)) t->SetJoined(true);
            return;
        case Code::TourLeave:
            if (TTour* t = tour(Read<In::TourLeave>(body).TourId)) t->SetJoined(false);
            return;
        case Code::TourPlayers: {
            const auto m = Read<In::TourPlayers>(body);
            if (TTour* t = tour(m.TourId)) t->SetPlayers(ToInt32(m.Players));
            return;
        }
        case Code::TourStart: {
            const auto m = Read<In::TourStart>(body);
            if (TTour* t = tour(m.TourId)) {
                t->SetMaxPlayers(ToInt32(m.MaxPlayers));
                t->SetStarted(true);
            }
            // The tournament count is refreshed even when the started tournament is unknown.
            UpdateTourCount();
            return;
        }
        // Round starts, finishes, additions and deletions go to the hall's own handlers with the
        // decoded message, with no lookup here.
        case Code::TourRoundStarted:
            TourRoundStarted(Read<In::TourRoundStarted>(body));
            return;
        case Code::TourRoundStatus: {
            const auto m = Read<In::TourRoundStatus>(body);
            if (TTour* t = tour(m.TourId)) t->SetStatus(m.Line, m.StatusType, m.Value, m.Text);
            return;
        }
        case Code::TourReady:
            if (TTour* t = tour(Read<In::TourReady>(body).TourId)) t->SetReady(true);
            return;
        case Code::TourNotReady:
            if (TTour* t = tour(Read<In::TourNotReady>(body).TourId)) t->SetReady(false);
            return;
        case Code::TourInfo: {
            // Kinds the box has no text for show nothing, whatever the tournament.
            const auto m = Read<In::TourInfo>(body);
            // Unlike the other per-tournament cases, only existence is checked here; the box gets
            // the kind and two values, not the tournament.
            if (tour(m.TourId)) TourInfoBox(m.InfoKind, m.Value1, m.Value2);
            return;
        }
        case Code::TourFinished:
            TourFinished(Read<In::TourFinished>(body));
            return;
        case Code::TourAdded:
            TourAdded(Read<In::TourAdded>(body));
            return;
        case Code::TourDeleted:
            TourDeleted(Read<In::TourDeleted>(body));
            return;
        default:
            return;
    }
}

// Fills the dispatcher's hall links with lambdas that forward each decoded message to GameHall.
// Each lambda checks GameHall at call time, so messages that arrive while no registry exists are
// dropped, and the links may be installed before the registry is made.
void InstallHallDispatch() {
    TDispatcherLinks& links = DispatcherLinks;
    links.AddTable = [](const In::AddGame& m) {
        if (GameHall) GameHall->AddTable(m);
    };
    links.RemoveTable = [](const In::DelGame& m) {
        if (GameHall) GameHall->RemoveTable(m);
    };
    links.AddJoiner = [](const In::Join& m) {
        if (GameHall) GameHall->AddJoiner(m);
    };
    links.JoinRequest = [](const In::JoinTable& m) {
        if (GameHall) GameHall->JoinRequest(m);
    };
    links.RemoveFromJoins = [](const std::string& name) {
        if (GameHall) GameHall->RemoveFromJoins(name);
    };
    links.ClearJoins = [](std::int32_t game) {
        if (GameHall) GameHall->ClearJoins(game);
    };
    links.AddRunning = [](const In::Newgamerunning& m) {
        if (GameHall) GameHall->AddRunning(m);
    };
    links.RemoveRunning = [](const std::string& key) {
        // The running-list removal arrives as a bare key and is wrapped into the DelGamerunning
        // message the hall takes.
        if (GameHall) GameHall->RemoveRunning(In::DelGamerunning{key});
    };
    // Watch updates carry the local table number separately from the message fields.
    links.PeekScore = [](std::int32_t table, const In::PeekScore& m) {
        if (GameHall) GameHall->PeekScore(table, m.Seat, m.Points);
    };
    links.PeekTurn = [](std::int32_t table, const In::PeekTurn& m) {
        if (GameHall) GameHall->PeekTurn(table, m.Seat);
    };
    links.PeekDone = [](std::int32_t table, const In::PeekWinner& m) {
        if (GameHall) GameHall->PeekDone(table, m.WinnerSeat);
    };
    // The hall replays the backlog itself: only the table's watch messages are played again.
    links.StartPeek = [](const In::StartPeek& m, const std::function<void(const std::string&)>&) {
        if (GameHall) GameHall->StartPeek(m);
    };
    // Bar windows do not need the registry: the window is created, filled with icons in the given
    // order and shown, and no pointer is kept, since closing it frees it.
    links.ShowBarWindow = [](std::int32_t number, const std::vector<std::pair<std::string, std::string>>& icons) {
        auto* window = new TBarWindow(number);
        for (const auto& [picture, caption] : icons) window->AddIcon(picture, caption);
        window->Show();
    };
    // The whole raw message, code byte first, goes to HandleTourMessage.
    links.Tournament = [](const std::string& message) {
        if (GameHall) GameHall->HandleTourMessage(message);
    };
}
