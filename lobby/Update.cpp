/*
 * Keeps the parsed entries of an update list and reports component versions to the server.
 */
#include "lobby/Update.h"

#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "lobby/Client.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/LobbyMessages.h"

#include <filesystem>

TUpdate* UpdateDownload = nullptr;

namespace {
constexpr const char* kClientComponent = "tavaline";
constexpr const char* kClientVersionNumber = "7.07.01";
}  // namespace

void TUpdate::Clear() {
    kinds_.clear();
    sizes_.clear();
    fileLists_.clear();
    fileName_.clear();
    fileBegun_ = false;
}

// An entry reads a kind, an ignored field and a size, and whatever is left after those three items
// is stored as the file list; a size that does not parse counts as 0.
void TUpdate::AddEntry(const std::string& entry) {
    std::string list = entry;
    std::string kind, unused, size;
    NextCommaItem(list, kind);
    NextCommaItem(list, unused);
    NextCommaItem(list, size);
    kinds_.push_back(kind);
    sizes_.push_back(LobbyMessages::ParseDecimal(size).value_or(0));
    fileLists_.push_back(list);
}

bool TUpdate::StartMandatory() { return false; }

std::int64_t TUpdate::WriteChunk(const std::string&) { return 0; }

void TUpdate::FileDone() { fileBegun_ = false; }

void SendComponentVersion(TClient& net, const std::string& component) {
    const std::string path = ExeParentFolder() + "version.ini";
    std::error_code ec;
    // A missing file reads as empty; a new file is never made just for asking.
    std::unique_ptr<TInifile> ini;
    if (std::filesystem::exists(path, ec)) ini = std::make_unique<TInifile>(path);
    // Gotfrom is taken from the file only while it is still 0, so an earlier value stays.
    if (Gotfrom == 0 && ini) Gotfrom = ini->ReadInteger("Version", "Gotfrom", 0);
    std::string version = "1.00";
    // The client itself reports its built-in version; other components use version.ini, defaulting
    // to 1.00.
    if (component == kClientComponent)
        version = kClientVersionNumber;
    else if (ini)
        version = ini->ReadString("Version", component, "1.00");
    LobbyMessages::Send(net, LobbyMessages::Out::CompareVersion{component, version});
}
