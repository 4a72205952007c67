/*
 * Draws a 32-bit picture layer on top of a window system: named pictures and fonts are read from
 * packs or, failing that, from plain files under the current folder, and drawn through clipped
 * blit kernels into back buffers. Named bitmaps are shared by reference count and registered by
 * lowered name in the GreatBitmap registry. They load their pixels on first use through
 * EnsureLoaded and lose them again to the idle purge. Screen elements form a tree of TMygfx
 * objects under a TPaint root: Invalidate adds to the painter's pending rectangle and asks the
 * form to repaint, the form's paint runs PaintTree into the back buffer (background first, then
 * children by z order), and Present copies that area to the screen. Mouse input goes the other
 * way, from the form through TDrawArea and TPaint::Dispatch to DispatchMouse, topmost element
 * first. InitGraphics must run before anything that needs Application or AppFolder.
 */
#include "gfx/MyGfx.h"

#include "core/Exception.h"
#include "core/MyError.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/MyApplication.h"
#include "platform/SystemMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <sys/stat.h>
#include <type_traits>

// Colour depth the layer reports. DetectPixelFormat sets 32 bits and 4 bytes, and RenderCached
// sets the same values while a render handler runs, then restores the earlier ones.
int PixelBits = 32;
int PixelBytes = 4;
// Created on first use by EnsureGreatBitmap. It holds the name registry, the scratch buffer, the
// blend tables and the purge timer that every bitmap shares.
TGreatBitmap* GreatBitmap = nullptr;
// Created by EnsureFonts, which InitGraphics calls. It holds every loaded font in load order.
TFonts* Fonts = nullptr;

namespace {

// The purge timer's period: every 20 seconds PurgeUnused looks for named bitmaps left idle.
constexpr std::int64_t kPurgeIntervalMs = 20000;
// Compared in PurgeUnusedAt against the idle time in seconds, counted within one day.
constexpr std::int64_t kIdleSecondsBeforePurge = 20000;
constexpr std::int64_t kFontHeaderBytes = 226;  // reserved word, space advance, 223 advances

std::int64_t nowMs() { return GetMilliseconds(); }

// Lowers ASCII letters only; bytes outside A-Z, UTF-8 bytes included, pass unchanged. Registry
// keys and font names are compared in this form.
std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Uses the same ASCII folding as lowerCase without building strings; names of different lengths
// never match.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Adds the extension only when the name has no dot anywhere: "back" becomes "back.r32", while
// "a.b/back" is left as it is.
std::string withExtension(const std::string& name, const char* ext) {
    return name.find('.') == std::string::npos ? name + ext : name;
}

// A picture or font named by the layout or the program may also lie as a plain file
// below the current folder. Its name is matched case-insensitively folder by folder and
// may not leave that folder.
std::string findPlainFile(const std::string& name) {
    // Absolute paths and backslashes are refused outright, and an empty name names nothing.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return {};
    std::string path = ".";
    std::size_t start = 0;
    // Walks the name one slash-separated part at a time; after the last part, start passes
    // name.size() and the loop ends.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        // Empty parts, as in "a//b" or after a trailing slash, and "." are skipped. Any ".." ends
        // the search, so the result stays below the current folder.
        if (part.empty() || part == ".") continue;
        if (part == "..") return {};
        const std::string exact = path + "/" + part;
        struct stat st {};
        // An exact name is tried first. Only when it fails is the folder scanned for a name that
        // differs only in letter case, and the first such entry wins. Example: "gfx/Back.r32",
        // with a folder "GFX" that holds "back.r32", becomes "./GFX/back.r32".
        if (::stat(exact.c_str(), &st) == 0) {
            path = exact;
        } else {
            DIR* dir = ::opendir(path.c_str());
            if (!dir) return {};
            std::string found;
            while (const dirent* e = ::readdir(dir)) {
                if (sameIgnoringCase(e->d_name, part)) {
                    found = e->d_name;
                    break;
                }
            }
            ::closedir(dir);
            if (found.empty()) return {};
            path += "/" + found;
        }
        // The last part has been resolved.
        if (end == name.size()) break;
    }
    struct stat st {};
    // Only a regular file counts; a folder of the same name gives no result.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path;
}

// Where a named picture or font lives: a pack entry (the packs come first) or a plain
// file; neither when both indexes are unset.
struct EntrySource {
    std::int32_t packIndex = -1;
    std::string path;
    bool found() const { return packIndex >= 0 || !path.empty(); }
};
EntrySource locate(const std::string& name) {
    // Pack entries win over a plain file of the same name; the file system is searched only when
    // no pack has the name.
    const std::int32_t index = Mypacks().IndexOf(name);
    if (index >= 0) return {index, {}};
    return {-1, findPlainFile(name)};
}

// The body of the entry (what follows the width and height words) into scratch, and
// the width and height: from the pack, or from the file's first two words.
std::span<const std::uint8_t> readBody(const EntrySource& at, TMymem& scratch, std::int32_t& width,
                                       std::int32_t& height) {
    // The scratch buffer is emptied and rewound, so the entry's bytes start at offset 0.
    scratch.Clear();
    scratch.SetPosition(0);
    // A pack keeps the dimensions in its index, so the whole loaded entry is the body.
    if (at.packIndex >= 0) {
        width = Mypacks().Getgfxwidth(at.packIndex);
        height = Mypacks().Getgfxheight(at.packIndex);
        Mypacks().Load(at.packIndex, scratch);
        return scratch.Bytes();
    }
    // A file that cannot be read leaves an empty buffer, so width and height come out 0 and the
    // body is empty; callers turn this into an exception.
    if (!scratch.LoadFromFile(at.path)) scratch.Clear();
    const auto bytes = scratch.Bytes();
    // Width and height are little-endian 16-bit words: bytes 0x40, 0x01 give 320.
    width = bytes.size() >= 4 ? bytes[0] | bytes[1] << 8 : 0;
    height = bytes.size() >= 4 ? bytes[2] | bytes[3] << 8 : 0;
    // The returned span points into scratch and is valid only until scratch is next cleared or
    // loaded.
    return bytes.size() >= 4 ? bytes.subspan(4) : std::span<const std::uint8_t>{};
}

// Ends the program through the platform's fatal exit; callers rely on it not returning.
[[noreturn]] void fileNotFound(const std::string& name) { platform::FatalExit("error", "File not found " + name); }

// Copies an optional alpha plane: bytes that the entry lacks stay 0 and values above 32
// count as 32, so a short or corrupt plane never reaches the blend tables.
void copyPlane(std::uint8_t* plane, std::int64_t planeBytes, std::span<const std::uint8_t> from) {
    // Only as many bytes as both the plane and the entry hold are copied.
    const std::int64_t n = std::min<std::int64_t>(planeBytes, static_cast<std::int64_t>(from.size()));
    for (std::int64_t i = 0; i < n; ++i) plane[i] = std::min<std::uint8_t>(from[static_cast<std::size_t>(i)], 32);
    if (n < planeBytes) std::memset(plane + n, 0, static_cast<std::size_t>(planeBytes - n));
}

void checkBufferSize(std::int64_t bytes, const std::string& name) {
    // TMymem sizes are 32-bit, so anything beyond INT32_MAX bytes is refused before the cast. A
    // 30000x30000 picture at 4 bytes per pixel needs 3.6e9 bytes and throws.
    if (bytes > std::numeric_limits<std::int32_t>::max())
        throw Exception("Picture too large: " + name + " (" + std::to_string(bytes) + " bytes)");
}

// Parts of a w x h blit at (x, y) that lie inside a destination of dw x dh; the source
// origin moves with a cut left or top edge.
struct Clipped {
    std::int32_t sx, sy, dx, dy, w, h;
};
bool clipToDest(std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y,
                std::int32_t dw, std::int32_t dh, Clipped& out) {
    // The values are widened to 64 bits, so offsets near the int32 limits cannot overflow while
    // clipping.
    std::int64_t csx = sx, csy = sy, cw = w, ch = h, cx = x, cy = y;
    // Example: a blit 10 wide at x = -3 starts 3 source columns in, is 7 wide and lands at x = 0.
    if (cx < 0) {
        csx -= cx;
        cw += cx;
        cx = 0;
    }
    if (cy < 0) {
        csy -= cy;
        ch += cy;
        cy = 0;
    }
    // The right and bottom edges are cut to the destination; a destination 5 wide cuts the blit
    // above to 5.
    cw = std::min<std::int64_t>(cw, std::int64_t(dw) - cx);
    ch = std::min<std::int64_t>(ch, std::int64_t(dh) - cy);
    // When the blit is fully outside, or its size is zero or negative, there is nothing to draw
    // and out is left untouched.
    if (cw <= 0 || ch <= 0) return false;
    out = {static_cast<std::int32_t>(csx), static_cast<std::int32_t>(csy), static_cast<std::int32_t>(cx),
           static_cast<std::int32_t>(cy),  static_cast<std::int32_t>(cw),  static_cast<std::int32_t>(ch)};
    return true;
}

}  // namespace

// ---- Rectangles and colours ---------------------------------------------------------

TRect IntersectRect(const TRect& a, const TRect& b) {
    // Rectangles are half-open: Right and Bottom are one past the last pixel.
    const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    // Any lack of overlap, touching edges included, gives the default rectangle rather than an
    // inverted one.
    return r.IsEmpty() ? TRect{} : r;
}

