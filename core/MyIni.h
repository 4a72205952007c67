#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TMymem;
class TMyTimer;

// One section of an ini file: its lower-cased name and its keys in sorted order, each with
// its value. Keys keep their case but match ignoring the case of A to Z.
class TSection {
public:
    explicit TSection(std::string name) : name_(std::move(name)) {}

    const std::string& GetName() const { return name_; }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(keys_.size()); }
    const std::string& GetKey(std::int32_t i) const { return keys_.at(static_cast<std::size_t>(i)); }
    const std::string& GetValue(std::int32_t i) const { return values_.at(static_cast<std::size_t>(i)); }
    // The index of the key that matches, or -1.
    std::int32_t IndexOfKey(std::string_view key) const;
    // Drops a key that matches, then puts key at its sorted place with value.
    void Put(std::string key, std::string value);

private:
    std::string name_;
    std::vector<std::string> keys_;
    std::vector<std::string> values_;
};

// An ini file held in memory. Lines end with CR LF, CR or LF (files are written with CR LF);
// "[name]" opens a section, "key=value" belongs to the section above it; there are no
// comments. An "=" inside a key is saved as the byte 255. A change is written one second
// after the first change since the last save, later changes within that second with it.
class TInifile {
public:
    // Loads and parses the file (a missing or empty one gives an empty ini); writable.
    explicit TInifile(const std::string& fileName);
    // Parses a copy of the bytes; read-only (a write ends the program), no file name.
    static std::unique_ptr<TInifile> CreateFromStream(std::span<const std::uint8_t> stream);
    // Saves first when changed.
    ~TInifile();
    TInifile(const TInifile&) = delete;
    TInifile& operator=(const TInifile&) = delete;

    // Reads create a missing section (empty, so it is never saved).
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def);
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def);
    // The value written with the program's decimal separator "," (StrToFloat); def when it is
    // absent or no such number.
    double ReadFloat(std::string_view section, std::string_view key, double def);
    // "true"/"1" and "false"/"0" in any case; anything else is def.
    bool ReadBool(std::string_view section, std::string_view key, bool def);

    // CR and LF are taken out of key and value: one entry is one line.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "True"/"False"

    // The section of that name (lower-cased), made at the end of the list when missing.
    TSection& GetSection(std::string_view name);
    std::int32_t GetSectionCount() const { return static_cast<std::int32_t>(sections_.size()); }
    const TSection& GetSectionAt(std::int32_t i) const { return *sections_.at(static_cast<std::size_t>(i)); }

    // On a read-only ini: the system message "Inifile is read only - trying to write: " +
    // text, then the program ends (through the fatal exit, with a non-zero code).
    void CheckWritable(const std::string& text);
    void MarkDirty();
    // Writes the file when changed (through a temporary file). False when the write failed;
    // the changes stay and the timer tries again each second.
    [[nodiscard]] bool Save();

    bool IsDirty() const { return dirty_; }
    bool IsReadOnly() const { return readOnly_; }
    const std::string& GetFileName() const { return fileName_; }

private:
    TInifile(std::span<const std::uint8_t> stream, bool readOnly);
    void Parse();
    void Put(std::string_view section, std::string_view key, std::string_view value);

    std::unique_ptr<TMymem> text_;
    std::string fileName_;
    std::vector<std::unique_ptr<TSection>> sections_;
    TSection* current_ = nullptr;
    bool loading_ = false;
    bool dirty_ = false;
    bool readOnly_ = false;
    TMyTimer* saveTimer_ = nullptr;
};

// Key with every "=" replaced by the byte 255.
std::string EscapeIniKey(std::string_view key);

// Saves every changed ini file that exists now; the texts of the saves that failed.
[[nodiscard]] std::vector<std::string> SaveAllInifiles();

// The parent folder of the program's folder, with a trailing "/": the install folder.
const std::string& FileRoot();
