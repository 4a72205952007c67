#include "platform/GlView.h"

namespace platform {
namespace {

// A view without a context: it lies in its window like any other and is shown, moved and
// hidden with it, but no event ever comes.
class PlaceholderGlView final : public GlView {
public:
    PlaceholderGlView(Window& window, bool available, std::string failure)
        : child_(window.createChildView(ChildLayer::OverContent)), available_(available), failure_(std::move(failure)) {}

    ChildView& view() override { return *child_; }
    bool available() const override { return available_; }
    const std::string& failure() const override { return failure_; }
    bool realized() const override { return false; }
    GlContextInfo info() const override { return {}; }
    void queueRender() override {}
    bool readPixels(PixelImage&) override { return false; }

private:
    std::unique_ptr<ChildView> child_;
    bool available_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<GlView> MakeNeverDrawingGlView(Window& window, GlViewEvents&, const GlViewOptions&) {
    return std::make_unique<PlaceholderGlView>(window, true, std::string());
}

std::unique_ptr<GlView> MakeUnavailableGlView(Window& window, const std::string& reason) {
    return std::make_unique<PlaceholderGlView>(window, false, reason.empty() ? std::string(kGlNotAvailable) : reason);
}

}  // namespace platform