bool RectsOverlap(const TRect& a, const TRect& b) {
    // Edges that only touch do not overlap: {0,0,5,5} and {5,0,9,5} give false.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// TColor holds red in its low byte and blue in its third. The pixel puts blue in the low byte and
// red in bits 16 to 23, the order in which ShrinkPixels and PackGfxPixel read blue, green and red.
std::uint32_t ColorToPixel(TColor colour) {
    const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return b | g << 8 | r << 16 | b << 24;
}

// ---- TMymask ------------------------------------------------------------------------

TMymask::TMymask(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
    // full_ is the mask at full strength, one byte per pixel with values 0 to 32. faded_ holds
    // copies scaled to levels 1..31, made on demand by SetLevel.
    full_.SetExactSize(true);
    // Negative sizes count as 0 and give an empty plane.
    const std::int64_t bytes = std::int64_t(std::max(width, 0)) * std::max(height, 0);
    checkBufferSize(bytes, "mask");
    full_.SetSize(static_cast<std::int32_t>(bytes));
    if (bytes) std::memset(full_.GetMemory(), 0, static_cast<std::size_t>(bytes));
}

// Copies the plane at the source's current level into full_ of the copy. A faded source therefore
// gives a copy whose full strength is the faded plane, and the copy starts at level 0.
std::unique_ptr<TMymask> TMymask::CreateCopy(const TMymask& source) {
    auto copy = std::make_unique<TMymask>(source.width_, source.height_);
    const TMymem& plane = source.Plane();
    copy->full_.SetSize(plane.GetSize());
    if (plane.GetSize()) std::memcpy(copy->full_.GetMemory(), plane.GetMemory(), static_cast<std::size_t>(plane.GetSize()));
    return copy;
}

// Level 0 reads full_. Any other level reads the faded plane that SetLevel built, which exists
// whenever level_ is not zero.
TMymem& TMymask::Plane() { return level_ ? *faded_[static_cast<std::size_t>(level_)] : full_; }
const TMymem& TMymask::Plane() const { return level_ ? *faded_[static_cast<std::size_t>(level_)] : full_; }

void TMymask::SetLevel(int level) {
    // Levels outside 1..31 mean full strength, so 32 or a negative level shows the plain mask.
    if (level < 1 || level > 31) level = 0;
    if (level == level_) return;
    if (level != 0) {
        auto& plane = faded_[static_cast<std::size_t>(level)];
        // A faded plane is built when it is missing or when it was made for a plane of another
        // size.
        if (!plane || plane->GetSize() != full_.GetSize()) {
            EnsureGreatBitmap().BuildMaskLevelTable();
            // Selects the table row for this level; each mask value 0..32 is looked up in it.
            // Example: level 16 uses bytes 528 to 560.
            const std::uint8_t* table = GreatBitmap->MaskLevelTable()->GetMemory() + level * 33;
            plane = std::make_unique<TMymem>();
            plane->SetExactSize(true);
            plane->SetSize(full_.GetSize());
            const std::uint8_t* from = full_.GetMemory();
            std::uint8_t* to = plane->GetMemory();
            // Mask values above 32 are read as 32, so the lookup stays inside its row.
            for (std::int32_t i = 0; i < full_.GetSize(); ++i) to[i] = table[std::min<std::uint8_t>(from[i], 32)];
        }
    }
    level_ = level;
}

void TMymask::Reset() {
    // The faded planes are derived from full_, which is zeroed next, so all of them are dropped.
    for (auto& p : faded_) p.reset();
    level_ = 0;
    const std::int64_t bytes = std::int64_t(std::max(width_, 0)) * std::max(height_, 0);
    full_.SetSize(static_cast<std::int32_t>(bytes));
    if (bytes) std::memset(full_.GetMemory(), 0, static_cast<std::size_t>(bytes));
}

// Leaves a mask with an empty plane. maskKernel and IsTransparentAt then treat the bitmap as
// unmasked until EnsureLoaded refills the plane after Reset.
void TMymask::Unload() {
    Reset();
    full_.SetSize(0);
}

// ---- BitmapRef ----------------------------------------------------------------------

BitmapRef BitmapRef::Adopt(TMybitmap* bitmap) { return BitmapRef(bitmap); }

// Unlike Adopt, which takes over a reference the caller already owns, Share adds one, so both
// holders must release.
BitmapRef BitmapRef::Share(TMybitmap* bitmap) {
    if (bitmap) bitmap->AddRef();
    return BitmapRef(bitmap);
}

BitmapRef::BitmapRef(const BitmapRef& other) : bitmap_(other.bitmap_) {
    if (bitmap_) bitmap_->AddRef();
}

// Takes the argument by value: the copy constructor has already added a reference, and the old
// bitmap, swapped into other, is released when other is destroyed.
BitmapRef& BitmapRef::operator=(BitmapRef other) noexcept {
    std::swap(bitmap_, other.bitmap_);
    return *this;
}

BitmapRef::~BitmapRef() { reset(); }

// Hands the pointer back without releasing it, so the caller now owns that reference.
TMybitmap* BitmapRef::release() noexcept {
    TMybitmap* b = bitmap_;
    bitmap_ = nullptr;
    return b;
}

void BitmapRef::reset() {
    // Empties the ref first, then gives up its reference through ReleaseBitmap.
    if (TMybitmap* b = release()) ReleaseBitmap(b);
}

// ---- TMybitmap ----------------------------------------------------------------------

TMybitmap::TMybitmap(std::int32_t width, std::int32_t height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    // Makes sure the registry exists, because OpenNamed and EnsureLoaded use GreatBitmap directly.
    EnsureGreatBitmap();
}

TMybitmap::~TMybitmap() {
    // Removes the bitmap from the name registry, so FindNamed and the purge do not meet a freed
    // pointer; it does nothing once the registry is gone.
    if (GreatBitmap) GreatBitmap->Unregister(this);
}

// Blank bitmaps have no name, so they are not reloaded and UnloadBitmapPixels leaves their pixels
// alone.
BitmapRef TMybitmap::Create(std::int32_t width, std::int32_t height, const FillHandler& fill) {
    BitmapRef b = BitmapRef::Adopt(new TMybitmap(width, height));
    const std::int64_t bytes = std::int64_t(b->width_) * b->height_ * 4;
    checkBufferSize(bytes, "blank bitmap");
    b->pixels_ = std::make_unique<TMymem>();
    b->pixels_->SetExactSize(true);
    b->pixels_->SetSize(static_cast<std::int32_t>(bytes));
    if (bytes) std::memset(b->pixels_->GetMemory(), 0, static_cast<std::size_t>(bytes));
    b->lastUse_ = nowMs();
    // fill runs after the pixels are zeroed and lets the caller draw the starting content.
    if (fill) fill(*b);
    return b;
}

BitmapRef TMybitmap::CreateCopy(TMybitmap& source) {
    // The source must have its pixels before they are copied; a purged named source is reloaded
    // here.
    source.EnsureLoaded();
    BitmapRef b = Create(source.width_, source.height_);
    const std::int64_t bytes = std::int64_t(source.width_) * source.height_ * 4;
    if (bytes) std::memcpy(b->Pixels(), source.Pixels(), static_cast<std::size_t>(bytes));
    // The mask is copied at its current level (see TMymask::CreateCopy), and the copy is unnamed.
    if (source.mask_) b->mask_ = TMymask::CreateCopy(*source.mask_);
    return b;
}

BitmapRef TMybitmap::CreateNamed(const std::string& name) {
    // Created with no size: OpenNamed reads the dimensions and leaves the pixels to be loaded on
    // first use.
    BitmapRef b = BitmapRef::Adopt(new TMybitmap(0, 0));
    b->OpenNamed(name);
    // Adds 10 to the registry's progress count and reports it through OnProgress.
    GreatBitmap->AddProgress(10);
    return b;
}

void ReleaseBitmap(TMybitmap* bitmap) {
    // Deletes the bitmap when its count falls to zero or below.
    if (bitmap && --bitmap->refCount_ <= 0) delete bitmap;
}

void UnloadBitmapPixels(TMybitmap* bitmap) {
    // Only a named bitmap whose pixels are loaded is unloaded, since only it can read them back
    // from its pack entry or file; created bitmaps keep theirs.
    if (!bitmap || bitmap->name_.empty() || !bitmap->pixels_) return;
    bitmap->Unload();
}

void TMybitmap::Unload() {
    // After this, Pixels() returns null until EnsureLoaded runs again.
    pixels_.reset();
    if (mask_) mask_->Unload();
}

std::uint32_t* TMybitmap::Pixels() {
    // Null while the pixels are not loaded; callers that need them call EnsureLoaded first.
    return pixels_ ? reinterpret_cast<std::uint32_t*>(pixels_->GetMemory()) : nullptr;
}
const std::uint32_t* TMybitmap::Pixels() const {
    return pixels_ ? reinterpret_cast<const std::uint32_t*>(pixels_->GetMemory()) : nullptr;
}

// Replaces any mask with an all-zero one of the bitmap's size.
void TMybitmap::AddEmptyMask() { mask_ = std::make_unique<TMymask>(width_, height_); }

void TMybitmap::SetBackColor(TColor colour) {
    backColor_ = colour;
    // A back colour of 0 means none, and backPixel_ 0 selects the plain keyed kernels.
    backPixel_ = colour ? ColorToPixel(colour) : 0;
}

void TMybitmap::OpenNamed(const std::string& name) {
    // Registered under the given name, lowered, before the extension is added; FindNamed looks
    // bitmaps up by that key.
    GreatBitmap->Register(lowerCase(name), this);
    name_ = withExtension(name, ".r32");
    const EntrySource at = locate(name_);
    // A missing picture ends the program instead of throwing.
    if (!at.found()) fileNotFound(name_);
    std::int32_t w = 0, h = 0;
    std::int64_t entrySize = 0;
    if (at.packIndex >= 0) {
        w = Mypacks().Getgfxwidth(at.packIndex);
        h = Mypacks().Getgfxheight(at.packIndex);
        if (w == 0 || h == 0)
            throw Exception("Error in packs index: " + std::to_string(at.packIndex) + " (" + name_ +
                            ") - Width: " + std::to_string(w) + ",Height: " + std::to_string(h));
        // The body length: a pack entry of four pixels or fewer is so read without its plane.
        entrySize = Mypacks().Getsize(at.packIndex);
    } else {
        // A plain file is read in full only to learn its size and dimensions, and the buffer is
        // emptied again straight away.
        TMymem& scratch = GreatBitmap->Scratch();
        (void)readBody(at, scratch, w, h);
        entrySize = scratch.GetSize();
        scratch.Clear();
        if (w == 0 || h == 0)
            throw Exception("Error in gfx file: " + name_ + " - Width: " + std::to_string(w) +
                            ",Height: " + std::to_string(h));
    }
    width_ = w;
    height_ = h;
    // Bytes past the pixels mark a mask plane. For a 2x2 picture the pixels take 16 bytes, so an
    // entry of 20 bytes has no mask and one of 24 bytes has one. The mask is created empty and
    // filled when EnsureLoaded reads the pixels.
    if (std::int64_t(w) * h * 4 + 4 < entrySize) {
        // Masked draws need the blend table, so it is built as soon as a mask exists.
        GreatBitmap->BuildBlendTable();
        mask_ = std::make_unique<TMymask>(w, h);
        mask_->Unload();
    }
}

void TMybitmap::EnsureLoaded() {
    // Every call counts as a use for the purge, even when the pixels are already in memory.
    lastUse_ = nowMs();
    // Unnamed bitmaps hold their pixels from creation and have nothing to load.
    if (pixels_ || name_.empty()) return;
    const EntrySource at = locate(name_);
    if (!at.found()) fileNotFound(name_);
    TMymem& scratch = GreatBitmap->Scratch();
    // Clears the shared scratch buffer on every way out, exceptions included, so the next reader
    // starts empty and a large entry does not stay in memory.
    struct Emptied {
        TMymem& m;
        ~Emptied() { m.Clear(); }
    } emptied{scratch};
    std::int32_t w = 0, h = 0;
    const std::span<const std::uint8_t> body = readBody(at, scratch, w, h);
    // Uses the size OpenNamed recorded, not the one read now; an entry that has shrunk since then
    // is caught just below.
    const std::int64_t pixelBytes = std::int64_t(width_) * height_ * 4;
    if (static_cast<std::int64_t>(body.size()) < pixelBytes)
        throw Exception("Picture entry " + name_ + " holds " + std::to_string(body.size()) + " bytes, " +
                        std::to_string(width_) + "x" + std::to_string(height_) + " pixels need " +
                        std::to_string(pixelBytes));
    // The pixels are built in a local and moved in last, so a throw before that point leaves the
    // bitmap unloaded rather than half filled.
    auto pixels = std::make_unique<TMymem>();
    pixels->SetExactSize(true);
    pixels->SetSize(static_cast<std::int32_t>(pixelBytes));
    if (pixelBytes) std::memcpy(pixels->GetMemory(), body.data(), static_cast<std::size_t>(pixelBytes));
    if (mask_) {
        // The plane is zeroed first, so bytes the entry lacks stay 0 after copyPlane.
        mask_->Reset();
        copyPlane(mask_->PlaneData(), std::int64_t(width_) * height_, body.subspan(static_cast<std::size_t>(pixelBytes)));
    }
    pixels_ = std::move(pixels);
}

void TMybitmap::CheckRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const {
    // Accepts only a non-empty rectangle that lies wholly inside the bitmap and throws for any
    // other. The destination, by contrast, is clipped by Blit.
    if (0 <= l && l < r && r <= width_ && 0 <= t && t < b && b <= height_) return;
    throw Exception("Incorrect rect (" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                    std::to_string(b) + ") w=" + std::to_string(width_) + ",h=" + std::to_string(height_));
}

namespace {
struct BlitTarget {
    // A null first pointer, from a target with no pixels, makes Blit draw nothing.
    PixelRows rows;
    std::int32_t width, height;
};
// A TMybitmap target is loaded first, so drawing into a purged named bitmap reloads it.
BlitTarget targetOf(TMybitmap& d) {
    d.EnsureLoaded();
    return {{d.Pixels(), d.Width()}, d.Width(), d.Height()};
}
// Stride() is in bytes and negative for a bottom-up buffer; dividing by 4 gives the step between
// rows in pixels.
BlitTarget targetOf(TPBitmap& d) { return {{d.ScanLine(0), d.Stride() / 4}, d.Width(), d.Height()}; }
}  // namespace

template <class Dest, class Kernel>
void TMybitmap::Blit(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Dest& dest, std::int32_t x,
                     std::int32_t y, Kernel&& kernel) {
    // Loads the source, then checks the source rectangle strictly, then clips against the
    // destination.
    EnsureLoaded();
    CheckRect(l, t, r, b);
    const BlitTarget target = targetOf(dest);
    Clipped c{};
    // Nothing is drawn into an unloaded target or for a blit wholly outside it.
    if (!target.rows.first || !clipToDest(l, t, r - l, b - t, x, y, target.width, target.height, c)) return;
    // Both row pointers are moved to the clipped corner, so the kernel only sees width, height and
    // the two strides.
    const ConstPixelRows src{Pixels() + std::ptrdiff_t(c.sy) * width_ + c.sx, width_};
    const PixelRows dst{target.rows.first + std::ptrdiff_t(c.dy) * target.rows.stride + c.dx, target.rows.stride};
    kernel(dst, src, c, GreatBitmap->Kernels());
}

void TMybitmap::DrawToPBitmap(TPBitmap& dest, std::int32_t x, std::int32_t y) {
    CopyRectToPBitmap(0, 0, width_, height_, dest, x, y);
}
void TMybitmap::DrawToGraphic(TPBitmap& dest, std::int32_t x, std::int32_t y) { DrawToPBitmap(dest, x, y); }
void TMybitmap::DrawToBitmap(TMybitmap& dest, std::int32_t x, std::int32_t y) {
    CopyRectTo(0, 0, width_, height_, dest, x, y);
}

namespace {
auto copyKernel() {
    // A plain copy: every pixel, black included, overwrites the destination.
    return [](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) { k.copy(d, s, c.w, c.h); };
}
// Colour-keyed copy; a set back pixel also replaces the destination's transparent pixels.
auto keyedKernel(std::uint32_t back) {
    return [back](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) {
        if (back)
            k.keyedBack(d, s, c.w, c.h, back);
        else
            k.keyed(d, s, c.w, c.h);
    };
}
}  // namespace

void TMybitmap::CopyRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                           std::int32_t x, std::int32_t y) {
    Blit(l, t, r, b, dest, x, y, copyKernel());
}
void TMybitmap::CopyRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                                  std::int32_t x, std::int32_t y) {
    Blit(l, t, r, b, dest, x, y, copyKernel());
}
void TMybitmap::CopyRectToGraphic(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                                  std::int32_t x, std::int32_t y) {
    CopyRectToPBitmap(l, t, r, b, dest, x, y);
}

void TMybitmap::KeyedRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                            std::int32_t x, std::int32_t y) {
    Blit(l, t, r, b, dest, x, y, keyedKernel(backPixel_));
}
void TMybitmap::KeyedRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                                   std::int32_t x, std::int32_t y) {
    Blit(l, t, r, b, dest, x, y, keyedKernel(backPixel_));
}
void TMybitmap::KeyedRectOntoOpaque(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                                    std::int32_t x, std::int32_t y) {
    // backPixel_ is copied into the lambda, and the back-colour variant is chosen the same way
    // keyedKernel does.
    const std::uint32_t back = backPixel_;
    Blit(l, t, r, b, dest, x, y, [back](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) {
        if (back)
            k.keyedBackOntoOpaque(d, s, c.w, c.h, back);
        else
            k.keyedOntoOpaque(d, s, c.w, c.h);
    });
}

void TMybitmap::BlendRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                            std::int32_t x, std::int32_t y, TAlphaLevel level) {
    // level is the caller's TAlphaLevel, passed unchanged to the kernel set.
    Blit(l, t, r, b, dest, x, y, [level](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) {
        k.blend(d, s, c.w, c.h, level);
    });
}
void TMybitmap::BlendRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                                   std::int32_t x, std::int32_t y, TAlphaLevel level) {
    Blit(l, t, r, b, dest, x, y, [level](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) {
        k.blend(d, s, c.w, c.h, level);
    });
}
void TMybitmap::BlendRectOntoOpaque(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                                    std::int32_t x, std::int32_t y, TAlphaLevel level) {
    Blit(l, t, r, b, dest, x, y, [level](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) {
        k.blendOntoOpaque(d, s, c.w, c.h, level);
    });
}

namespace {
// Without a plane of full size (no mask at all) every pixel counts at level 32, which
// is the keyed copy.
template <bool OntoOpaque>
auto maskKernel(const TMymask* mask, std::int32_t sourceWidth) {
    // A plane counts only when it holds a byte per pixel; an unloaded mask, whose plane size is 0,
    // fails this test.
    const bool usable = mask && std::int64_t(mask->Plane().GetSize()) >= std::int64_t(mask->Width()) * mask->Height();
    // The plane pointer is taken when the kernel is built, so it is the plane for the mask's level
    // at that moment.
    const std::uint8_t* plane = usable ? mask->PlaneData() : nullptr;
    return [plane, sourceWidth](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) {
        if (!plane) {
            if (OntoOpaque)
                k.keyedOntoOpaque(d, s, c.w, c.h);
            else
                k.keyed(d, s, c.w, c.h);
            return;
        }
        // The mask rows use the source width as stride and start at the clipped source corner,
        // matching the pixel rows.
        const LevelRows m{plane + std::ptrdiff_t(c.sy) * sourceWidth + c.sx, sourceWidth};
        if (OntoOpaque)
            k.maskBlendOntoOpaque(d, s, m, c.w, c.h);
        else
            k.maskBlend(d, s, m, c.w, c.h);
    };
}
}  // namespace

