#pragma once
#include "gfx/Form.h"

#include <string>
#include <vector>

class TMultilist;
class TMyObject;
class TPaint;
class TRollover;
namespace platform {
class HttpClient;
}

// The server dialog: the lobby servers the maker's web host lists, one a row with its
// country's symbol and its user count; OK makes the selected one the logon's server.
// Layout section "Server". Made once by the start-up, shown modally from the logon window.
class TServerform : public TForm {
public:
    explicit TServerform(platform::HttpClient& http);

    // Fetches the list and fills the rows: none when the request fails, the reply is
    // empty or has another status, or any server of it is incomplete.
    void FormShow();
    // Escape closes.
    void FormKeyPress(char& key);
    // With a row: the options, the web pages' address and the logon window's server
    // take its server; then the dialog closes.
    void OkClick(TMyObject* sender);
    void CancelClick(TMyObject* sender);

    TPaint* Painter() const { return painter_; }
    TMultilist* List() const { return list_; }
    TRollover* OkButton() const { return okButton_; }
    TRollover* CancelButton() const { return cancelButton_; }
    // Parallel to the rows: the server's name for the lookup, its country, its web address.
    const std::vector<std::string>& Hosts() const { return hosts_; }
    const std::vector<std::string>& Languages() const { return languages_; }
    const std::vector<std::string>& WebAddresses() const { return webAddresses_; }

protected:
    ~TServerform() override;

private:
    void Clear();

    platform::HttpClient& http_;
    TPaint* painter_ = nullptr;
    TRollover* okButton_ = nullptr;
    TRollover* cancelButton_ = nullptr;
    TMultilist* list_ = nullptr;
    std::vector<std::string> hosts_;
    std::vector<std::string> languages_;
    std::vector<std::string> webAddresses_;
};

// The one server dialog, or none before the start-up made it and after it went.
extern TServerform* Serverform;
TServerform* CreateServerform(platform::HttpClient& http);
