/*
 * Fetches the server list from ServerListAddress on each show, parses it and adds one row per
 * server. Three vectors keep each row's host, country and web address at the row's index. OK reads
 * those vectors for the selected row, stores them in OptionsIni, sets WebHost and hands the host
 * and country to the logon window. Clear empties the rows and the vectors together so they stay
 * parallel.
 */
#include "lobby/windows/Serverform.h"

#include "core/MyIni.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyLookup.h"
#include "lobby/windows/Logon.h"
#include "platform/Http.h"

TServerform* Serverform = nullptr;

namespace {
constexpr const char* kSection = "Server";
}

TServerform::TServerform(platform::HttpClient& http) : http_(http) {
    OnShow = [this](TForm*) { FormShow(); };
    OnKeyPress = [this](TForm*, char& key) { FormKeyPress(key); };
    painter_ = new TPaint(this, "Select");
    okButton_ = new TRollover(painter_, kSection, "OK", "OK", [this](TMyObject* s) { OkClick(s); }, 0);
    okButton_->Show();
    cancelButton_ = new TRollover(painter_, kSection, "Cancel", "Cancel", [this](TMyObject* s) { CancelClick(s); }, 0);
    cancelButton_->Show();
    list_ = new TMultilist(painter_, 1, kSection, "List");
    list_->Show();
    // The dialog is centred on the work area: a 400-wide window in a 1920-wide area starting at x
    // 0 goes to x 760.
    const platform::Rect area = Owner().Windows().workArea();
    SetBounds(area.x + (area.w - Width()) / 2, area.y + (area.h - Height()) / 2, Width(), Height());
}

TServerform::~TServerform() {
    if (Serverform == this) Serverform = nullptr;
    FreeObject(list_);
    FreeObject(cancelButton_);
    FreeObject(okButton_);
    FreeObject(painter_);
}

void TServerform::Clear() {
    list_->Clear();
    hosts_.clear();
    languages_.clear();
    webAddresses_.clear();
}

void TServerform::FormShow() {
    Clear();
    const platform::HttpReply reply = http_.Get(ServerListAddress());
    // A failed or empty reply leaves the list empty, since Clear already ran.
    if (!reply.ok || reply.body.empty()) return;
    try {
        const std::vector<TServerEntry> servers = ParseServerList(reply.body);
        const std::string chosen = Logon ? Logon->Server() : std::string();
        for (const TServerEntry& server : servers) {
            const std::int32_t row = list_->AddCell(ServerRowText(server));
            // The row of the server the logon window currently uses is preselected.
            if (server.Host == chosen && row >= 0) list_->SetSelected(row);
            hosts_.push_back(server.Host);
            languages_.push_back(server.Country);
            webAddresses_.push_back(server.Www);
        }
    } catch (const std::exception&) {
        // A list that cannot be read whole is not shown in part.
        Clear();
    }
}

void TServerform::FormKeyPress(char& key) {
    if (key != 27) return;
    key = 0;
    Close();
}

void TServerform::OkClick(TMyObject*) {
    const std::int32_t row = list_->Selected();
    // The row must index both the vectors and the list. Without such a row nothing changes, but
    // the dialog still closes with ModalResult 1.
    if (row >= 0 && row < static_cast<std::int32_t>(hosts_.size()) && row < list_->RowCount()) {
        const std::size_t at = static_cast<std::size_t>(row);
        if (OptionsIni) {
            OptionsIni->WriteString("Generel", "Server", hosts_[at]);
            OptionsIni->WriteString("Generel", "ServerLanguage", languages_[at]);
            OptionsIni->WriteString("Generel", "WWW", webAddresses_[at]);
        }
        WebHost = webAddresses_[at];
        if (Logon) Logon->ChooseServer(hosts_[at], languages_[at]);
    }
    ModalResult = 1;
    Close();
}

// Cancel closes without setting ModalResult.
void TServerform::CancelClick(TMyObject*) { Close(); }

TServerform* CreateServerform(platform::HttpClient& http) {
    Serverform = new TServerform(http);
    return Serverform;
}
