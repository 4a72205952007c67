#pragma once
#include "core/Exception.h"
#include "core/MyMem.h"
#include "core/MyObject.h"
#include "gfx/Form.h"
#include "gfx/kernels/BlendKernels.h"
#include "platform/Window.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The software 2D graphics layer: pictures with 33-level alpha planes, the registry of
// named pictures, the back-buffer bitmap, bitmap fonts, and the drawn-element tree.
// Everything here runs on the main thread.

class TMyTimer;
class TMyImage;
class TMypack;

// A platform colour value 0x00BBGGRR.
using TColor = std::uint32_t;
// A blend weight 0..32; 0 leaves the destination, 32 writes the source.
using TAlphaLevel = std::int32_t;

// The drawing depth; always 32 bits, 4 bytes (TGreatBitmap::DetectPixelFormat).
extern int PixelBits;
extern int PixelBytes;

// Left, Top, Right, Bottom; Right and Bottom exclusive.
struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};
// The common part, or (0, 0, 0, 0) when there is none.
TRect IntersectRect(const TRect& a, const TRect& b);
// Strict overlap on both axes.
bool RectsOverlap(const TRect& a, const TRect& b);

// 0x00BBGGRR becomes the pixel 0xBBRRGGBB: blue, green, red, and blue again in the
// fourth byte.
std::uint32_t ColorToPixel(TColor colour);

// Per-pixel alpha plane (one byte 0..32 a pixel, rows top first) with cached faded
// copies of it.
class TMymask {
public:
    TMymask(std::int32_t width, std::int32_t height);
    // A copy of the source's plane in use, which becomes the copy's full plane.
    static std::unique_ptr<TMymask> CreateCopy(const TMymask& source);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // The plane in use: the full plane at level 0, else the faded copy of that level.
    TMymem& Plane();
    const TMymem& Plane() const;
    std::uint8_t* PlaneData() { return Plane().GetMemory(); }
    const std::uint8_t* PlaneData() const { return Plane().GetMemory(); }
    int Level() const { return level_; }

    // 1..31 selects the full plane faded by (v*n) >> 5; anything else the full plane.
    void SetLevel(int level);
    // Drops every faded copy; one plane of the same size filled with 0, level 0.
    void Reset();
    // Reset, then the plane holds nothing until the bitmap reloads its pixels.
    void Unload();

private:
    std::int32_t width_;
    std::int32_t height_;
    int level_ = 0;
    // full_ is the saved full plane; faded_[n] the copy at level n once built.
    TMymem full_;
    std::array<std::unique_ptr<TMymem>, 32> faded_;
};

class TMybitmap;
class TPBitmap;

// Holds one reference of a bitmap and drops it when it goes.
class BitmapRef {
public:
    BitmapRef() = default;
    // Takes over a reference the caller holds (a new bitmap's first one).
    static BitmapRef Adopt(TMybitmap* bitmap);
    // Adds a reference of its own.
    static BitmapRef Share(TMybitmap* bitmap);
    BitmapRef(const BitmapRef& other);
    BitmapRef(BitmapRef&& other) noexcept : bitmap_(other.bitmap_) { other.bitmap_ = nullptr; }
    BitmapRef& operator=(BitmapRef other) noexcept;
    ~BitmapRef();

    TMybitmap* get() const { return bitmap_; }
    TMybitmap* operator->() const { return bitmap_; }
    TMybitmap& operator*() const { return *bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }
    // Hands the reference to the caller, who releases it with ReleaseBitmap.
    TMybitmap* release() noexcept;
    void reset();

private:
    explicit BitmapRef(TMybitmap* bitmap) : bitmap_(bitmap) {}
    TMybitmap* bitmap_ = nullptr;
};

// A picture of 32-bit pixels (rows top first, packed) with an optional alpha plane.
// Reference counted: it starts with one reference and is destroyed by the
// ReleaseBitmap that drops the last. A named picture is read from the packs or a plain
// file on first use and may be unloaded again when idle.
class TMybitmap {
public:
    using FillHandler = std::function<void(TMybitmap&)>;

    // A blank bitmap, all pixels 0; the fill handler is called once with it.
    static BitmapRef Create(std::int32_t width, std::int32_t height, const FillHandler& fill = {});
    // The source's pixels (loaded first) and a copy of its plane in use.
    static BitmapRef CreateCopy(TMybitmap& source);
    // Opens a named picture: registered and sized now, pixels on first use. A picture
    // that neither the packs nor a plain file holds ends the program.
    static BitmapRef CreateNamed(const std::string& name);