void TMybitmap::AlphaRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                            std::int32_t x, std::int32_t y) {
    // Loads before maskKernel runs, because the kernel captures the mask plane that EnsureLoaded
    // fills; the load inside Blit would come too late for it.
    EnsureLoaded();
    Blit(l, t, r, b, dest, x, y, maskKernel<false>(mask_.get(), width_));
}
void TMybitmap::AlphaRectToPBitmap(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TPBitmap& dest,
                                   std::int32_t x, std::int32_t y) {
    EnsureLoaded();
    Blit(l, t, r, b, dest, x, y, maskKernel<false>(mask_.get(), width_));
}
void TMybitmap::AlphaRectOntoOpaque(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest,
                                    std::int32_t x, std::int32_t y) {
    EnsureLoaded();
    Blit(l, t, r, b, dest, x, y, maskKernel<true>(mask_.get(), width_));
}

// Copies the area of source that starts at (x, y) into this bitmap, clipping row by row. Pixels
// with no source under them keep their value.
void TMybitmap::CopyFromPBitmap(const TPBitmap& source, std::int32_t x, std::int32_t y) {
    EnsureLoaded();
    for (std::int32_t row = 0; row < height_; ++row) {
        const std::int64_t sy = std::int64_t(y) + row;
        if (sy < 0 || sy >= source.Height()) continue;
        const std::int64_t from = std::max<std::int64_t>(x, 0);
        // Example: x = -2, with this bitmap 10 wide and a source 6 wide, copies source columns
        // 0..5 into columns 2..7.
        const std::int64_t to = std::min<std::int64_t>(std::int64_t(x) + width_, source.Width());
        if (from >= to) continue;
        std::memcpy(Pixels() + std::ptrdiff_t(row) * width_ + (from - x),
                    source.ScanLine(static_cast<std::int32_t>(sy)) + from, static_cast<std::size_t>(to - from) * 4);
    }
}

void TMybitmap::Clear() {
    EnsureLoaded();
    // Clears pixels and mask alike, so a masked bitmap becomes fully transparent.
    if (width_ && height_) std::memset(Pixels(), 0, std::size_t(width_) * height_ * 4);
    if (mask_) mask_->Reset();
}

void TMybitmap::FillRect(const TRect& rect, TColor colour) {
    EnsureLoaded();
    const TRect r = IntersectRect(rect, {0, 0, width_, height_});
    const std::uint32_t px = ColorToPixel(colour);
    // The rectangle is cut to the bitmap first, so any rectangle is accepted.
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) std::fill_n(Pixels() + std::ptrdiff_t(y) * width_ + r.Left, r.Width(), px);
}

bool TMybitmap::IsTransparentAt(std::int32_t x, std::int32_t y) {
    EnsureLoaded();
    // Points outside the bitmap count as transparent, as do a pixel of value 0 and a zero byte in
    // a loaded mask.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return true;
    if (Pixel(x, y) == 0) return true;
    if (mask_ && mask_->Plane().GetSize() >= std::int64_t(width_) * height_) return mask_->PlaneData()[std::ptrdiff_t(y) * width_ + x] == 0;
    return false;
}

void TMybitmap::RotateInto(TMybitmap& dest, int degrees) {
    // A bad angle is reported to the user and nothing is drawn; no exception is thrown.
    if (degrees != 90 && degrees != 180 && degrees != 270) {
        platform::ShowSystemMessage("Error", "Degree must be 90,180,270");
        return;
    }
    EnsureLoaded();
    dest.EnsureLoaded();
    const bool quarter = degrees != 180;
    const std::int32_t dw = quarter ? height_ : width_, dh = quarter ? width_ : height_;
    // The destination must already have the rotated size, since it is not resized here.
    if (dest.width_ != dw || dest.height_ != dh)
        throw Exception("RotateInto: destination is " + std::to_string(dest.width_) + "x" +
                        std::to_string(dest.height_) + ", rotation gives " + std::to_string(dw) + "x" + std::to_string(dh));
    // 90: the top row becomes the right-most column, read downwards; 180: upside down
    // and mirrored; 270: the top row becomes the left column, read upwards.
    const std::int32_t w = width_, h = height_;
    auto destIndex = [degrees, w, h, dw, dh](std::int32_t x, std::int32_t y) -> std::ptrdiff_t {
        // Example with a 3x2 source rotated by 90 into 2x3: pixel (0,0) goes to index 1, the right
        // end of the top row. At 270 it goes to index 4, the left end of the bottom row.
        if (degrees == 90) return std::ptrdiff_t(x) * dw + (dw - 1 - y);
        if (degrees == 180) return std::ptrdiff_t(h - 1 - y) * w + (w - 1 - x);
        return std::ptrdiff_t(dh - 1 - x) * dw + y;
    };
    // Written generically, so the same walk serves the 32-bit pixels and the one-byte mask.
    auto rotate = [&](auto* to, const auto* from) {
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) to[destIndex(x, y)] = from[std::ptrdiff_t(y) * w + x];
    };
    rotate(dest.Pixels(), Pixels());
    // The mask turns with the pixels only when both bitmaps have a mask with a full plane;
    // otherwise the destination mask is left as it was.
    if (mask_ && dest.mask_) {
        const std::int64_t n = std::int64_t(width_) * height_;
        if (mask_->Plane().GetSize() >= n && dest.mask_->Plane().GetSize() >= n)
            rotate(dest.mask_->PlaneData(), static_cast<const std::uint8_t*>(mask_->PlaneData()));
    }
}

void TMybitmap::StretchDrawTo(const TRect& sourceRect, const TRect& destRect, TMybitmap& dest, bool skipTransparent) {
    EnsureLoaded();
    dest.EnsureLoaded();
    CheckRect(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom);
    // Both rectangles must lie inside their bitmaps, since no clipping is done here.
    dest.CheckRect(destRect.Left, destRect.Top, destRect.Right, destRect.Bottom);
    const auto* src = reinterpret_cast<const std::uint8_t*>(Pixels() + std::ptrdiff_t(sourceRect.Top) * width_ + sourceRect.Left);
    auto* dst = reinterpret_cast<std::uint8_t*>(dest.Pixels() + std::ptrdiff_t(destRect.Top) * dest.width_ + destRect.Left);
    // Averages groups of source pixels into each destination pixel; with skipTransparent, all-zero
    // pixels are left out of the averages.
    ShrinkPixels(src, dst, sourceRect.Width(), sourceRect.Height(), destRect.Width(), destRect.Height(), 4,
                 std::ptrdiff_t(width_) * 4, std::ptrdiff_t(dest.width_) * 4, skipTransparent);
    if (!mask_) return;
    // A masked source gives the destination a mask, created empty if it has none.
    if (!dest.mask_) dest.AddEmptyMask();
    const std::int64_t n = std::int64_t(width_) * height_;
    const std::int64_t dn = std::int64_t(dest.width_) * dest.height_;
    // Without full planes on both sides the mask is not scaled, although the pixels already are.
    if (mask_->Plane().GetSize() < n || dest.mask_->Plane().GetSize() < dn) return;
    // The mask is averaged one byte per pixel without skipping zeros.
    ShrinkPixels(mask_->PlaneData() + std::ptrdiff_t(sourceRect.Top) * width_ + sourceRect.Left,
                 dest.mask_->PlaneData() + std::ptrdiff_t(destRect.Top) * dest.width_ + destRect.Left,
                 sourceRect.Width(), sourceRect.Height(), destRect.Width(), destRect.Height(), 1, width_, dest.width_,
                 false);
}

// ---- TPBitmap -----------------------------------------------------------------------

void TPBitmap::SetSize(std::int32_t width, std::int32_t height, bool bottomUp) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Throws before the buffer is reallocated when the size passes the 32-bit limit.
    checkBufferSize(std::int64_t(width_) * height_ * 4, "back buffer");
    // The buffer starts all zero, and any earlier content is lost.
    pixels_.assign(std::size_t(width_) * height_, 0);
    auto* base = reinterpret_cast<std::uint8_t*>(pixels_.data());
    if (bottomUp && height_ > 0) {
        stride_ = -std::ptrdiff_t(width_) * 4;
        scanLine0_ = base + std::ptrdiff_t(height_ - 1) * width_ * 4;
    } else {
        stride_ = std::ptrdiff_t(width_) * 4;
        scanLine0_ = base;
    }
}

void TPBitmap::LoadFromFile(const std::string& name) {
    // A temporary named bitmap: it is registered while it lives and released at the end of this
    // call.
    BitmapRef picture = TMybitmap::CreateNamed(name);
    SetSize(picture->Width(), picture->Height());
    picture->EnsureLoaded();
    // Copied row by row through ScanLine, so a bottom-up buffer gets each row in its place.
    for (std::int32_t y = 0; y < height_; ++y)
        std::memcpy(ScanLine(y), picture->Pixels() + std::ptrdiff_t(y) * width_, std::size_t(width_) * 4);
}

void TPBitmap::FillRect(const TRect& rect, TColor colour) {
    const TRect r = IntersectRect(rect, {0, 0, width_, height_});
    // Swaps red and blue from TColor into the pixel's order and leaves the top byte 0.
    const std::uint32_t px = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) std::fill_n(ScanLine(y) + r.Left, r.Width(), px);
}

// ---- ShrinkPixels -------------------------------------------------------------------

namespace {
// Groups source indexes into destination cells: each source step costs `share`
// thousandths of a destination cell; a group closes when the budget runs out while
// more than one destination cell is left, or at the last source index.
std::vector<std::pair<std::int32_t, std::int32_t>> shrinkGroups(std::int32_t sourceCount, std::int32_t destCount) {
    std::vector<std::pair<std::int32_t, std::int32_t>> groups;
    // share is the destination fraction per source index, in thousandths, rounded up. Example: 5
    // source rows into 2 give a share of 400; the budget falls to 600, 200 and -200, closing [0,3)
    // at the third row, and the last row closes [3,5).
    const std::int64_t share = (std::int64_t(destCount) * 1000 + sourceCount - 1) / sourceCount;
    std::int64_t budget = 1000;
    std::int32_t left = destCount, first = 0;
    for (std::int32_t i = 0; i < sourceCount; ++i) {
        budget -= share;
        // A group closes on budget only while more than one destination cell is left, so the last
        // group runs to the end and there are at most destCount groups. With fewer source indexes
        // than destination cells, each source index forms its own group.
        if ((budget < 1 && left > 1) || i == sourceCount - 1) {
            groups.emplace_back(first, i + 1);
            budget += 1000;
            first = i + 1;
            --left;
        }
    }
    return groups;
}
}  // namespace

void ShrinkPixels(const std::uint8_t* source, std::uint8_t* dest, std::int32_t sourceWidth,
                  std::int32_t sourceHeight, std::int32_t destWidth, std::int32_t destHeight, int bytesPerPixel,
                  std::ptrdiff_t sourceStride, std::ptrdiff_t destStride, bool skipZero) {
    // When the source or the destination is empty, nothing is written.
    if (sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0) return;
    if (bytesPerPixel != 1 && bytesPerPixel != 4) return;
    // A stride of 0 means tightly packed rows.
    if (sourceStride == 0) sourceStride = std::ptrdiff_t(sourceWidth) * bytesPerPixel;
    if (destStride == 0) destStride = std::ptrdiff_t(destWidth) * bytesPerPixel;
    const auto rows = shrinkGroups(sourceHeight, destHeight);
    const auto cols = shrinkGroups(sourceWidth, destWidth);
    std::uint8_t* destRow = dest;
    for (const auto& [r0, r1] : rows) {
        std::uint8_t* out = destRow;
        for (const auto& [c0, c1] : cols) {
            if (bytesPerPixel == 1) {
                std::int64_t sum = 0;
                for (std::int32_t r = r0; r < r1; ++r)
                    for (std::int32_t c = c0; c < c1; ++c) sum += source[r * sourceStride + c];
                *out = static_cast<std::uint8_t>(sum / (std::int64_t(r1 - r0) * (c1 - c0)));
                out += 1;
                continue;
            }
            std::int64_t b = 0, g = 0, red = 0, count = 0;
            for (std::int32_t r = r0; r < r1; ++r) {
                const std::uint8_t* p = source + r * sourceStride + std::ptrdiff_t(c0) * 4;
                for (std::int32_t c = c0; c < c1; ++c, p += 4) {
                    // With skipZero, pixels whose four bytes are all 0 are left out of the mean.
                    if (skipZero && (p[0] | p[1] | p[2] | p[3]) == 0) continue;
                    b += p[0];
                    g += p[1];
                    red += p[2];
                    ++count;
                }
            }
            // A group with no counted pixel leaves the destination pixel as it was. The fourth
            // byte of an output pixel is not written here.
            if (count) {
                out[0] = static_cast<std::uint8_t>(b / count);
                out[1] = static_cast<std::uint8_t>(g / count);
                out[2] = static_cast<std::uint8_t>(red / count);
            }
            out += 4;
        }
        destRow += destStride;
    }
}

// ---- TGreatBitmap -------------------------------------------------------------------

TGreatBitmap::TGreatBitmap() : kernels_(selectKernels(true)) {
    // The purge timer lives as long as the registry; every 20 seconds it unloads the named bitmaps
    // that have been idle.
    purgeTimer_ = new TMyTimer();
    purgeTimer_->SetInterval(kPurgeIntervalMs);
    purgeTimer_->OnTimer = [this](TMyTimer*) { PurgeUnused(); };
    purgeTimer_->SetEnabled(true);
}

TGreatBitmap::~TGreatBitmap() { FreeObject(purgeTimer_); }

TGreatBitmap& EnsureGreatBitmap() {
    if (!GreatBitmap) GreatBitmap = new TGreatBitmap();
    return *GreatBitmap;
}

// A linear search; when a name is registered twice, the earliest entry wins.
TMybitmap* TGreatBitmap::FindNamed(const std::string& lowerName) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == lowerName) return bitmaps_[i];
    return nullptr;
}

// names_ and bitmaps_ are parallel: index i in one belongs with index i in the other.
void TGreatBitmap::Register(const std::string& lowerName, TMybitmap* bitmap) {
    names_.push_back(lowerName);
    bitmaps_.push_back(bitmap);
}

