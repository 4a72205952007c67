/*
 * Implements the software picture layer: TMybitmap pictures read lazily from a pack entry or a
 * plain file, their optional 33-level alpha planes (TMymask), reference-counted BitmapRef handles,
 * the TPBitmap back buffer, and the TGreatBitmap registry that holds the shared tables, a scratch
 * buffer and a purge timer. A named picture is opened by reading only its size and is registered
 * under a lower-case name. EnsureLoaded reads its pixels and plane on first use, and the purge
 * timer later drops the pixels of named pictures that sat idle long enough, so the next use reads
 * them again. Drawing calls go through Blit, which loads the source, checks the source rectangle,
 * clips to the destination and hands offset row pointers to a kernel from the shared set.
 * ShrinkPixels averages groups of source pixels for scaled copies, and PictureBody writes pixels
 * and then plane in the layout EnsureLoaded reads.
 */
#include "gfx/MyGfxBitmap.h"
#include "core/Exception.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/MyGfxDetail.h"
#include "platform/SystemMessage.h"
#include "platform/SystemMessage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <set>
#include <sys/stat.h>

// Drawing depth in bits and in bytes per pixel; DetectPixelFormat sets them to 32 and 4, the same
// values they start with.
int PixelBits = 32;
int PixelBytes = 4;
// The single registry, made on first need by EnsureGreatBitmap; ScratchBody, OpenNamed and
// CreateNamed dereference it directly and rely on a TMybitmap constructor having run first.
TGreatBitmap* GreatBitmap = nullptr;

namespace MyGfxDetail {

// The purge timer fires every 20000 ms.
constexpr std::int64_t kPurgeIntervalMs = 20000;
// Compared in PurgeUnusedAt against the idle time in whole seconds, counted within one day.
constexpr std::int64_t kIdleSecondsBeforePurge = 20000;
std::int64_t nowMs() { return GetMilliseconds(); }

// ASCII-only lower-casing: bytes outside A-Z, non-ASCII ones included, pass unchanged, so registry
// keys for one name written in different case meet.
std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// ASCII case-insensitive equality; strings of different length differ at once, so 'Gfx' matches
// 'gfx' but 'gfx' does not match 'gfx '.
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

// Adds the extension only when the name has no dot anywhere, so 'hero' becomes 'hero.r32' while
// 'hero.png' and 'dir.v2/hero' stay as they are.
std::string withExtension(const std::string& name, const char* ext) {
    return name.find('.') == std::string::npos ? name + ext : name;
}

// A picture or font named by the layout or the program may also lie as a plain file
// below the current folder. Its name is matched case-insensitively folder by folder and
// may not leave that folder.
std::string findPlainFile(const std::string& name) {
    // Empty names, absolute paths and any backslash are refused before the walk starts.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return {};
    std::string path = ".";
    std::size_t start = 0;
    // Resolves one path part per pass. Empty parts and '.' parts are skipped, so 'a//b' and './a'
    // resolve like 'a/b' and 'a'.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        // Any '..' part refuses the whole name, so the result stays below the current folder.
        if (part == "..") return {};
        const std::string exact = path + "/" + part;
        struct stat st {};
        // The exact spelling is tried first with stat. Only when that fails is the folder scanned
        // for the first entry, in readdir order, whose name matches ignoring case: for
        // 'Gfx/Hero.r32' beside a folder 'gfx', stat of './Gfx' fails and the scan picks './gfx'.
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
        // The last part ends the walk. The test sits after the part is resolved, so the final
        // component is matched too.
        if (end == name.size()) break;
    }
    struct stat st {};
    // Only a regular file counts; a name that resolves to a folder gives the empty path.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path;
}

// A pack entry wins over a plain file of the same name; the file search runs only when the pack
// index has no entry.
EntrySource locate(const std::string& name) {
    const std::int32_t index = Mypacks().IndexOf(name);
    if (index >= 0) return {index, {}};
    return {-1, findPlainFile(name)};
}

// The body of the entry (what follows the width and height words) into scratch, and
// the width and height: from the pack, or from the file's first two words.
std::span<const std::uint8_t> readBody(const EntrySource& at, TMymem& scratch, std::int32_t& width,
                                       std::int32_t& height) {
    // The shared scratch is emptied and rewound first, so bytes of an earlier entry cannot trail
    // this one.
    scratch.Clear();
    scratch.SetPosition(0);
    if (at.packIndex >= 0) {
        width = Mypacks().Getgfxwidth(at.packIndex);
        height = Mypacks().Getgfxheight(at.packIndex);
        Mypacks().Load(at.packIndex, scratch);
        return scratch.Bytes();
    }
    // A file that fails to load leaves an empty scratch, which gives width and height 0 and an
    // empty body; OpenNamed turns 0 sizes into an error.
    if (!scratch.LoadFromFile(at.path)) scratch.Clear();
    const auto bytes = scratch.Bytes();
    // Width and height are little-endian 16-bit words: the bytes 0x40 0x01 give 0x40 | 0x01 << 8 =
    // 320. A file shorter than four bytes gives 0 x 0 and an empty body.
    width = bytes.size() >= 4 ? bytes[0] | bytes[1] << 8 : 0;
    height = bytes.size() >= 4 ? bytes[2] | bytes[3] << 8 : 0;
    return bytes.size() >= 4 ? bytes.subspan(4) : std::span<const std::uint8_t>{};
}

