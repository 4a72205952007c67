#pragma once
#include "core/MyObject.h"
#include "platform/WebView.h"

#include <cstdint>
#include <string>
#include <vector>

// A pop-up window showing one web page: the frame drawn from the "Webwindow" picture, a
// close button and a web view with its scroll bar. Main thread only.

class TBrowser;
class TForm;
class TMyImage;
class TMyTimer;
class TMygfx;
class TPaint;
class TRollover;

class TWebform : public TMyObject {
public:
    // The window (Width + 47 by Height + 19 pixels, centred on the screen) with a view of
    // Width x Height on the address, placeholders filled. A modal window is waited for:
    // the call returns once it has closed, with none; else the open window.
    // With fields the page is asked for with them sent as a form (POST), so that a
    // password never stands in an address.
    static TWebform* Create(TMygfx* owner, std::int32_t width, std::int32_t height, const std::string& url,
                            bool modal, std::vector<platform::WebFormField> fields = {});

    // Closes the window; it goes at the next timer tick.
    void Close();
    void BringToFront();

    TMygfx* Owner() const { return owner_; }
    TForm* Form() const { return form_; }
    TPaint* Painter() const { return painter_; }
    TRollover* CloseButton() const { return closeButton_; }
    TBrowser* Browser() const { return browser_; }
    // The address up to, without, its "?".
    const std::string& BaseUrl() const { return baseUrl_; }
    TMyTimer* DestroyTimer() const { return destroyTimer_; }
    bool Closed() const { return closed_; }

protected:
    ~TWebform() override;

private:
    TWebform(TMygfx* owner, std::int32_t width, std::int32_t height, const std::string& url,
             std::vector<platform::WebFormField> fields);
    void Build(std::int32_t width, std::int32_t height, const std::string& url,
               std::vector<platform::WebFormField> fields);
    // Frees every part made so far (none twice).
    void FreeParts();
    void FormClosed();
    void DestroyTick();

    TMyTimer* destroyTimer_ = nullptr;
    TMygfx* owner_ = nullptr;
    TForm* form_ = nullptr;
    TPaint* painter_ = nullptr;
    TMyImage* frame_ = nullptr;
    TRollover* closeButton_ = nullptr;
    TBrowser* browser_ = nullptr;
    std::string baseUrl_;
    bool closed_ = false;
};

// The web windows open now, oldest first; a window leaves the list when it goes.
const std::vector<TWebform*>& OpenWebforms();
// The open window whose BaseUrl is exactly Base, or none.
TWebform* FindWebform(const std::string& base);
