// gallery OUTDIR [PACK]: draws each control of the client in its typical states from the
// demo data pack (default: the one the build makes) and writes one PNG a picture into
// OUTDIR, so the controls can be looked at without running the client.
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/SystemMessage.h"
#include "tools/gallery/Gallery.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace gallery {

// Writes an 8-bit RGB PNG one row at a time through a single reused row buffer. It throws
// std::runtime_error when the file cannot be opened or libpng reports a failure.
void WritePng(const fs::path& file, const TPBitmap& buffer) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp. That path and a failed creation share
    // one exit: destroy the structs, close the file, throw.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        throw std::runtime_error("libpng failed on " + file.string());
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(buffer.Width()), static_cast<png_uint_32>(buffer.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The row holds three bytes per pixel, so a 420-pixel-wide shot needs 1260 bytes.
    std::vector<png_byte> row(std::size_t(buffer.Width()) * 3);
    for (std::int32_t y = 0; y < buffer.Height(); ++y) {
        const std::uint32_t* pixels = buffer.ScanLine(y);
        for (std::int32_t x = 0; x < buffer.Width(); ++x) {
            // Pixels hold blue, green and red from the lowest byte up.
            row[std::size_t(x) * 3 + 0] = static_cast<png_byte>(pixels[x] >> 16);
            row[std::size_t(x) * 3 + 1] = static_cast<png_byte>(pixels[x] >> 8);
            row[std::size_t(x) * 3 + 2] = static_cast<png_byte>(pixels[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes are only flushed on fclose, so a failed close means an incomplete file and is
    // reported as a write error.
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + file.string());
}

// The pack that holds Name must already be open; main opens it before the first call. The entry is
// loaded whole into memory and parsed from there.
std::unique_ptr<TInifile> IniFromPack(const std::string& name) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
    return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
}

// The process id in the folder name keeps concurrent gallery runs from sharing a cache. The
// current AppFolder is saved so the destructor can restore it.
CacheFolder::CacheFolder(std::vector<std::string> packs)
    : path_(fs::temp_directory_path() / ("tav-gallery-cache-" + std::to_string(::getpid()))),
      previous_(AppFolder),
      packs_(std::move(packs)) {
    fs::create_directories(path_);
    // The trailing slash is needed because AppFolder is joined to pack names by plain
    // concatenation, as in the destructor.
    AppFolder = path_.string() + "/";
}

CacheFolder::~CacheFolder() {
    // Packs are closed while AppFolder still names the temporary folder, because their names are
    // built from it. Only after that is the old folder restored.
    for (const std::string& pack : packs_) Mypacks().Close(AppFolder + pack);
    AppFolder = previous_;
    std::error_code ignored;
    // Removal errors are swallowed through the error_code overload, so the destructor cannot
    // throw.
    fs::remove_all(path_, ignored);
}

// Only the overlap of the two sizes is copied: a 500 x 400 window onto a 420 x 160 buffer copies
// 420 x 160. Without a painter or back buffer nothing is drawn.
void CopyWindow(const TPaint* painter, TPBitmap& buffer) {
    const TPBitmap* shown = painter ? painter->BackBufferIfMade() : nullptr;
    if (!shown) return;
    const std::int32_t w = std::min(shown->Width(), buffer.Width());
    const std::int32_t h = std::min(shown->Height(), buffer.Height());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (const std::uint32_t px = shown->Pixel(x, y)) buffer.ScanLine(y)[x] = px;
}

WindowPicture PictureDuringBox(platform::HeadlessWindowSystem& windows, TPaint* painter, std::uint8_t answer,
                               const std::function<void()>& open) {
    // The box's nested loop runs the posted step; the picture outlives a step that never runs.
    auto picture = std::make_shared<WindowPicture>();
    // Open starts a modal box whose nested loop runs this posted step. The step paints, copies the
    // window and answers the box, and only then can Open return.
    platform::MainLoop().Post([&windows, link = TMyLink<TPaint>(painter), answer, picture] {
        TPaint* shownOn = link.Get();
        TMsgform* box = shownOn ? shownOn->CurrentMsgform : nullptr;
        // With no box showing the step does nothing, and the caller gets an empty 0 x 0 picture.
        if (!box) return;
        // Painting first puts the box and the window into the back buffer before it is read.
        windows.paintAll();
        if (const TPBitmap* shown = shownOn->BackBufferIfMade()) {
            picture->width = shown->Width();
            picture->height = shown->Height();
            // Pixels are stored row by row at y * width + x, the index CopyWindowPicture reads.
            for (std::int32_t y = 0; y < picture->height; ++y)
                for (std::int32_t x = 0; x < picture->width; ++x) picture->pixels.push_back(shown->Pixel(x, y));
        }
        // The answer comes after the copy, so the picture still shows the box open.
        box->SetResult(answer);
    });
    open();
    // A copy is returned because the shared picture may still be held by a posted step that never
    // ran.
    return *picture;
}

// Works like CopyWindow: only the overlap is copied and zero pixels are skipped. An empty picture
// copies nothing.
void CopyWindowPicture(const WindowPicture& picture, TPBitmap& buffer) {
    const std::int32_t w = std::min(picture.width, buffer.Width());
    const std::int32_t h = std::min(picture.height, buffer.Height());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (const std::uint32_t px = picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)])
                buffer.ScanLine(y)[x] = px;
}

