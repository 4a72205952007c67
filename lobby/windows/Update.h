#pragma once
// The update download's side of the logon exchange: the answers to the server's version
// questions, the update entries the server announces, and the download of a mandatory
// entry's files into the install folder, handed to the updater when the last one is there.
// Main thread only.
#include "core/MyFile.h"
#include "lobby/net/LobbyMessagesUpdates.h"

#include <cstdint>
#include <string>
#include <vector>

class TClient;
class TForm;
class TPaint;
class TProgress;
class TText;
namespace platform {
class ProcessStarter;
}

// The announced update entries and the file being received. Pieces are taken only while a
// file is asked for; every piece that does not fit (none asked for, a negative size or one
// beyond the entry's whole size, more bytes than announced, an empty piece while bytes are
// owed, a name that is no file of the install folder)
// raises a data error and leaves the disk as it was.
class TUpdate {
public:
    // Owner is the painter of the window that made the update state (kept only).
    explicit TUpdate(TPaint* owner = nullptr);
    ~TUpdate();
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

    // Forgets every entry and any file being received (a new lobby connection came up).
    void Clear();
    // An entry as the server sends it: kind, an unused item, the total size, then the
    // file names, comma-separated.
    void AddEntry(const std::string& entry);
    // Starts the first mandatory entry: shows the update window and asks for its first
    // file. False without one; the logon then goes on.
    [[nodiscard]] bool StartMandatory();
    // A received part of the current file. 0 when the file is finished with: complete and
    // written, or its write failed and the user was told (FileDone then stops the
    // download); else the bytes received so far, the offset of the next request.
    [[nodiscard]] std::int64_t WriteChunk(const LobbyMessages::In::GetNewVersion& part);
    // Goes on after a finished file: the entry's next file, or, after the last one of a
    // mandatory entry, the updater is started and the client ends.
    void FileDone();

    // A file is being received: the server's parts after the first carry no size.
    bool FileBegun() const { return receiver_.Busy(); }
    // The file asked for last.
    const std::string& FileName() const { return fileName_; }
    // A file is asked for and its pieces are taken.
    bool Asked() const { return asked_; }
    std::size_t EntryCount() const { return kinds_.size(); }
    const std::vector<std::string>& Kinds() const { return kinds_; }
    const std::vector<std::int64_t>& Sizes() const { return sizes_; }
    const std::vector<std::string>& FileLists() const { return fileLists_; }
    std::int32_t CurrentEntry() const { return currentEntry_; }

    // The update window, its painter, headline and bar; none before a mandatory download.
    TForm* Window() const { return window_; }
    TPaint* Painter() const { return painter_; }
    TText* Headline() const { return headline_; }
    TProgress* Progress() const { return progress_; }
    TPaint* Owner() const { return owner_; }

    // Starts the updater; none: the platform's own starter.
    platform::ProcessStarter* Starter = nullptr;

private:
    void showWindow(std::size_t entry);
    void requestNext(std::size_t entry);
    // Tells the user that the update cannot go on; the download stops, the files already
    // written stay for the next start.
    void fail(const std::string& why);
    [[noreturn]] void refuse(const std::string& why);

    TFile receiver_;
    std::vector<std::string> kinds_;
    std::vector<std::int64_t> sizes_;
    std::vector<std::string> fileLists_;
    TPaint* owner_ = nullptr;
    std::int32_t currentEntry_ = -1;
    TForm* window_ = nullptr;
    TPaint* painter_ = nullptr;
    TText* headline_ = nullptr;
    TProgress* progress_ = nullptr;
    std::int32_t barX_ = 0, barY_ = 0;
    std::string fileName_;
    std::int64_t received_ = 0;  // bytes of the current file so far
    std::int64_t position_ = 0;  // bytes of the entry so far
    bool asked_ = false;
    bool failed_ = false;
};

// The program's update state; none until CreateUpdateDownload.
extern TUpdate* UpdateDownload;
// Makes the one update state (freeing an earlier one) and sets UpdateDownload.
TUpdate* CreateUpdateDownload(TPaint* owner);
void FreeUpdateDownload();

// The updater program: "start" in the install folder.
std::string UpdaterProgramFile();

// Answers the server's question for a component's version: the client's own for
// "tavaline", else the install folder's version.ini [Version] <Component> ("1.00" when
// missing). Also takes Gotfrom from version.ini while it is still 0. Flushed at once.
void SendComponentVersion(TClient& net, const std::string& component);
