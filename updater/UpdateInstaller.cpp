/*
 * Applies the update packs of an install folder, one at a time in name order. For each pack, a
 * PackRun expands it, reads its entries, stages new content for each target in an InstallFolder
 * and commits only after every entry is staged; the pack file is then unlinked. Any fault is
 * thrown as a PackFailure, shown to the user, and stops the run before the client is started.
 * Reads of targets and commits are tried kAttempts times, with pauses through the setup's sleep
 * callback. When no packs are left, the client program is found in the folder and started.
 */
#include "updater/UpdateInstaller.h"

#include "core/MyMem.h"
#include "platform/InstallLayout.h"
#include "platform/ProcessStarter.h"
#include "platform/SystemMessage.h"
#include "platform/Text.h"
#include "updater/IniUpdate.h"
#include "updater/UpdateFields.h"
#include "updater/UpdatePack.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace updater {
namespace {

constexpr const char* kPackSuffix = ".upz";

// A file that is still being let go of, or a write that failed, is given a few more tries
// before the pack is given up.
constexpr int kAttempts = 3;
// The pause goes through setup.sleep, so with no sleep function the retries follow one another at
// once.
constexpr int kRetryPauseMs = 500;

// A pack that must stop the run, with the message the user sees.
struct PackFailure {
    // Shown in the message box; ApplyUpdatePacks takes an empty text to mean the pack succeeded.
    std::string text;
    // Goes into UpdateOutcome.failure for the log.
    std::string detail;
};

// The suffix is compared case-insensitively and needs at least one character before it: "A.UPZ"
// passes, ".upz" alone does not.
bool isPackName(const std::string& name) {
    const std::size_t n = std::strlen(kPackSuffix);
    if (name.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kPackSuffix[i]) return false;
    }
    return true;
}

// Regular files only: a folder or a link that happens to be called "*.upz" is not a pack.
std::vector<std::string> listPacks(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!isPackName(name)) continue;
        struct stat st {};
        // folder ends in "/" (ApplyUpdatePacks sees to it), so the concatenation is the entry's
        // path; lstat does not follow a link, so a link fails S_ISREG.
        if (::lstat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    // readdir returns names in no set order; sorting makes packs apply in byte order of their
    // names.
    std::sort(names.begin(), names.end());
    return names;
}

// Built afresh for each pack; its steps report faults by throwing PackFailure, never by returning.
class PackRun {
public:
    PackRun(const UpdaterSetup& setup, const std::string& packPath)
        : setup_(setup), packPath_(packPath), folder_(setup.installFolder, setup.fileSteps) {}

    // Stages every entry, then commits; a PackFailure on the first fault.
    void Apply() {
        TMymem file;
        // tryAgain never returns, so the lines after it run only with the file loaded.
        if (!file.LoadFromFile(packPath_)) tryAgain("Pack " + packPath_ + " cannot be read (" + SystemErrorText() + ")");
        TMymem content;
        std::vector<PackEntry> entries;
        try {
            // Only PackError is turned into a try-again failure here; other exceptions reach
            // ApplyUpdatePacks.
            ExpandUpdatePack(file, content);
            entries = ReadPackEntries(content);
        } catch (const PackError& e) {
            tryAgain(std::string(e.what()) + " in " + packPath_);
        }
        // Every entry is staged before the single commit, so a fault in any entry throws before
        // commit is reached.
        for (const PackEntry& e : entries) stage(e);
        commit();
    }

private:
    [[noreturn]] void tryAgain(const std::string& detail) { throw PackFailure{kTryAgainText, detail}; }

    // Fills {1} with the entry path with "/" in place of "\", after the install folder converted
    // by Utf8ToCp1252: folder "/opt/app/" and path "data\a.ini" show "/opt/app/data/a.ini". The
    // web address is appended in parentheses.
    [[noreturn]] void reinstall(const char* templ, const PackEntry& e, const std::string& detail) {
        std::string shown = e.path;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        shown = platform::Utf8ToCp1252(setup_.installFolder) + shown;
        throw PackFailure{FillPlaceholders(shown, templ) + " (" + setup_.webAddress + ")", detail};
    }

    void load(const std::string& target, TMymem& out) {
        // There are up to kAttempts reads with a pause between each two; after the last failed
        // read it throws, so with 3 attempts there are at most 2 pauses.
        for (int attempt = 1;; ++attempt) {
            if (folder_.Load(target, out)) return;
            if (attempt == kAttempts) tryAgain("Cannot read " + target + " (" + SystemErrorText() + ")");
            pause();
        }
    }

    void pause() {
        if (setup_.sleep) setup_.sleep(kRetryPauseMs);
    }