// Borrows the registry's single scratch buffer. Bytes points into it, so it is valid only while
// this object lives, and a second ScratchBody would overwrite it.
ScratchBody::ScratchBody(const EntrySource& at) : scratch_(GreatBitmap->Scratch()) {
    try {
        Bytes = readBody(at, scratch_, Width, Height);
    } catch (...) {
        scratch_.Clear();
        throw;
    }
}

ScratchBody::~ScratchBody() { scratch_.Clear(); }

// The whole loaded size, which for a plain file includes the four header bytes; OpenNamed compares
// it with the pixel size to see whether a plane follows.
std::int64_t ScratchBody::EntrySize() const { return scratch_.GetSize(); }

// Ends the program through the platform's fatal exit; callers go on as though the entry exists,
// relying on this never returning.
[[noreturn]] void fileNotFound(const std::string& name) { platform::FatalExit("error", "File not found " + name); }

std::function<void(const std::string&)>& missingEntryReport() {
    // A function-local static, so it is empty until SetMissingEntryReport sets a reporter, and
    // until then ReportMissingEntry writes to stderr.
    static std::function<void(const std::string&)> report;
    return report;
}

// The missing pictures told so far, by lower-case name: each is told once.
std::set<std::string>& missingPicturesTold() {
    static std::set<std::string> told;
    return told;
}

// Copies an optional alpha plane: bytes that the entry lacks stay 0 and values above 32
// count as 32, so a short or corrupt plane never reaches the blend tables.
void copyPlane(std::uint8_t* plane, std::int64_t planeBytes, std::span<const std::uint8_t> from) {
    // Worked case: planeBytes 6 and entry bytes {0, 10, 40, 32} give {0, 10, 32, 32, 0, 0}.
    const std::int64_t n = std::min<std::int64_t>(planeBytes, static_cast<std::int64_t>(from.size()));
    for (std::int64_t i = 0; i < n; ++i) plane[i] = std::min<std::uint8_t>(from[static_cast<std::size_t>(i)], 32);
    if (n < planeBytes) std::memset(plane + n, 0, static_cast<std::size_t>(planeBytes - n));
}

void checkBufferSize(std::int64_t bytes, const std::string& name) {
    // TMymem sizes are 32-bit, so a buffer above INT32_MAX bytes is refused before it is sized;
    // callers pass 64-bit products, so the test itself cannot overflow.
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
    // The source rectangle is not clipped here; callers check it first with CheckRect. Worked
    // case: w 10, h 5 at x -3, y 2 into 8 x 4 moves sx by 3 and gives dx 0, w 7 and h min(5, 4 -
    // 2) = 2. The sums run in 64 bits so that far-off positions cannot overflow.
    std::int64_t csx = sx, csy = sy, cw = w, ch = h, cx = x, cy = y;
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
    cw = std::min<std::int64_t>(cw, std::int64_t(dw) - cx);
    ch = std::min<std::int64_t>(ch, std::int64_t(dh) - cy);
    // Nothing is left to draw when the blit lies wholly left of, above, right of or below the
    // destination.
    if (cw <= 0 || ch <= 0) return false;
    out = {static_cast<std::int32_t>(csx), static_cast<std::int32_t>(csy), static_cast<std::int32_t>(cx),
           static_cast<std::int32_t>(cy),  static_cast<std::int32_t>(cw),  static_cast<std::int32_t>(ch)};
    return true;
}
}  // namespace MyGfxDetail

using namespace MyGfxDetail;

// ---- Rectangles and colours ---------------------------------------------------------