    TMybitmap(const TMybitmap&) = delete;
    TMybitmap& operator=(const TMybitmap&) = delete;

    void AddRef() { ++refCount_; }
    std::int32_t RefCount() const { return refCount_; }
    friend void ReleaseBitmap(TMybitmap* bitmap);
    friend void UnloadBitmapPixels(TMybitmap* bitmap);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    const std::string& Name() const { return name_; }
    // Milliseconds of the clock at the last load check.
    std::int64_t LastUse() const { return lastUse_; }
    bool HasPixels() const { return pixels_ != nullptr; }
    // The pixels; null while a named picture is unloaded (see EnsureLoaded).
    std::uint32_t* Pixels();
    const std::uint32_t* Pixels() const;
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const { return Pixels()[std::ptrdiff_t(y) * width_ + x]; }
    void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t v) { Pixels()[std::ptrdiff_t(y) * width_ + x] = v; }
    TMymask* Mask() const { return mask_.get(); }
    // Gives the bitmap an all-0 plane of its size, or takes the plane away.
    void SetMask(std::unique_ptr<TMymask> mask) { mask_ = std::move(mask); }
    void AddEmptyMask();

    std::uint32_t BackPixel() const { return backPixel_; }
    TColor BackColor() const { return backColor_; }
    // Colour 0 clears it. While set, the keyed copies draw in text-background mode.
    void SetBackColor(TColor colour);

    // Reads the pixels of a named picture when they are not in memory.
    void EnsureLoaded();
    // Raises "Incorrect rect (...)" unless 0 <= L < R <= width and 0 <= T < B <= height.
    void CheckRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const;

    // The blits: the source rectangle (checked) goes to (X, Y) of the destination.
    // Parts that fall outside the destination are not drawn.
    void DrawToPBitmap(TPBitmap& dest, std::int32_t x, std::int32_t y);
    void DrawToGraphic(TPBitmap& dest, std::int32_t x, std::int32_t y);
    void DrawToBitmap(TMybitmap& dest, std::int32_t x, std::int32_t y);
    void CopyRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest, std::int32_t x,
                    std::int32_t y);
    void CopyRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                           std::int32_t x, std::int32_t y);
    void CopyRectToGraphic(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                           std::int32_t x, std::int32_t y);
    void KeyedRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest, std::int32_t x,
                     std::int32_t y);
    void KeyedRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                            std::int32_t x, std::int32_t y);
    void KeyedRectOntoOpaque(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                             std::int32_t x, std::int32_t y);
    void BlendRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest, std::int32_t x,
                     std::int32_t y, TAlphaLevel level);
    void BlendRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                            std::int32_t x, std::int32_t y, TAlphaLevel level);
    void BlendRectOntoOpaque(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                             std::int32_t x, std::int32_t y, TAlphaLevel level);
    void AlphaRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest, std::int32_t x,
                     std::int32_t y);
    void AlphaRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                            std::int32_t x, std::int32_t y);
    void AlphaRectOntoOpaque(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                             std::int32_t x, std::int32_t y);

    // Copies the bitmap-sized area at (X, Y) of the source into this bitmap; parts
    // outside the source stay as they are.
    void CopyFromPBitmap(const TPBitmap& source, std::int32_t x, std::int32_t y);
    // All pixels 0; the plane reset to 0.
    void Clear();
    // Writes ColorToPixel(colour) over the rectangle (the part inside the bitmap).
    void FillRect(const TRect& rect, TColor colour);
    // A pixel 0, or a plane value 0 there. The point must lie inside.
    bool IsTransparentAt(std::int32_t x, std::int32_t y);
    // Dest must have the rotated size; the planes too when both have masks. Other
    // angles than 90, 180 and 270 show an error message and draw nothing.
    void RotateInto(TMybitmap& dest, int degrees);
    // Box-filter shrink of the source rectangle into the rectangle of Dest.
    void StretchDrawTo(const TRect& sourceRect, const TRect& destRect, TMybitmap& dest, bool skipTransparent);

private:
    TMybitmap(std::int32_t width, std::int32_t height);
    ~TMybitmap();
    void OpenNamed(const std::string& name);
    void Unload();
    // The checked source view and the destination-clipped extent of one blit.
    template <class Dest, class Kernel>
    void Blit(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Dest& dest, std::int32_t x,
              std::int32_t y, Kernel&& kernel);

    std::int32_t refCount_ = 1;
    std::unique_ptr<TMymem> pixels_;
    std::unique_ptr<TMymask> mask_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint32_t backPixel_ = 0;
    TColor backColor_ = 0;
    std::string name_;
    std::int64_t lastUse_ = 0;
};

