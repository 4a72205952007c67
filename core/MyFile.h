#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Collects one file that arrives in pieces (the update download: one piece per message)
// and puts it into the install folder (FileRoot) once the announced number of bytes is
// there. Only the name's last part is used, so a file never lands outside that folder.
// The pieces go straight to a temporary file beside the target ("<name>.<random>.part"),
// never held in memory, and the target is replaced only by a whole file.
class TFile {
public:
    TFile();
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Begins a file of size bytes; a file begun before is dropped. Size 0 is an empty file,
    // complete with the first (empty) piece. Raises for a negative size and for a name whose
    // last part after "/" or "\" is empty, "." or "..". Nothing touches the disk yet.
    void Start(const std::string& name, std::int32_t size);
    // Appends piece. 0 when the file is complete and in place, else the bytes received so
    // far (never 0 then: an empty piece while bytes are owed is refused). Pieces beyond the
    // announced size and an empty piece short of it are data errors: the file is dropped
    // and this raises; so does a piece with no file begun and a write that fails.
    std::int32_t AddData(std::string_view piece);
    // Puts the bytes received so far in place of the target and returns to idle; false
    // when that failed (the target is then as it was, unless it could only be deleted).
    [[nodiscard]] bool Save();
    // Forgets the file being received; its temporary file goes, the target stays as it was.
    void Drop();

    bool Busy() const { return begun_; }
    const std::string& GetName() const { return name_; }
    std::int32_t GetSize() const { return size_; }
    std::int32_t Received() const { return received_; }
    // The temporary file while one is open, else empty.
    const std::string& TemporaryPath() const { return tempPath_; }

private:
    // Opens the temporary file when it is not open yet; false with errno set when it
    // cannot be made.
    bool openTemporary();
    void closeTemporary();

    std::string name_;
    std::string fileName_;  // the last part of name_
    std::string tempPath_;
    std::int32_t size_ = 0;
    std::int32_t received_ = 0;
    int fd_ = -1;
    bool begun_ = false;
};