// Removes the bitmap's first registration and drops both parallel entries together.
void TGreatBitmap::Unregister(TMybitmap* bitmap) {
    for (std::size_t i = 0; i < bitmaps_.size(); ++i)
        if (bitmaps_[i] == bitmap) {
            bitmaps_.erase(bitmaps_.begin() + static_cast<std::ptrdiff_t>(i));
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void TGreatBitmap::BuildBlendTable() {
    // The table is built once; later calls return at once.
    if (blendTable_) return;
    auto t = std::make_unique<TMymem>();
    t->SetExactSize(true);
    t->SetSize(33 * 256);
    for (int a = 0; a < 33; ++a)
        for (int v = 0; v < 256; ++v) t->GetMemory()[a * 256 + v] = BlendTableValue(a, v);
    blendTable_ = std::move(t);
}

void TGreatBitmap::BuildMaskLevelTable() {
    if (maskLevelTable_) return;
    auto t = std::make_unique<TMymem>();
    t->SetExactSize(true);
    t->SetSize(33 * 33);
    for (int l = 0; l < 33; ++l)
        for (int v = 0; v < 33; ++v) t->GetMemory()[l * 33 + v] = MaskLevelValue(l, v);
    maskLevelTable_ = std::move(t);
}

void TGreatBitmap::AddProgress(std::int32_t amount) {
    progress_ += amount;
    // amount is the increment, not the running total.
    if (OnProgress) OnProgress(this, amount);
}

void TGreatBitmap::DetectPixelFormat() {
    // Whatever the screen runs at, the layer draws in 32 bits only.
    PixelBits = 32;
    PixelBytes = 4;
}

void TGreatBitmap::PurgeUnused() { PurgeUnusedAt(nowMs()); }

void TGreatBitmap::PurgeUnusedAt(std::int64_t now) {
    // Iterates over a copy, so a change to the registry during the loop cannot invalidate it.
    for (TMybitmap* b : std::vector<TMybitmap*>(bitmaps_)) {
        const std::int64_t idle = now - b->LastUse();
        // A last use later than now, as after a clock change, is skipped.
        if (idle < 0) continue;
        // The idle span counts within one day: whole days are dropped.
        const std::int64_t seconds = (idle / 1000) % 86400;
        // Example: 25,000,000 ms idle is 25000 seconds and is unloaded; 90,000,000 ms is 90000
        // seconds, which wraps to 3600 and is kept.
        if (seconds >= kIdleSecondsBeforePurge) UnloadBitmapPixels(b);
    }
}

std::int32_t TGreatBitmap::PackGfxWidth(std::int32_t index) { return Mypacks().Getgfxwidth(index); }
std::int32_t TGreatBitmap::PackGfxHeight(std::int32_t index) { return Mypacks().Getgfxheight(index); }

// Drops the last four characters: "back.r32" gives "back", and a name of four characters or fewer
// gives an empty string.
std::string TGreatBitmap::PackEntryBaseName(std::int32_t index) {
    const std::string name = Mypacks().GetFilename(index);
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

std::uint32_t TGreatBitmap::PackGfxPixel(std::int32_t index, std::int32_t x, std::int32_t y) {
    const std::int32_t w = Mypacks().Getgfxwidth(index), h = Mypacks().Getgfxheight(index);
    if (x < 0 || y < 0 || x >= w || y >= h)
        throw Exception("PackGfxPixel: (" + std::to_string(x) + "," + std::to_string(y) + ") outside " +
                        Mypacks().GetFilename(index) + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    // The whole entry is loaded to read one pixel.
    scratch_.Clear();
    scratch_.SetPosition(0);
    Mypacks().Load(index, scratch_);
    // Example: pixel (2,1) in an entry 4 wide starts at byte (1*4+2)*4 = 24.
    const std::int64_t at = (std::int64_t(y) * w + x) * 4;
    if (at + 3 > scratch_.GetSize()) {
        scratch_.Clear();
        throw Exception("Picture entry " + Mypacks().GetFilename(index) + " is shorter than its pixels");
    }
    const std::uint8_t* p = scratch_.GetMemory() + at;
    // Bytes are stored blue, green, red; the result is 0x00RRGGBB, and the fourth byte is dropped.
    const std::uint32_t v = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    scratch_.Clear();
    return v;
}

// ---- Fonts --------------------------------------------------------------------------

TMyfont::~TMyfont() = default;

std::unique_ptr<TMyfont> TMyfont::FromEntry(const std::string& name, std::int32_t width, std::int32_t height,
                                            std::span<const std::uint8_t> body) {
    const std::int64_t pixelBytes = std::int64_t(width) * height * 4;
    const std::int64_t size = static_cast<std::int64_t>(body.size());
    // The header and a full strip of pixels must be present; anything shorter throws.
    if (size < kFontHeaderBytes + pixelBytes)
        throw Exception("Font entry " + name + " holds " + std::to_string(size) + " bytes, " + std::to_string(width) +
                        "x" + std::to_string(height) + " pixels need " + std::to_string(kFontHeaderBytes + pixelBytes));
    std::unique_ptr<TMyfont> font(new TMyfont());
    // Stored lowered, so TFonts::Loaded finds the font by its lowered name.
    font->name_ = lowerCase(name);
    font->height_ = height;
    // body[2] follows the reserved 16-bit word, and body[3] onward are the 223 glyph advances.
    font->spaceAdvance_ = body[2];
    std::int32_t offset = 0;
    for (int i = 0; i < 223; ++i) {
        font->advances_[static_cast<std::size_t>(i)] = body[3 + static_cast<std::size_t>(i)];
        // Each glyph starts in the strip where the earlier ones end: advances 5, 3 and 4 give
        // offsets 0, 5 and 8.
        font->offsets_[static_cast<std::size_t>(i)] = offset;
        offset += font->advances_[static_cast<std::size_t>(i)];
    }
    // The strip is an unnamed bitmap, so the purge leaves its pixels alone.
    font->strip_ = TMybitmap::Create(width, height);
    if (pixelBytes)
        std::memcpy(font->strip_->Pixels(), body.data() + kFontHeaderBytes, static_cast<std::size_t>(pixelBytes));
    // Extra bytes after the pixels are a mask plane, copied and clamped as for pictures.
    if (size > kFontHeaderBytes + pixelBytes) {
        GreatBitmap->BuildBlendTable();
        font->strip_->AddEmptyMask();
        copyPlane(font->strip_->Mask()->PlaneData(), std::int64_t(width) * height,
                  body.subspan(static_cast<std::size_t>(kFontHeaderBytes + pixelBytes)));
    }
    return font;
}

template <class Target>
std::int32_t TMyfont::Draw(Target& dest, const TRect& clip, std::int32_t x, std::int32_t y, std::string_view text) {
    const std::int32_t startX = x;
    TMybitmap& strip = *strip_;
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        // A space draws nothing from the strip; when the strip has a back colour, the space fills
        // its cell with that colour, cut to the clip.
        if (c == 32) {
            if (strip.BackPixel()) {
                const TRect r{std::max(x, clip.Left), std::max(y, clip.Top), std::min(x + spaceAdvance_, clip.Right),
                              std::min(y + height_, clip.Bottom)};
                if (!r.IsEmpty()) dest.FillRect(r, strip.BackColor());
            }
            x += spaceAdvance_;
        } else if (c < 32) {
            x += spaceAdvance_;
        } else if (const std::int32_t a = Advance(c); a > 0) {
            const std::int32_t off = GlyphOffset(c);
            // These are the strip columns and rows of the glyph that fall inside clip. Example: a
            // glyph 6 wide at strip offset 20, drawn at x = 8 with clip.Left = 10, uses columns
            // 22..26 and lands at x = 10.
            const std::int32_t l = off + std::max(0, clip.Left - x), r = off + std::min(a, clip.Right - x);
            const std::int32_t t = std::max(0, clip.Top - y), b = std::min(height_, clip.Bottom - y);
            // A glyph that is wholly clipped away still moves x on.
            if (l < r && t < b) {
                // Picks the TPBitmap or the TMybitmap blit at compile time; both are keyed copies
                // that use the strip's back colour.
                if constexpr (std::is_same_v<Target, TPBitmap>)
                    strip.KeyedRectToPBitmap(l, t, r, b, dest, std::max(x, clip.Left), std::max(y, clip.Top));
                else
                    strip.KeyedRectTo(l, t, r, b, dest, std::max(x, clip.Left), std::max(y, clip.Top));
            }
            x += a;
        }
    }
    // The returned width counts every character, clipped or not.
    return x - startX;
}

std::int32_t TMyfont::DrawText(TMybitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y,
                               std::string_view text) {
    return Draw(dest, clip, x, y, text);
}

std::int32_t TMyfont::DrawTextToPBitmap(TPBitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y,
                                        std::string_view text) {
    return Draw(dest, clip, x, y, text);
}

std::int32_t TMyfont::TextWidth(std::string_view text) const {
    std::int32_t w = 0;
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        // Spaces count spaceAdvance_ and every other byte counts its Advance.
        w += c == 32 ? spaceAdvance_ : Advance(c);
    }
    return w;
}

TFonts& EnsureFonts() {
    if (!Fonts) Fonts = new TFonts();
    return *Fonts;
}

// A linear search on the lowered name without extension.
TMyfont* TFonts::Loaded(const std::string& lowerName) const {
    for (const auto& f : fonts_)
        if (f->Name() == lowerName) return f.get();
    return nullptr;
}

// GetFont ends the program when the font is in no pack and no file, while FindFont returns null in
// that case.
TMyfont* TFonts::GetFont(const std::string& name) {
    if (TMyfont* f = Loaded(lowerCase(name))) return f;
    return Load(name, true);
}

TMyfont* TFonts::FindFont(const std::string& name) {
    if (TMyfont* f = Loaded(lowerCase(name))) return f;
    return Load(name, false);
}

TMyfont* TFonts::FontByNumber(int number, TMyfont* current) {
    // Example: number 3 looks for "font3.f32" in the packs, then on disk; when it is missing,
    // current is returned.
    TMyfont* f = FindFont("font" + std::to_string(number));
    return f ? f : current;
}

void TFonts::Add(std::unique_ptr<TMyfont> font) {
    // The index is the font's position in the list.
    font->index_ = Count();
    fonts_.push_back(std::move(font));
}

TMyfont* TFonts::Load(const std::string& name, bool mustExist) {
    EnsureGreatBitmap();
    // Names without a dot get ".f32".
    const std::string fileName = withExtension(name, ".f32");
    const EntrySource at = locate(fileName);
    if (!at.found()) {
        if (mustExist) fileNotFound(fileName);
        return nullptr;
    }
    TMymem& scratch = GreatBitmap->Scratch();
    // As in EnsureLoaded, the scratch buffer is emptied on every way out.
    struct Emptied {
        TMymem& m;
        ~Emptied() { m.Clear(); }
    } emptied{scratch};
    std::int32_t w = 0, h = 0;
    const std::span<const std::uint8_t> body = readBody(at, scratch, w, h);
    // FromEntry throws on a short entry, so a font is added only when it parsed.
    std::unique_ptr<TMyfont> font = TMyfont::FromEntry(name, w, h, body);
    TMyfont* f = font.get();
    Add(std::move(font));
    return f;
}

// Looks only in the packs, not for plain files, for a picture or a font of that base name.
bool GfxExists(const std::string& name) { return Mypacks().Exists(name + ".r32") || Mypacks().Exists(name + ".f32"); }

void SaveBitmapToPack(TMybitmap& bitmap, TMypack& pack, const std::string& name) {
    // The pixels must be in memory to be written.
    bitmap.EnsureLoaded();
    TMymem body;
    const std::int64_t pixelBytes = std::int64_t(bitmap.Width()) * bitmap.Height() * 4;
    // The body follows the layout that OpenNamed and EnsureLoaded read: pixels first, then the
    // mask plane when one is loaded. Width and height go into the pack's index.
    body.WriteBuffer(bitmap.Pixels(), static_cast<std::int32_t>(pixelBytes));
    if (bitmap.Mask() && bitmap.Mask()->Plane().GetSize() > 0)
        body.WriteBuffer(bitmap.Mask()->PlaneData(), bitmap.Mask()->Plane().GetSize());
    pack.AddFile(name + ".r32", body, bitmap.Width(), bitmap.Height());
}

// ---- TRegion ------------------------------------------------------------------------

void TRegion::Subtract(const TRect& cut) {
    if (cut.IsEmpty()) return;
    std::vector<TRect> out;
    out.reserve(rects_.size() + 4);
    // Rectangles in the region do not overlap, and each piece cut from one lies inside it, so the
    // result does not overlap either. Example: {0,0,10,10} minus {3,3,6,6} leaves {0,0,10,3},
    // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}, which is 30 + 40 + 9 + 12 = 91 pixels.
    for (const TRect& r : rects_) {
        if (!RectsOverlap(r, cut)) {
            out.push_back(r);
            continue;
        }
        // Bands above and below the cut, then the pieces left and right of it.
        if (r.Top < cut.Top) out.push_back({r.Left, r.Top, r.Right, cut.Top});
        if (cut.Bottom < r.Bottom) out.push_back({r.Left, cut.Bottom, r.Right, r.Bottom});
        // The side pieces span only the rows the cut covers, so they do not overlap the bands
        // above and below.
        const std::int32_t t = std::max(r.Top, cut.Top), b = std::min(r.Bottom, cut.Bottom);
        if (r.Left < cut.Left) out.push_back({r.Left, t, cut.Left, b});
        if (cut.Right < r.Right) out.push_back({cut.Right, t, r.Right, b});
    }
    rects_ = std::move(out);
}

void TRegion::Add(const TRect& r) {
    if (r.IsEmpty()) return;
    // Cutting the new rectangle out first keeps the list free of overlap, so Area counts each
    // pixel once.
    Subtract(r);
    rects_.push_back(r);
}

bool TRegion::Contains(std::int32_t x, std::int32_t y) const {
    for (const TRect& r : rects_)
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return true;
    return false;
}

std::int64_t TRegion::Area() const {
    std::int64_t a = 0;
    for (const TRect& r : rects_) a += std::int64_t(r.Width()) * r.Height();
    return a;
}

// ---- TMygfx -------------------------------------------------------------------------

TMygfx::TMygfx() = default;

TMygfx::~TMygfx() {
    // Called qualified: during destruction this runs this class's SetParent, which leaves the
    // parent's child list and repaints the area the element covered.
    TMygfx::SetParent(nullptr);
    while (!children_.empty()) children_.back()->SetParent(nullptr);
}

void TMygfx::Show() {
    if (visible_) return;
    visible_ = true;
    // With an ancestor hidden, only the wish is recorded; the element comes up later when that
    // ancestor is shown.
    if (hiddenByParent_) return;
    ShowHook();
    // Children were marked hidden by this element's Hide. Each one is cleared, and one that wants
    // to be visible has its flag dropped, so that Show runs its full path instead of returning
    // early.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        TMygfx* child = children_[i];
        child->hiddenByParent_ = false;
        if (child->visible_) {
            child->visible_ = false;
            child->Show();
        }
    }
    ShapeChanged();
}

void TMygfx::Hide() {
    if (!visible_) return;
    visible_ = false;
    // HideHook runs only when the element was on screen; hiding one already hidden by an ancestor
    // just records the wish.
    if (!hiddenByParent_) {
        HideHook();
        ShapeChanged();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->HideByParent();
}

void TMygfx::HideByParent() {
    if (hiddenByParent_) return;
    // The hook runs only for an element that was drawn; an invisible one has no area on screen to
    // give back.
    if (visible_) HideHook();
    hiddenByParent_ = true;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->HideByParent();
}

void TMygfx::Move(std::int32_t left, std::int32_t top) {
    if (left == left_ && top == top_) return;
    // Hiding before the move and showing after it repaint both the old and the new area through
    // the hooks.
    const bool wasShowing = IsShowing();
    if (wasShowing) Hide();
    left_ = left;
    top_ = top;
    UpdateBounds();
    if (wasShowing) Show();
}

void TMygfx::SetPosition(std::int32_t left, std::int32_t top) { Move(left, top); }
void TMygfx::SetLeft(std::int32_t left) { Move(left, top_); }
void TMygfx::SetTop(std::int32_t top) { Move(left_, top); }

void TMygfx::Resize(std::int32_t width, std::int32_t height) {
    if (width == width_ && height == height_) return;
    // A clip rectangle that reached the old edge keeps reaching the new one.
    if (clipRect_.Right == width_) clipRect_.Right = width;
    if (clipRect_.Bottom == height_) clipRect_.Bottom = height;
    width_ = width;
    height_ = height;
    UpdateBounds();
}

void TMygfx::SetSize(std::int32_t width, std::int32_t height) { Resize(width, height); }
void TMygfx::SetWidth(std::int32_t width) { Resize(width, height_); }
void TMygfx::SetHeight(std::int32_t height) { Resize(width_, height); }

void TMygfx::AddOverlay(std::unique_ptr<TShrinkRect> overlay) {
    if (overlay) overlays_.push_back(std::move(overlay));
}

void TMygfx::Paint(const TRect& rect) {
    if (overlays_.empty()) return;
    // The painted rectangle, in absolute coordinates, turned into the element's own coordinates.
    const TRect local{rect.Left - originX_, rect.Top - originY_, rect.Right - originX_, rect.Bottom - originY_};
    // Overlays whose source area was repainted are marked, and PaintTree draws them after the
    // children.
    for (auto& o : overlays_)
        if (RectsOverlap(o->SourceRect, local)) o->Dirty = true;
}

void TMygfx::UpdateBounds() {
    // The origin is the absolute position of the element's local (0,0): the parent's origin plus
    // the element's own offset.
    originX_ = parent_ ? parent_->originX_ + left_ : left_;
    originY_ = parent_ ? parent_->originY_ + top_ : top_;
    // Example: a parent with origin (100,50) and absRect {100,50,300,250}, and a child at (10,5)
    // with clip {0,0,40,30}, give the child origin (110,55) and absRect {110,55,150,85}.
    TRect r{clipRect_.Left + originX_, clipRect_.Top + originY_, clipRect_.Right + originX_, clipRect_.Bottom + originY_};
    if (parent_) {
        const TRect& p = parent_->absRect_;
        r = {std::max(r.Left, p.Left), std::max(r.Top, p.Top), std::min(r.Right, p.Right), std::min(r.Bottom, p.Bottom)};
    }
    // A rectangle with no area becomes the default rectangle, which PaintTree skips.
    if (r.Left >= r.Right || r.Top >= r.Bottom) r = {};
    absRect_ = r;
    ShapeChanged();
    // Children depend on this origin and rectangle, so they are updated after them.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateBounds();
}

void TMygfx::ShapeWindowRegion(bool& holeCut, TRegion& region) {
    // The base element fills its own area back into the shape once a hole has been cut earlier in
    // the walk.
    if (holeCut) region.Add(absRect_);
}

void TMygfx::SetClipRect(const TRect& rect) {
    // Compared before clamping, so a rectangle beyond the element's size is clamped again on every
    // call.
    if (rect == clipRect_) return;
    clipRect_ = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, width_),
                 std::min(rect.Bottom, height_)};
    const bool wasShowing = IsShowing();
    // Hidden and shown again, so both the old and the new visible areas are repainted.
    if (wasShowing) Hide();
    UpdateBounds();
    if (wasShowing) Show();
}

