#pragma once
#include "core/MyObject.h"

#include <cstdint>
#include <string>

// A small borderless window that lists pictures as the tabs of a bar, with an OK button that
// closes it: the operator's views of the packs' room and menu icons. Closing frees it. Main
// thread only.

class TBar;
class TForm;
class TPaint;
class TRollover;

class TBarWindow : public TMyObject {
public:
    // The painter "Barwindow" + Number; the button and the bar of section "Barwindow". Not
    // shown yet.
    explicit TBarWindow(std::int32_t number);

    // A tab with the picture and the caption.
    void AddIcon(const std::string& picture, const std::string& caption);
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
