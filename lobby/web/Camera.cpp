/*
 * Switches a tile between two drawn web views and an image list: the picture view and the animated
 * pictures share one place and only one of them shows, chosen by on_ at each Show, while the text
 * view shows in both states.
 */
#include "lobby/web/Camera.h"

#include "gfx/MyGfx.h"
#include "lobby/web/Browser.h"

TCamera::TCamera(TMygfx* parent, const std::string& section, const std::string& key, const std::string& pictureName,
                 const std::string& pictureUrl, const std::string& textUrl, std::int32_t refreshSeconds) {
    picture_ = new TBrowser(parent, section, key, refreshSeconds);
    picture_->HasScrollbar = false;
    picture_->Navigate(pictureUrl);
    text_ = new TBrowser(parent, section, key + "text", 0);
    text_->Navigate(textUrl);
    // The pictures take the picture view's left and top, so they cover the same spot.
    pictures_ = TMyimagelist::Create(parent, picture_->Left(), picture_->Top());
    pictures_->AddSequence(pictureName);
    pictures_->FrameInterval = 100;
    pictures_->ShowFrame(1);
}

TCamera::~TCamera() {
    FreeObject(pictures_);
    FreeObject(text_);
    FreeObject(picture_);
}

void TCamera::SetOn(bool on) {
    // The text page reloads on every call, even when the state is unchanged.
    text_->Reload();
    if (on == on_) return;
    on_ = on;
    if (!shown_) return;
    // Hide then Show swaps the picture view and the pictures on a tile that is showing.
    Hide();
    Show();
}

void TCamera::Show() {
    shown_ = true;
    if (on_) {
        pictures_->StopAnimation();
        pictures_->Hide();
        picture_->Show();
    } else {
        picture_->Hide();
        pictures_->Show();
        pictures_->Animate(0, 0, 1);
    }
    text_->Show();
}

void TCamera::Hide() {
    shown_ = false;
    picture_->Hide();
    pictures_->StopAnimation();
    pictures_->Hide();
    text_->Hide();
}
