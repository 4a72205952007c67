#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TMymem;

// Collects one file that arrives in pieces (the update download: one piece per message)
// and writes it into the install folder (FileRoot) once the announced number of bytes is
// there. Only the name's last part is used, so a file never lands outside that folder.
class TFile {
public:
    TFile();
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Begins a file of size bytes; a file begun before is dropped. Size 0 is an empty file,
    // complete with the first (empty) piece. Raises for a negative size and for a name whose
    // last part after "/" or "\" is empty, "." or "..".
    void Start(const std::string& name, std::int32_t size);
    // Appends piece. 0 when the file is complete and written, else the bytes received so far.
    // Pieces beyond the announced size are a data error: the file is dropped and this raises;
    // so does a piece with no file begun and a write that fails.
    std::int32_t AddData(std::string_view piece);
    // Writes the received bytes and returns to idle; false when the write failed.
    [[nodiscard]] bool Save();
    // Forgets the file being received without writing anything.
    void Drop();

    bool Busy() const { return data_ != nullptr; }
    const std::string& GetName() const { return name_; }
    std::int32_t GetSize() const { return size_; }

private:
    std::string name_;
    std::string fileName_;  // the last part of name_
    std::int32_t size_ = 0;
    std::unique_ptr<TMymem> data_;
};
