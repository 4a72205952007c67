/*
 * Cuts the material's picture into a grid of frames and plays them back and forth by the time the
 * sprite has been given. Layout works out the grid from the picture and the asked frame size;
 * Frame turns the sprite's own clock into a frame number through BounceFrame, and FrameRect turns
 * that number into a texture rectangle. DoProgress is the only thing that moves the clock.
 * SpriteWidth, SpriteHeight and LocalBounds size the sprite from the layout.
 */
#include "scene/AnimatedSprite.h"

#include <algorithm>
#include <cmath>

TAnimatedSprite::TLayout TAnimatedSprite::Layout() const {
    TLayout l;
    const auto& picture = Material.Resolve().Picture();
    if (picture && picture->Width > 0 && picture->Height > 0) {
        l.SheetWidth = picture->Width;
        l.SheetHeight = picture->Height;
    }
    // An asked side of 0 or one wider than the sheet takes the sheet's; with a sheet of 256, 64
    // stays 64 while 0 and 300 both give 256.
    const auto side = [](int asked, int sheet) {
        if (sheet <= 0) return std::max(asked, 0);
        return asked > 0 && asked <= sheet ? asked : sheet;
    };
    l.Width = side(FrameWidth, l.SheetWidth);
    l.Height = side(FrameHeight, l.SheetHeight);
    if (l.SheetWidth > 0 && l.Width > 0) l.Columns = l.SheetWidth / l.Width;
    if (l.SheetHeight > 0 && l.Height > 0) l.Rows = l.SheetHeight / l.Height;
    return l;
}

int TAnimatedSprite::BounceFrame(long long tick, int end) {
    if (end <= 0 || tick <= 0) return 0;
    // One period runs up and back: for end 3 it is 6 ticks, and tick 4 gives 6 - 4 = 2 while tick
    // 6 wraps to 0.
    const long long period = 2LL * end;
    const long long at = tick % period;
    return static_cast<int>(at <= end ? at : period - at);
}

int TAnimatedSprite::Frame() const {
    // Without a picture the count is 1, so every end frame clamps to 0.
    const int end = std::clamp(EndFrame, 0, Layout().Count() - 1);
    if (!(FrameRate > 0)) return 0;
    // The allowance keeps a whole number of frames' time on its frame however the sum rounds.
    return BounceFrame(static_cast<long long>(std::floor(time_ * FrameRate + 1e-6)), end);
}

std::array<float, 4> TAnimatedSprite::FrameRect() const {
    const TLayout l = Layout();
    if (l.SheetWidth <= 0 || l.SheetHeight <= 0) return {0, 0, 1, 1};
    const int f = std::clamp(Frame(), 0, l.Count() - 1);
    // A 256 x 128 sheet of 64 x 64 frames has 4 columns, so frame 5 is column 1, row 1, which
    // gives {0.25, 0.5, 0.5, 1}.
    const int column = f % l.Columns, row = f / l.Columns;
    const auto sw = static_cast<float>(l.SheetWidth), sh = static_cast<float>(l.SheetHeight);
    return {static_cast<float>(column * l.Width) / sw, static_cast<float>(row * l.Height) / sh,
            static_cast<float>((column + 1) * l.Width) / sw, static_cast<float>((row + 1) * l.Height) / sh};
}

float TAnimatedSprite::SpriteWidth() const {
    return static_cast<float>(Layout().Width) / static_cast<float>(PixelRatio > 0 ? PixelRatio : 1);
}

float TAnimatedSprite::SpriteHeight() const {
    return static_cast<float>(Layout().Height) / static_cast<float>(PixelRatio > 0 ? PixelRatio : 1);
}

void TAnimatedSprite::DoProgress(double deltaTime, double newTime) {
    // A zero or negative step is dropped, so the animation never runs back.
    if (deltaTime > 0) time_ += deltaTime;
    TSceneNode::DoProgress(deltaTime, newTime);
}

TDrawPass TAnimatedSprite::DrawPass() const {
    const TSceneMaterial& m = Material.Resolve();
    if (!m.Picture()) return TDrawPass::None;
    return m.Blends() ? TDrawPass::Transparent : TDrawPass::Opaque;
}

bool TAnimatedSprite::LocalBounds(TVector& centre, float& radius) const {
    const float w = SpriteWidth(), h = SpriteHeight();
    if (!(w > 0) || !(h > 0)) return false;
    centre = TVector(0, 0, 0, 1);
    // Half the diagonal, so the circle holds the sprite at any rotation; 3 x 4 gives 2.5.
    radius = 0.5f * std::sqrt(w * w + h * h);
    return true;
}
