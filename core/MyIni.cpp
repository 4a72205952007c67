/*
 * Holds ini files in memory as named sections of sorted key/value pairs. The constructors load the
 * bytes into a buffer, and Parse splits them into lines, sections and keys through the same Put
 * that writes use. Parse also makes the one-second save timer and adds the object to a list of all
 * ini files, which SaveAllInifiles walks. Writes mark the ini dirty and enable the timer. Save
 * rebuilds the text from the sections, writes it, and disables the timer only once the write has
 * succeeded. The destructor saves pending changes and takes the object off the list.
 */
#include "core/MyIni.h"

#include "core/Exception.h"
#include "core/MyMem.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "platform/SystemMessage.h"

#include <algorithm>
#include <charconv>

namespace {

// A "=" in a key would end the key when the line is read back, so saved keys carry this byte
// instead and Put turns it back into "=".
constexpr char kEscapedEquals = '\xFF';

// Only A to Z fold: the files are shared with tools that compare that way.
char lowerAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string lowerAZ(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAZ(c);
    return out;
}

// Bytes are compared after folding and as unsigned values, so bytes from 128 up sort after ASCII;
// when one string is a prefix of the other, the shorter comes first ("Ab" before "abc").
int compareAZ(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowerAZ(a[i]));
        const auto y = static_cast<unsigned char>(lowerAZ(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The length check rules out most mismatches before any byte is compared.
bool sameAZ(std::string_view a, std::string_view b) { return a.size() == b.size() && compareAZ(a, b) == 0; }

// Blanks and control bytes at both ends go.
std::string_view trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    // The unsigned cast keeps bytes from 128 up, which would be negative as char and count as
    // blanks otherwise.
    return s;
}

std::string withoutLineBreaks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// A function-local static exists on first use, so it is ready whenever the first ini is parsed.
std::vector<TInifile*>& allInifiles() {
    static std::vector<TInifile*> list;
    return list;
}

}  // namespace

// ---- TSection ----

std::int32_t TSection::IndexOfKey(std::string_view key) const {
    // The binary search needs keys_ sorted by compareAZ, which Put keeps. lower_bound gives the
    // first key not below the wanted one, and sameAZ confirms that it really matches.
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                                     [](const std::string& k, std::string_view x) { return compareAZ(k, x) < 0; });
    if (it == keys_.end() || !sameAZ(*it, key)) return -1;
    return static_cast<std::int32_t>(it - keys_.begin());
}

// Removing the old entry first lets a key that differs only in case replace it and take the new
// spelling. values_ is inserted at the same index, so both vectors stay parallel. Example: keys
// "a","c"; Put("B") lands at index 1, giving "a","B","c".
void TSection::Put(std::string key, std::string value) {
    const std::int32_t old = IndexOfKey(key);
    if (old >= 0) {
        keys_.erase(keys_.begin() + old);
        values_.erase(values_.begin() + old);
    }
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                                     [](const std::string& k, const std::string& x) { return compareAZ(k, x) < 0; });
    const auto at = it - keys_.begin();
    keys_.insert(it, std::move(key));
    values_.insert(values_.begin() + at, std::move(value));
}

// ---- TInifile ----

TInifile::TInifile(const std::string& fileName) : text_(std::make_unique<TMymem>()), fileName_(fileName) {
    (void)text_->LoadFromFile(fileName);  // missing, unreadable or empty: an empty ini
    // Parse runs even when loading failed; an empty buffer gives no sections.
    Parse();
}

TInifile::TInifile(std::span<const std::uint8_t> stream, bool readOnly)
    : text_(std::make_unique<TMymem>()), readOnly_(readOnly) {
    text_->LoadFromStream(stream);
    Parse();
}

// The constructor is private, so make_unique cannot reach it; new is called here instead.
std::unique_ptr<TInifile> TInifile::CreateFromStream(std::span<const std::uint8_t> stream) {
    return std::unique_ptr<TInifile>(new TInifile(stream, true));
}