void ReleaseBitmap(TMybitmap* bitmap);
// Gives the pixel memory of an idle named picture back; unnamed bitmaps keep theirs.
void UnloadBitmapPixels(TMybitmap* bitmap);
// Adds Name + ".r32" to the pack: the pixels, then the plane in use when there is one.
void SaveBitmapToPack(TMybitmap& bitmap, TMypack& pack, const std::string& name);

// A window's back buffer: 32-bit pixels addressed through scan line 0 and a signed
// row stride in bytes (negative for a bottom-up buffer).
class TPBitmap {
public:
    TPBitmap() = default;
    TPBitmap(const TPBitmap&) = delete;
    TPBitmap& operator=(const TPBitmap&) = delete;

    // New pixels, all 0.
    void SetSize(std::int32_t width, std::int32_t height, bool bottomUp = false);
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::uint8_t* ScanLine0() const { return scanLine0_; }
    std::ptrdiff_t Stride() const { return stride_; }
    std::uint32_t* ScanLine(std::int32_t y) const {
        return reinterpret_cast<std::uint32_t*>(scanLine0_ + std::ptrdiff_t(y) * stride_);
    }
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const { return ScanLine(y)[x]; }
    // The storage from its lowest address: rows top first unless bottom-up.
    std::span<const std::uint32_t> Storage() const { return pixels_; }

    // Sized from the named picture, its pixels copied in, the picture released.
    void LoadFromFile(const std::string& name);
    // A solid brush of the colour, as a canvas paints it: the pixel 0x00RRGGBB.
    void FillRect(const TRect& rect, TColor colour);

private:
    std::vector<std::uint32_t> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint8_t* scanLine0_ = nullptr;
    std::ptrdiff_t stride_ = 0;
};

// Box filter: blocks of source pixels averaged into destination pixels. Strides are in
// bytes (0: width * bytes per pixel). With 4 bytes a pixel the fourth byte of the
// destination is kept and, with SkipZero, pixels equal to 0 do not count; a block
// that counted nothing leaves its destination pixel as it was. Never enlarges.
void ShrinkPixels(const std::uint8_t* source, std::uint8_t* dest, std::int32_t sourceWidth,
                  std::int32_t sourceHeight, std::int32_t destWidth, std::int32_t destHeight, int bytesPerPixel,
                  std::ptrdiff_t sourceStride, std::ptrdiff_t destStride, bool skipZero);

// The registry of named pictures and the shared tables, one instance (GreatBitmap).
class TGreatBitmap {
public:
    TGreatBitmap();
    ~TGreatBitmap();
    TGreatBitmap(const TGreatBitmap&) = delete;
    TGreatBitmap& operator=(const TGreatBitmap&) = delete;

    // The first registered bitmap of that lower-case name, or none.
    TMybitmap* FindNamed(const std::string& lowerName) const;
    std::size_t NamedCount() const { return bitmaps_.size(); }
    void Register(const std::string& lowerName, TMybitmap* bitmap);
    void Unregister(TMybitmap* bitmap);
    TMymem& Scratch() { return scratch_; }

    void BuildBlendTable();
    void BuildMaskLevelTable();
    const TMymem* BlendTable() const { return blendTable_.get(); }
    const TMymem* MaskLevelTable() const { return maskLevelTable_.get(); }

    void AddProgress(std::int32_t amount);
    std::int32_t Progress() const { return progress_; }
    std::function<void(TGreatBitmap* sender, std::int32_t amount)> OnProgress;

    void DetectPixelFormat();
    // Unloads the pixels of every named picture idle for 20000 s or more.
    void PurgeUnused();
    void PurgeUnusedAt(std::int64_t nowMs);

    // The pixel kernels every blit uses, chosen once.
    const KernelSet& Kernels() const { return kernels_; }
    void UseKernels(const KernelSet& kernels) { kernels_ = kernels; }

