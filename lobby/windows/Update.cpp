/*
 * Drives the client's update download and answers the server's version questions. AddEntry stores
 * each announced entry as a kind, a size and its remaining file names. StartMandatory picks the
 * first entry of the mandatory kind, shows the update window and asks for its first file.
 * WriteChunk checks each received piece against the file and entry sizes before writing it.
 * FileDone then asks for the entry's next file; after the last file of a mandatory entry it saves
 * the ini files, starts the updater and ends the process. One TUpdate lives in ownedUpdate,
 * mirrored by UpdateDownload.
 */
#include "lobby/windows/Update.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/windows/Logon.h"
#include "platform/InstallLayout.h"
#include "platform/ProcessStarter.h"
#include "platform/SystemMessage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

TUpdate* UpdateDownload = nullptr;

namespace {
constexpr const char* kClientComponent = "tavaline";
constexpr const char* kClientVersionNumber = "7.07.01";
constexpr const char* kSection = "Update";
constexpr const char* kMandatory = "0";

// The function-local static owns the single update state; UpdateDownload only points at it.
std::unique_ptr<TUpdate>& ownedUpdate() {
    static std::unique_ptr<TUpdate> update;
    return update;
}

platform::ProcessStarter& spawnStarter() {
    // Made on first use, and only when the update state has no Starter of its own.
    static const std::unique_ptr<platform::ProcessStarter> starter = platform::MakeSpawnProcessStarter();
    return *starter;
}

// Clamps into 0 to INT32_MAX: 5000000000 gives 2147483647, -5 gives 0.
std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

std::string UpdaterProgramFile() { return ExeParentFolder() + platform::kUpdaterProgramName; }

TUpdate::TUpdate(TPaint* owner) : owner_(owner) {}

TUpdate::~TUpdate() {
    // UpdateDownload is cleared only when it points at this instance, so freeing another instance
    // leaves it alone.
    if (UpdateDownload == this) UpdateDownload = nullptr;
    FreeObject(progress_);
    FreeObject(headline_);
    FreeObject(painter_);
    FreeObject(window_);
}

void TUpdate::Clear() {
    kinds_.clear();
    sizes_.clear();
    fileLists_.clear();
    fileName_.clear();
    currentEntry_ = -1;
    received_ = 0;
    position_ = 0;
    asked_ = false;
    failed_ = false;
    // A file half received over the old connection is dropped, never written.
    receiver_.Drop();
}

void TUpdate::AddEntry(const std::string& entry) {
    // For "0,x,2048,a.pac,b.pac" the three items taken are kind "0", "x" and size "2048", and
    // "a.pac,b.pac" stays as the file list; a size that does not parse is stored as 0.
    std::string list = entry;
    std::string kind, unused, size;
    NextCommaItem(list, kind);
    NextCommaItem(list, unused);
    NextCommaItem(list, size);
    kinds_.push_back(kind);
    sizes_.push_back(LobbyMessages::ParseDecimal(size).value_or(0));
    fileLists_.push_back(list);
}

bool TUpdate::StartMandatory() {
    // Only the first entry whose kind equals kMandatory is started; position_ starts the entry's
    // bar at 0.
    const auto it = std::find(kinds_.begin(), kinds_.end(), kMandatory);
    if (it == kinds_.end()) return false;
    const auto entry = static_cast<std::size_t>(it - kinds_.begin());
    failed_ = false;
    position_ = 0;
    showWindow(entry);
    requestNext(entry);
    return true;
}

void TUpdate::showWindow(std::size_t entry) {
    if (Logon) Logon->CloseWaitBox();
    // The window, painter, headline and bar are built once and reused by later calls.
    if (!window_) {
        window_ = new TForm();
        if (Application && !Application->Title().empty()) window_->SetCaption(Application->Title());
        // The download is the only thing going on: closing its window ends the client.
        window_->OnClose = [](TForm*, TCloseAction& action) {
            action = TCloseAction::caHide;
            if (Application && Application->MainForm()) Application->MainForm()->Close();
        };
        painter_ = new TPaint(window_, "update");
        headline_ = TText::Create2(painter_, kSection, "Headline");
        std::string bar = LayoutFile ? LayoutFile->ReadString(kSection, "Barwindow", "") : std::string();
        std::string x, y;
        NextCommaItem(bar, x);
        NextCommaItem(bar, y);
        barX_ = static_cast<std::int32_t>(LobbyMessages::ParseDecimal(x).value_or(0));
        barY_ = static_cast<std::int32_t>(LobbyMessages::ParseDecimal(y).value_or(0));
        // The layout's first field is the bar's top, its second the bar's left.
        progress_ = new TProgress(painter_, barY_, barX_, "Updateon", TProgress::GrowRight);
        if (Application) {
            const platform::Rect area = Application->Windows().workArea();
            window_->SetBounds(area.x + (area.w - window_->Width()) / 2, area.y + (area.h - window_->Height()) / 2,
                               window_->Width(), window_->Height());
        }
    }
    const std::int64_t size = sizes_[entry];
    // An entry announced with a size of 0 or less gets a maximum of 1, so the bar never has a
    // maximum of 0.
    progress_->Max = size > 0 ? clampToInt32(size) : 1;
    progress_->SetPosition(0);
    progress_->Show();
    headline_->Show();
    window_->Show();
    if (Logon) Logon->Hide();
}

void TUpdate::requestNext(std::size_t entry) {
    std::string name;
    // The name is taken off the front of the entry's file list, so an empty list in FileDone means
    // the last file has come.
    NextCommaItem(fileLists_[entry], name);
    fileName_ = name;
    received_ = 0;
    receiver_.Drop();
    asked_ = true;
    currentEntry_ = static_cast<std::int32_t>(entry);
    // Every file is asked for from offset 0; without a connection nothing is sent, yet asked_
    // stays set.
    if (Tnet* net = LobbyNet) LobbyMessages::Send(*net, LobbyMessages::Out::GetNewVersion{name, 0});
}

void TUpdate::refuse(const std::string& why) {
    // The download stalls: nothing more is asked for and the disk stays as it was.
    asked_ = false;
    receiver_.Drop();
    throw Exception("Data error in the update download (" + fileName_ + "): " + why);
}

void TUpdate::fail(const std::string& why) {
    asked_ = false;
    failed_ = true;
    std::fprintf(stderr, "Tavaline: the update cannot go on: %s\n", why.c_str());
    // The message goes on the update window when it exists, else on the owner's painter, and is
    // skipped when neither exists.
    TPaint* on = painter_ ? painter_ : owner_;
    if (on) (void)MsgBox(on, "Updatefailed", "Error", MsgOk, mbOk);
}

std::int64_t TUpdate::WriteChunk(const LobbyMessages::In::GetNewVersion& part) {
    if (!asked_) throw Exception("Data error in the update download: a piece of " + std::to_string(part.Data.size()) +
                                 " bytes when no file was asked for");
    // The file's size is checked only on its first piece, while the receiver is not busy yet;
    // later pieces are measured against that size.
    if (!receiver_.Busy()) {
        if (part.FileSize < 0 || part.FileSize > std::numeric_limits<std::int32_t>::max())
            refuse("file size " + std::to_string(part.FileSize));
        // No file of an entry is larger than the whole entry the server announced.
        const std::int64_t announced =
            currentEntry_ >= 0 && static_cast<std::size_t>(currentEntry_) < sizes_.size() ? sizes_[currentEntry_] : 0;
        // With an entry announced as 2048 bytes, a file claiming 4096 is refused before anything
        // is opened.
        if (part.FileSize > announced)
            refuse("file size " + std::to_string(part.FileSize) + " beyond the entry's " + std::to_string(announced));
        try {
            receiver_.Start(fileName_, static_cast<std::int32_t>(part.FileSize));
        } catch (const Exception& e) {
            refuse(e.what());
        }
        received_ = 0;
    }
    const auto length = static_cast<std::int64_t>(part.Data.size());
    // An empty piece would read as "complete" while bytes are still owed.
    if (length == 0 && received_ < receiver_.GetSize())
        refuse("an empty piece with " + std::to_string(receiver_.GetSize() - received_) + " bytes owed");
    // With a file of 1000 bytes and 600 received, a piece of 500 would reach 1100 and is refused.
    if (received_ + length > receiver_.GetSize())
        refuse(std::to_string(received_ + length) + " bytes of " + std::to_string(receiver_.GetSize()));
    // position_ counts the whole entry across its files, and the bar is held at its maximum even
    // if the files add up to more.
    position_ += length;
    if (progress_) progress_->SetPosition(clampToInt32(std::min<std::int64_t>(position_, progress_->Max)));
    std::int32_t result = 0;
    try {
        result = receiver_.AddData(part.Data);
    } catch (const Exception& e) {
        // Only the write can fail here: the pieces were checked above.
        fail(e.what());
        return 0;
    }
    received_ = result;
    // AddData returns 0 once the file is complete, which ends the asking until FileDone requests
    // the next file.
    if (result == 0) asked_ = false;
    return result;
}

void TUpdate::FileDone() {
    // After a failed write nothing more is requested, and a current entry that is unset or out of
    // range is ignored.
    if (failed_ || currentEntry_ < 0 || static_cast<std::size_t>(currentEntry_) >= kinds_.size()) return;
    const auto entry = static_cast<std::size_t>(currentEntry_);
    if (!fileLists_[entry].empty()) {
        requestNext(entry);
        return;
    }
    if (kinds_[entry] != kMandatory) {
        // A finished entry of another kind is dropped from all three lists together, keeping their
        // indexes aligned.
        kinds_.erase(kinds_.begin() + currentEntry_);
        sizes_.erase(sizes_.begin() + currentEntry_);
        fileLists_.erase(fileLists_.begin() + currentEntry_);
        currentEntry_ = -1;
        return;
    }
    // The updater may rewrite the ini files; what this run changed must be on disk first.
    for (const std::string& failure : SaveAllInifiles())
        std::fprintf(stderr, "Tavaline: %s\n", failure.c_str());
    platform::ProcessStart start;
    start.program = UpdaterProgramFile();
    start.workingFolder = ExeParentFolder();
    platform::ProcessStarter& starter = Starter ? *Starter : spawnStarter();
    // A result of 0 or less counts as a failed start.
    if (starter.Start(start) <= 0) {
        // The packs stay where they are: the next start of the updater applies them.
        fail("cannot start " + start.program + " (" + SystemErrorText() + ")");
        return;
    }
    // The client ends only once the updater has started.
    platform::ExitProgram(0);
}

TUpdate* CreateUpdateDownload(TPaint* owner) {
    // Any earlier instance is freed first, so at most one exists.
    FreeUpdateDownload();
    ownedUpdate() = std::make_unique<TUpdate>(owner);
    UpdateDownload = ownedUpdate().get();
    return UpdateDownload;
}

void FreeUpdateDownload() {
    ownedUpdate().reset();
    UpdateDownload = nullptr;
}

void SendComponentVersion(TClient& net, const std::string& component) {
    const std::string path = ExeParentFolder() + "version.ini";
    std::error_code ec;
    // A missing file reads as empty; a new file is never made just for asking.
    std::unique_ptr<TInifile> ini;
    // version.ini lies in the parent of the program folder; Gotfrom is read while it is 0, so a
    // stored 0 is read again at the next question.
    if (std::filesystem::exists(path, ec)) ini = std::make_unique<TInifile>(path);
    if (Gotfrom == 0 && ini) Gotfrom = ini->ReadInteger("Version", "Gotfrom", 0);
    std::string version = "1.00";
    if (component == kClientComponent)
        version = kClientVersionNumber;
    else if (ini)
        version = ini->ReadString("Version", component, "1.00");
    LobbyMessages::Send(net, LobbyMessages::Out::CompareVersion{component, version});
}
