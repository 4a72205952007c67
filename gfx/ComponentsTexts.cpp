/*
 * Reads language texts and layout entries from two ini files, parses layout entries one comma
 * field at a time, keeps loaded sounds in a cache sorted by name, and builds window frames from
 * the corners of a picture. The file pointers, the sound output, the sound cache and the frame
 * bitmaps are globals shared by every caller. PlaySoundByName makes the cache on its first call,
 * finds or loads the entry from the packs, and plays it through the output set by SetSoundOutput.
 * The frame pictures are loaded on first use, and ResetSounds and ResetWindowFrames drop them
 * again.
 */
#include "gfx/ComponentsTexts.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "platform/Sound.h"
#include "platform/SystemMessage.h"
#include "platform/Text.h"

#include <cstdio>
#include <limits>

// ==== Language texts, layout entries, sounds and window frames =======================

// ---- Language texts ------------------------------------------------------------------

TInifile* LanguageFile = nullptr;
TInifile* LayoutFile = nullptr;

std::string GetLangTextDef(const std::string& section, const std::string& key, const std::string& def) {
    // The empty-key test comes before the file test, so an empty key gives the empty text even
    // when a default is passed.
    if (key.empty()) return {};
    if (!LanguageFile) return def;
    return LanguageFile->ReadString(section.empty() ? "Message" : section, key, def);
}

std::string GetLangText(const std::string& section, const std::string& key) {
    return GetLangTextDef(section, key, {});
}

// For example, 13 and "Title" give "13_Title".
std::string GameKey(std::int32_t number, const std::string& key) { return std::to_string(number) + "_" + key; }

std::string GetGameLangText(const std::string& section, const std::string& key, std::int32_t number) {
    return GetLangTextDef(section, GameKey(number, key), {});
}

// ---- Layout entries ------------------------------------------------------------------

std::string GetLayoutEntry(const std::string& section, const std::string& key) {
    if (!LayoutFile) return {};
    return LayoutFile->ReadString(section, key, {});
}

// Trace: " -42" skips the blank, takes the sign and gives -42; "", "-" and "12a" give Default.
std::int32_t LayoutInt(std::string_view field, std::int32_t def) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    // A field that is only a sign ends here and gives Default on the next line.
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    if (i == field.size()) return def;
    std::int64_t value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') return def;
        value = value * 10 + (c - '0');
        // The bound is 2147483648, one above the largest int32, so "-2147483648" still parses;
        // stopping here also keeps a long run of digits from overflowing the 64-bit value.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return def;
    }
    if (negative) value = -value;
    // A positive 2147483648 passes the loop but is refused here.
    if (value > std::numeric_limits<std::int32_t>::max()) return def;
    return static_cast<std::int32_t>(value);
}

// The compare ignores letter case, so "TRUE" counts; any other text, the empty one included, is
// false.
bool LayoutBool(std::string_view field) { return platform::CompareTextCp1252(field, "true") == 0; }

std::string TLayoutEntry::NextText() {
    std::string item;
    NextCommaItem(rest_, item);
    return item;
}

std::int32_t TLayoutEntry::NextInt(std::int32_t def) { return LayoutInt(NextText(), def); }

bool TLayoutEntry::NextBool() { return LayoutBool(NextText()); }

// Only the first field is kept; the rest of the text is dropped.
std::string GetCaption(const std::string& section, const std::string& key) {
    std::string text = GetLangText(section, key);
    std::string first;
    NextCommaItem(text, first);
    return first;
}

// ---- Sounds ----------------------------------------------------------------------------

bool SoundEnabled = true;

namespace {

platform::Sound* gSoundOutput = nullptr;
std::unique_ptr<TSoundCache> gSoundCache;

}  // namespace

void SetSoundOutput(platform::Sound* sound) { gSoundOutput = sound; }
platform::Sound* SoundOutput() { return gSoundOutput; }
TSoundCache* SoundCache() { return gSoundCache.get(); }