    // Queries by global pack index for the lobby's image messages.
    std::int32_t PackGfxWidth(std::int32_t index);
    std::int32_t PackGfxHeight(std::int32_t index);
    std::string PackEntryBaseName(std::int32_t index);
    // 0x00RRGGBB of the pixel at (X, Y) of that picture entry.
    std::uint32_t PackGfxPixel(std::int32_t index, std::int32_t x, std::int32_t y);

private:
    std::vector<std::string> names_;
    std::vector<TMybitmap*> bitmaps_;
    TMymem scratch_;
    std::unique_ptr<TMymem> blendTable_;
    std::unique_ptr<TMymem> maskLevelTable_;
    std::int32_t progress_ = 0;
    TMyTimer* purgeTimer_ = nullptr;
    KernelSet kernels_;
};

// Created by the first bitmap, font or painter that finds none; lives to the end.
extern TGreatBitmap* GreatBitmap;
TGreatBitmap& EnsureGreatBitmap();

// A bitmap font: one strip of glyphs for the characters 33..255 side by side, H rows
// high, with one advance a character.
class TMyfont {
public:
    // Reads a font entry body (after the width and height words). Raises for an entry
    // whose pixels are cut short; a short plane is completed with 0.
    static std::unique_ptr<TMyfont> FromEntry(const std::string& name, std::int32_t width, std::int32_t height,
                                              std::span<const std::uint8_t> body);
    ~TMyfont();
    TMyfont(const TMyfont&) = delete;
    TMyfont& operator=(const TMyfont&) = delete;

    const std::string& Name() const { return name_; }
    std::int32_t Index() const { return index_; }
    std::int32_t Height() const { return height_; }
    std::int32_t SpaceAdvance() const { return spaceAdvance_; }
    // 0 for characters below 33, which have no glyph.
    std::int32_t Advance(std::uint8_t c) const { return c > 32 ? advances_[c - 33] : 0; }
    std::int32_t GlyphOffset(std::uint8_t c) const { return c > 32 ? offsets_[c - 33] : 0; }
    TMybitmap& Strip() const { return *strip_; }

    // Draws with the top-left corner at (X, Y), clipped to ClipRect; returns the
    // advance of the whole text.
    std::int32_t DrawText(TMybitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y, std::string_view text);
    std::int32_t DrawTextToPBitmap(TPBitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y,
                                   std::string_view text);
    // Characters below 32 count 0 here although drawing moves them by a space.
    std::int32_t TextWidth(std::string_view text) const;

private:
    friend class TFonts;
    TMyfont() = default;
    template <class Target>
    std::int32_t Draw(Target& target, const TRect& clip, std::int32_t x, std::int32_t y, std::string_view text);

    BitmapRef strip_;
    std::string name_;
    std::int32_t index_ = -1;
    std::int32_t height_ = 0;
    std::array<std::int32_t, 223> advances_{};
    std::array<std::int32_t, 223> offsets_{};
    std::int32_t spaceAdvance_ = 0;
};

// The loaded fonts in load order (one instance, Fonts).
class TFonts {
public:
    TFonts() = default;
    TFonts(const TFonts&) = delete;
    TFonts& operator=(const TFonts&) = delete;

    // A font the program names itself: the loaded one of that name or a new one; a
    // font in neither the packs nor a plain file ends the program.
    TMyfont* GetFont(const std::string& name);
    // The same for names that come from text (markup of other users' lines): none
    // when no such font exists.
    TMyfont* FindFont(const std::string& name);
    // The markup font number n ("font" + n), or Current when there is no such font.
    TMyfont* FontByNumber(int number, TMyfont* current);
    void Add(std::unique_ptr<TMyfont> font);
    std::int32_t Count() const { return static_cast<std::int32_t>(fonts_.size()); }
    TMyfont* At(std::int32_t index) const { return fonts_.at(static_cast<std::size_t>(index)).get(); }

private:
    TMyfont* Loaded(const std::string& lowerName) const;
    TMyfont* Load(const std::string& name, bool mustExist);
    std::vector<std::unique_ptr<TMyfont>> fonts_;
};

// Created by the graphics layer's start-up; never freed.
extern TFonts* Fonts;
TFonts& EnsureFonts();

// True when the packs hold Name + ".r32" or Name + ".f32".
bool GfxExists(const std::string& name);

// ---- The drawn-element tree ---------------------------------------------------------

enum class TMouseEventKind : std::int32_t { Move = 0, Down = 1, Up = 2, Wheel = 3 };
// Shift state bits as the platform reports them.
using TShiftState = std::uint32_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

class TMygfx;
// Sender, Kind, Shift, WheelSteps, X, Y (painter coordinates), LocalX, LocalY (from the
// element's origin), Inside, Handled (shared by every element that sees the event).
using TMygfxMouseEvent =
    std::function<void(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled)>;

