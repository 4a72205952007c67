#pragma once
#include <cstdint>
#include <string>

// A camera tile of the lobby's web-view bars: while the camera is on, its picture page and
// its text page; while it is off, the camera-off pictures played once and the text page.
// Main thread only.

class TBrowser;
class TMygfx;
class TMyimagelist;

class TCamera {
public:
    // The picture page at layout [Section] Key, reloaded every RefreshSeconds, without a
    // scroll bar; the text page at [Section] Key + "text"; the pictures PictureName + "1",
    // "2", ... at the picture page's place, 100 ms a frame. Neither is shown yet; the camera
    // is off.
    TCamera(TMygfx* parent, const std::string& section, const std::string& key, const std::string& pictureName,
            const std::string& pictureUrl, const std::string& textUrl, std::int32_t refreshSeconds);
    ~TCamera();
    TCamera(const TCamera&) = delete;
    TCamera& operator=(const TCamera&) = delete;

    // Reloads the text page; a new state shows at once when the tile is shown.
    void SetOn(bool on);
    void Show();
    void Hide();

    bool On() const { return on_; }
    bool Shown() const { return shown_; }
    TMyimagelist* Pictures() const { return pictures_; }
    TBrowser* Picture() const { return picture_; }
    TBrowser* Text() const { return text_; }

private:
    TMyimagelist* pictures_ = nullptr;
    bool on_ = false;
    TBrowser* picture_ = nullptr;
    TBrowser* text_ = nullptr;
    bool shown_ = false;
};