// The save result is ignored here. The timer, whose callback captures this, is freed before the
// object is gone.
TInifile::~TInifile() {
    if (dirty_) (void)Save();
    FreeObject(saveTimer_);
    auto& list = allInifiles();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Lines before the first section header have no current section and are skipped. A header without
// "]" is ignored, and "[ Main ]" opens "main". A line without "=" is ignored; "a=b=c" gives key
// "a" and value "b=c".
void TInifile::Parse() {
    // While loading_ is set, Put's MarkDirty does nothing, so reading the file never schedules a
    // save.
    loading_ = true;
    const std::string_view text(reinterpret_cast<const char*>(text_->GetMemory()),
                                static_cast<std::size_t>(text_->GetSize()));
    std::size_t pos = 0;
    while (pos < text.size()) {
        // CR LF, CR and LF all end a line: a file edited on this system has LF only.
        const std::size_t brk = text.find_first_of("\r\n", pos);
        const std::size_t end = brk == std::string_view::npos ? text.size() : brk;
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        // The LF of a CR LF pair is passed over as part of the same break.
        if (brk != std::string_view::npos && text[brk] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        if (line.empty()) continue;

        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) current_ = &GetSection(trim(line.substr(1, close - 1)));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !current_) continue;
        Put(current_->GetName(), trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    loading_ = false;
    dirty_ = false;
    // The timer and the list entry are made together, once per object, so each ini that has a
    // timer can also be found by SaveAllInifiles.
    if (!saveTimer_) {
        saveTimer_ = new TMyTimer();
        saveTimer_->SetInterval(1000);
        // A failed save leaves dirty_ set and the timer enabled, so it is tried again on the next
        // tick.
        saveTimer_->OnTimer = [this](TMyTimer*) { (void)Save(); };
        allInifiles().push_back(this);
    }
}

// Names are stored lower-cased, so "Main" and "MAIN" give the same section. A new one goes to the
// end, and this creation order is the order Save writes.
TSection& TInifile::GetSection(std::string_view name) {
    const std::string lower = lowerAZ(name);
    for (const auto& s : sections_)
        if (s->GetName() == lower) return *s;
    sections_.push_back(std::make_unique<TSection>(lower));
    return *sections_.back();
}

// current_ follows the section last touched. The 255 byte becomes "=" here, both when parsing and
// for keys written by callers.
void TInifile::Put(std::string_view section, std::string_view key, std::string_view value) {
    TSection& s = GetSection(section);
    current_ = &s;
    std::string k(key);
    std::replace(k.begin(), k.end(), kEscapedEquals, '=');
    s.Put(std::move(k), std::string(value));
    MarkDirty();
}

std::string TInifile::ReadString(std::string_view section, std::string_view key, std::string_view def) {
    TSection& s = GetSection(section);
    current_ = &s;
    const std::int32_t i = s.IndexOfKey(key);
    return i >= 0 ? s.GetValue(i) : std::string(def);
}

// One leading "+" is allowed, but a second is refused ("++5" gives def). from_chars accepts "-",
// and the whole text must convert: "12abc" gives def, and "3000000000" is out of range and also
// gives def. Example: " +42 " gives 42.
std::int32_t TInifile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) {
    const std::string text = ReadString(section, key, "");
    std::string_view digits = trim(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return def;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (ec != std::errc() || end != digits.data() + digits.size()) return def;
    return value;
}

double TInifile::ReadFloat(std::string_view section, std::string_view key, double def) {
    const std::string text = ReadString(section, key, "");
    try {
        return StrToFloat(text);
    } catch (const EConvertError&) {
        return def;  // a number that does not convert gives the caller's default
    }
}

bool TInifile::ReadBool(std::string_view section, std::string_view key, bool def) {
    const std::string text = ReadString(section, key, "");
    // Case is ignored only for the words: "TRUE" is true, but "yes" and an absent value give def.
    if (sameAZ(text, "false") || text == "0") return false;
    if (sameAZ(text, "true") || text == "1") return true;
    return def;
}

void TInifile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!loading_) CheckWritable("[" + std::string(section) + "] - " + std::string(key) + "=" + std::string(value));
    // Values come from server texts too; a line break inside would split the entry into
    // lines that the next start reads as other keys or sections.
    Put(section, withoutLineBreaks(key), withoutLineBreaks(value));
}

void TInifile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TInifile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "True" : "False");
}

void TInifile::CheckWritable(const std::string& text) {
    if (readOnly_) platform::FatalExit("Error", "Inifile is read only - trying to write: " + text);
}

// Enabling a timer that is already running keeps its schedule, so the save comes one second after
// the first change, not the last.
void TInifile::MarkDirty() {
    if (loading_) return;
    dirty_ = true;
    if (saveTimer_) saveTimer_->SetEnabled(true);  // an enabled timer keeps its schedule
}

// text_ is reused for the output, so after a save it holds the written text, not the loaded file.
bool TInifile::Save() {
    if (!dirty_) {
        if (saveTimer_) saveTimer_->SetEnabled(false);
        return true;
    }
    text_->Clear();
    text_->SetPosition(0);
    for (const auto& s : sections_) {
        // An empty section is left out; sections that do get written are separated by a blank
        // line.
        if (s->GetCount() == 0) continue;
        if (text_->GetSize() > 0) text_->WriteString("\r\n");
        text_->WriteString("[" + s->GetName() + "]\r\n");
        for (std::int32_t i = 0; i < s->GetCount(); ++i)
            text_->WriteString(EscapeIniKey(s->GetKey(i)) + "=" + s->GetValue(i) + "\r\n");
    }
    // A stream-made ini has no file name and reports failure here; dirty_ and the timer stay as
    // they were.
    if (fileName_.empty() || !text_->SaveToFile(fileName_)) return false;
    dirty_ = false;
    if (saveTimer_) saveTimer_->SetEnabled(false);
    return true;
}

std::string EscapeIniKey(std::string_view key) {
    std::string out(key);
    std::replace(out.begin(), out.end(), '=', kEscapedEquals);
    return out;
}

std::vector<std::string> SaveAllInifiles() {
    std::vector<std::string> failures;
    // A copy: nothing here frees an ini, but the list must not be walked while it changes.
    const std::vector<TInifile*> list = allInifiles();
    for (TInifile* ini : list)
        if (ini->IsDirty() && !ini->Save()) failures.push_back("Failed to save inifile " + ini->GetFileName());
    return failures;
}

const std::string& FileRoot() { return ExeParentFolder(); }
