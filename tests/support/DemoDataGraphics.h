#pragma once
#include <memory>
#include <string>

class TInifile;
namespace platform {
class WindowSystem;
}

namespace test {

// The graphics layer started on a window system with the demo data the build makes, as the
// client starts it: the program folder set (where one is given), the demo pack open, then the
// graphics, then the layout and the English texts read from the pack. All of it goes again, in
// the reverse order, with the object.
class DemoDataGraphics {
public:
    explicit DemoDataGraphics(platform::WindowSystem& windows, const std::string& exeFolder = {});
    ~DemoDataGraphics();
    DemoDataGraphics(const DemoDataGraphics&) = delete;
    DemoDataGraphics& operator=(const DemoDataGraphics&) = delete;

    // The demo pack and the folder of the game packs beside it, as the build makes them.
    static std::string Pack();
    static std::string Folder();

private:
    bool exeFolderSet_ = false;
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
};

// An ini file of the packs that are open, read whole.
std::unique_ptr<TInifile> IniOfPack(const std::string& name);

}  // namespace test
