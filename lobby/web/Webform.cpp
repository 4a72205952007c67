#include "lobby/web/Webform.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MyGfx.h"
#include "lobby/web/Browser.h"
#include "platform/EventLoop.h"

#include <algorithm>

namespace {
std::vector<TWebform*> gOpen;
}  // namespace

const std::vector<TWebform*>& OpenWebforms() { return gOpen; }

TWebform* FindWebform(const std::string& base) {
    for (TWebform* w : gOpen)
        if (!w->Closed() && w->BaseUrl() == base) return w;
    return nullptr;
}

TWebform* TWebform::Create(TMygfx* owner, std::int32_t width, std::int32_t height, const std::string& url,
                           bool modal, std::vector<platform::WebFormField> fields) {
    auto* window = new TWebform(owner, width, height, url, std::move(fields));
    if (!modal) return window;
    // The window lives through the wait, whatever closes it meanwhile.
    CallGuard guard(*window);
    while (!window->closed_ && window->form_->Visible()) platform::MainLoop().PumpOnce(true);
    window->Close();
    return nullptr;
}

TWebform::TWebform(TMygfx* owner, std::int32_t width, std::int32_t height, const std::string& url,
                   std::vector<platform::WebFormField> fields)
    : owner_(owner) {
    // The window joins the list only once it stands whole: a part that cannot be made (a
    // page asking for a window larger than the frame picture allows) leaves nothing behind.
    try {
        Build(width, height, url, std::move(fields));
    } catch (...) {
        FreeParts();
        throw;
    }
    gOpen.push_back(this);
}

void TWebform::Build(std::int32_t width, std::int32_t height, const std::string& url,
                     std::vector<platform::WebFormField> fields) {
    destroyTimer_ = new TMyTimer();
    destroyTimer_->SetInterval(1);
    destroyTimer_->OnTimer = [this](TMyTimer*) { DestroyTick(); };

    form_ = new TForm();
    const std::int32_t formWidth = width + 47, formHeight = height + 19;
    const platform::Size screen = form_->Owner().Windows().screenSize();
    form_->SetBounds((screen.w - formWidth) / 2, (screen.h - formHeight) / 2, formWidth, formHeight);
    form_->OnClose = [this](TForm*, TCloseAction& action) {
        action = TCloseAction::caHide;
        FormClosed();
    };
    painter_ = new TPaint(form_, "");
    // Without a background picture the painter has no size of its own, and the window's
    // shape is made from it.
    painter_->SetSize(formWidth, formHeight);
    LoadWebwindowFrame();
    BitmapRef frame = MakeFrameFromQuarters(*Webwindow, formWidth, formHeight);
    frame_ = TMyImage::CreateFromBitmap(painter_, frame.get(), false);
    frame_->Show();

    closeButton_ = new TRollover(painter_, "Webform", "Close", "Close", [this](TMyObject*) { Close(); }, 0);
    closeButton_->SetPosition(formWidth - closeButton_->Width() - 8, 5);
    closeButton_->Show();

    browser_ = new TBrowser(painter_, "Chat", "Web", 0);
    browser_->ScrollbarGap = 12;
    browser_->ScrollbarTop = 18;
    browser_->HasScrollbar = true;
    browser_->SetPosition(10, 10);
    browser_->SetSize(width, height);
    browser_->OnClose = [this](TBrowser*) { Close(); };
    const std::string address = FillWebPlaceholdersFor(url);
    baseUrl_ = address.substr(0, address.find('?'));
    browser_->Show();
    browser_->Navigate(address, std::move(fields));
    form_->Show();
}

TWebform::~TWebform() { gOpen.erase(std::remove(gOpen.begin(), gOpen.end(), this), gOpen.end()); }

void TWebform::Close() {
    if (closed_) return;
    form_->Close();
    // A form that refused or ignored the close still goes: the window was asked to.
    if (!closed_) FormClosed();
}

void TWebform::BringToFront() {
    if (!closed_) form_->BringToFront();
}

void TWebform::FormClosed() {
    if (closed_) return;
    closed_ = true;
    if (form_->Visible()) form_->Hide();
    destroyTimer_->SetEnabled(true);
}

void TWebform::DestroyTick() {
    destroyTimer_->SetEnabled(false);
    FreeParts();
    Release();
}

void TWebform::FreeParts() {
    // The view and the button before the painter, the painter before its form.
    FreeObject(browser_);
    browser_ = nullptr;
    FreeObject(closeButton_);
    closeButton_ = nullptr;
    FreeObject(frame_);
    frame_ = nullptr;
    FreeObject(painter_);
    painter_ = nullptr;
    FreeObject(destroyTimer_);
    destroyTimer_ = nullptr;
    FreeObject(form_);
    form_ = nullptr;
}
