#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One graphics device that drives a connected display; index is its number in the
// system's enumeration, so numbers may have gaps.
struct GraphicsDevice {
    int index = 0;
    std::string description;
};

// The primary monitor's size in device pixels, the number of monitors and the bits per
// pixel of the screen; all 0 when there is no display.
struct ScreenFacts {
    int width = 0;
    int height = 0;
    int monitors = 0;
    int depth = 0;
};

struct KernelVersion {
    std::string name;     // "Linux"
    std::string release;  // "6.1.0-18-amd64"
};

// The active keyboard layout: its name ("English (US)", or the layout code "us" when only
// the system's configuration is known) and its group number in the keyboard map.
struct KeyboardLayout {
    std::string name;
    std::uint32_t id = 0;
};

// The facts an error record reports about the machine. Texts are Windows-1252. The Linux
// implementation never throws and works without a display; a fake may throw to stand
// for a failing query.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual std::vector<GraphicsDevice> graphicsDevices() const = 0;
    virtual ScreenFacts screen() const = 0;
    // Empty when the system does not say.
    virtual std::optional<KernelVersion> kernelVersion() const = 0;
    virtual std::string localeName() const = 0;
    virtual KeyboardLayout keyboardLayout() const = 0;
    virtual std::uint64_t totalMemory() const = 0;
};

// Where the Linux implementation reads from; tests point these at folders of their own.
struct SystemInfoSources {
    std::string drmFolder = "/sys/class/drm";
    std::vector<std::string> pciNameFiles = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"};
    std::string localeFile = "/etc/default/locale";
    std::string keyboardFile = "/etc/default/keyboard";
    // Ask the X server named by DISPLAY about screens and the keyboard (own connection,
    // opened and closed per question, so any thread may ask).
    bool useDisplay = true;
};

std::unique_ptr<SystemInfo> MakeLinuxSystemInfo(SystemInfoSources sources = {});

// The Linux implementation with the default sources, made at first use.
const SystemInfo& LiveSystemInfo();

}  // namespace platform