TRect IntersectRect(const TRect& a, const TRect& b) {
    // Only a non-empty overlap is kept; otherwise the value-initialised TRect is returned.
    const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

bool RectsOverlap(const TRect& a, const TRect& b) {
    // Strict comparisons: rectangles that only share an edge, such as Right 10 against Left 10, do
    // not overlap.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::uint32_t ColorToPixel(TColor colour) {
    // TColor holds red in its low byte; the pixel gets blue in bits 0-7, green in 8-15 and red in
    // 16-23.
    const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return b | g << 8 | r << 16 | b << 24;
}

// ---- TMymask ------------------------------------------------------------------------

TMymask::TMymask(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
    // The size check comes first, and then the zeroed full plane is made at once rather than on
    // first use.
    checkBufferSize(std::int64_t(std::max(width, 0)) * std::max(height, 0), "mask");
    (void)Full();
}

TMymem& TMymask::Full() const {
    // Created lazily as width x height zero bytes, fully transparent; negative sizes count as 0.
    if (!full_) {
        full_ = std::make_unique<TMymem>();
        full_->SetExactSize(true);
        const std::int64_t bytes = std::int64_t(std::max(width_, 0)) * std::max(height_, 0);
        full_->SetSize(static_cast<std::int32_t>(bytes));
        if (bytes) std::memset(full_->GetMemory(), 0, static_cast<std::size_t>(bytes));
    }
    return *full_;
}

std::unique_ptr<TMymask> TMymask::CreateCopy(const TMymask& source) {
    // The copy takes the source's current plane, faded or full, as its full plane at level 0,
    // sized to that plane; a source plane emptied by Unload gives an empty copy.
    auto copy = std::make_unique<TMymask>(source.width_, source.height_);
    const TMymem& plane = source.Plane();
    TMymem& full = copy->Full();
    full.SetSize(plane.GetSize());
    if (plane.GetSize()) std::memcpy(full.GetMemory(), plane.GetMemory(), static_cast<std::size_t>(plane.GetSize()));
    return copy;
}

// Level 0 gives the full plane; levels 1 to 31 give the faded plane that SetLevel built for that
// level.
TMymem& TMymask::Plane() { return level_ ? *faded_[static_cast<std::size_t>(level_)] : Full(); }
const TMymem& TMymask::Plane() const { return level_ ? *faded_[static_cast<std::size_t>(level_)] : Full(); }

void TMymask::SetLevel(int level) {
    // Anything outside 1..31 means the full plane, so 32 and negative levels both act as 0.
    if (level < 1 || level > 31) level = 0;
    if (level == level_) return;
    if (level != 0) {
        TMymem& full = Full();
        auto& plane = faded_[static_cast<std::size_t>(level)];
        // A faded plane is rebuilt when it is missing or the full plane has changed size, as after
        // Reset or a load following Unload; otherwise the cached one is reused. Each byte maps
        // through row level of the 33 x 33 table, with stored values above 32 counting as 32: at
        // level 16, value v becomes table[16 * 33 + v].
        if (!plane || plane->GetSize() != full.GetSize()) {
            EnsureGreatBitmap().BuildMaskLevelTable();
            const std::uint8_t* table = GreatBitmap->MaskLevelTable()->GetMemory() + level * 33;
            plane = std::make_unique<TMymem>();
            plane->SetExactSize(true);
            plane->SetSize(full.GetSize());
            const std::uint8_t* from = full.GetMemory();
            std::uint8_t* to = plane->GetMemory();
            for (std::int32_t i = 0; i < full.GetSize(); ++i) to[i] = table[std::min<std::uint8_t>(from[i], 32)];
        }
    }
    level_ = level;
}

void TMymask::Reset() {
    // Faded planes are dropped because they were built from the old contents. The full plane is
    // resized to width x height and zeroed, which also refills a plane that Unload emptied.
    for (auto& p : faded_) p.reset();
    level_ = 0;
    TMymem& full = Full();
    const std::int64_t bytes = std::int64_t(std::max(width_, 0)) * std::max(height_, 0);
    full.SetSize(static_cast<std::int32_t>(bytes));
    if (bytes) std::memset(full.GetMemory(), 0, static_cast<std::size_t>(bytes));
}

void TMymask::Unload() {
    // Every faded plane is dropped and the level returns to 0; Reset restores a usable plane
    // before the next load.
    for (auto& p : faded_) p.reset();
    level_ = 0;
    // A plane of no bytes that holds no memory either (a buffer set to size 0 keeps its store,
    // and a new one takes a page).
    full_ = std::make_unique<TMymem>(TMymem::TNoStore{});
    full_->SetExactSize(true);
}

// ---- BitmapRef ----------------------------------------------------------------------

BitmapRef BitmapRef::Adopt(TMybitmap* bitmap) { return BitmapRef(bitmap); }

BitmapRef BitmapRef::Share(TMybitmap* bitmap) {
    if (bitmap) bitmap->AddRef();
    return BitmapRef(bitmap);
}

BitmapRef::BitmapRef(const BitmapRef& other) : bitmap_(other.bitmap_) {
    if (bitmap_) bitmap_->AddRef();
}

BitmapRef& BitmapRef::operator=(BitmapRef other) noexcept {
    std::swap(bitmap_, other.bitmap_);
    return *this;
}

BitmapRef::~BitmapRef() { reset(); }

TMybitmap* BitmapRef::release() noexcept {
    TMybitmap* b = bitmap_;
    bitmap_ = nullptr;
    return b;
}

void BitmapRef::reset() {
    if (TMybitmap* b = release()) ReleaseBitmap(b);
}

// ---- TMybitmap ----------------------------------------------------------------------

TMybitmap::TMybitmap(std::int32_t width, std::int32_t height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    EnsureGreatBitmap();
}

TMybitmap::~TMybitmap() {
    if (GreatBitmap) GreatBitmap->Unregister(this);
}

BitmapRef TMybitmap::Create(std::int32_t width, std::int32_t height, const FillHandler& fill) {
    // Adopt takes over the new bitmap's reference without adding one, so the returned handle is
    // its only owner.
    BitmapRef b = BitmapRef::Adopt(new TMybitmap(width, height));
    // Pixels take width x height x 4 bytes, zero-filled. A bitmap made here has no name, so the
    // purge never drops its pixels.
    const std::int64_t bytes = std::int64_t(b->width_) * b->height_ * 4;
    checkBufferSize(bytes, "blank bitmap");
    b->pixels_ = std::make_unique<TMymem>();
    b->pixels_->SetExactSize(true);
    b->pixels_->SetSize(static_cast<std::int32_t>(bytes));
    if (bytes) std::memset(b->pixels_->GetMemory(), 0, static_cast<std::size_t>(bytes));
    b->lastUse_ = nowMs();
    // The fill handler runs on the finished bitmap before the caller gets it.
    if (fill) fill(*b);
    return b;
}

BitmapRef TMybitmap::CreateCopy(TMybitmap& source) {
    // The source is loaded first so that an unloaded named picture copies its real pixels. The
    // copy is unnamed, and its mask, if any, takes the source's current plane.
    source.EnsureLoaded();
    BitmapRef b = Create(source.width_, source.height_);
    const std::int64_t bytes = std::int64_t(source.width_) * source.height_ * 4;
    if (bytes) std::memcpy(b->Pixels(), source.Pixels(), static_cast<std::size_t>(bytes));
    if (source.mask_) b->mask_ = TMymask::CreateCopy(*source.mask_);
    return b;
}

void SetMissingEntryReport(std::function<void(const std::string& text)> report) {
    // Replacing the reporter also forgets which pictures were told, so the new reporter hears each
    // missing picture once again.
    MyGfxDetail::missingEntryReport() = std::move(report);
    MyGfxDetail::missingPicturesTold().clear();
}

void ReportMissingEntry(const std::string& text) {
    const auto& report = MyGfxDetail::missingEntryReport();
    // When the reporter throws a std::exception, its message goes to stderr and the text is then
    // printed there too; other exception types pass on to the caller.
    if (report) {
        try {
            report(text);
            return;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Tavaline: %s\n", e.what());
        }
    }
    std::fprintf(stderr, "Tavaline: %s\n", text.c_str());
}

BitmapRef TMybitmap::CreateNamed(const std::string& name) {
    // Only the size is read here; the pixels come on the first EnsureLoaded. Each call makes a new
    // bitmap, whether or not one of that name is already registered.
    BitmapRef b = BitmapRef::Adopt(new TMybitmap(0, 0));
    b->OpenNamed(name);
    GreatBitmap->AddProgress(10);
    return b;
}

void ReleaseBitmap(TMybitmap* bitmap) {
    // The bitmap is deleted when its count falls to 0 or below, and its destructor takes it out of
    // the registry.
    if (bitmap && --bitmap->refCount_ <= 0) delete bitmap;
}

void UnloadBitmapPixels(TMybitmap* bitmap) {
    // Only named pictures that hold pixels are unloaded, since an unnamed bitmap's pixels could
    // not be read again.
    if (!bitmap || bitmap->name_.empty() || !bitmap->pixels_) return;
    bitmap->Unload();
}

void TMybitmap::Unload() {
    // The pixels go, and the mask keeps its size but no bytes; EnsureLoaded reads both back from
    // the entry.
    pixels_.reset();
    if (mask_) mask_->Unload();
}

std::uint32_t* TMybitmap::Pixels() {
    return pixels_ ? reinterpret_cast<std::uint32_t*>(pixels_->GetMemory()) : nullptr;
}
const std::uint32_t* TMybitmap::Pixels() const {
    return pixels_ ? reinterpret_cast<const std::uint32_t*>(pixels_->GetMemory()) : nullptr;
}

// Replaces any existing mask with a zeroed one of the bitmap's size.
void TMybitmap::AddEmptyMask() { mask_ = std::make_unique<TMymask>(width_, height_); }

void TMybitmap::SetBackColor(TColor colour) {
    backColor_ = colour;
    // Colour 0 gives back pixel 0, which the keyed kernels take as having no back colour.
    backPixel_ = colour ? ColorToPixel(colour) : 0;
}

void TMybitmap::OpenNamed(const std::string& name) {
    // The registry key is the lower-cased name as given, taken before the extension is added:
    // 'Hero' is registered as 'hero' and read from 'Hero.r32'.
    GreatBitmap->Register(lowerCase(name), this);
    name_ = withExtension(name, ".r32");
    const EntrySource at = locate(name_);
    if (!at.found() && TMissingPictureStandIn::Active()) {
        // Refused: the bitmap registered above goes with the caller's reference as this unwinds.
        if (TMissingPictureRefusal::Active()) throw Exception("Picture not found: " + name_);
        // Registered under the name, so every later use shares this one and it is told once;
        // unnamed, so it is never unloaded and looked for again.
        if (missingPicturesTold().insert(lowerCase(name_)).second) ReportMissingEntry("Picture not found: " + name_);
        name_.clear();
        width_ = height_ = TMissingPictureStandIn::StandInSize;
        pixels_ = std::make_unique<TMymem>();
        pixels_->SetExactSize(true);
        pixels_->SetSize(width_ * height_ * 4);
        std::memset(pixels_->GetMemory(), 0, static_cast<std::size_t>(width_) * height_ * 4);
        return;
    }
    if (!at.found()) fileNotFound(name_);
    std::int32_t w = 0, h = 0;
    std::int64_t entrySize = 0;
    // For a pack entry the sizes come from the index without reading the body; a size of 0 means a
    // broken index entry.
    if (at.packIndex >= 0) {
        w = Mypacks().Getgfxwidth(at.packIndex);
        h = Mypacks().Getgfxheight(at.packIndex);
        if (w == 0 || h == 0)
            throw Exception("Error in packs index: " + std::to_string(at.packIndex) + " (" + name_ +
                            ") - Width: " + std::to_string(w) + ",Height: " + std::to_string(h));
        // The body length: a pack entry of four pixels or fewer is so read without its plane.
        entrySize = Mypacks().Getsize(at.packIndex);
    } else {
        // A plain file is read whole once, just to learn its sizes and length; its bytes are
        // dropped again when entry goes out of scope.
        const ScratchBody entry(at);
        w = entry.Width;
        h = entry.Height;
        entrySize = entry.EntrySize();
        if (w == 0 || h == 0)
            throw Exception("Error in gfx file: " + name_ + " - Width: " + std::to_string(w) +
                            ",Height: " + std::to_string(h));
    }
    width_ = w;
    height_ = h;
    // A plane follows the pixels when the entry is longer than the pixels plus four bytes. A 2 x 2
    // file of 24 bytes (4 header, 16 pixel, 4 plane) exceeds 16 + 4 = 20, so it gets a mask. The
    // mask starts unloaded, and EnsureLoaded fills it.
    if (std::int64_t(w) * h * 4 + 4 < entrySize) {
        // The blend table is built once, here, before any masked picture is drawn.
        GreatBitmap->BuildBlendTable();
        mask_ = std::make_unique<TMymask>(w, h);
        mask_->Unload();
    }
}

void TMybitmap::NameAs(const std::string& name) {
    // The name is registered exactly as passed; OpenNamed lower-cases its key, but this method
    // does not.
    EnsureGreatBitmap().Register(name, this);
    name_ = withExtension(name, ".r32");
}

void TMybitmap::Unname() {
    if (name_.empty()) return;
    // The pixels are loaded before the name goes, because without a name nothing could read them
    // again.
    EnsureLoaded();
    if (GreatBitmap) GreatBitmap->Unregister(this);
    name_.clear();
}

void TMybitmap::EnsureLoaded() {
    // Every call, whether loaded or not, stamps the last use, and that stamp keeps a picture in
    // use from being purged.
    lastUse_ = nowMs();
    // Loaded bitmaps and unnamed ones return here; only a named picture without pixels is read.
    if (pixels_ || name_.empty()) return;
    const EntrySource at = locate(name_);
    if (!at.found()) fileNotFound(name_);
    const ScratchBody entry(at);
    const std::span<const std::uint8_t> body = entry.Bytes;
    const std::int64_t pixelBytes = std::int64_t(width_) * height_ * 4;
    // The body must hold all width x height x 4 pixel bytes; what follows is the plane, which may
    // be short.
    if (static_cast<std::int64_t>(body.size()) < pixelBytes)
        throw Exception("Picture entry " + name_ + " holds " + std::to_string(body.size()) + " bytes, " +
                        std::to_string(width_) + "x" + std::to_string(height_) + " pixels need " +
                        std::to_string(pixelBytes));
    auto pixels = std::make_unique<TMymem>();
    pixels->SetExactSize(true);
    pixels->SetSize(static_cast<std::int32_t>(pixelBytes));
    if (pixelBytes) std::memcpy(pixels->GetMemory(), body.data(), static_cast<std::size_t>(pixelBytes));
    // Reset gives a zeroed full plane at level 0, so bytes the entry lacks stay transparent.
    if (mask_) {
        mask_->Reset();
        copyPlane(mask_->PlaneData(), std::int64_t(width_) * height_, body.subspan(static_cast<std::size_t>(pixelBytes)));
    }
    // Pixels are installed last, so a throw above leaves the bitmap unloaded and the next call
    // tries again.
    pixels_ = std::move(pixels);
}

void TMybitmap::CheckRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const {
    // The rectangle must be non-empty and lie inside the bitmap; l == r, or a right edge past the
    // width, throws.
    if (0 <= l && l < r && r <= width_ && 0 <= t && t < b && b <= height_) return;
    throw Exception("Incorrect rect (" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                    std::to_string(b) + ") w=" + std::to_string(width_) + ",h=" + std::to_string(height_));
}

namespace {
struct BlitTarget {
    PixelRows rows;
    std::int32_t width, height;
};
BlitTarget targetOf(TMybitmap& d) {
    d.EnsureLoaded();
    // A TMybitmap target is loaded first; its stride in pixels is its width.
    return {{d.Pixels(), d.Width()}, d.Width(), d.Height()};
}
// The back buffer's stride is in bytes and negative when the buffer is bottom-up; dividing by 4
// gives a signed stride in pixels, with row 0 at ScanLine(0).
BlitTarget targetOf(TPBitmap& d) { return {{d.ScanLine(0), d.Stride() / 4}, d.Width(), d.Height()}; }
}  // namespace

template <class Dest, class Kernel>
void TMybitmap::Blit(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Dest& dest, std::int32_t x,
                     std::int32_t y, Kernel&& kernel) {
    // In order: load the source, check the source rectangle against it, then clip to the
    // destination. The kernel gets row starts already moved to the clipped corner.
    EnsureLoaded();
    CheckRect(l, t, r, b);
    const BlitTarget target = targetOf(dest);
    Clipped c{};
    // A destination with no pixels, or a blit wholly outside it, draws nothing.
    if (!target.rows.first || !clipToDest(l, t, r - l, b - t, x, y, target.width, target.height, c)) return;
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
    // A plane counts only at full width x height; a plane emptied by Unload has 0 bytes and falls
    // back to the keyed copy.
    const bool usable = mask && std::int64_t(mask->Plane().GetSize()) >= std::int64_t(mask->Width()) * mask->Height();
    // The plane pointer is taken when the kernel is made, which is why the Alpha methods load the
    // bitmap before building it.
    const std::uint8_t* plane = usable ? mask->PlaneData() : nullptr;
    return [plane, sourceWidth](PixelRows d, ConstPixelRows s, const Clipped& c, const KernelSet& k) {
        if (!plane) {
            if (OntoOpaque)
                k.keyedOntoOpaque(d, s, c.w, c.h);
            else
                k.keyed(d, s, c.w, c.h);
            return;
        }
        // The plane is indexed by source coordinates, with the source width as stride, so it lines
        // up with the pixel rows.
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
    // Loaded before maskKernel runs, so the kernel sees the real plane and not the empty one left
    // by Unload.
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

void TMybitmap::CopyFromPBitmap(const TPBitmap& source, std::int32_t x, std::int32_t y) {
    EnsureLoaded();
    // Copies the part of the back buffer that starts at (x, y) and is this bitmap's size; pixels
    // that fall outside the buffer stay unchanged. With x = -2, width 5 and a buffer 10 wide,
    // buffer columns 0 to 2 go to offsets 2 to 4 of each row.
    for (std::int32_t row = 0; row < height_; ++row) {
        const std::int64_t sy = std::int64_t(y) + row;
        if (sy < 0 || sy >= source.Height()) continue;
        const std::int64_t from = std::max<std::int64_t>(x, 0);
        const std::int64_t to = std::min<std::int64_t>(std::int64_t(x) + width_, source.Width());
        if (from >= to) continue;
        std::memcpy(Pixels() + std::ptrdiff_t(row) * width_ + (from - x),
                    source.ScanLine(static_cast<std::int32_t>(sy)) + from, static_cast<std::size_t>(to - from) * 4);
    }
}

void TMybitmap::Clear() {
    EnsureLoaded();
    // The mask is reset to zeros too, which makes every pixel transparent to the alpha blits.
    if (width_ && height_) std::memset(Pixels(), 0, std::size_t(width_) * height_ * 4);
    if (mask_) mask_->Reset();
}

void TMybitmap::FillRect(const TRect& rect, TColor colour) {
    EnsureLoaded();
    // Clipped to the bitmap; the mask is left as it is.
    const TRect r = IntersectRect(rect, {0, 0, width_, height_});
    const std::uint32_t px = ColorToPixel(colour);
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) std::fill_n(Pixels() + std::ptrdiff_t(y) * width_ + r.Left, r.Width(), px);
}

bool TMybitmap::IsTransparentAt(std::int32_t x, std::int32_t y) {
    EnsureLoaded();
    // A point outside the bitmap or a pixel value of 0 counts as transparent. Otherwise a
    // full-size plane decides, with a value of 0 meaning transparent, and without one the pixel is
    // opaque.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return true;
    if (Pixel(x, y) == 0) return true;
    if (mask_ && mask_->Plane().GetSize() >= std::int64_t(width_) * height_) return mask_->PlaneData()[std::ptrdiff_t(y) * width_ + x] == 0;
    return false;
}

void TMybitmap::RotateInto(TMybitmap& dest, int degrees) {
    // Other angles show a message and leave dest untouched.
    if (degrees != 90 && degrees != 180 && degrees != 270) {
        platform::ShowSystemMessage("Error", "Degree must be 90,180,270");
        return;
    }
    EnsureLoaded();
    dest.EnsureLoaded();
    const bool quarter = degrees != 180;
    // Quarter turns swap width and height, and dest must already have the rotated size.
    const std::int32_t dw = quarter ? height_ : width_, dh = quarter ? width_ : height_;
    if (dest.width_ != dw || dest.height_ != dh)
        throw Exception("RotateInto: destination is " + std::to_string(dest.width_) + "x" +
                        std::to_string(dest.height_) + ", rotation gives " + std::to_string(dw) + "x" + std::to_string(dh));
    // 90: the top row becomes the right-most column, read downwards; 180: upside down
    // and mirrored; 270: the top row becomes the left column, read upwards.
    const std::int32_t w = width_, h = height_;
    auto destIndex = [degrees, w, h, dw, dh](std::int32_t x, std::int32_t y) -> std::ptrdiff_t {
        // With w 3, h 2 and 90 degrees, dw is 2, so pixel (0, 0) goes to 0 * 2 + 1, the right
        // column of row 0. At 270 it goes to (3 - 1) * 2 = 4, the left column of row 2.
        if (degrees == 90) return std::ptrdiff_t(x) * dw + (dw - 1 - y);
        if (degrees == 180) return std::ptrdiff_t(h - 1 - y) * w + (w - 1 - x);
        return std::ptrdiff_t(dh - 1 - x) * dw + y;
    };
    auto rotate = [&](auto* to, const auto* from) {
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) to[destIndex(x, y)] = from[std::ptrdiff_t(y) * w + x];
    };
    rotate(dest.Pixels(), Pixels());
    // The plane is turned only when both bitmaps have full-size planes; otherwise dest's plane
    // stays as it was.
    if (mask_ && dest.mask_) {
        const std::int64_t n = std::int64_t(width_) * height_;
        if (mask_->Plane().GetSize() >= n && dest.mask_->Plane().GetSize() >= n)
            rotate(dest.mask_->PlaneData(), static_cast<const std::uint8_t*>(mask_->PlaneData()));
    }
}

void TMybitmap::StretchDrawTo(const TRect& sourceRect, const TRect& destRect, TMybitmap& dest, bool skipTransparent) {
    EnsureLoaded();
    dest.EnsureLoaded();
    // Both rectangles must lie inside their bitmaps; nothing is clipped.
    CheckRect(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom);
    dest.CheckRect(destRect.Left, destRect.Top, destRect.Right, destRect.Bottom);
    const auto* src = reinterpret_cast<const std::uint8_t*>(Pixels() + std::ptrdiff_t(sourceRect.Top) * width_ + sourceRect.Left);
    auto* dst = reinterpret_cast<std::uint8_t*>(dest.Pixels() + std::ptrdiff_t(destRect.Top) * dest.width_ + destRect.Left);
    // Each destination pixel averages a group of source pixels, skipping all-zero ones when asked;
    // the strides are full row widths in bytes.
    ShrinkPixels(src, dst, sourceRect.Width(), sourceRect.Height(), destRect.Width(), destRect.Height(), 4,
                 std::ptrdiff_t(width_) * 4, std::ptrdiff_t(dest.width_) * 4, skipTransparent);
    if (!mask_) return;
    // A masked source gives the destination a zeroed plane if it has none, and then the planes are
    // averaged the same way, with nothing skipped.
    if (!dest.mask_) dest.AddEmptyMask();
    const std::int64_t n = std::int64_t(width_) * height_;
    const std::int64_t dn = std::int64_t(dest.width_) * dest.height_;
    if (mask_->Plane().GetSize() < n || dest.mask_->Plane().GetSize() < dn) return;
    ShrinkPixels(mask_->PlaneData() + std::ptrdiff_t(sourceRect.Top) * width_ + sourceRect.Left,
                 dest.mask_->PlaneData() + std::ptrdiff_t(destRect.Top) * dest.width_ + destRect.Left,
                 sourceRect.Width(), sourceRect.Height(), destRect.Width(), destRect.Height(), 1, width_, dest.width_,
                 false);
}

// ---- TPBitmap -----------------------------------------------------------------------

void TPBitmap::SetSize(std::int32_t width, std::int32_t height, bool bottomUp) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    checkBufferSize(std::int64_t(width_) * height_ * 4, "back buffer");
    // The buffer is zero-filled on each resize.
    pixels_.assign(std::size_t(width_) * height_, 0);
    auto* base = reinterpret_cast<std::uint8_t*>(pixels_.data());
    // Bottom-up keeps row 0 at the last row in memory and walks back: width 4 and height 3 give
    // stride -16 and row 0 at byte 32.
    if (bottomUp && height_ > 0) {
        stride_ = -std::ptrdiff_t(width_) * 4;
        scanLine0_ = base + std::ptrdiff_t(height_ - 1) * width_ * 4;
    } else {
        stride_ = std::ptrdiff_t(width_) * 4;
        scanLine0_ = base;
    }
}

