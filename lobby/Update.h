#pragma once
// The update download's side of the logon exchange: the answers to the server's version
// questions, and the update entries the server announces. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class TClient;

// The announced update entries and the file being received.
class TUpdate {
public:
    // Forgets every entry (a new lobby connection came up).
    void Clear();
    // An entry as the server sends it: kind, an unused item, the total size, then the
    // file names, comma-separated.
    void AddEntry(const std::string& entry);
    // True when a mandatory entry's download began. The download itself is not built
    // yet: the logon goes on as without one.
    [[nodiscard]] bool StartMandatory();
    // A received part of the current file: 0 once the file is complete, else the bytes
    // received so far (the offset of the next request).
    [[nodiscard]] std::int64_t WriteChunk(const std::string& data);
    // Goes on after a complete file.
    void FileDone();

    // A file is being received: the server's parts after the first carry no size.
    bool FileBegun() const { return fileBegun_; }
    const std::string& FileName() const { return fileName_; }
    std::size_t EntryCount() const { return kinds_.size(); }

private:
    std::vector<std::string> kinds_;
    std::vector<std::int64_t> sizes_;
    std::vector<std::string> fileLists_;
    std::string fileName_;
    bool fileBegun_ = false;
};

// The program's update state; none until the start-up makes it.
extern TUpdate* UpdateDownload;

// Answers the server's question for a component's version: the client's own for
// "tavaline", else the install folder's version.ini [Version] <Component> ("1.00" when
// missing). Also takes Gotfrom from version.ini while it is still 0. Flushed at once.
void SendComponentVersion(TClient& net, const std::string& component);