void TMygfx::InsertChild(TMygfx* child) {
    // After the last sibling of lower or equal z: among equals the newest is on top.
    std::size_t at = children_.size();
    while (at > 0 && children_[at - 1]->z_ > child->z_) --at;
    // Example: children with z 0, 1, 1, 3 take a new child of z 1 at position 3, just before the
    // 3.
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), child);
}

void TMygfx::RemoveChild(TMygfx* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void TMygfx::SetParent(TMygfx* parent) {
    if (parent == parent_) return;
    if (parent_) {
        // The area the element covered is repainted before it leaves.
        if (IsShowing()) Invalidate(absRect_);
        parent_->RemoveChild(this);
    }
    parent_ = parent;
    if (parent) {
        parent->InsertChild(this);
        // Takes the parent's painter, or its own when the parent has none; SetPainter passes it
        // down the subtree.
        SetPainter(parent->painter_ ? parent->painter_ : selfPainter_);
    } else {
        // A detached subtree forgets the painter, which may go before it does.
        SetPainter(selfPainter_);
    }
    UpdateBounds();
    if (!parent) return;
    // A hidden parent hides the subtree. A showing parent brings back a subtree that the old
    // parent had hidden. Otherwise, an element that is showing just has its new area repainted.
    if (parent->hiddenByParent_ || !parent->visible_) {
        HideByParent();
    } else if (hiddenByParent_) {
        hiddenByParent_ = false;
        // visible_ is dropped so that Show runs in full.
        if (visible_) {
            visible_ = false;
            Show();
        }
    } else if (IsShowing()) {
        Invalidate(absRect_);
    }
}

void TMygfx::SetZOrder(std::int32_t z) {
    // Reinserting puts the element after every sibling of equal z, so it is drawn above them.
    z_ = z;
    if (parent_) {
        parent_->RemoveChild(this);
        parent_->InsertChild(this);
    }
    if (IsShowing()) Invalidate(absRect_);
}

void TMygfx::DrawOverlay(TMyImage*, TShrinkRect&) {}

void TMygfx::ShowHook() { Invalidate(absRect_); }
void TMygfx::HideHook() { Invalidate(absRect_); }

void TMygfx::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, bool, bool&) {}
void TMygfx::MouseDown(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, bool, bool&) {}
void TMygfx::MouseUp(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, bool, bool&) {}
void TMygfx::MouseWheel(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, bool, bool&) {}

void TMygfx::Invalidate(const TRect& rect) {
    // Cut to the area the element covers; nothing is sent without a painter.
    const TRect r = IntersectRect(rect, absRect_);
    if (r.IsEmpty() || !painter_) return;
    painter_->InvalidateArea(r.Left, r.Top, r.Right, r.Bottom);
}

void TMygfx::InvalidateLocal(const TRect& rect) {
    // Unlike Invalidate, this throws without a painter and sends the local rectangle unclipped,
    // shifted to absolute coordinates.
    if (!painter_) throw Exception("InvalidateLocal: the element is on no painter");
    painter_->InvalidateArea(rect.Left + originX_, rect.Top + originY_, rect.Right + originX_, rect.Bottom + originY_);
}

void TMygfx::ShapeChanged() {
    if (painter_) painter_->ShapeChanged();
}

void TMygfx::SetPainter(TPainterLink* painter) {
    painter_ = painter;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->SetPainter(painter);
}

void TMygfx::PaintTree(const TRect& rect) {
    // An absRect_ emptied by UpdateBounds has Right and Bottom 0.
    if (absRect_.Right == 0 || absRect_.Bottom == 0) return;
    const TRect r = IntersectRect(rect, absRect_);
    if (r.IsEmpty()) return;
    // The element paints itself first, then its children from lowest z to highest, so later
    // siblings draw over earlier ones; hidden children and their subtrees are skipped.
    Paint(r);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->IsShowing()) children_[i]->PaintTree(r);
    // Overlays are shrunk into their target only when a target is set, and only after the area
    // under them is drawn.
    if (overlayTarget_)
        for (auto& o : overlays_)
            if (o->Dirty) {
                DrawOverlay(overlayTarget_, *o);
                o->Dirty = false;
            }
}

void TMygfx::CollectWindowRegion(bool& holeCut, TRegion& region) {
    // Walks in the same order as PaintTree, so elements later in the walk fill back the holes cut
    // by earlier ones.
    ShapeWindowRegion(holeCut, region);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->IsShowing()) children_[i]->CollectWindowRegion(holeCut, region);
}

