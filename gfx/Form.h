#pragma once
#include "core/MyObject.h"
#include "platform/KeyFocus.h"
#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The program's application object and its borderless windows (forms), on the window
// layer. A form has no frame: its client area is the whole window. Everything here runs
// on the main thread.

class TApplication;
class TForm;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// What closing does with a form: nothing, hide it, release it or minimise it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TFormNotifyEvent = std::function<void(TForm* sender)>;
using TApplicationEvent = std::function<void(TApplication* sender)>;

// The application as a whole: its title, its activation (while one of its windows has
// the focus), its forms and its main form (the first form made).
class TApplication final : private platform::ApplicationEvents {
public:
    explicit TApplication(platform::WindowSystem& windows);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    platform::WindowSystem& Windows() const { return windows_; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& cp1252) { title_ = cp1252; }
    bool Active() const { return windows_.applicationActive(); }

    TApplicationEvent OnActivate;
    TApplicationEvent OnDeactivate;

    // The first form made while there was none; none again once it is gone.
    TForm* MainForm() const { return mainForm_; }
    // Names the main form, for a program whose first form is a passing one (a splash):
    // closing that form then does not end the application.
    void SetMainForm(TForm* form) { mainForm_ = form; }
    const std::vector<TForm*>& Forms() const { return forms_; }
    // Minimises every visible form.
    void Minimize();

    // Serves the main loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

private:
    friend class TForm;
    void applicationActivated() override;
    void applicationDeactivated() override;
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);

    platform::WindowSystem& windows_;
    std::string title_;
    std::vector<TForm*> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
};

// The one application object; made by the graphics layer's start-up (InitGraphics).
extern TApplication* Application;

// A borderless top-level window. Made hidden, at (0, 0) with size 0; freed with Release
// (FreeObject), which waits while one of its events runs, so a handler may close and free
// the form it was called for. Its events are called with the form locked.
class TForm : public TMyObject, private platform::WindowEvents {
public:
    // A form of the global application.
    TForm();
    explicit TForm(TApplication& application);

    TApplication& Owner() const { return application_; }
    platform::Window& Window() const { return *window_; }

    // Screen position and size.
    std::int32_t Left() const { return window_->bounds().x; }
    std::int32_t Top() const { return window_->bounds().y; }
    std::int32_t Width() const { return window_->bounds().w; }
    std::int32_t Height() const { return window_->bounds().h; }
    std::int32_t ClientWidth() const { return Width(); }
    std::int32_t ClientHeight() const { return Height(); }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void SetLeft(std::int32_t left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(std::int32_t top) { SetBounds(Left(), top, Width(), Height()); }
    void SetClientSize(std::int32_t width, std::int32_t height) { SetBounds(Left(), Top(), width, height); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& cp1252);

    bool Visible() const { return window_->visible(); }
    // Shows the window on top of the others and gives it the focus; OnShow first.
    void Show();
    // OnHide, then the window goes from the screen.
    void Hide();
    void SetVisible(bool on) { on ? Show() : Hide(); }
    // OnCloseQuery may refuse; then OnClose chooses what happens (hiding by default).
    // Closing the main form ends the application.
    void Close();
    // Shows the form and waits in a nested loop (timers, sockets, posted calls and the
    // other windows go on) until it is hidden or going; answers ModalResult, which the
    // form's handlers set before they close it, or 0 when the form went meanwhile.
    std::int32_t ShowModal();
    std::int32_t ModalResult = 0;
    bool InModalWait() const { return modal_; }
    void BringToFront();
    bool Active() const { return window_->active(); }
    void Minimize() { window_->minimize(); }
    void Restore() { window_->restore(); }
    bool Minimized() const { return window_->minimized(); }

    // The presented content: repaint requests, immediate repaint, and the copy of an area
    // of a B,G,R,X buffer (stride in pixels) to the window.
    void Invalidate(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void Update() { window_->update(); }
    void Present(std::span<const std::uint32_t> pixels, std::int32_t stride, std::int32_t left, std::int32_t top,
                 std::int32_t right, std::int32_t bottom);

    // The window's outline (its shape on the desktop, say rounded corners) and the shape
    // of its content (holes through which child views behind the content show), each a
    // union of (Left, Top, Right, Bottom) rectangles.
    struct Box {
        std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    void SetOutline(std::span<const Box> parts);
    void ClearOutline() { window_->clearOutline(); }
    void SetContentShape(std::span<const Box> parts);
    void ClearContentShape() { window_->clearShape(); }

    // A native child view of this window (a host for web and GL views).
    [[nodiscard]] std::unique_ptr<platform::ChildView> CreateChildView(platform::ChildLayer layer) {
        return window_->createChildView(layer);
    }

    TFormNotifyEvent OnActivate;
    TFormNotifyEvent OnDeactivate;
    TFormNotifyEvent OnShow;
    TFormNotifyEvent OnHide;
    std::function<void(TForm* sender, bool& canClose)> OnCloseQuery;
    std::function<void(TForm* sender, TCloseAction& action)> OnClose;
    // Virtual-key numbers with the shift bits; a handler may set the key to 0 (swallowed).
    std::function<void(TForm* sender, std::uint16_t& key, std::uint32_t shift)> OnKeyDown;
    std::function<void(TForm* sender, std::uint16_t& key, std::uint32_t shift)> OnKeyUp;
    std::function<void(TForm* sender, char& key)> OnKeyPress;
    // Keys go to the focused control of the form (an edit) and reach these handlers only
    // when no control takes them; with KeyPreview the handlers see every key first, and a
    // key they set to 0 goes no further.
    bool KeyPreview = false;
    // Which control of the form has the keyboard focus.
    platform::FocusScope& Focus() { return focus_; }

    // The content: the window wants (Left, Top, Right, Bottom) repainted now (the handler
    // presents it before returning), and the mouse over it. X, Y are window coordinates,
    // Screen the same point on the screen; shift holds the buttons after the event.
    std::function<void(TForm* sender, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)>
        OnPaint;
    std::function<void(TForm* sender, TMouseButton button, std::uint32_t shift, std::int32_t x, std::int32_t y,
                       platform::Point screen)>
        OnMouseDown;
    std::function<void(TForm* sender, TMouseButton button, std::uint32_t shift, std::int32_t x, std::int32_t y,
                       platform::Point screen)>
        OnMouseUp;
    std::function<void(TForm* sender, std::uint32_t shift, std::int32_t x, std::int32_t y, platform::Point screen)>
        OnMouseMove;
    // WheelDelta is 120 a notch, positive away from the user; MousePos is on the screen.
    std::function<void(TForm* sender, std::uint32_t shift, std::int32_t wheelDelta, platform::Point mousePos,
                       bool& handled)>
        OnMouseWheel;

    // Called when the form goes, for objects that keep a pointer to it; by owner.
    void AddFreeNotification(const void* owner, std::function<void(TForm*)> gone);
    void RemoveFreeNotification(const void* owner);

protected:
    ~TForm() override;

private:
    void paint(const platform::Rect& area) override;
    void mouse(const platform::MouseEvent& event) override;
    void keyDown(int virtualKey, unsigned shift) override;
    void keyUp(int virtualKey, unsigned shift) override;
    void keyPress(char cp1252) override;
    void activated() override;
    void deactivated() override;
    void closeRequested() override;

    TApplication& application_;
    std::unique_ptr<platform::Window> window_;
    platform::FocusScope focus_;
    std::string caption_;
    bool modal_ = false;
    std::vector<std::pair<const void*, std::function<void(TForm*)>>> freeNotifications_;
};
