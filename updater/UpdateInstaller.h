#pragma once
#include "updater/InstallFolder.h"

#include <functional>
#include <string>

namespace platform {
class ProcessStarter;
}

namespace updater {

// The three texts the updater shows, caption kErrorCaption; the two reinstall texts are
// followed by a blank and the maker's web address in parentheses.
inline constexpr const char* kErrorCaption = "error";
inline constexpr const char* kNotFoundText = "File {1} not found, you must reinstall Halvorstrand";
inline constexpr const char* kDamagedText = "File {1} is damaged, you must reinstall Halvorstrand";
inline constexpr const char* kTryAgainText = "An error happened, please try again";

// The updater's settings file lies beside it: the updater's name + ".ini".
inline constexpr const char* kSettingsSection = "Updater";
inline constexpr const char* kWebAddressKey = "WebAddress";
inline constexpr const char* kDefaultWebAddress = "www.example.com";

// How long the updater stays after starting the client.
inline constexpr int kClientStartWaitMs = 3000;

struct UpdaterSettings {
    std::string webAddress = kDefaultWebAddress;
};
// Reads the settings file of the install folder; a missing file or key, or an empty value,
// keeps the default.
[[nodiscard]] UpdaterSettings ReadUpdaterSettings(const std::string& installFolder);

// The folder of a program file with a trailing "/": characters are cut off the end of the
// path until it ends in "/".
[[nodiscard]] std::string FolderOf(const std::string& programPath);

struct UpdaterSetup {
    std::string installFolder;                // with a trailing "/"
    std::string webAddress = kDefaultWebAddress;
    platform::ProcessStarter* starter = nullptr;  // borrowed; starts the client
    std::function<void(int milliseconds)> sleep;  // the waits: retries and the final 3000 ms
    FileSteps fileSteps;                          // empty members take the system calls
};

struct UpdateOutcome {
    int exitCode = 0;
    int packsApplied = 0;
    bool clientStarted = false;
    std::string failure;  // why the updater stopped, for the log; empty when it did not
};

// Applies every update pack of the install folder, one after the other, each wholly or not
// at all, deletes it, then starts the client and waits. A pack that fails shows its message,
// stays where it is and ends the run without starting the client.
UpdateOutcome ApplyUpdatePacks(const UpdaterSetup& setup);

}  // namespace updater
