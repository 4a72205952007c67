/*
 * Brings the graphics layer up on the build's demo pack for a test and takes it down again. While
 * the object lives, the global LayoutFile and LanguageFile point at ini files the object owns.
 */
#include "tests/support/DemoDataGraphics.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "gfx/ComponentsTexts.h"
#include "gfx/MyGfx.h"

namespace test {

DemoDataGraphics::DemoDataGraphics(platform::WindowSystem& windows, const std::string& exeFolder) {
    if (!exeFolder.empty()) {
        SetExeFolder(exeFolder);
        exeFolderSet_ = true;
    }
    Mypacks().Open(Pack());
    InitGraphics(windows);
    // The ini files are read only after the pack is open, because IniOfPack loads through the open
    // packs.
    layout_ = IniOfPack("settings.ini");
    language_ = IniOfPack("text-en.ini");
    LayoutFile = layout_.get();
    LanguageFile = language_.get();
}

DemoDataGraphics::~DemoDataGraphics() {
    // The globals are cleared before the members layout_ and language_ are destroyed after this
    // body, so they do not point at freed objects.
    LayoutFile = nullptr;
    LanguageFile = nullptr;
    DoneGraphics();
    Mypacks().Close(Pack());
    // The folder is only reset when the constructor set one.
    if (exeFolderSet_) SetExeFolder("");
}

std::string DemoDataGraphics::Pack() { return Folder() + "data.pac"; }

std::string DemoDataGraphics::Folder() { return TAV_BINARY_DIR "/data/"; }

std::unique_ptr<TInifile> IniOfPack(const std::string& name) {
    const std::unique_ptr<TMymem> text = Mypacks().LoadToStream(name);
    // text owns the bytes and is freed when the function returns.
    return TInifile::CreateFromStream({text->GetMemory(), static_cast<std::size_t>(text->GetSize())});
}

}  // namespace test