bool MouseAt(TMygfx* root, TMouseEventKind kind, TShiftState shift, std::int32_t x, std::int32_t y) {
    // Starting from false means an event that no element takes reports false.
    bool handled = false;
    TMygfx::DispatchMouse(root, shift, 0, x, y, handled, kind);
    return handled;
}

}  // namespace gallery

using namespace gallery;

namespace {

// The painter demonstration window, drawn by a real painter on a headless window: its
// background, the masked ball and a star frame keyed over it, placed from [Paintdemo].
void DrawPainterWindow(platform::HeadlessWindowSystem& windows, const fs::path& outDir) {
    // Heap objects built on the painter; they are released in reverse order of creation at the
    // end.
    auto* form = new TForm();
    auto* painter = new TPaint(form, "paintdemo");
    TMyImage* ball = TMyImage::CreateNamed(painter, "ball");
    TMyimagelist* star = TMyimagelist::Create(painter, 0, 0);
    star->AddSequence("star");
    star->Transparent = true;
    star->ShowFrame(3);
    // Reads "x,y" from [Paintdemo]: "120,45" gives SetPosition(120, 45). Without a layout file, a
    // key or a comma, the element stays where it was made. Non-numeric parts become 0 through
    // atoi.
    const auto place = [](TMygfx* e, const std::string& key) {
        std::string value = LayoutFile ? LayoutFile->ReadString("Paintdemo", key, "") : "";
        const std::size_t comma = value.find(',');
        if (comma == std::string::npos) return;
        e->SetPosition(std::atoi(value.substr(0, comma).c_str()), std::atoi(value.substr(comma + 1).c_str()));
    };
    place(ball, "Ball");
    place(star, "Star");
    ball->Show();
    star->Show();
    form->Show();
    // Painting must happen before the back buffer is written out.
    windows.paintAll();
    WritePng(outDir / "painter_window.png", *painter->BackBufferIfMade());
    std::printf("  painter_window.png\n");
    star->Release();
    ball->Release();
    painter->Release();
    form->Release();
}

}  // namespace

// Exits with 2 on a wrong argument count, 1 on any exception and 0 after all shots.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gallery OUTDIR [PACK]\n");
        return 2;
    }
    try {
        const fs::path outDir = fs::absolute(argv[1]);
        fs::create_directories(outDir);
        // TAV_DEMO_PACK is the default pack path, set by the build.
        const std::string pack = argc == 3 ? std::string(argv[2]) : std::string(TAV_DEMO_PACK);
        // System messages are printed to stderr as "caption: text".
        platform::SetSystemMessageSink(
            [](const std::string& caption, const std::string& text) { std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str()); });
        Gallery gallery(outDir);
        // The main timer runs on the gallery's virtual clock, so controls' timers move only
        // through Gallery::Advance.
        ResetMainTimer({&gallery.Clock(), false});
        MainTimer().Tick();
        // The order matters: graphics on the headless windows, then the pack, then the ini files
        // read from it. All of these must be in place before any shot.
        InitGraphics(gallery.Windows());
        Mypacks().Open(pack);
        const std::unique_ptr<TInifile> layout = IniFromPack("settings.ini");
        const std::unique_ptr<TInifile> language = IniFromPack("text-en.ini");
        // The globals point into objects owned by the unique_ptrs above. They are cleared before
        // those objects are destroyed at the end of the try block.
        LayoutFile = layout.get();
        LanguageFile = language.get();
        // Pictures only: the hover and click sounds are not played.
        SoundEnabled = false;
        std::printf("gallery: %s\n", outDir.c_str());
        ShotsControls(gallery);
        ShotsList(gallery);
        ShotsMessageBox(gallery);
        ShotsTabs(gallery);
        ShotsChat(gallery);
        ShotsGlide(gallery);
        ShotsSymbols(gallery);
        ShotsUsers(gallery);
        ShotsLogon(gallery);
        ShotsBarWindows(gallery);
        ShotsLobby(gallery);
        ShotsCalendar(gallery);
        // Game shots get the pack's folder with a trailing slash, where their own packs lie:
        // "build/demo.pac" gives the absolute "…/build/".
        ShotsYatzy(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsPainted(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsTripleYatzy(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsYamb(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsGammon(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsPowerYatzy(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsLudo(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsSuperLudo(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsQuadrel(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsPuzzle(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsCards(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsSpades(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsSeatNames(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsHall(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsHallFrame(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsRovantBingo(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsPyramids(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsZarvo(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsWeb(gallery);
        ShotsBrowserGames(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsDemoLobby(gallery);
        ShotsDialogs(gallery);
        ShotsUpdate(gallery);
        ShotsScene(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsRace(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsRacing(gallery, fs::absolute(pack).parent_path().string() + "/");
        ShotsSkyWater(gallery, fs::absolute(pack).parent_path().string() + "/");
        // The painter window comes last and is drawn on the same headless windows as the shots.
        DrawPainterWindow(gallery.Windows(), outDir);
        LayoutFile = nullptr;
        LanguageFile = nullptr;
        DoneGraphics();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gallery: %s\n", e.what());
        return 1;
    }
}
