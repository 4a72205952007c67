#pragma once
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyLookup.h"

#include <cstdint>
#include <functional>
#include <string>

class TMyedit;
class TMyObject;
class TPaint;
class TRollover;
class TText;
namespace platform {
class HttpClient;
}

// The logon window, the application's main form: closing it ends the client. It takes the
// user name and password, the language and the server, looks the server's lobby up, makes
// the lobby connection LobbyNet and keeps the "Connecttext" box up until the lobby
// dispatcher accepts or refuses the logon (or the user cancels). Layout and texts: section
// "Tavaline". Made by the start-up as the first form.
class TLogon : public TForm {
public:
    static constexpr std::int32_t MaxNameLength = 16;
    static constexpr std::int32_t MaxPasswordLength = 20;

    explicit TLogon(platform::HttpClient& http);

    // What the rest of the lobby does with each new connection: the dispatcher's message
    // handler, its error box from the connection's first handshake on, its report of a
    // message that could not be handled, and the update download's forgetting of the
    // entries of an earlier attempt. Left empty, the lobby dispatcher's own handlers and
    // the update state's Clear are used.
    TClient::MessageEvent OnLobbyMessage;
    TClient::ErrorEvent OnConnectionError;
    TClient::DataErrorEvent OnDataError;
    std::function<void()> OnForgetUpdates;
    // The language button: the start-up shows the language dialog modally.
    std::function<void()> OnLanguageClick;

    // Focuses the name.
    void FormShow();
    // The first paint logs on by itself (right after it) when the start-up brought both a
    // name and a password.
    void FormPaint();
    // The OK button, Enter in the password and the automatic logon: checks the name and
    // the password (a box and nothing sent when one is wrong), sets SessionName, connects.
    void TryLogon();
    // Looks the lobby up (or, in test mode, takes the server itself with the Ports
    // option), makes the connection, opens it and waits in the "Connecttext" box.
    void ConnectToLobby();
    // The connection's OnConnected: Init goes out at once.
    void LobbyConnected(Tnet* connection);
    // The logon message Connect over LobbyNet, flushed at once: the dispatcher sends it when
    // the version exchange is done. Nothing happens without a connection.
    void SendLogonMessage();

    // The server dialog's choice: the server to look up and the country whose symbol the
    // server button shows.
    void ChooseServer(const std::string& server, const std::string& country);
    // Ends the "Connecttext" box when it is up; the wait in ConnectToLobby then returns.
    void CloseWaitBox();

    const std::string& Server() const { return server_; }
    const std::string& LobbyHost() const { return lobbyHost_; }
    TPaint* Painter() const { return painter_; }
    TMyedit* NameEdit() const { return nameEdit_; }
    TMyedit* PasswordEdit() const { return passwordEdit_; }
    TRollover* OkButton() const { return okButton_; }
    TRollover* CancelButton() const { return cancelButton_; }
    TRollover* NewButton() const { return newButton_; }
    TRollover* HelpButton() const { return helpButton_; }
    TRollover* LanguageButton() const { return languageButton_; }
    TRollover* ServerButton() const { return serverButton_; }
    TRollover* TestButton() const { return testButton_; }
    TText* VersionText() const { return verText_; }
    // The box shown while connecting; none otherwise.
    TMsgform* WaitBox() const { return waitBox_.Get(); }
    bool Connecting() const { return connecting_; }

protected:
    ~TLogon() override;

private:
    void OpenWebPage(const std::string& path, std::int32_t width, std::int32_t height);
    void ServerClick();
    void LanguageClick();
    // The test button: the offline test game of the type it names.
    void TestClick(TMyObject* sender);
    // Draws Symbol of the symbol font centred on copies of the button's first pictures.
    static void DrawSymbol(TRollover* button, const BitmapRef& normal, const BitmapRef& hover, std::uint8_t symbol);

    platform::HttpClient& http_;
    TRollover* testButton_ = nullptr;
    TRollover* okButton_ = nullptr;
    TRollover* cancelButton_ = nullptr;
    TRollover* newButton_ = nullptr;
    TRollover* helpButton_ = nullptr;
    TRollover* languageButton_ = nullptr;
    TPaint* painter_ = nullptr;
    TMsgformRef waitBox_;
    TMyedit* nameEdit_ = nullptr;
    TMyedit* passwordEdit_ = nullptr;
    std::string server_;
    std::string lobbyHost_;
    TRollover* serverButton_ = nullptr;
    TText* nameText_ = nullptr;
    TText* passwordText_ = nullptr;
    TText* helpText_ = nullptr;
    TText* verText_ = nullptr;
    // The symbol buttons' own pictures, which each new symbol is drawn on.
    BitmapRef languageNormal_, languageHover_, serverNormal_, serverHover_;
    bool autoLogon_ = false;
    bool connecting_ = false;
};

// The one logon window, or none before the start-up made it and after it went.
extern TLogon* Logon;
TLogon* CreateLogon(platform::HttpClient& http);

// Sets the connection's ports, the dispatcher, the acknowledged mode and the lobby's
// framing, and opens it without waiting, retrying until it is told otherwise.
void ConnectLobby(TClient& connection, const TPortList& ports, TClient::MessageEvent onMessage);

// Releases a lobby connection (deferred while it is busy); LobbyNet forgets it when it was
// that one, so nothing is left pointing at it.
void ReleaseLobbyNet(Tnet* connection);