    void stage(const PackEntry& e) {
        std::string target;
        try {
            // Any PackError thrown in this block becomes a try-again failure naming the pack.
            target = folder_.Resolve(e.path);
            switch (e.kind) {
                case PackEntry::Kind::WholeFile:
                    folder_.Stage(target, e.data);
                    break;
                case PackEntry::Kind::IniUpdate: {
                    std::string text;
                    // A missing target is updated from empty text, so the ini update builds the
                    // file from nothing.
                    if (folder_.Exists(target)) {
                        TMymem old;
                        load(target, old);
                        text.assign(reinterpret_cast<const char*>(old.GetMemory()),
                                    static_cast<std::size_t>(old.GetSize()));
                    }
                    ApplyIniUpdate(text, std::string(e.data.begin(), e.data.end()));
                    folder_.Stage(target, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
                    break;
                }
                case PackEntry::Kind::Patch:
                    patch(e, target);
                    break;
            }
        } catch (const PackError& err) {
            tryAgain(std::string(err.what()) + " in " + packPath_);
        }
    }

    // Three outcomes by the sum of the current file: the new sum means it is already patched and
    // the program is only checked; the old sum means it is patched; any other sum gives the
    // damaged message. A missing target gives the not-found message.
    void patch(const PackEntry& e, const std::string& target) {
        if (!folder_.Exists(target)) reinstall(kNotFoundText, e, "Patch target " + target + " not found");
        TMymem old;
        load(target, old);
        const std::uint32_t sum = WordSum(old.Bytes());
        if (sum == e.newSum) {
            CheckPatchProgram(e.data, e.newLength);  // already up to date; the program must still be sound
            return;
        }
        if (sum != e.oldSum) reinstall(kDamagedText, e, "Patch target " + target + " has neither sum");
        TMymem result;
        RunPatchProgram(e.data, old.Bytes(), e.newLength, result);
        // runProgram has already checked the length; this also checks the bytes.
        if (WordSum(result.Bytes()) != e.newSum) tryAgain("Patch of " + target + " gives the wrong sum");
        folder_.Stage(target, result.Bytes());
    }

    // On the last failed attempt, the reason reported is the one from that attempt.
    void commit() {
        std::string reason;
        for (int attempt = 1;; ++attempt) {
            if (folder_.Commit(reason)) return;
            if (attempt == kAttempts) tryAgain(reason);
            pause();
        }
    }

    const UpdaterSetup& setup_;
    std::string packPath_;
    InstallFolder folder_;
};

}  // namespace

// installFolder must already end in "/", because the file name is appended directly; lines of the
// file may end in CR or LF.
UpdaterSettings ReadUpdaterSettings(const std::string& installFolder) {
    UpdaterSettings settings;
    TMymem file;
    if (!file.LoadFromFile(installFolder + platform::kUpdaterProgramName + ".ini")) return settings;
    const std::string_view text(reinterpret_cast<const char*>(file.GetMemory()), static_cast<std::size_t>(file.GetSize()));
    const auto address = ReadIniValue(text, kSettingsSection, kWebAddressKey, LineEnds::CrOrLf);
    if (address && !address->empty()) settings.webAddress = *address;
    return settings;
}

std::string FolderOf(const std::string& programPath) {
    const auto slash = programPath.rfind('/');
    // "/a/b/prog" gives "/a/b/"; a path with no "/" gives an empty string.
    return slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
}

UpdateOutcome ApplyUpdatePacks(const UpdaterSetup& given) {
    UpdaterSetup setup = given;
    // An empty folder stays empty rather than becoming "/".
    if (!setup.installFolder.empty() && setup.installFolder.back() != '/') setup.installFolder += '/';
    UpdateOutcome outcome;
    std::set<std::string> undeletable;  // applied but still there: the next search must pass over them
    // The folder is listed again after each pack because the pack just applied is gone; without
    // the undeletable set, a pack that could not be removed would be found and applied forever.
    for (;;) {
        const auto packs = listPacks(setup.installFolder);
        const auto next = std::find_if(packs.begin(), packs.end(),
                                       [&](const std::string& name) { return !undeletable.count(name); });
        if (next == packs.end()) break;
        const std::string packPath = setup.installFolder + *next;
        PackFailure failure;
        try {
            PackRun(setup, packPath).Apply();
        } catch (const PackFailure& f) {
            failure = f;
        } catch (const std::exception& e) {  // a buffer that cannot grow, say: still this pack's failure
            failure = {kTryAgainText, std::string(e.what()) + " in " + packPath};
        }
        // An empty text means Apply finished without a failure.
        if (!failure.text.empty()) {
            platform::ShowSystemMessage(kErrorCaption, failure.text);
            outcome.exitCode = 1;
            outcome.failure = failure.detail;
            return outcome;
        }
        ++outcome.packsApplied;
        // The unlink in fileSteps is used when set, otherwise the system call.
        const auto unlinkFile = setup.fileSteps.unlink ? setup.fileSteps.unlink : SystemFileSteps().unlink;
        // The pack still counts as applied; it is passed over from now on instead of being applied
        // again.
        if (unlinkFile(packPath.c_str()) != 0) undeletable.insert(*next);
    }

    InstallFolder folder(setup.installFolder, setup.fileSteps);
    const std::string program = folder.Find(platform::kClientProgramPath);
    platform::ProcessStart request;
    request.program = program;
    request.workingFolder = FolderOf(program);
    // No starter counts as a failure to start: exit code 1 and clientStarted stays false.
    if (!setup.starter || setup.starter->Start(request) < 0) {
        outcome.exitCode = 1;
        outcome.failure = "Cannot start " + program + " (" + SystemErrorText() + ")";
        return outcome;
    }
    outcome.clientStarted = true;
    // The updater waits kClientStartWaitMs after a successful start, and only if a sleep function
    // is given.
    if (setup.sleep) setup.sleep(kClientStartWaitMs);
    return outcome;
}

}  // namespace updater
