#pragma once
#include "gfx/MyGfx.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TInifile;
class TMymem;
namespace platform {
class Sound;
}

// ==== Language texts, layout entries, sounds and window frames =======================

// ---- Language texts ------------------------------------------------------------------

// The language file ("text-" + language code + ".ini") and the layout file
// ("settings.ini"), both read only. The start-up makes them and keeps them to the end;
// until then every text is its default and every layout entry empty.
extern TInifile* LanguageFile;
extern TInifile* LayoutFile;

// The value of Key in Section (an empty Section is "Message") of the language file, or
// Default when there is none; an empty Key is the empty text without a lookup. Callers
// that show literal words pass the key as Default, so an untranslated key shows itself.
std::string GetLangTextDef(const std::string& section, const std::string& key, const std::string& def);
std::string GetLangText(const std::string& section, const std::string& key);
// The per-game text: key Number + "_" + Key, so several games can share one section.
std::string GetGameLangText(const std::string& section, const std::string& key, std::int32_t number);
// Number + "_" + Key: the per-game form of layout keys and picture names.
std::string GameKey(std::int32_t number, const std::string& key);

// ---- Layout entries ------------------------------------------------------------------

// The value of Key in Section of the layout file; empty when absent.
std::string GetLayoutEntry(const std::string& section, const std::string& key);

// A layout entry cut from the left one comma field at a time. Numeric fields take their
// default when absent, empty or not a decimal integer, so a missing entry gives a
// control with all defaults; boolean fields are true only for "true" in any case.
class TLayoutEntry {
public:
    explicit TLayoutEntry(std::string entry) : rest_(std::move(entry)) {}
    TLayoutEntry(const std::string& section, const std::string& key) : rest_(GetLayoutEntry(section, key)) {}

    std::string NextText();
    std::int32_t NextInt(std::int32_t def);
    bool NextBool();
    // What is left: some controls take it whole as a font name.
    const std::string& Rest() const { return rest_; }
    bool AtEnd() const { return rest_.empty(); }

private:
    std::string rest_;
};

// A layout field as a number: optional leading blanks and sign, then decimal digits to
// the end, within 32 bits; anything else gives Default.
std::int32_t LayoutInt(std::string_view field, std::int32_t def);
bool LayoutBool(std::string_view field);
// The first comma field of the language text of Section and Key: a control's caption.
std::string GetCaption(const std::string& section, const std::string& key);

// ---- Sounds ----------------------------------------------------------------------------

// False: no sound is played or loaded at all.
extern bool SoundEnabled;

// Where sounds go; the program's main sets it and owns the backend. Without one,
// sounds are loaded and cached but not heard.
void SetSoundOutput(platform::Sound* sound);
platform::Sound* SoundOutput();

// The sounds loaded so far, each once, by name in any letter case, in case-insensitive
// order. Made by the first sound played.
class TSoundCache {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    const std::string& Name(std::int32_t index) const { return entries_.at(static_cast<std::size_t>(index)).name; }
    const TMymem& Data(std::int32_t index) const { return *entries_.at(static_cast<std::size_t>(index)).data; }
    // Index of the name in any letter case, or -1.
    std::int32_t IndexOf(std::string_view name) const;
    std::int32_t Add(const std::string& name, std::unique_ptr<TMymem> data);
    void Delete(std::int32_t index);

private:
    friend void PlaySoundByName(const std::string& name);
    struct Entry {
        std::string name;
        std::unique_ptr<TMymem> data;
        // The output refused the image once, or the packs lack the entry (its data is
        // then empty): it is not offered again.
        bool refused = false;
    };
    // First index whose name does not sort before Name.
    std::size_t LowerBound(std::string_view name) const;
    std::vector<Entry> entries_;
};

// The cache, or none before the first sound was played.
TSoundCache* SoundCache();

// Plays the sound entry Name of the packs in the background, loading it on first use.
// Nothing happens while sounds are off or for an empty name. A name no pack holds is
// told once (ReportMissingEntry) and never played; an empty entry shows "Failed to load
// sound " + Name each time and is not cached. A sound asked for while
// another plays is not played (callers that must be heard call StopAllSounds first).
void PlaySoundByName(const std::string& name);
void StopAllSounds();
// Frees the cached sound of that name (any letter case); unknown names and a cache not
// made yet are left alone. Games free theirs ("13_...") when they end.
void FreeSoundByName(const std::string& name);
// Drops the cache and the output, for tests.
void ResetSounds();

// ---- Window frames -------------------------------------------------------------------

// The frame pictures of the web windows ("Webwindow") and of the drawn pop-up banners
// ("Stdwindow"), opened on first use and kept to the end. A missing picture ends the
// program through the named-picture loader.
extern BitmapRef Webwindow;
extern BitmapRef Stdwindow;
void LoadWebwindowFrame();
void LoadStdwindowFrame();
// A new Width x Height bitmap made of the four corner blocks of Frame, nothing
// stretched: the top-left Width div 2 x Height div 2 block, and the other three
// filling the rest from the picture's other corners. Width and Height may be at most
// twice the picture's; larger ones raise the rectangle check's "Incorrect rect".
BitmapRef MakeFrameFromQuarters(TMybitmap& frame, std::int32_t width, std::int32_t height);
// The same from the "Stdwindow" picture, loaded first when needed.
BitmapRef MakeStdwindowFrame(std::int32_t width, std::int32_t height);
// Lets go of both frame pictures, for tests.
void ResetWindowFrames();
