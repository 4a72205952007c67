#include "core/MyFile.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "platform/FileLookup.h"

#include <sys/stat.h>
#include <unistd.h>

TFile::TFile() = default;
TFile::~TFile() = default;

void TFile::Start(const std::string& name, std::int32_t size) {
    data_.reset();
    name_.clear();
    const auto slash = name.find_last_of("/\\");
    std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!platform::IsBareFileName(fileName)) throw Exception("File name refused in TFile.Start (" + name + ")");
    if (size < 0)
        throw Exception("Data error in TFile.Start (" + name + "): size " + std::to_string(size));
    name_ = name;
    fileName_ = std::move(fileName);
    size_ = size;
    data_ = std::make_unique<TMymem>();
}

std::int32_t TFile::AddData(std::string_view piece) {
    if (!data_) throw Exception("Data error in TFile.AddData: no file begun for " + std::to_string(piece.size()) + " bytes");
    const std::int64_t received = static_cast<std::int64_t>(data_->GetSize()) + static_cast<std::int64_t>(piece.size());
    if (received > size_) {
        const std::string name = name_;
        data_.reset();
        name_.clear();
        throw Exception("Data error in TFile.AddData (" + name + "): " + std::to_string(received) + " bytes of " +
                        std::to_string(size_));
    }
    data_->SetPosition(data_->GetSize());
    data_->WriteBuffer(piece.data(), static_cast<std::int32_t>(piece.size()));
    if (received < size_) return static_cast<std::int32_t>(received);
    const std::string target = FileRoot() + fileName_;
    if (!Save()) throw Exception("Failed to save file " + target + " (" + SystemErrorText() + ")");
    return 0;
}

void TFile::Drop() {
    data_.reset();
    name_.clear();
}

bool TFile::Save() {
    if (!data_) return false;
    std::string fileName = fileName_;
    const std::string target = FileRoot() + fileName;
    // A read-only old file must not stand in the way of the new one.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) (void)::chmod(target.c_str(), (st.st_mode & 07777) | S_IWUSR);
    if (::unlink(target.c_str()) != 0 && fileName.size() >= 4) {
        // A program file that cannot be replaced (running, or not there) is written beside
        // it; the updater takes it from there.
        std::string ext = fileName.substr(fileName.size() - 4);
        for (char& c : ext) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        if (ext == ".exe") fileName.replace(fileName.size() - 3, 3, "ext");
    }
    const bool ok = data_->SaveToFile(FileRoot() + fileName);
    data_.reset();
    name_.clear();
    return ok;
}