// A union of rectangles; window shapes are built from it. The rectangles never overlap.
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const TRect& r) { Add(r); }
    void Add(const TRect& r);
    void Subtract(const TRect& r);
    bool Contains(std::int32_t x, std::int32_t y) const;
    std::int64_t Area() const;
    const std::vector<TRect>& Rects() const { return rects_; }

private:
    std::vector<TRect> rects_;
};

// What the elements of a tree need of the painter at its root.
class TPainterLink {
public:
    // Adds the rectangle (painter coordinates) to what must be repainted.
    virtual void InvalidateArea(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    // The window shape is rebuilt at the next present.
    virtual void ShapeChanged() = 0;
    // The timer that renders pending areas while the window is off the screen.
    virtual void StartRenderTimer() = 0;
    virtual void RenderPending() = 0;
    // The back buffer the elements draw into, made when missing; none where the root
    // draws nowhere.
    virtual TPBitmap* BackBuffer() { return nullptr; }

protected:
    ~TPainterLink() = default;
};

// One scaled preview: a source area of an element shrunk into a target image.
struct TShrinkRect {
    // A destination Right of 0 follows the source's proportions from the destination's
    // height, then a Bottom of 0 from its width.
    static std::unique_ptr<TShrinkRect> Create(const TRect& sourceRect, const TRect& destRect, bool skipTransparent);

    TRect DestRect;
    TRect SourceRect;
    bool SkipTransparent = false;
    bool Dirty = false;
    std::int32_t DestWidth() const { return DestRect.Width(); }
    std::int32_t DestHeight() const { return DestRect.Height(); }
    std::int32_t SourceWidth() const { return SourceRect.Width(); }
    std::int32_t SourceHeight() const { return SourceRect.Height(); }
};

// Base of every drawn element: position relative to the parent, size, clip rectangle,
// z order among its siblings, visibility, and the four mouse operations. Elements are
// freed with Release (deferred while locked); freeing one detaches its children
// without freeing them.
class TMygfx : public TMyObject {
public:
    TMygfx();

    virtual void Show();
    virtual void Hide();
    virtual void SetPosition(std::int32_t left, std::int32_t top);
    virtual void SetSize(std::int32_t width, std::int32_t height);
    virtual void AddOverlay(std::unique_ptr<TShrinkRect> overlay);
    // Draws this element into the painter's back buffer for Rect (painter
    // coordinates, already clipped); the base only marks overlays dirty.
    virtual void Paint(const TRect& rect);
    virtual void UpdateBounds();
    virtual void ShapeWindowRegion(bool& holeCut, TRegion& region);
    virtual void SetLeft(std::int32_t left);
    virtual void SetTop(std::int32_t top);
    virtual void SetHeight(std::int32_t height);
    virtual void SetWidth(std::int32_t width);
    virtual void SetClipRect(const TRect& rect);
    virtual void SetParent(TMygfx* parent);
    virtual void SetZOrder(std::int32_t z);
    virtual void DrawOverlay(TMyImage* target, TShrinkRect& overlay);
    virtual void ShowHook();
    virtual void HideHook();
    virtual void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                           std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                           bool& handled);
    virtual void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                           std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                           bool& handled);
    virtual void MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                         std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                         bool& handled);
    virtual void MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                            std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                            bool& handled);

    bool IsShowing() const { return visible_ && !hiddenByParent_; }
    // Rect in painter coordinates, cut to the absolute clipped rectangle.
    void Invalidate(const TRect& rect);
    // Rect relative to the element, unclipped; raises without a painter.
    void InvalidateLocal(const TRect& rect);
    void ShapeChanged();
    void SetPainter(TPainterLink* painter);

    void PaintTree(const TRect& rect);
    void CollectWindowRegion(bool& holeCut, TRegion& region);
    // Offers one mouse event to the element's subtree, topmost first, then to the
    // element. True when a handler released an element on the way, which ends the
    // whole dispatch: the caller must not touch that element again.
    static bool DispatchMouse(TMygfx* element, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                              std::int32_t y, bool& handled, TMouseEventKind kind);

    void SetOverlayTarget(TMyImage* image);
    void ClearOverlays();
    void RenderPending();

    bool Visible() const { return visible_; }
    bool HiddenByParent() const { return hiddenByParent_; }
    TPainterLink* Painter() const { return painter_; }
    const TRect& AbsRect() const { return absRect_; }
    const TRect& ClipRect() const { return clipRect_; }
    const std::vector<TMygfx*>& Children() const { return children_; }
    std::int32_t ZOrder() const { return z_; }
    TMyImage* OverlayTarget() const { return overlayTarget_; }
    const std::vector<std::unique_ptr<TShrinkRect>>& Overlays() const { return overlays_; }
    std::int32_t Left() const { return left_; }
    std::int32_t Top() const { return top_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t OriginX() const { return originX_; }
    std::int32_t OriginY() const { return originY_; }
    TMygfx* Parent() const { return parent_; }
    // The absolute clipped rectangle as the element's part of a window shape.
    const TRect& Region() const { return absRect_; }

protected:
    ~TMygfx() override;
    // A painter names itself here: it is its own painter wherever its parent has none.
    void SetSelfPainter(TPainterLink* self) { selfPainter_ = self; }

private:
    void Move(std::int32_t left, std::int32_t top);
    void Resize(std::int32_t width, std::int32_t height);
    void HideByParent();
    void InsertChild(TMygfx* child);
    void RemoveChild(TMygfx* child);

    bool visible_ = false;
    bool hiddenByParent_ = false;
    TPainterLink* painter_ = nullptr;
    TRect absRect_;
    TRect clipRect_;
    std::vector<TMygfx*> children_;
    std::int32_t z_ = 0;
    TMyImage* overlayTarget_ = nullptr;
    std::vector<std::unique_ptr<TShrinkRect>> overlays_;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t originX_ = 0;
    std::int32_t originY_ = 0;
    TMygfx* parent_ = nullptr;
    TPainterLink* selfPainter_ = nullptr;
};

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

