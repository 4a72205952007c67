#pragma once
#include "core/MyObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A small borderless window that lists pictures as the tabs of a bar, with an OK button that
// closes it: the operator's views of the packs' room and menu icons. Closing frees it. Main
// thread only.

class TBar;
class TForm;
class TPaint;
class TRollover;

class TBarWindow : public TMyObject {
public:
    // Pictures with their captions, in the bar's order.
    using Icons = std::vector<std::pair<std::string, std::string>>;

    // The painter "Barwindow" + Number; the button and the bar of section "Barwindow". Not
    // shown yet.
    explicit TBarWindow(std::int32_t number);

    // A tab with the picture and the caption.
    void AddIcon(const std::string& picture, const std::string& caption);
    // Exactly these tabs, whatever the bar held before.
    void SetIcons(const Icons& icons);
    // In front of the other windows.
    void Show();
    // Hides the window; it goes once the call that closed it returns.
    void Close();

    std::int32_t Number() const { return number_; }
    TForm* Form() const { return form_; }
    TPaint* Painter() const { return painter_; }
    TRollover* OkButton() const { return ok_; }
    TBar* Bar() const { return bar_; }

protected:
    ~TBarWindow() override;

private:
    std::int32_t number_;
    TForm* form_ = nullptr;
    TPaint* painter_ = nullptr;
    TRollover* ok_ = nullptr;
    TBar* bar_ = nullptr;
    bool closing_ = false;
};

// The bar windows a server asks for, at most one per number: asked again, the window that
// is up is filled anew and brought to the front, so a server that repeats itself cannot
// open window after window. A window closed by its OK button is gone, and the next request
// makes a new one. Freeing the set frees the windows still up.
class TBarWindows : public TMyObject {
public:
    TBarWindows() = default;

    // The window of that number, made when there is none, showing exactly these icons.
    TBarWindow* Show(std::int32_t number, const TBarWindow::Icons& icons);
    // The window of that number while it is up; none otherwise.
    TBarWindow* Find(std::int32_t number) const;

protected:
    ~TBarWindows() override;

private:
    std::map<std::int32_t, TMyLink<TBarWindow>> windows_;
};