void TPBitmap::LoadFromFile(const std::string& name) {
    // A temporary picture handle; it is released, and leaves the registry, when the function
    // returns.
    BitmapRef picture = TMybitmap::CreateNamed(name);
    SetSize(picture->Width(), picture->Height());
    picture->EnsureLoaded();
    // Copied row by row through ScanLine, so a bottom-up buffer gets the rows in its own order.
    for (std::int32_t y = 0; y < height_; ++y)
        std::memcpy(ScanLine(y), picture->Pixels() + std::ptrdiff_t(y) * width_, std::size_t(width_) * 4);
}

void TPBitmap::FillRect(const TRect& rect, TColor colour) {
    const TRect r = IntersectRect(rect, {0, 0, width_, height_});
    // Built with red in bits 16-23, green in 8-15, blue in 0-7 and the top byte 0.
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
    // share is destCount / sourceCount in thousandths, rounded up. With 4 source cells and 2
    // destination cells, share is 500: the budget reaches 0 at index 1, closing (0, 2), and index
    // 3 closes (2, 4). With 3 and 2, share 667 gives the groups (0, 2) and (2, 3).
    const std::int64_t share = (std::int64_t(destCount) * 1000 + sourceCount - 1) / sourceCount;
    std::int64_t budget = 1000;
    std::int32_t left = destCount, first = 0;
    for (std::int32_t i = 0; i < sourceCount; ++i) {
        budget -= share;
        // No group closes early once only one destination cell is left, so the last group runs to
        // the end. There are never more groups than destCount or sourceCount.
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
    // Empty sizes, and pixel sizes other than 1 or 4 bytes, draw nothing.
    if (sourceWidth <= 0 || sourceHeight <= 0 || destWidth <= 0 || destHeight <= 0) return;
    if (bytesPerPixel != 1 && bytesPerPixel != 4) return;
    // A stride of 0 means rows packed at their width.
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
                    // All-zero pixels are left out when skipZero is set; a group with none left
                    // keeps its destination pixel as it was.
                    if (skipZero && (p[0] | p[1] | p[2] | p[3]) == 0) continue;
                    b += p[0];
                    g += p[1];
                    red += p[2];
                    ++count;
                }
            }
            // Only bytes 0 to 2 are written, each the truncated mean of its channel; byte 3 of the
            // destination is left alone.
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
    // The purge timer is owned here and freed in the destructor, and it calls PurgeUnused every
    // kPurgeIntervalMs.
    purgeTimer_ = new TMyTimer();
    purgeTimer_->SetInterval(kPurgeIntervalMs);
    purgeTimer_->OnTimer = [this](TMyTimer*) { PurgeUnused(); };
    purgeTimer_->SetEnabled(true);
}

