#pragma once
#include "core/Exception.h"
#include "gfx/Form.h"
#include "gfx/MyGfxElement.h"
#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- The painter ----------------------------------------------------------------------

class TMyError;
class TMsgform;
class TPaint;

// A failure of a painter while it shaped or presented its window, with its error record
// (the failure's message, the stack and the painter's name and size).
class EPaintError : public Exception {
public:
    explicit EPaintError(std::shared_ptr<const TMyError> record);
    const TMyError& Record() const { return *record_; }

private:
    std::shared_ptr<const TMyError> record_;
};

// The part of the form the painter shows: it takes the form's content events (repaints
// and the mouse) for the painter and hands them back when it goes.
class TDrawArea {
public:
    TDrawArea(TForm& form, TPaint& painter);
    ~TDrawArea();
    TDrawArea(const TDrawArea&) = delete;
    TDrawArea& operator=(const TDrawArea&) = delete;

    TPaint& Painter() const { return painter_; }
    // After each repaint: the painter's Present.
    std::function<void(TDrawArea* sender)> OnAfterPaint;

private:
    TForm& form_;
    TPaint& painter_;
};

// Turns a form into a surface of drawn elements: the root of the form's element tree,
// owner of its back buffer and background picture. Invalidated areas collect in one
// dirty rectangle; a repaint renders the tree into the back buffer and copies the dirty
// area to the window. Mouse events of the form go through the tree; what no element
// claims reaches the painter's own events, and a left press on bare background drags the
// form. Free it with Release before its form.
class TPaint : public TMygfx, public TPainterLink {
public:
    // Form may be none (a painter drawing nowhere). With a background picture the form
    // takes its size.
    TPaint(TForm* form, const std::string& backgroundName);

    TMygfxMouseEvent OnMouseMove;
    TMygfxMouseEvent OnMouseDown;
    TMygfxMouseEvent OnMouseUp;
    TMygfxMouseEvent OnMouseWheel;
    // The message box now running on this painter.
    TMsgform* CurrentMsgform = nullptr;

    // None once the form is gone.
    TForm* Form() const { return form_; }
    const std::string& Name() const { return name_; }
    TMybitmap* Background() const { return background_.get(); }
    TPBitmap* BackBufferIfMade() const { return backBuffer_.get(); }
    const TRect& DirtyRect() const { return dirty_; }
    // The press position of a form drag under way, or (-1, -1).
    std::int32_t DragX() const { return dragX_; }
    std::int32_t DragY() const { return dragY_; }
    bool HasRenderTimer() const { return renderTimer_ != nullptr; }
    bool ShapePending() const { return shapeChanged_; }

    void EnsureBackBuffer();
    TPBitmap* BackBuffer() override;
    void InvalidateArea(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
    void ShapeChanged() override { shapeChanged_ = true; }
    void StartRenderTimer() override;
    TMyTimer* RenderTimer() const { return renderTimer_; }
    // Renders the dirty rectangle into the back buffer without presenting it.
    void RenderPending() override;
    // Makes the form repaint its invalid areas now.
    void Update();
    // Rebuilds the window shape when it changed and copies the dirty rectangle from the
    // back buffer to the window; a failure raises EPaintError and keeps the dirty area.
    void Present();
    // A rounded rectangle of the form's size as the form's outline.
    void SetRoundCorners(std::int32_t diameter);

    void Paint(const TRect& rect) override;
    void DrawOverlay(TMyImage* target, TShrinkRect& overlay) override;
    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                 std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                    std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

    // The form's events as the painter takes them. X, Y are the form's client
    // coordinates; Screen the same point on the screen.
    void AreaPaint(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void AreaMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y, platform::Point screen);
    void AreaMouseUp(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y);
    void AreaMouseMove(TShiftState shift, std::int32_t x, std::int32_t y, platform::Point screen);
    void FormMouseWheel(TShiftState shift, std::int32_t wheelDelta, platform::Point mousePos, bool& handled);
    void FormActivate(TForm* sender);
    void FormDeactivate(TForm* sender);
    void AppActivated(TApplication* sender);
    void AppDeactivated(TApplication* sender);

protected:
    ~TPaint() override;

private:
    // The render timer sleeps while nothing is dirty; an invalidation wakes it on its beat.
    void WakeRenderTimer();
    void FormGone();
    // Locks the painter around one dispatch; false when the painter was released in it
    // (then nothing of it may be touched).
    bool Dispatch(TShiftState shift, std::int32_t wheelSteps, std::int32_t x, std::int32_t y, bool& handled,
                  TMouseEventKind kind);

    std::unique_ptr<TPBitmap> backBuffer_;
    BitmapRef background_;
    TForm* form_ = nullptr;
    std::string name_;
    std::vector<TForm::Box> roundCorners_;
    std::int32_t dragX_ = -1, dragY_ = -1;
    // Where a drag began on the screen and where the form stood then: the form follows
    // the pointer's movement on the screen, which stays right however late the window
    // system moves the window.
    platform::Point dragScreen_;
    std::int32_t dragFormLeft_ = 0, dragFormTop_ = 0;
    TFormNotifyEvent previousActivate_;
    TFormNotifyEvent previousDeactivate_;
    TRect dirty_;
    TMyTimer* renderTimer_ = nullptr;
    std::unique_ptr<TDrawArea> drawArea_;
    bool shapeChanged_ = false;
};
