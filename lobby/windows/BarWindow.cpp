/*
 * Makes the bar windows and the set that keeps one per number. A window builds its form, a painter
 * on the picture "Barwindow" + number when that exists, a bar and an OK button. The button and the
 * form's own close both lead to Close, which hides the form and releases the window. The set maps
 * numbers to links, and Show reuses the window Find still returns, giving it new tabs.
 */
#include "lobby/windows/BarWindow.h"

#include "gfx/Components.h"
#include "gfx/Form.h"

#include <string>

TBarWindow::TBarWindow(std::int32_t number) : number_(number) {
    form_ = new TForm();
    form_->OnClose = [this](TForm*, TCloseAction& action) {
        // Hidden rather than freed by the form; Close then releases the whole window.
        action = TCloseAction::caHide;
        Close();
    };
    const std::string background = "Barwindow" + std::to_string(number);
    painter_ = new TPaint(form_, GfxExists(background) ? background : "");
    // Without a background picture the painter takes the form's size.
    if (!painter_->Background()) painter_->SetSize(form_->Width(), form_->Height());
    bar_ = new TBar(painter_, "Barwindow", "Bar", {});
    bar_->Show();
    ok_ = new TRollover(painter_, "Barwindow", "OK", "OK", [this](TMyObject*) { Close(); }, 0);
    ok_->Show();
}

TBarWindow::~TBarWindow() {
    FreeObject(ok_);
    FreeObject(bar_);
    FreeObject(painter_);
    // Unhooked first, so freeing the form cannot run Close on this window.
    if (form_) form_->OnClose = nullptr;
    FreeObject(form_);
}

void TBarWindow::AddIcon(const std::string& picture, const std::string& caption) {
    // Position TabCount puts the new tab after the last one.
    if (bar_) (void)bar_->AddTab(picture, caption, bar_->TabCount());
}

void TBarWindow::SetIcons(const Icons& icons) {
    if (!bar_) return;
    // From the last: each deletion then leaves the others where they are.
    for (std::int32_t i = bar_->TabCount(); i >= 1; --i) bar_->DeleteTab(i);
    for (const auto& [picture, caption] : icons) AddIcon(picture, caption);
}

void TBarWindow::Show() {
    if (!form_) return;
    form_->Show();
    form_->BringToFront();
}

void TBarWindow::Close() {
    // A second call does nothing, so Release runs once.
    if (closing_) return;
    closing_ = true;
    if (form_ && form_->Visible()) form_->Hide();
    Release();
}

// ---- The set of them ------------------------------------------------------------------------

TBarWindows::~TBarWindows() {
    for (auto& [number, link] : windows_)
        if (TBarWindow* window = link.Get()) FreeObject(window);
}

TBarWindow* TBarWindows::Show(std::int32_t number, const TBarWindow::Icons& icons) {
    TBarWindow* window = Find(number);
    if (!window) {
        window = new TBarWindow(number);
        // Overwrites any entry whose window has gone.
        windows_[number] = window;
    }
    window->SetIcons(icons);
    window->Show();
    return window;
}

TBarWindow* TBarWindows::Find(std::int32_t number) const {
    const auto it = windows_.find(number);
    return it == windows_.end() ? nullptr : it->second.Get();
}