TGreatBitmap::~TGreatBitmap() { FreeObject(purgeTimer_); }

TGreatBitmap& EnsureGreatBitmap() {
    // Made on the first call and kept; later calls return the same object.
    if (!GreatBitmap) GreatBitmap = new TGreatBitmap();
    return *GreatBitmap;
}

TMybitmap* TGreatBitmap::FindNamed(const std::string& lowerName) const {
    // Linear search; when a key was registered more than once, the first entry wins.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == lowerName) return bitmaps_[i];
    return nullptr;
}

void TGreatBitmap::Register(const std::string& lowerName, TMybitmap* bitmap) {
    // Appends without checking for an existing entry; names_ and bitmaps_ stay parallel, index for
    // index.
    names_.push_back(lowerName);
    bitmaps_.push_back(bitmap);
}

void TGreatBitmap::Unregister(TMybitmap* bitmap) {
    // Removes only the first entry for the pointer, from both lists at the same index.
    for (std::size_t i = 0; i < bitmaps_.size(); ++i)
        if (bitmaps_[i] == bitmap) {
            bitmaps_.erase(bitmaps_.begin() + static_cast<std::ptrdiff_t>(i));
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void TGreatBitmap::BuildBlendTable() {
    // Built once: row a of the 33 rows holds 256 values at a * 256 + v.
    if (blendTable_) return;
    auto t = std::make_unique<TMymem>();
    t->SetExactSize(true);
    t->SetSize(33 * 256);
    for (int a = 0; a < 33; ++a)
        for (int v = 0; v < 256; ++v) t->GetMemory()[a * 256 + v] = BlendTableValue(a, v);
    blendTable_ = std::move(t);
}

void TGreatBitmap::BuildMaskLevelTable() {
    // Built once; SetLevel reads row l at l * 33.
    if (maskLevelTable_) return;
    auto t = std::make_unique<TMymem>();
    t->SetExactSize(true);
    t->SetSize(33 * 33);
    for (int l = 0; l < 33; ++l)
        for (int v = 0; v < 33; ++v) t->GetMemory()[l * 33 + v] = MaskLevelValue(l, v);
    maskLevelTable_ = std::move(t);
}

void TGreatBitmap::AddProgress(std::int32_t amount) {
    // Keeps a running total but passes the handler only this step's amount.
    progress_ += amount;
    if (OnProgress) OnProgress(this, amount);
}

void TGreatBitmap::DetectPixelFormat() {
    // Whatever the screen runs at, the layer draws in 32 bits only.
    PixelBits = 32;
    PixelBytes = 4;
}

void TGreatBitmap::PurgeUnused() { PurgeUnusedAt(nowMs()); }

void TGreatBitmap::PurgeUnusedAt(std::int64_t now) {
    // Walks a copy of the registry list.
    for (TMybitmap* b : std::vector<TMybitmap*>(bitmaps_)) {
        const std::int64_t idle = now - b->LastUse();
        // A last use later than now is skipped.
        if (idle < 0) continue;
        // The idle span counts within one day: whole days are dropped.
        const std::int64_t seconds = (idle / 1000) % 86400;
        if (seconds >= kIdleSecondsBeforePurge) UnloadBitmapPixels(b);
    }
}

std::int32_t TGreatBitmap::PackGfxWidth(std::int32_t index) { return Mypacks().Getgfxwidth(index); }
std::int32_t TGreatBitmap::PackGfxHeight(std::int32_t index) { return Mypacks().Getgfxheight(index); }

std::string TGreatBitmap::PackEntryBaseName(std::int32_t index) {
    const std::string name = Mypacks().GetFilename(index);
    // The last four characters are cut: 'hero.r32' gives 'hero', and names of four characters or
    // fewer give an empty string.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

std::uint32_t TGreatBitmap::PackGfxPixel(std::int32_t index, std::int32_t x, std::int32_t y) {
    const std::int32_t w = Mypacks().Getgfxwidth(index), h = Mypacks().Getgfxheight(index);
    // The coordinates are checked against the index sizes before any body is read.
    if (x < 0 || y < 0 || x >= w || y >= h)
        throw Exception("PackGfxPixel: (" + std::to_string(x) + "," + std::to_string(y) + ") outside " +
                        Mypacks().GetFilename(index) + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    scratch_.Clear();
    scratch_.SetPosition(0);
    // The whole entry is loaded into scratch to read one pixel, and the scratch is emptied on both
    // exits.
    Mypacks().Load(index, scratch_);
    // Offset of the pixel's bytes: (2, 1) in a picture 5 wide lies at (1 * 5 + 2) * 4 = 28.
    const std::int64_t at = (std::int64_t(y) * w + x) * 4;
    // The three bytes at to at + 2 that are read must lie inside the entry.
    if (at + 3 > scratch_.GetSize()) {
        scratch_.Clear();
        throw Exception("Picture entry " + Mypacks().GetFilename(index) + " is shorter than its pixels");
    }
    const std::uint8_t* p = scratch_.GetMemory() + at;
    // The bytes B, G, R become 0x00RRGGBB; byte 3 is not read.
    const std::uint32_t v = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    scratch_.Clear();
    return v;
}

void PictureBody(TMybitmap& bitmap, TMymem& body) {
    bitmap.EnsureLoaded();
    const std::int64_t pixelBytes = std::int64_t(bitmap.Width()) * bitmap.Height() * 4;
    // Pixels come first, then the current plane if it has bytes. This is the layout EnsureLoaded
    // reads back, and OpenNamed takes its extra length as a plane; at a faded level the faded
    // plane is what gets written.
    body.WriteBuffer(bitmap.Pixels(), static_cast<std::int32_t>(pixelBytes));
    if (bitmap.Mask() && bitmap.Mask()->Plane().GetSize() > 0)
        body.WriteBuffer(bitmap.Mask()->PlaneData(), bitmap.Mask()->Plane().GetSize());
}

void SaveBitmapToPack(TMybitmap& bitmap, TMypack& pack, const std::string& name) {
    TMymem body;
    PictureBody(bitmap, body);
    // The extension is always added to the stored name, and the sizes go into the pack index,
    // where OpenNamed reads them.
    pack.AddFile(name + ".r32", body, bitmap.Width(), bitmap.Height());
}