// Binary search with the case-insensitive compare. It works only because Add inserts each name at
// its lower bound, which keeps the entries sorted. Searching for "b" among "a" and "c" gives 1.
std::size_t TSoundCache::LowerBound(std::string_view name) const {
    std::size_t lo = 0, hi = entries_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (platform::CompareTextCp1252(entries_[mid].name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::int32_t TSoundCache::IndexOf(std::string_view name) const {
    const std::size_t i = LowerBound(name);
    if (i < entries_.size() && platform::CompareTextCp1252(entries_[i].name, name) == 0)
        return static_cast<std::int32_t>(i);
    return -1;
}

// A name already present in any letter case gets the new data, loses its refused mark and keeps
// its stored spelling. Either way the position is returned.
std::int32_t TSoundCache::Add(const std::string& name, std::unique_ptr<TMymem> data) {
    const std::size_t i = LowerBound(name);
    if (i < entries_.size() && platform::CompareTextCp1252(entries_[i].name, name) == 0) {
        entries_[i].data = std::move(data);
        entries_[i].refused = false;
    } else {
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), Entry{name, std::move(data), false});
    }
    return static_cast<std::int32_t>(i);
}

// No range check: the index must come from IndexOf or Add.
void TSoundCache::Delete(std::int32_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void PlaySoundByName(const std::string& name) {
    if (!SoundEnabled || name.empty()) return;
    if (!gSoundCache) gSoundCache = std::make_unique<TSoundCache>();

    std::int32_t index = gSoundCache->IndexOf(name);
    if (index < 0) {
        if (Mypacks().IndexOf(name) < 0) {
            // A sound is never worth its caller's work (a lobby message, a game's move, a
            // click): told once, then the name stays in the cache as one not to play.
            index = gSoundCache->Add(name, std::make_unique<TMymem>());
            // The empty entry stays in the cache, so later calls find it, skip the pack lookup and
            // stop at the refused check.
            gSoundCache->entries_[static_cast<std::size_t>(index)].refused = true;
            ReportMissingEntry("Sound not found: " + name);
            return;
        }
        auto data = std::make_unique<TMymem>();
        Mypacks().Load3(name, *data);
        // An empty load is not cached, so every later call tries the packs again and shows the
        // message again.
        if (data->GetSize() == 0) {
            platform::ShowSystemMessage("Error", "Failed to load sound " + name);
            return;
        }
        index = gSoundCache->Add(name, std::move(data));
    }
    // This comes after the caching, so without an output sounds are still loaded for later.
    if (!gSoundOutput) return;

    TSoundCache::Entry& entry = gSoundCache->entries_[static_cast<std::size_t>(index)];
    if (entry.refused) return;
    try {
        (void)gSoundOutput->PlayWave(entry.data->Bytes(), entry.name);
    } catch (const std::exception& e) {
        // A sound is never worth failing its caller: a click or a game event goes on
        // without it. Said once, so a bad entry in a hover sound does not flood stderr.
        entry.refused = true;
        // The exception text is CP1252 and is converted to UTF-8 for stderr.
        std::fprintf(stderr, "Sound not played: %s\n", platform::Cp1252ToUtf8(e.what()).c_str());
    }
}

void StopAllSounds() {
    if (gSoundOutput) gSoundOutput->StopAll();
}

void FreeSoundByName(const std::string& name) {
    if (!gSoundCache) return;
    const std::int32_t index = gSoundCache->IndexOf(name);
    if (index >= 0) gSoundCache->Delete(index);
}

// The output is only forgotten; the backend stays with whoever set it.
void ResetSounds() {
    gSoundCache.reset();
    gSoundOutput = nullptr;
}

// ---- Window frames -------------------------------------------------------------------

BitmapRef Webwindow;
BitmapRef Stdwindow;

void LoadWebwindowFrame() {
    // Loads only while the bitmap is empty, so repeated calls keep the same picture.
    if (!Webwindow) Webwindow = TMybitmap::CreateNamed("Webwindow");
}

void LoadStdwindowFrame() {
    if (!Stdwindow) Stdwindow = TMybitmap::CreateNamed("Stdwindow");
}

// Trace for a 100x80 picture and a width of 151 and a height of 60: w2 is 75 and h2 is 30. The
// right blocks are 76 wide and are copied from x = 24 to 100. The bottom blocks come from y = 50
// to 80. An odd size gives its extra pixel to the right or bottom half.
BitmapRef MakeFrameFromQuarters(TMybitmap& frame, std::int32_t width, std::int32_t height) {
    const std::int32_t w2 = width / 2, h2 = height / 2;
    const std::int32_t sw = frame.Width(), sh = frame.Height();
    BitmapRef result = TMybitmap::Create(width, height);
    // A block with nothing in it (a frame 1 pixel wide or high) is left out rather than
    // handed to the rectangle check, which refuses empty rectangles.
    const auto block = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t x,
                           std::int32_t y) {
        if (r > l && b > t) frame.CopyRectTo(l, t, r, b, *result, x, y);
    };
    // When the width is 1, w2 is 0, so both left blocks are empty and the lambda skips them.
    block(0, 0, w2, h2, 0, 0);
    block(sw - (width - w2), 0, sw, h2, w2, 0);
    block(0, sh - (height - h2), w2, sh, 0, h2);
    block(sw - (width - w2), sh - (height - h2), sw, sh, w2, h2);
    return result;
}

BitmapRef MakeStdwindowFrame(std::int32_t width, std::int32_t height) {
    LoadStdwindowFrame();
    return MakeFrameFromQuarters(*Stdwindow, width, height);
}

void ResetWindowFrames() {
    Webwindow.reset();
    Stdwindow.reset();
}
