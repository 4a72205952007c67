#pragma once
// A picture that always faces the eye and plays frames cut from a sheet, as the racing game's
// dust and nitro flames are drawn.
//
// The sheet is the material's picture, cut into frames of FrameWidth x FrameHeight pixels left
// to right, then row by row down (a width or height of 0, or one larger than the sheet, takes
// the sheet's own: a FrameWidth of 0 makes the whole picture one frame). The sprite plays frames
// 0 .. EndFrame at FrameRate frames a second of the cadencer's time, bouncing forward: forth and
// back without repeating either end, so an end frame of 3 shows 0 1 2 3 2 1 0 1 2 ...; an end
// frame of 0 holds frame 0. The end frame is held to the frames the sheet has.
//
// Its size in scene units is the frame's size in pixels over PixelRatio (pixels a unit; 0 or
// less counts as 1), times the node's scale; Rotation turns it counter-clockwise as seen, in
// degrees. Blended materials draw with the transparent things, farthest first.
#include "scene/SceneNode.h"

#include <array>

class TAnimatedSprite : public TSceneNode {
public:
    TNodeKind Kind() const override { return TNodeKind::AnimatedSprite; }

    TMaterialRef Material;
    int EndFrame = 0;
    int FrameWidth = 0, FrameHeight = 0;
    float FrameRate = 25;
    int PixelRatio = 1;
    float Rotation = 0;

    // How the sheet of the material cuts up: columns, rows, frame size in pixels.
    struct TLayout {
        int Columns = 1, Rows = 1;
        int Width = 0, Height = 0;
        int SheetWidth = 0, SheetHeight = 0;
        int Count() const { return Columns * Rows; }
    };
    TLayout Layout() const;

    // The frame shown now, and the one a bounce over 0..end shows at that tick.
    int Frame() const;
    static int BounceFrame(long long tick, int end);
    // The texture rectangle of the frame shown now: left, top, right, bottom in 0..1 of the
    // sheet, top row first.
    std::array<float, 4> FrameRect() const;
    // Width and height in scene units before the node's scale; 0 without a picture.
    float SpriteWidth() const;
    float SpriteHeight() const;

    // Seconds the sprite has played.
    double AnimationTime() const { return time_; }

    void DoProgress(double deltaTime, double newTime) override;
    TDrawPass DrawPass() const override;
    bool LocalBounds(TVector& centre, float& radius) const override;

private:
    double time_ = 0;
};
