/*
 * Gathers machine facts from sysfs, settings files, environment variables, uname, sysinfo and,
 * when allowed, short-lived X server connections. Each query reads its sources afresh through the
 * paths in SystemInfoSources, so tests can redirect them, and no state is kept between calls. Most
 * failures fall back to empty, zero or default values, and texts handed out are converted to
 * Windows-1252 by Utf8ToCp1252.
 */
#include "platform/SystemInfo.h"

#include "platform/Text.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

// Last: Xlib defines macros such as None, True and Status.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Strips spaces, tabs, CR and LF from both ends; an all-blank string becomes empty.
std::string trim(std::string s) {
    const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// A missing or unreadable file leaves line empty, so the result is empty.
std::string readFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return trim(line);
}

// KEY=value or KEY="value" from a shell-style settings file; empty when missing.
std::string readSetting(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        line = trim(line);
        // rfind at position 0 is a prefix test: the line must begin with key followed by '='.
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = trim(line.substr(key.size() + 1));
        // Quotes go only when the first and last characters are the same quote, so "en_US" becomes
        // en_US while a lone quote stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        found = value;  // the last assignment wins, as in the shell
    }
    return found;
}

std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// "Intel Corporation UHD Graphics 620" for 8086:5917 from a pci.ids list; empty when unknown.
std::string pciName(const std::vector<std::string>& files, const std::string& vendor, const std::string& device) {
    // Files are tried in order; the first one that lists the vendor decides the answer.
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) continue;
        std::string line;
        std::string vendorName;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // Vendor lines start in column 0 with four hex digits and a space; device lines below
            // them start with one tab, subdevice lines with two.
            if (line[0] != '\t') {
                if (!vendorName.empty()) break;  // past our vendor's devices
                if (line.size() > 6 && line.compare(0, 4, vendor) == 0 && line[4] == ' ') vendorName = trim(line.substr(4));
                continue;
            }
            if (vendorName.empty() || line.size() < 2 || line[1] == '\t') continue;
            if (line.size() > 7 && line.compare(1, 4, device) == 0 && line[5] == ' ')
                return vendorName + " " + trim(line.substr(5));
        }
        // The vendor is listed but not the device: the vendor name with the bare device code
        // appended.
        if (!vendorName.empty()) return vendorName + " " + device;
    }
    return {};
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An X connection for one question; null when there is no display.
struct XConnection {
    Display* display = nullptr;
    XConnection() {
        const char* name = std::getenv("DISPLAY");
        // A DISPLAY that is unset or empty skips the connection attempt altogether.
        if (name && *name) display = XOpenDisplay(nullptr);
    }
    ~XConnection() {
        if (display) XCloseDisplay(display);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
};

class LinuxSystemInfo final : public SystemInfo {
public:
    explicit LinuxSystemInfo(SystemInfoSources sources) : sources_(std::move(sources)) {}

    std::vector<GraphicsDevice> graphicsDevices() const override {
        // A DRM card counts when one of its connectors reports a connected display.
        std::map<int, std::string> cards;
        std::map<int, bool> connected;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(sources_.drmFolder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("card", 0) != 0) continue;
            std::size_t digits = 4;
            while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
            // No digit after "card", as in "cardX": not a card entry.
            if (digits == 4) continue;
            const int index = std::atoi(name.substr(4, digits - 4).c_str());
            // card0 is the card itself; card0-HDMI-A-1 is one of its connectors, counted when its
            // status file reads connected.
            if (digits == name.size()) {
                cards[index] = describeCard(entry.path());
            } else if (name[digits] == '-' && readFirstLine(entry.path() / "status") == "connected") {
                connected[index] = true;
            }
        }
        std::vector<GraphicsDevice> devices;
        for (const auto& [index, description] : cards) {
            // Only cards with a connected connector are reported, in ascending index order as the
            // map keeps them; a connector without its card entry adds nothing.
            if (connected.count(index)) devices.push_back({index, Utf8ToCp1252(description)});
        }
        return devices;
    }

    ScreenFacts screen() const override {
        ScreenFacts facts;
        // Without display use or a reachable display every field stays 0.
        if (!sources_.useDisplay) return facts;
        XConnection x;
        if (!x.display) return facts;
        Display* d = x.display;
        const int screen = DefaultScreen(d);
        facts.width = DisplayWidth(d, screen);
        facts.height = DisplayHeight(d, screen);
        // Without RandR 1.5 the whole default screen counts as one monitor.
        facts.monitors = 1;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (XRRQueryExtension(d, &eventBase, &errorBase) && XRRQueryVersion(d, &major, &minor) &&
            (major > 1 || (major == 1 && minor >= 5))) {
            int count = 0;
            XRRMonitorInfo* monitors = XRRGetMonitors(d, RootWindow(d, screen), True, &count);
            if (monitors && count > 0) {
                // The first monitor stands in when none is flagged primary; if several are, the
                // last flagged wins.
                const XRRMonitorInfo* primary = &monitors[0];
                for (int i = 0; i < count; ++i) {
                    if (monitors[i].primary) primary = &monitors[i];
                }
                facts.width = primary->width;
                facts.height = primary->height;
                facts.monitors = count;
            }
            if (monitors) XRRFreeMonitors(monitors);
        }
        // Bits per pixel as the frame buffer stores them: a 24-bit colour screen keeps
        // 32 bits per pixel, which is what a device context reports elsewhere.
        const int depth = DefaultDepth(d, screen);
        facts.depth = depth;
        int formatCount = 0;
        if (XPixmapFormatValues* formats = XListPixmapFormats(d, &formatCount)) {
            for (int i = 0; i < formatCount; ++i) {
                // A depth with no matching pixmap format keeps the depth value itself.
                if (formats[i].depth == depth) facts.depth = formats[i].bits_per_pixel;
            }
            XFree(formats);
        }
        return facts;
    }