// ---- Images and frame lists -------------------------------------------------------------

// Draws the picture of a render-cache entry; Sender is the element being made, the
// result a new bitmap.
using TRenderHandler = std::function<BitmapRef(TMygfx* sender, std::intptr_t argument)>;

// An element that draws one bitmap: through its alpha plane (masked), blended at a
// constant level, colour-keyed (transparent) or copied, in that order of precedence.
// Parts of the element beyond its bitmap draw nothing.
class TMyAbstractImage : public TMygfx {
public:
    bool Transparent = false;
    TAlphaLevel AlphaLevelField = 0;
    bool Masked = false;

    // Masked only when the bitmap has a mask.
    virtual void SetMasked(bool flag);
    virtual void SetAlphaLevel(TAlphaLevel level);

    // The bitmap shown now (for a frame element, its current frame, read from the frame
    // list each time, so a frame replaced under it is never drawn stale).
    virtual TMybitmap* Bitmap() const { return bitmap_.get(); }
    void Paint(const TRect& rect) override;
    // That rectangle of the bitmap into another bitmap at (X, Y), in the mode Paint uses.
    void DrawRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest, std::int32_t x,
                    std::int32_t y);
    void DrawOverlay(TMyImage* target, TShrinkRect& overlay) override;

protected:
    TMyAbstractImage() = default;
    ~TMyAbstractImage() override = default;
    // The element shows bitmap and holds its reference.
    void HoldBitmap(BitmapRef bitmap) { bitmap_ = std::move(bitmap); }

private:
    BitmapRef bitmap_;
};

// The everyday picture element, with click and move events inside and outside it.
class TMyImage : public TMyAbstractImage {
public:
    // A new blank bitmap of that size.
    static TMyImage* Create(TMygfx* parent, std::int32_t width, std::int32_t height);
    // The picture of that name, shared with every element showing it.
    static TMyImage* CreateNamed(TMygfx* parent, const std::string& name);
    // The game's picture GameId + "_" + Name.
    static TMyImage* CreateForGame(TMygfx* parent, const std::string& name, std::int32_t gameId);
    // The render-cache picture Prefix + "_" + Name, drawn by the handler when the cache
    // lacks it.
    static TMyImage* CreateCached(TMygfx* parent, const std::string& prefix, const std::string& name,
                                  const TRenderHandler& handler, std::intptr_t argument);
    static TMyImage* CreateRendered(TMygfx* parent, const std::string& prefix, const std::string& name,
                                    const TRenderHandler& handler) {
        return CreateCached(parent, prefix, name, handler, 0);
    }
    // Bitmap with one more reference, or with Copy a copy of its pixels without its mask.
    static TMyImage* CreateFromBitmap(TMygfx* parent, TMybitmap* bitmap, bool copy);

