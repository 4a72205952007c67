#pragma once
#include "core/MyMem.h"
#include "gfx/kernels/BlendKernels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TMyTimer;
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
    // Gives the planes' memory back: the plane holds nothing until the bitmap reloads its
    // pixels.
    void Unload();

private:
    TMymem& Full() const;

    std::int32_t width_;
    std::int32_t height_;
    int level_ = 0;
    // full_ is the saved full plane (empty while unloaded); faded_[n] the copy at level n
    // once built.
    mutable std::unique_ptr<TMymem> full_;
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

    // Registers a picture drawn by the program under exactly Name, as the render cache looks
    // up its pictures, as if it had been opened from that entry: lookups of the name share
    // it and, once the entry exists, idle pixels may be unloaded and read back from it. Its
    // pixels stay as they are.
    void NameAs(const std::string& name);
    // Reads the pixels of a named picture when they are not in memory.
    void EnsureLoaded();
    // Loads the pixels and leaves the registry: the picture no longer stands for an entry
    // and keeps its pixels for the rest of its life, like one drawn by the program.
    void Unname();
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

// Where a pack entry that the program asked for and the packs lack is told, once per entry:
// the hook the lobby sets (one record in its error log), else a line on stderr.
void SetMissingEntryReport(std::function<void(const std::string& text)> report);
void ReportMissingEntry(const std::string& text);

// A picture the packs lack ends the program, except while one of these lives (the handling
// of a lobby message): there it is reported once and stands in as a transparent picture of
// StandInSize pixels square, so a picture that one game or one message names never ends the
// session. Nests.
class TMissingPictureStandIn {
public:
    static constexpr std::int32_t StandInSize = 16;
    TMissingPictureStandIn() { ++depth_; }
    ~TMissingPictureStandIn() { --depth_; }
    TMissingPictureStandIn(const TMissingPictureStandIn&) = delete;
    TMissingPictureStandIn& operator=(const TMissingPictureStandIn&) = delete;
    static bool Active() { return depth_ > 0; }

private:
    static inline int depth_ = 0;
};

// While one of these lives inside a stand-in's scope, a missing picture raises an Exception
// naming it instead of standing in: for what is nothing without its pictures (a race track
// without its road map), which then refuses itself as a whole. Outside a stand-in's scope a
// missing picture ends the program as before. Nests.
class TMissingPictureRefusal {
public:
    TMissingPictureRefusal() { ++depth_; }
    ~TMissingPictureRefusal() { --depth_; }
    TMissingPictureRefusal(const TMissingPictureRefusal&) = delete;
    TMissingPictureRefusal& operator=(const TMissingPictureRefusal&) = delete;
    static bool Active() { return depth_ > 0; }

private:
    static inline int depth_ = 0;
};

void ReleaseBitmap(TMybitmap* bitmap);
// Gives the pixel memory of an idle named picture back; unnamed bitmaps keep theirs.
void UnloadBitmapPixels(TMybitmap* bitmap);
// A picture entry's body: the pixels, then the plane in use when there is one.
void PictureBody(TMybitmap& bitmap, TMymem& body);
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
    // Sets the running total without firing the event (a game's load starts again at 0).
    void SetProgress(std::int32_t value) { progress_ = value; }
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