    std::optional<KernelVersion> kernelVersion() const override {
        utsname names{};
        if (uname(&names) != 0) return std::nullopt;
        return KernelVersion{Utf8ToCp1252(names.sysname), Utf8ToCp1252(names.release)};
    }

    std::string localeName() const override {
        // The precedence the C library uses for the language of messages.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const std::string value = envValue(name);
            if (!value.empty()) return Utf8ToCp1252(value);
        }
        // The locale file counts only when none of the three variables is set; with nothing there
        // either, "C" is reported.
        const std::string configured = readSetting(sources_.localeFile, "LANG");
        return configured.empty() ? std::string("C") : Utf8ToCp1252(configured);
    }

    KeyboardLayout keyboardLayout() const override {
        if (sources_.useDisplay) {
            if (auto layout = displayKeyboard()) return *layout;
        }
        // Without a display: the system's configured first layout.
        std::string layouts = readSetting(sources_.keyboardFile, "XKBLAYOUT");
        // Only the first of a comma list is kept: "de,us" gives "de"; without a comma find returns
        // npos and substr keeps it all.
        layouts = layouts.substr(0, layouts.find(','));
        // Group 0, as the first configured layout is the first group.
        return KeyboardLayout{Utf8ToCp1252(trim(layouts)), 0};
    }

    std::uint64_t totalMemory() const override {
        struct sysinfo info {};
        if (sysinfo(&info) != 0) return 0;
        // totalram is counted in units of mem_unit bytes.
        return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
    }

private:
    std::string describeCard(const fs::path& card) const {
        std::ifstream uevent(card / "device" / "uevent");
        std::string line;
        std::string driver;
        std::string pciId;
        // A missing uevent file leaves driver and pciId empty.
        while (std::getline(uevent, line)) {
            if (line.rfind("DRIVER=", 0) == 0) driver = trim(line.substr(7));
            if (line.rfind("PCI_ID=", 0) == 0) pciId = trim(line.substr(7));
        }
        // A PCI_ID such as 8086:5917 is split into vendor and device and lowercased before the
        // name lists are searched.
        if (pciId.size() == 9 && pciId[4] == ':') {
            const std::string named = pciName(sources_.pciNameFiles, lower(pciId.substr(0, 4)), lower(pciId.substr(5)));
            if (!named.empty()) return named;
        }
        // Fallback text: the driver name, or the card's folder name, plus the raw id in
        // parentheses, such as "i915 (8086:5917)".
        std::string text = driver.empty() ? card.filename().string() : driver;
        if (!pciId.empty()) text += " (" + pciId + ")";
        return text;
    }

    std::optional<KeyboardLayout> displayKeyboard() const {
        XConnection x;
        if (!x.display) return std::nullopt;
        // major and minor go in as the version built against and come back as the server's.
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!XkbQueryExtension(x.display, &opcode, &event, &error, &major, &minor)) return std::nullopt;
        XkbStateRec state{};
        if (XkbGetState(x.display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
        KeyboardLayout layout;
        // state.group is the active layout group; it serves as the id and picks the group's name.
        layout.id = state.group;
        if (XkbDescPtr keyboard = XkbAllocKeyboard()) {
            if (XkbGetNames(x.display, XkbGroupNamesMask, keyboard) == Success && keyboard->names &&
                keyboard->names->groups[state.group] != None) {
                if (char* name = XGetAtomName(x.display, keyboard->names->groups[state.group])) {
                    layout.name = Utf8ToCp1252(name);
                    XFree(name);
                }
            }
            XkbFreeKeyboard(keyboard, 0, True);
        }
        return layout;
    }

    SystemInfoSources sources_;
};

}  // namespace

std::unique_ptr<SystemInfo> MakeLinuxSystemInfo(SystemInfoSources sources) {
    return std::make_unique<LinuxSystemInfo>(std::move(sources));
}

const SystemInfo& LiveSystemInfo() {
    // Built on first call with default sources; later calls share the same object.
    static const std::unique_ptr<SystemInfo> live = MakeLinuxSystemInfo();
    return *live;
}

}  // namespace platform