    std::function<void(TMyImage* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnClick;
    std::function<void(TMyImage* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnMouseMove;
    std::function<void(TMyImage* sender, std::int32_t x, std::int32_t y, bool& handled)> OnMouseMoveOutside;
    std::function<void(TMyImage* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnClickOutside;

    const std::string& Name() const { return name_; }
    // A private copy of the bitmap, to draw on.
    void MakeUnique();
    void StretchDrawTo(const TRect& sourceRect, const TRect& destRect, TMybitmap& dest);
    // The part under Rect (painter coordinates) into Dest at (Rect.Left, Rect.Top), onto
    // its non-zero pixels only: for composing pictures.
    virtual void DrawTo(const TRect& rect, TMybitmap& dest);

    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

    // The shared picture of that lower-case name: the registered one with a reference
    // more, or a newly opened one. For elements derived from this one.
    static BitmapRef NamedBitmap(const std::string& name);

protected:
    // Joins Parent's tree showing bitmap (size and mask flag from it).
    TMyImage(TMygfx* parent, BitmapRef bitmap, const std::string& name);
    ~TMyImage() override = default;

private:
    std::string name_;
};

// What a numbered sequence added to a frame list: the number of the first frame added,
// how many were added and the frame count after.
struct TFrameRange {
    std::int32_t First = 0;
    std::int32_t Added = 0;
    std::int32_t Count = 0;
};

// Frames shared by several frame elements; reference counted (1 at first), each frame
// holding one reference of its bitmap.
class TMybitmaplist {
public:
    static TMybitmaplist* Create() { return new TMybitmaplist(); }
    TMybitmaplist(const TMybitmaplist&) = delete;
    TMybitmaplist& operator=(const TMybitmaplist&) = delete;

    void AddRef() { ++refCount_; }
    std::int32_t RefCount() const { return refCount_; }
    friend void ReleaseBitmapList(TMybitmaplist* list);

    std::int32_t Count() const { return static_cast<std::int32_t>(frames_.size()); }
    // 0-based; none out of range.
    TMybitmap* Get(std::int32_t index) const;
    // Puts bitmap (with the reference given) at index, dropping the frame there; out of
    // range the bitmap is dropped instead.
    void Replace(std::int32_t index, BitmapRef bitmap);
    void Add(BitmapRef bitmap) { frames_.push_back(std::move(bitmap)); }
    // The registered picture of exactly that name with a reference more, or a newly
    // opened one.
    TMybitmap* AddNamed(const std::string& name);
    // Base + "1", "2", ... with the digit count of the first name that exists among
    // Base + "1", "01", "001", "0001", "00001"; up to the first number missing.
    TFrameRange AddSequence(const std::string& base);

private:
    TMybitmaplist() = default;
    ~TMybitmaplist() = default;
    std::vector<BitmapRef> frames_;
    std::int32_t refCount_ = 1;
};

void ReleaseBitmapList(TMybitmaplist* list);

// An element showing one frame (1-based; 0 none) of a frame list, with animation, fade-in
// and hit tests on the frame's opaque pixels.
class TMyimagelist : public TMyAbstractImage {
public:
    // An empty frame list of its own.
    static TMyimagelist* Create(TMygfx* parent, std::int32_t left, std::int32_t top);
    // Source's frame list, masked and transparent flags and, while it has no width, the
    // size of frame 1.
    static TMyimagelist* CreateShared(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source);

    // Mouse events count as inside only over opaque pixels of the frame shown.
    bool PixelHitTest = false;
    std::function<void(TMyimagelist* sender)> OnAnimationEnd;
    std::function<void(TMyimagelist* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnClick;
    // Setting Handled marks the element entered: it then keeps claiming moves over it.
    std::function<void(TMyimagelist* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnMouseEnter;
    std::function<void(TMyimagelist* sender)> OnMouseLeave;
    // Milliseconds between animation steps; 0 leaves an animation on its first frame.
    std::int32_t FrameInterval = 0;

    std::int32_t CurrentFrame() const { return currentFrame_; }
    TMybitmaplist& Frames() const { return *frames_; }
    bool Entered() const { return entered_; }

    // Each appends with one more reference; the first frame gives the size of an element
    // without one.
    void AddFrame(TMybitmap* bitmap);
    TMybitmap* AddFrameNamed(const std::string& name);
    TFrameRange AddSequence(const std::string& base);
    // The render-cache picture Prefix + "_" + Name as a frame.
    TMybitmap* AddCachedFrame(const std::string& prefix, const std::string& name, const TRenderHandler& handler,
                              std::intptr_t argument);
    // A new blank frame of the element's size (masked elements get an empty plane).
    TMybitmap* AddBlankFrame();
    TMybitmap* GetFrame(std::int32_t index) const { return frames_->Get(index); }
    void ReplaceFrame(std::int32_t index, BitmapRef bitmap);
    std::int32_t FrameCount() const { return frames_->Count(); }

    // Ignored above the frame count or when N is shown already.
    void ShowFrame(std::int32_t n);
    // Frames First..Last (0 for either: all), Loops times (0 endless), one step each
    // FrameInterval; OnAnimationEnd after the last loop.
    void Animate(std::int32_t first, std::int32_t last, std::int32_t loops);
    // Shows Frame and raises its alpha level from 1 to fully opaque.
    void FadeIn(std::int32_t frame);
    // Ends a running animation on its last frame, with its end event.
    void FinishAnimation();
    // Stops where it stands, without the event.
    void StopAnimation();
    bool IsAnimating() const;
    void AnimationTick(TMyTimer* sender, std::int32_t ticks);

    // True where no frame is shown or the frame is transparent (also outside it).
    bool IsTransparentAt(std::int32_t x, std::int32_t y) const;
    // Whatever the frames have.
    void SetMasked(bool flag) override { Masked = flag; }
    TMybitmap* Bitmap() const override { return currentFrame_ > 0 ? frames_->Get(currentFrame_ - 1) : nullptr; }

    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top);
    TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source);
    ~TMyimagelist() override;

private:
    void Added();
    void StartTimer();
    void EndAnimation();
    bool InsideFrame(bool inside, std::int32_t localX, std::int32_t localY) const;

    std::int32_t currentFrame_ = 0;
    TMyTimer* timer_ = nullptr;
    std::int32_t first_ = 0, last_ = 0, loops_ = 0;
    TMybitmaplist* frames_ = nullptr;
    bool entered_ = false;
};

// The element Prefix + "_" + Name of the render cache: the pack "Data" + Prefix + ".pac"
// in the program folder gets the handler's picture when it lacks it. The global name of
// the entry, for showing it.
std::string RenderCached(TMygfx* sender, const std::string& prefix, const std::string& name,
                         const TRenderHandler& handler, std::intptr_t argument);

// ---- Window hosts ---------------------------------------------------------------------

// Keeps a native view of its own (a GL view) in step with the element: shown while the
// element shows, at its absolute position and size, over the form's content.
class TMygfxControl : public TMygfx {
public:
    // On the painter's form; attached to a parent later.
    explicit TMygfxControl(TPaint* painter);

    platform::ChildView* Window() const { return window_.get(); }

    void ShowHook() override;
    void HideHook() override;
    void UpdateBounds() override;
    // A preview moves the real view: the control becomes a child of its overlay target at
    // the destination rectangle, its view in the target's window.
    void AddOverlay(std::unique_ptr<TShrinkRect> overlay) override;

protected:
    ~TMygfxControl() override;

private:
    void PlaceWindow();
    std::unique_ptr<platform::ChildView> window_;
};

// Hosts a native view that someone else owns (a web view) behind the form's content, and
// cuts the view's rectangle out of the content's shape so it shows.
class TMygfxContainer : public TMygfx {
public:
    TMygfxContainer() = default;

    // Sends the view to the back of the form's views and places it on the element.
    void SetControl(platform::ChildView* control);
    platform::ChildView* Control() const { return control_; }

    void UpdateBounds() override;
    void ShowHook() override;
    void HideHook() override;
    void ShapeWindowRegion(bool& holeCut, TRegion& region) override;

protected:
    ~TMygfxContainer() override = default;

private:
    void PlaceControl();
    platform::ChildView* control_ = nullptr;
};

// ---- Display mode and start-up ----------------------------------------------------------

// The folder of the program file, with its trailing "/"; set by InitGraphics.
extern std::string AppFolder;

// Whether the screen is narrower than Width or lower than Height.
bool ScreenTooSmall(std::int32_t width, std::int32_t height);
// Tries 15, 16, 24 and 32 bits per pixel at that size, once each; true on the first
// success.
[[nodiscard]] bool SetDisplayMode(std::int32_t width, std::int32_t height);
void RestoreDisplayMode();

// The graphics layer's start-up: AppFolder, Fonts, the application object on the window
// system, then MyApplication. The client ends without undoing it; DoneGraphics does, for
// tests and tools (forms and painters must be gone first).
void InitGraphics(platform::WindowSystem& windows);
void DoneGraphics();