bool TMygfx::DispatchMouse(TMygfx* element, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                           std::int32_t y, bool& handled, TMouseEventKind kind) {
    // The element stays alive for its whole dispatch: a handler that releases it (or
    // the window it belongs to) has that done at the unlock below.
    element->Lock();
    // The topmost child, last in the list, is asked first, and a child's own children are asked
    // before the child.
    bool ended = false;
    for (std::size_t i = element->children_.size(); i-- > 0;) {
        TMygfx* child = element->children_[i];
        // The walk stops on a true result, from a child that ended the dispatch or from an unlock,
        // or when a release of this element was requested while the child was handled.
        if (DispatchMouse(child, shift, wheelSteps, x, y, handled, kind) || element->ReleaseRequested()) {
            ended = true;
            break;
        }
        // A handler that removed or moved children ends the walk, since index i no longer names
        // the same element.
        if (i >= element->children_.size() || element->children_[i] != child) break;
    }
    // Each element gets the event whether or not the point is inside it: inside tells it which,
    // and handled says that an earlier element already took the event.
    if (!ended) {
        const TRect& a = element->absRect_;
        const bool inside = x >= a.Left && x < a.Right && y >= a.Top && y < a.Bottom;
        // Local coordinates are relative to the element's origin.
        const std::int32_t lx = x - element->originX_, ly = y - element->originY_;
        switch (kind) {
            case TMouseEventKind::Move:
                element->MouseMove(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
            case TMouseEventKind::Down:
                element->MouseDown(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
            case TMouseEventKind::Up:
                element->MouseUp(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
            case TMouseEventKind::Wheel:
                element->MouseWheel(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
        }
    }
    return element->Unlock() || ended;
}

void TMygfx::SetOverlayTarget(TMyImage* image) {
    // Overlays need a steady redraw, so setting a target starts the painter's render timer.
    overlayTarget_ = image;
    if (painter_) painter_->StartRenderTimer();
}

void TMygfx::ClearOverlays() { overlays_.clear(); }

void TMygfx::RenderPending() {
    if (painter_) painter_->RenderPending();
}

// ---- Scaled previews ------------------------------------------------------------------

std::unique_ptr<TShrinkRect> TShrinkRect::Create(const TRect& sourceRect, const TRect& destRect, bool skipTransparent) {
    // A destination Right or Bottom of 0 is filled in to keep the source's proportions. Example:
    // with a source 200 wide and 100 high and a destination 50 high starting at left 10, Right
    // becomes 10 + 200 * 50 / 100 = 110.
    auto r = std::make_unique<TShrinkRect>();
    r->SourceRect = sourceRect;
    r->DestRect = destRect;
    r->SkipTransparent = skipTransparent;
    // Integer division truncates towards zero, as the proportions are meant to.
    if (r->DestRect.Right == 0 && r->SourceHeight() != 0)
        r->DestRect.Right = static_cast<std::int32_t>(
            r->DestRect.Left + std::int64_t(r->SourceWidth()) * r->DestHeight() / r->SourceHeight());
    if (r->DestRect.Bottom == 0 && r->SourceWidth() != 0)
        r->DestRect.Bottom = static_cast<std::int32_t>(
            r->DestRect.Top + std::int64_t(r->SourceHeight()) * r->DestWidth() / r->SourceWidth());
    return r;
}

namespace {
// Shrinks a source area into the target image's bitmap and lets the target's window show
// it. Both rectangles are kept inside their pictures, so a layout that names an area
// beyond them cannot read or write past the pixels.
void shrinkInto(const std::uint8_t* sourceOrigin, std::ptrdiff_t sourceStride, std::int32_t sourceWidth,
                std::int32_t sourceHeight, TMyImage* target, const TShrinkRect& overlay) {
    // Nothing happens without a target image that has a bitmap, or without source pixels.
    TMybitmap* dest = target ? target->Bitmap() : nullptr;
    if (!dest || !sourceOrigin) return;
    dest->EnsureLoaded();
    const TRect src = IntersectRect(overlay.SourceRect, {0, 0, sourceWidth, sourceHeight});
    const TRect dst = IntersectRect(overlay.DestRect, {0, 0, dest->Width(), dest->Height()});
    if (src.IsEmpty() || dst.IsEmpty()) return;
    ShrinkPixels(sourceOrigin + std::ptrdiff_t(src.Top) * sourceStride + std::ptrdiff_t(src.Left) * 4,
                 reinterpret_cast<std::uint8_t*>(dest->Pixels() + std::ptrdiff_t(dst.Top) * dest->Width() + dst.Left),
                 src.Width(), src.Height(), dst.Width(), dst.Height(), 4, sourceStride, std::ptrdiff_t(dest->Width()) * 4,
                 overlay.SkipTransparent);
    // The target's own area is repainted so the new pixels show.
    if (target->IsShowing() && target->Painter()) target->InvalidateLocal(dst);
}
}  // namespace

// ---- TDrawArea ------------------------------------------------------------------------

TDrawArea::TDrawArea(TForm& form, TPaint& painter) : form_(form), painter_(painter) {
    // Each form callback is routed to the painter, and the destructor clears them all, so the form
    // does not call into a freed draw area.
    form.OnPaint = [this](TForm*, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        CallGuard guard(painter_);
        // OnAfterPaint runs after the tree is drawn; TPaint uses it to present the back buffer.
        painter_.AreaPaint(l, t, r, b);
        if (OnAfterPaint) OnAfterPaint(this);
    };
    form.OnMouseDown = [this](TForm*, TMouseButton button, std::uint32_t shift, std::int32_t x, std::int32_t y,
                              platform::Point screen) { painter_.AreaMouseDown(button, shift, x, y, screen); };
    form.OnMouseUp = [this](TForm*, TMouseButton button, std::uint32_t shift, std::int32_t x, std::int32_t y,
                            platform::Point) { painter_.AreaMouseUp(button, shift, x, y); };
    form.OnMouseMove = [this](TForm*, std::uint32_t shift, std::int32_t x, std::int32_t y, platform::Point screen) {
        painter_.AreaMouseMove(shift, x, y, screen);
    };
    form.OnMouseWheel = [this](TForm*, std::uint32_t shift, std::int32_t delta, platform::Point pos, bool& handled) {
        painter_.FormMouseWheel(shift, delta, pos, handled);
    };
}

TDrawArea::~TDrawArea() {
    form_.OnPaint = nullptr;
    form_.OnMouseDown = nullptr;
    form_.OnMouseUp = nullptr;
    form_.OnMouseMove = nullptr;
    form_.OnMouseWheel = nullptr;
}

// ---- TPaint ---------------------------------------------------------------------------

EPaintError::EPaintError(std::shared_ptr<const TMyError> record)
    : Exception(record->Description), record_(std::move(record)) {}

namespace {
// The render timer's period, about 20 runs a second. Once SetOverlayTarget starts the timer, it
// runs until the painter goes.
constexpr std::int64_t kRenderIntervalMs = 50;

// A rounded rectangle as rows of boxes: a pixel belongs to it when its centre lies inside.
std::vector<TForm::Box> roundRectBoxes(std::int32_t w, std::int32_t h, std::int32_t diameter) {
    std::vector<TForm::Box> out;
    if (w <= 0 || h <= 0) return out;
    // The radius is capped at half of each side, so a large diameter gives a fully rounded end or
    // a circle.
    const double r = std::min({diameter / 2.0, w / 2.0, h / 2.0});
    const std::int32_t band = r > 0 ? static_cast<std::int32_t>(std::ceil(r)) : 0;
    auto inset = [r](std::int32_t y) {
        // The vertical distance from row y's centre to the corner circle's centre; rows at or
        // below that centre have no inset.
        const double dy = r - (y + 0.5);
        if (dy <= 0) return 0;
        // The number of columns cut from each side of the row. Example: w = h = 10 with diameter 4
        // gives insets 1 and 0 for rows 0 and 1, producing {1,0,9,1}, {0,1,10,2}, the middle band
        // {0,2,10,8} and the two bottom rows mirrored.
        return std::max(0, static_cast<std::int32_t>(std::ceil(r - std::sqrt(std::max(0.0, r * r - dy * dy)) - 0.5)));
    };
    auto addRow = [&](std::int32_t y, std::int32_t in) {
        // A row with the same inset as the box above extends that box instead of adding a new one.
        if (!out.empty() && out.back().Bottom == y && out.back().Left == in && out.back().Right == w - in) {
            out.back().Bottom = y + 1;
            return;
        }
        // A row inset past its middle has no pixels and is dropped.
        if (in * 2 < w) out.push_back({in, y, w - in, y + 1});
    };
    const std::int32_t top = std::min(band, h / 2);
    for (std::int32_t y = 0; y < top; ++y) addRow(y, inset(y));
    // The full-width middle band exists only when the corner bands leave rows between them.
    if (h - top > top) out.push_back({0, top, w, h - top});
    // The bottom rows use the top rows' insets mirrored.
    for (std::int32_t y = std::max(h - top, top); y < h; ++y) addRow(y, inset(h - 1 - y));
    return out;
}
}  // namespace

TPaint::TPaint(TForm* form, const std::string& backgroundName) : form_(form), name_(backgroundName) {
    EnsureGreatBitmap();
    if (!backgroundName.empty()) background_ = TMybitmap::CreateNamed(backgroundName);
    // The painter is the root element and paints itself; children inherit it through SetParent.
    SetSelfPainter(this);
    SetPainter(this);
    if (form_) {
        // When the form is freed first, FormGone drops everything that refers to it.
        form_->AddFreeNotification(this, [this](TForm*) { FormGone(); });
        drawArea_ = std::make_unique<TDrawArea>(*form_, *this);
        drawArea_->OnAfterPaint = [this](TDrawArea*) { Present(); };
        form_->SetCaption(form_->Owner().Title());
        // The form's earlier activate handlers are kept and called from FormActivate and
        // FormDeactivate.
        previousActivate_ = std::move(form_->OnActivate);
        previousDeactivate_ = std::move(form_->OnDeactivate);
        form_->OnActivate = [this](TForm* sender) { FormActivate(sender); };
        form_->OnDeactivate = [this](TForm* sender) { FormDeactivate(sender); };
        // The form has no frame to resize by and never erases, so it is fixed in size and
        // opaque as it stands.
        if (background_) form_->SetClientSize(background_->Width(), background_->Height());
        // The root element takes the form's client size.
        SetSize(form_->ClientWidth(), form_->ClientHeight());
        // Centred over the lobby's main form, or in the desktop's work area.
        const std::int32_t w = form_->Width(), h = form_->Height();
        std::int32_t left = 0, top = 0;
        // Without MyApplication, or when this form is the main form itself, the form is centred in
        // the work area.
        TForm* main = MyApplication ? MyApplication->MainForm : nullptr;
        if (main && main != form_) {
            left = main->Left() + (main->Width() - w) / 2;
            top = main->Top() + (main->Height() - h) / 2;
        } else {
            const platform::Rect work = form_->Owner().Windows().workArea();
            left = work.x + (work.w - w) / 2;
            top = work.y + (work.h - h) / 2;
        }
        form_->SetBounds(left, top, w, h);
    } else if (background_) {
        SetSize(background_->Width(), background_->Height());
    }
    // The painter starts visible.
    Show();
    if (MyApplication) {
        // Registered under this painter as key; the destructor removes both handlers by the same
        // key.
        MyApplication->AddActivateHandler(this, [this](TApplication* sender) { AppActivated(sender); });
        MyApplication->AddDeactivateHandler(this, [this](TApplication* sender) { AppDeactivated(sender); });
    }
    GreatBitmap->AddProgress(50);
}

TPaint::~TPaint() {
    // Stopping the render timer first means that no tick calls RenderPending while the painter is
    // being torn down.
    FreeObject(renderTimer_);
    renderTimer_ = nullptr;
    if (MyApplication) {
        MyApplication->RemoveActivateHandler(this);
        MyApplication->RemoveDeactivateHandler(this);
    }
    if (form_) {
        form_->OnActivate = nullptr;
        form_->OnDeactivate = nullptr;
        form_->RemoveFreeNotification(this);
        // The draw area goes before form_ is cleared, so its destructor can still reset the form's
        // callbacks.
        drawArea_.reset();
        form_ = nullptr;
    }
    // Elements still attached are let go while the painter is whole: they tell it what
    // they uncover, and it no longer has a window to tell.
    while (!Children().empty()) Children().back()->SetParent(nullptr);
    backBuffer_.reset();
    background_.reset();
}

void TPaint::FormGone() {
    // The form is gone: the draw area's callbacks pointed at it, the saved handlers belonged to
    // it, and any drag of it ends.
    drawArea_.reset();
    previousActivate_ = nullptr;
    previousDeactivate_ = nullptr;
    form_ = nullptr;
    dragX_ = dragY_ = -1;
}

void TPaint::EnsureBackBuffer() {
    if (backBuffer_) {
        // A painter without a background that was resized keeps what it drew.
        if (background_ || (backBuffer_->Width() == Width() && backBuffer_->Height() == Height())) return;
        auto next = std::make_unique<TPBitmap>();
        next->SetSize(Width(), Height());
        const std::int32_t w = std::min(Width(), backBuffer_->Width()), h = std::min(Height(), backBuffer_->Height());
        // Only the part both sizes share is kept, and the new area starts at zero.
        for (std::int32_t y = 0; y < h; ++y)
            std::memcpy(next->ScanLine(y), backBuffer_->ScanLine(y), std::size_t(std::max(w, 0)) * 4);
        backBuffer_ = std::move(next);
        return;
    }
    backBuffer_ = std::make_unique<TPBitmap>();
    // With a background, the buffer takes the background's size and starts as a copy of it, and
    // that size does not follow later resizes.
    if (background_) {
        backBuffer_->SetSize(background_->Width(), background_->Height());
        background_->DrawToPBitmap(*backBuffer_, 0, 0);
    } else {
        backBuffer_->SetSize(Width(), Height());
    }
}

TPBitmap* TPaint::BackBuffer() {
    EnsureBackBuffer();
    return backBuffer_.get();
}

void TPaint::InvalidateArea(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // Without a form there is nothing to repaint on screen, so the area is dropped.
    if (!form_) return;
    const TRect r{left, top, right, bottom};
    if (r.IsEmpty()) return;
    // Areas add up to one bounding rectangle until Present or RenderPending draws them. Example:
    // {0,0,10,10} and {50,50,60,60} give {0,0,60,60}.
    if (dirty_.IsEmpty())
        dirty_ = r;
    else
        dirty_ = {std::min(dirty_.Left, r.Left), std::min(dirty_.Top, r.Top), std::max(dirty_.Right, r.Right),
                  std::max(dirty_.Bottom, r.Bottom)};
    form_->Invalidate(left, top, right, bottom);
}

void TPaint::StartRenderTimer() {
    if (renderTimer_) return;
    renderTimer_ = new TMyTimer();
    renderTimer_->SetInterval(kRenderIntervalMs);
    renderTimer_->OnTimer = [this](TMyTimer*) { RenderPending(); };
    renderTimer_->SetEnabled(true);
}

void TPaint::RenderPending() {
    if (dirty_.IsEmpty()) return;
    CallGuard guard(*this);
    // Redraws the pending area into the back buffer from the timer, between form paints.
    PaintTree(dirty_);
    dirty_ = {};
}

void TPaint::Update() {
    if (form_) form_->Update();
}

void TPaint::AreaPaint(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // A form paint replaces the pending area with exactly the area the form asks for.
    dirty_ = {left, top, right, bottom};
    PaintTree(dirty_);
}

void TPaint::Present() {
    try {
        // The window shape is worked out again only while shapeChanged_ is set.
        if (shapeChanged_ && form_) {
            // Hosted windows cut holes; elements met after them fill them again.
            TRegion region(TRect{0, 0, Width(), Height()});
            bool holeCut = false;
            CollectWindowRegion(holeCut, region);
            // With no hosted window, the whole client area is content.
            if (holeCut) {
                std::vector<TForm::Box> parts;
                parts.reserve(region.Rects().size());
                for (const TRect& r : region.Rects()) parts.push_back({r.Left, r.Top, r.Right, r.Bottom});
                form_->SetContentShape(parts);
            } else {
                form_->ClearContentShape();
            }
            shapeChanged_ = false;
        }
        // Only the pending area is copied from the back buffer to the screen.
        if (!dirty_.IsEmpty() && form_) {
            EnsureBackBuffer();
            form_->Present(backBuffer_->Storage(), static_cast<std::int32_t>(backBuffer_->Stride() / 4), dirty_.Left,
                           dirty_.Top, dirty_.Right, dirty_.Bottom);
        }
    } catch (const std::exception& e) {
        // Any std::exception is rethrown as EPaintError, carrying a captured stack, the message,
        // the painter's name and the form's size.
        auto record = std::make_shared<TMyError>();
        record->CaptureStack();
        record->Description = e.what();
        record->AddParameter("Painter.Name", name_);
        record->AddParameter("Painter.Form.Width", std::to_string(form_ ? form_->ClientWidth() : 0));
        record->AddParameter("Painter.Form.Height", std::to_string(form_ ? form_->ClientHeight() : 0));
        throw EPaintError(std::move(record));
    }
    // Cleared only after success, so a failed present keeps the area pending.
    dirty_ = {};
}

void TPaint::SetRoundCorners(std::int32_t diameter) {
    if (!form_) return;
    // Builds the boxes for the form's outer size; nothing happens without a form.
    roundCorners_ = roundRectBoxes(form_->Width(), form_->Height(), diameter);
    form_->SetOutline(roundCorners_);
}

void TPaint::Paint(const TRect& rect) {
    TMygfx::Paint(rect);
    EnsureBackBuffer();
    // Without a background, the back buffer keeps whatever was drawn before, and elements paint
    // over it.
    if (!background_) return;
    const TRect r = IntersectRect(rect, {0, 0, background_->Width(), background_->Height()});
    // The background is copied under the painted area first, so the children that PaintTree draws
    // next land on a clean base.
    if (!r.IsEmpty()) background_->CopyRectToPBitmap(r.Left, r.Top, r.Right, r.Bottom, *backBuffer_, r.Left, r.Top);
}

void TPaint::DrawOverlay(TMyImage* target, TShrinkRect& overlay) {
    // The painter's overlays scale what is on screen, namely the back buffer itself.
    EnsureBackBuffer();
    shrinkInto(backBuffer_->ScanLine0(), backBuffer_->Stride(), backBuffer_->Width(), backBuffer_->Height(), target,
               overlay);
}

void TPaint::MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled) {
    // The painter's own hooks run last in the dispatch and only when no element has taken the
    // event.
    if (!handled && OnMouseMove) OnMouseMove(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

void TPaint::MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled) {
    if (!handled && OnMouseDown) OnMouseDown(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

void TPaint::MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                     std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    if (!handled && OnMouseUp) OnMouseUp(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

void TPaint::MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                        std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                        bool& handled) {
    if (!handled && OnMouseWheel) OnMouseWheel(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

bool TPaint::Dispatch(TShiftState shift, std::int32_t wheelSteps, std::int32_t x, std::int32_t y, bool& handled,
                      TMouseEventKind kind) {
    // Any handler may close the window or free the painter; the painter stays whole until
    // the dispatch is over and is then not looked at again.
    Lock();
    (void)DispatchMouse(this, shift, wheelSteps, x, y, handled, kind);
    // Callers stop at once when this is false, without touching the painter again.
    return !Unlock();
}

void TPaint::AreaMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y,
                           platform::Point screen) {
    bool handled = false;
    if (!Dispatch(shift, 0, x, y, handled, TMouseEventKind::Down)) return;
    // A window drag starts on an unhandled left press strictly inside the form's bounds while the
    // form is visible; x = 0 or y = 0 does not start one.
    if (!handled && button == TMouseButton::mbLeft && dragX_ == -1 && form_ && 0 < x && x < form_->Width() && 0 < y &&
        y < form_->Height() && form_->Visible()) {
        dragX_ = x;
        dragY_ = y;
        // The screen point and the form position at the press; later moves are measured from them.
        dragScreen_ = screen;
        dragFormLeft_ = form_->Left();
        dragFormTop_ = form_->Top();
    } else {
        // Any other press ends a drag in progress.
        dragX_ = dragY_ = -1;
    }
}

void TPaint::AreaMouseUp(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
    switch (button) {
        // The released button is added to shift, so elements can tell which one went up.
        case TMouseButton::mbLeft: shift |= ssLeft; break;
        case TMouseButton::mbRight: shift |= ssRight; break;
        case TMouseButton::mbMiddle: shift |= ssMiddle; break;
    }
    bool handled = false;
    (void)Dispatch(shift, 0, x, y, handled, TMouseEventKind::Up);
}

void TPaint::AreaMouseMove(TShiftState shift, std::int32_t x, std::int32_t y, platform::Point screen) {
    bool handled = false;
    if (!Dispatch(shift, 0, x, y, handled, TMouseEventKind::Move)) return;
    // A move with the left button up ends any drag.
    if (!(shift & ssLeft)) {
        dragX_ = dragY_ = -1;
        return;
    }
    if (handled || dragX_ == -1) return;
    // A form that went from the screen (or away) under the drag ends it.
    if (!form_ || !form_->Visible()) {
        dragX_ = dragY_ = -1;
        return;
    }
    // Example: a press at screen (500,300) with the form at (400,250), followed by a move to
    // (520,310), puts the form at (420,260).
    form_->SetBounds(dragFormLeft_ + (screen.x - dragScreen_.x), dragFormTop_ + (screen.y - dragScreen_.y),
                     form_->Width(), form_->Height());
}

void TPaint::FormMouseWheel(TShiftState shift, std::int32_t wheelDelta, platform::Point mousePos, bool& handled) {
    // The form's wheel event is always marked handled; what the elements do with it is tracked
    // separately in claimed.
    handled = true;
    if (!form_) return;
    // One step per 120 units of delta, truncated: -240 gives -2 and 60 gives 0. The screen
    // position becomes relative to the form.
    bool claimed = false;
    (void)Dispatch(shift, wheelDelta / 120, mousePos.x - form_->Left(), mousePos.y - form_->Top(), claimed,
                   TMouseEventKind::Wheel);
}

void TPaint::FormActivate(TForm* sender) {
    if (previousActivate_) previousActivate_(sender);
}

void TPaint::FormDeactivate(TForm* sender) {
    CallGuard guard(*this);
    // Ends a drag and lets the elements see the mouse leave.
    AreaMouseMove(0, -1, -1, {-1, -1});
    // When the move led to a release being requested, the saved handler is not called.
    if (ReleaseRequested()) return;
    if (previousDeactivate_) previousDeactivate_(sender);
}

void TPaint::AppActivated(TApplication*) {
    // When the application comes to the front, the form's own activate handler, which the
    // constructor set to FormActivate, is fired if the form is visible.
    if (form_ && form_->Visible() && form_->OnActivate) form_->OnActivate(form_);
}

void TPaint::AppDeactivated(TApplication*) {
    if (form_ && form_->Visible() && form_->OnDeactivate) form_->OnDeactivate(form_);
}

// ---- TMyAbstractImage -------------------------------------------------------------------

void TMyAbstractImage::SetMasked(bool flag) {
    TMybitmap* b = Bitmap();
    // Masking is possible only when the bitmap has a mask.
    Masked = flag && b && b->Mask();
}

void TMyAbstractImage::SetAlphaLevel(TAlphaLevel level) {
    AlphaLevelField = level;
    // Blended draws need the table.
    EnsureGreatBitmap().BuildBlendTable();
}

void TMyAbstractImage::Paint(const TRect& rect) {
    TMygfx::Paint(rect);
    TMybitmap* b = Bitmap();
    if (!b || !Painter()) return;
    TPBitmap* dest = Painter()->BackBuffer();
    if (!dest) return;
    // An element larger than its bitmap (a frame list whose later frames are smaller)
    // draws the bitmap's part only.
    const TRect src = IntersectRect({rect.Left - OriginX(), rect.Top - OriginY(), rect.Right - OriginX(),
                                     rect.Bottom - OriginY()},
                                    {0, 0, b->Width(), b->Height()});
    if (src.IsEmpty()) return;
    // The destination is the clipped corner back in absolute coordinates.
    const std::int32_t x = src.Left + OriginX(), y = src.Top + OriginY();
    // Modes are tried in order: masked, then blended at AlphaLevelField, then colour-keyed, then a
    // plain copy.
    if (Masked) {
        b->EnsureLoaded();
        // The mask is faded to the image's alpha level before the masked draw; level 0 draws it at
        // full strength.
        if (b->Mask()) b->Mask()->SetLevel(AlphaLevelField);
        b->AlphaRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y);
    } else if (AlphaLevelField != 0) {
        b->BlendRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y, AlphaLevelField);
    } else if (Transparent) {
        b->KeyedRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y);
    } else {
        b->CopyRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y);
    }
}

void TMyAbstractImage::DrawRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t bottom, TMybitmap& dest,
                                  std::int32_t x, std::int32_t y) {
    TMybitmap* b = Bitmap();
    if (!b) return;
    const TRect src = IntersectRect({l, t, r, bottom}, {0, 0, b->Width(), b->Height()});
    if (src.IsEmpty()) return;
    // The destination moves by as much as the source was cut at the left and top: l = -5 gives
    // src.Left 0 and adds 5 to x.
    x += src.Left - l;
    y += src.Top - t;
    if (Masked) {
        b->EnsureLoaded();
        if (b->Mask()) b->Mask()->SetLevel(AlphaLevelField);
        b->AlphaRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else if (AlphaLevelField != 0) {
        b->BlendRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y, AlphaLevelField);
    } else if (Transparent) {
        b->KeyedRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else {
        b->CopyRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    }
}

void TMyAbstractImage::DrawOverlay(TMyImage* target, TShrinkRect& overlay) {
    TMybitmap* b = Bitmap();
    if (!b) return;
    b->EnsureLoaded();
    // Scales from the bitmap's own pixels, which are tightly packed.
    shrinkInto(reinterpret_cast<const std::uint8_t*>(b->Pixels()), std::ptrdiff_t(b->Width()) * 4, b->Width(),
               b->Height(), target, overlay);
}

// ---- TMyImage ---------------------------------------------------------------------------

TMyImage::TMyImage(TMygfx* parent, BitmapRef bitmap, const std::string& name) : name_(lowerCase(name)) {
    // The image holds the bitmap; with a parent, it joins the tree before taking the bitmap's
    // size.
    HoldBitmap(std::move(bitmap));
    if (parent) SetParent(parent);
    if (TMybitmap* b = Bitmap()) {
        Masked = b->Mask() != nullptr;
        SetSize(b->Width(), b->Height());
    }
}

BitmapRef TMyImage::NamedBitmap(const std::string& name) {
    // A picture already registered under the lowered name is shared instead of being loaded twice.
    if (TMybitmap* b = EnsureGreatBitmap().FindNamed(lowerCase(name))) return BitmapRef::Share(b);
    return TMybitmap::CreateNamed(name);
}

TMyImage* TMyImage::Create(TMygfx* parent, std::int32_t width, std::int32_t height) {
    return new TMyImage(parent, TMybitmap::Create(width, height), {});
}

TMyImage* TMyImage::CreateNamed(TMygfx* parent, const std::string& name) {
    auto* image = new TMyImage(parent, NamedBitmap(name), name);
    GreatBitmap->AddProgress(1);
    return image;
}

TMyImage* TMyImage::CreateForGame(TMygfx* parent, const std::string& name, std::int32_t gameId) {
    // Example: game 7 and name "back" load "7_back".
    return CreateNamed(parent, std::to_string(gameId) + "_" + name);
}

TMyImage* TMyImage::CreateCached(TMygfx* parent, const std::string& prefix, const std::string& name,
                                 const TRenderHandler& handler, std::intptr_t argument) {
    // The image exists before rendering, so it can be the handler's sender.
    auto* image = new TMyImage(parent, BitmapRef{}, {});
    try {
        const std::string key = RenderCached(image, prefix, name, handler, argument);
        TMybitmap* known = EnsureGreatBitmap().FindNamed(key);
        image->HoldBitmap(known ? BitmapRef::Share(known) : TMybitmap::CreateNamed(key));
        image->name_ = lowerCase(key);
        image->Masked = image->Bitmap()->Mask() != nullptr;
        image->SetSize(image->Bitmap()->Width(), image->Bitmap()->Height());
        GreatBitmap->AddProgress(1);
    } catch (...) {
        image->Release();
        throw;
    }
    return image;
}

TMyImage* TMyImage::CreateFromBitmap(TMygfx* parent, TMybitmap* bitmap, bool copy) {
    BitmapRef shown;
    if (bitmap && copy) {
        shown = TMybitmap::CreateCopy(*bitmap);
        // The copy is made without its mask.
        shown->SetMask(nullptr);
    } else {
        // Without copy, or with a null bitmap, the image shares the given bitmap as it is.
        shown = BitmapRef::Share(bitmap);
    }
    return new TMyImage(parent, std::move(shown), {});
}

void TMyImage::MakeUnique() {
    // After this, drawing into the bitmap no longer changes other holders of the old one.
    if (TMybitmap* b = Bitmap()) HoldBitmap(TMybitmap::CreateCopy(*b));
}

void TMyImage::StretchDrawTo(const TRect& sourceRect, const TRect& destRect, TMybitmap& dest) {
    // Transparent makes the shrink leave all-zero pixels out of the averages.
    if (TMybitmap* b = Bitmap()) b->StretchDrawTo(sourceRect, destRect, dest, Transparent);
}

void TMyImage::DrawTo(const TRect& rect, TMybitmap& dest) {
    TMybitmap* b = Bitmap();
    if (!b) return;
    const TRect src = IntersectRect({rect.Left - OriginX(), rect.Top - OriginY(), rect.Right - OriginX(),
                                     rect.Bottom - OriginY()},
                                    {0, 0, b->Width(), b->Height()});
    if (src.IsEmpty()) return;
    // The same placement as in Paint: the clipped source corner back in absolute coordinates.
    const std::int32_t x = rect.Left + (src.Left - (rect.Left - OriginX()));
    const std::int32_t y = rect.Top + (src.Top - (rect.Top - OriginY()));
    // The same mode order as in Paint, with the kernel variants for an opaque destination; the
    // plain copy has no such variant.
    if (Masked) {
        b->EnsureLoaded();
        if (b->Mask()) b->Mask()->SetLevel(AlphaLevelField);
        b->AlphaRectOntoOpaque(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else if (AlphaLevelField != 0) {
        b->BlendRectOntoOpaque(src.Left, src.Top, src.Right, src.Bottom, dest, x, y, AlphaLevelField);
    } else if (Transparent) {
        b->KeyedRectOntoOpaque(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else {
        b->CopyRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    }
}

void TMyImage::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t x, std::int32_t y,
                         std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    if (!IsShowing() || handled) return;
    // Inside, OnMouseMove gets local coordinates; outside, OnMouseMoveOutside gets absolute ones.
    if (inside) {
        if (OnMouseMove) OnMouseMove(this, localX, localY, handled);
    } else if (OnMouseMoveOutside) {
        OnMouseMoveOutside(this, x, y, handled);
    }
}

void TMyImage::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    // Only presses with the left button held count.
    if (!IsShowing() || !(shift & ssLeft)) return;
    if (inside) {
        if (OnClick && !handled) OnClick(this, localX, localY, handled);
    } else if (OnClickOutside) {
        OnClickOutside(this, localX, localY, handled);
    }
}

// ---- The render cache ---------------------------------------------------------------------

namespace {
TMypack& renderCachePack(const std::string& prefix) {
    // Example: prefix "x" opens "Datax.pac" in AppFolder.
    const std::string file = AppFolder + "Data" + prefix + ".pac";
    try {
        return Mypacks().GetPack(file, prefix);
    } catch (const PackError&) {
        // The cache is the program's own and can be drawn again: one that does not read
        // back (a foreign or damaged file) is started afresh rather than ending the program.
        std::remove(file.c_str());
        return Mypacks().GetPack(file, prefix);
    }
}
}  // namespace

std::string RenderCached(TMygfx* sender, const std::string& prefix, const std::string& name,
                         const TRenderHandler& handler, std::intptr_t argument) {
    const std::string key = prefix + "_" + name;
    TMypack& pack = renderCachePack(prefix);
    // An entry already in the packs is reused without calling the handler.
    if (Mypacks().IndexOf(key + ".r32") >= 0) return key;
    // The handler draws at the layer's own depth, whatever the screen is at.
    const int bits = PixelBits, bytes = PixelBytes;
    // The depth is forced for the handler's run and restored on both the normal and the throwing
    // path.
    PixelBits = 32;
    PixelBytes = 4;
    BitmapRef picture;
    try {
        // A null handler or a null result saves nothing, and the key is still returned.
        if (handler) picture = handler(sender, argument);
    } catch (...) {
        PixelBits = bits;
        PixelBytes = bytes;
        throw;
    }
    PixelBits = bits;
    PixelBytes = bytes;
    if (picture) SaveBitmapToPack(*picture, pack, name);
    return key;
}

// ---- TMybitmaplist ------------------------------------------------------------------------

void ReleaseBitmapList(TMybitmaplist* list) {
    if (list && --list->refCount_ <= 0) delete list;
}

TMybitmap* TMybitmaplist::Get(std::int32_t index) const {
    // An index out of range gives null.
    if (index < 0 || index >= Count()) return nullptr;
    return frames_[static_cast<std::size_t>(index)].get();
}

void TMybitmaplist::Replace(std::int32_t index, BitmapRef bitmap) {
    // An index out of range is ignored.
    if (index < 0 || index >= Count()) return;
    frames_[static_cast<std::size_t>(index)] = std::move(bitmap);
}

TMybitmap* TMybitmaplist::AddNamed(const std::string& name) {
    // A registered picture of that name is shared instead of being loaded again.
    TMybitmap* known = EnsureGreatBitmap().FindNamed(name);
    frames_.push_back(known ? BitmapRef::Share(known) : TMybitmap::CreateNamed(name));
    GreatBitmap->AddProgress(1);
    return frames_.back().get();
}

TFrameRange TMybitmaplist::AddSequence(const std::string& base) {
    TFrameRange range;
    // First is the 1-based number of the first frame this call adds.
    range.First = Count() + 1;
    std::size_t digits = 0;
    // The padding is learnt from frame 1: base + "1" is tried, then "01", up to "00001", and the
    // first name a pack holds fixes the digit count. With none found, nothing is added.
    for (std::size_t d = 1; d <= 5 && !digits; ++d)
        if (GfxExists(base + std::string(d - 1, '0') + "1")) digits = d;
    if (digits) {
        // Frames are added in order up to the first missing number: with "walk01" to "walk03" in
        // the packs, three frames are added. Numbers wider than the padding are written in full.
        for (std::int32_t n = 1;; ++n) {
            std::string number = std::to_string(n);
            if (number.size() < digits) number.insert(0, digits - number.size(), '0');
            const std::string picture = base + number;
            if (!GfxExists(picture)) break;
            frames_.push_back(TMybitmap::CreateNamed(picture));
            ++range.Added;
        }
    }
    // Count is the list's total after the additions.
    range.Count = Count();
    return range;
}

// ---- TMyimagelist -------------------------------------------------------------------------

TMyimagelist::TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top) : frames_(TMybitmaplist::Create()) {
    SetPosition(left, top);
    if (parent) SetParent(parent);
}

TMyimagelist::TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source)
    : frames_(source.frames_) {
    // The frames are shared with source, so this list takes its own reference, which the
    // destructor releases.
    frames_->AddRef();
    Masked = source.Masked;
    Transparent = source.Transparent;
    if (Width() == 0 && frames_->Count() > 0) SetSize(frames_->Get(0)->Width(), frames_->Get(0)->Height());
    SetPosition(left, top);
    if (parent) SetParent(parent);
}

TMyimagelist::~TMyimagelist() {
    FreeObject(timer_);
    ReleaseBitmapList(frames_);
}

TMyimagelist* TMyimagelist::Create(TMygfx* parent, std::int32_t left, std::int32_t top) {
    return new TMyimagelist(parent, left, top);
}

TMyimagelist* TMyimagelist::CreateShared(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source) {
    return new TMyimagelist(parent, left, top, source);
}

void TMyimagelist::Added() {
    // The first frame sizes the element and decides masking, and only while the element has no
    // width.
    if (Width() != 0 || frames_->Count() == 0) return;
    TMybitmap* first = frames_->Get(0);
    SetSize(first->Width(), first->Height());
    Masked = first->Mask() != nullptr;
}

void TMyimagelist::AddFrame(TMybitmap* bitmap) {
    frames_->Add(BitmapRef::Share(bitmap));
    Added();
}

TMybitmap* TMyimagelist::AddFrameNamed(const std::string& name) {
    TMybitmap* b = frames_->AddNamed(name);
    Added();
    return b;
}

TFrameRange TMyimagelist::AddSequence(const std::string& base) {
    const TFrameRange range = frames_->AddSequence(base);
    Added();
    return range;
}

TMybitmap* TMyimagelist::AddCachedFrame(const std::string& prefix, const std::string& name,
                                        const TRenderHandler& handler, std::intptr_t argument) {
    return AddFrameNamed(RenderCached(this, prefix, name, handler, argument));
}

TMybitmap* TMyimagelist::AddBlankFrame() {
    // A blank frame of the element's size, masked when the list is.
    BitmapRef frame = TMybitmap::Create(Width(), Height());
    if (Masked) frame->AddEmptyMask();
    TMybitmap* b = frame.get();
    frames_->Add(std::move(frame));
    Added();
    return b;
}

void TMyimagelist::ReplaceFrame(std::int32_t index, BitmapRef bitmap) {
    frames_->Replace(index, std::move(bitmap));
    // currentFrame_ counts frames from 1, so index i is frame i + 1; replacing the frame on screen
    // repaints it.
    if (index == currentFrame_ - 1 && IsShowing() && Painter()) InvalidateLocal(ClipRect());
}

void TMyimagelist::ShowFrame(std::int32_t n) {
    // Frame 0 shows nothing, and numbers past the list are ignored.
    if (n < 0 || n > FrameCount() || n == currentFrame_) return;
    currentFrame_ = n;
    if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
}

void TMyimagelist::StartTimer() {
    if (!timer_) {
        timer_ = new TMyTimer();
        // OnTimerCount passes how many intervals went by, so a late tick catches up.
        timer_->OnTimerCount = [this](TMyTimer* sender, std::int32_t ticks) { AnimationTick(sender, ticks); };
    }
    timer_->SetInterval(FrameInterval);
    timer_->SetEnabled(true);
}

void TMyimagelist::Animate(std::int32_t first, std::int32_t last, std::int32_t loops) {
    const std::int32_t count = FrameCount();
    // Animating an empty list ends the program.
    if (count == 0) platform::FatalExit("error", "No frames!");
    StopAnimation();
    // A 0 for either end plays the whole list. Example with 10 frames: (0,5) plays 1 to 10, (3,20)
    // plays 3 to 10, and (8,4) shows frame 8 alone.
    if (first == 0 || last == 0) {
        first = 1;
        last = count;
    }
    // Frames the list does not have are not played, and a range that runs backwards
    // plays its first frame alone: the stepping below must always come round.
    first = std::clamp(first, 1, count);
    last = std::clamp(last, 1, count);
    if (last < first) last = first;
    first_ = first;
    last_ = last;
    // A loops_ of 0 plays forever; n plays the range n times.
    loops_ = loops;
    StartTimer();
    ShowFrame(first_);
}

void TMyimagelist::FadeIn(std::int32_t frame) {
    ShowFrame(frame);
    StopAnimation();
    first_ = frame;
    // last_ = -2 marks a fade, which AnimationTick and FinishAnimation handle separately.
    last_ = -2;
    loops_ = 1;
    StartTimer();
    // The fade starts at alpha level 1 and rises with each tick.
    SetAlphaLevel(1);
    if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
}

void TMyimagelist::StopAnimation() {
    if (timer_) timer_->SetEnabled(false);
}

bool TMyimagelist::IsAnimating() const { return timer_ && timer_->GetEnabled(); }

void TMyimagelist::EndAnimation() {
    CallGuard guard(*this);
    if (OnAnimationEnd) OnAnimationEnd(this);
}

void TMyimagelist::AnimationTick(TMyTimer*, std::int32_t ticks) {
    if (last_ == -2) {
        // Ticks add up: a tick that reports 3 intervals raises the level by 3.
        const std::int32_t level = AlphaLevelField + ticks;
        // At 32 or more the fade ends at alpha 0, which Paint draws without blending.
        if (level >= 32) {
            --loops_;
            timer_->SetEnabled(false);
            SetAlphaLevel(0);
            // The last step to full opacity is drawn too.
            if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
            EndAnimation();
            return;
        }
        SetAlphaLevel(level);
        if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
        return;
    }
    // Example of the endless case: frames 3 to 6 (length 4), at frame 5 with 7 ticks, give 12,
    // which wraps to 3 + 9 % 4 = 4.
    const std::int32_t length = last_ - first_ + 1;
    std::int64_t n = std::int64_t(currentFrame_) + ticks;
    while (n > last_) {
        if (loops_ == 0) {
            // Endless: however long the stall, one step lands in the range.
            n = first_ + (n - first_) % length;
            break;
        }
        // Each pass beyond last_ uses one loop. When the last loop is used, the animation stops on
        // the last frame and OnAnimationEnd fires.
        if (--loops_ == 0) {
            timer_->SetEnabled(false);
            ShowFrame(last_);
            EndAnimation();
            return;
        }
        // Example with 2 loops over frames 3..6: from frame 6, one tick gives 7, loops drop to 1
        // and play resumes at 3.
        n -= length;
    }
    ShowFrame(static_cast<std::int32_t>(n));
}

void TMyimagelist::FinishAnimation() {
    // Only a running animation is finished; otherwise the end hook is not called.
    if (!IsAnimating()) return;
    timer_->SetEnabled(false);
    if (last_ == -2) {
        // A fade finished early ends fully opaque, as it would have.
        SetAlphaLevel(0);
        if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
    } else {
        ShowFrame(last_);
    }
    EndAnimation();
}

bool TMyimagelist::IsTransparentAt(std::int32_t x, std::int32_t y) const {
    TMybitmap* b = Bitmap();
    // With no current bitmap, the point counts as transparent.
    return !b || b->IsTransparentAt(x, y);
}

bool TMyimagelist::InsideFrame(bool inside, std::int32_t localX, std::int32_t localY) const {
    // With PixelHitTest set, a transparent pixel under the mouse counts as outside.
    return inside && !(PixelHitTest && IsTransparentAt(localX, localY));
}

void TMyimagelist::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    const bool in = InsideFrame(inside, localX, localY);
    if (!IsShowing() || currentFrame_ == 0) return;
    // OnMouseEnter fires once per entry: while the mouse stays inside after a handled entry, the
    // event is claimed without another call.
    if (!handled && OnMouseEnter && in) {
        if (entered_) {
            handled = true;
            return;
        }
        OnMouseEnter(this, localX, localY, handled);
        if (handled) entered_ = true;
    } else if (entered_) {
        entered_ = false;
        if (OnMouseLeave) OnMouseLeave(this);
    }
}

void TMyimagelist::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    const bool in = InsideFrame(inside, localX, localY);
    // Only a left press on a shown frame, inside and not yet handled, reaches OnClick.
    if (OnClick && in && !handled && IsShowing() && currentFrame_ > 0 && (shift & ssLeft))
        OnClick(this, localX, localY, handled);
}

// ---- TMygfxControl --------------------------------------------------------------------------

TMygfxControl::TMygfxControl(TPaint* painter) {
    SetPainter(painter);
    // The control gets a child view above the form's content when its painter has a form.
    if (painter && painter->Form()) window_ = painter->Form()->CreateChildView(platform::ChildLayer::OverContent);
}

TMygfxControl::~TMygfxControl() = default;

void TMygfxControl::PlaceWindow() {
    // The view sits at the element's absolute origin, with the element's size.
    if (window_) window_->setBounds({OriginX(), OriginY(), Width(), Height()});
}

void TMygfxControl::ShowHook() {
    TMygfx::ShowHook();
    if (window_) window_->setVisible(true);
}

void TMygfxControl::HideHook() {
    TMygfx::HideHook();
    if (window_) window_->setVisible(false);
}

void TMygfxControl::UpdateBounds() {
    // Every move and resize, the element's own or an ancestor's, comes through here: the
    // view stays where the element is.
    TMygfx::UpdateBounds();
    PlaceWindow();
}

void TMygfxControl::AddOverlay(std::unique_ptr<TShrinkRect> overlay) {
    TMyImage* target = OverlayTarget();
    // Without a target image, this is an ordinary overlay.
    if (!target || !overlay) {
        TMygfx::AddOverlay(std::move(overlay));
        return;
    }
    const TRect dest = overlay->DestRect;
    // Otherwise the control moves into the target image: it becomes the image's child at the
    // overlay's destination, and its view moves to the window of the form that the target's
    // painter owns.
    SetParent(target);
    SetSize(dest.Width(), dest.Height());
    SetPosition(dest.Left, dest.Top);
    auto* painter = dynamic_cast<TPaint*>(target->Painter());
    if (window_ && painter && painter->Form()) window_->setParent(painter->Form()->Window());
    PlaceWindow();
}

// ---- TMygfxContainer ------------------------------------------------------------------------

void TMygfxContainer::PlaceControl() {
    if (control_) control_->setBounds({OriginX(), OriginY(), Width(), Height()});
}

void TMygfxContainer::SetControl(platform::ChildView* control) {
    control_ = control;
    if (!control_) return;
    // The hosted view goes behind the form's other views, is placed and shown to match the
    // element, and the window shape is worked out again.
    control_->sendToBack();
    PlaceControl();
    control_->setVisible(IsShowing());
    ShapeChanged();
}

// The view sits at the element's absolute position, where its hole is cut, also when the
// container lies inside another element: every move and resize, its own or an ancestor's,
// comes through here.
void TMygfxContainer::UpdateBounds() {
    TMygfx::UpdateBounds();
    PlaceControl();
}

void TMygfxContainer::ShowHook() {
    TMygfx::ShowHook();
    if (control_) control_->setVisible(true);
}

void TMygfxContainer::HideHook() {
    TMygfx::HideHook();
    if (control_) control_->setVisible(false);
}

void TMygfxContainer::ShapeWindowRegion(bool& holeCut, TRegion& region) {
    // A hosted view always cuts a hole: at the view's bounds when a view is set, and at the
    // element's area otherwise; elements later in the walk fill their part back.
    holeCut = true;
    if (control_) {
        const platform::Rect b = control_->bounds();
        region.Subtract({b.x, b.y, b.x + b.w, b.y + b.h});
    } else {
        region.Subtract({OriginX(), OriginY(), OriginX() + Width(), OriginY() + Height()});
    }
}

// ---- Display mode and start-up ----------------------------------------------------------------

std::string AppFolder;

bool ScreenTooSmall(std::int32_t width, std::int32_t height) {
    if (!Application) return false;
    const platform::Size screen = Application->Windows().screenSize();
    // True when either side of the screen is smaller than asked; false without an application.
    return screen.w < width || screen.h < height;
}

bool SetDisplayMode(std::int32_t width, std::int32_t height) {
    EnsureGreatBitmap();
    if (!Application) return false;
    // Colour depths are tried from 15 bits up, and the first mode the window system accepts wins.
    for (const int bits : {15, 16, 24, 32})
        if (Application->Windows().setDisplayMode({width, height, bits})) {
            GreatBitmap->DetectPixelFormat();
            return true;
        }
    return false;
}

void RestoreDisplayMode() {
    if (Application) Application->Windows().restoreDisplayMode();
}

void InitGraphics(platform::WindowSystem& windows) {
    // Starting the layer a second time throws.
    if (Application) throw Exception("The graphics layer is started already in InitGraphics");
    // AppFolder is set first, because render caches build their pack paths from it.
    AppFolder = ExeFolder();
    EnsureFonts();
    Application = new TApplication(windows);
    // MyApplication wraps Application, which must exist first.
    MyApplication = new TMyApplication(*Application);
}

void DoneGraphics() {
    // Torn down in the reverse order of InitGraphics.
    delete MyApplication;
    MyApplication = nullptr;
    delete Application;
    Application = nullptr;
}
