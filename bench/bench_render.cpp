// Frames of the scene renderer, offscreen at 1024 x 768 with the picture read back each frame,
// as a racing view would draw them: a fogged, lit, textured ground of 8,192 triangles with 30
// proxies of a block on it, 5 HUD sprites and 6 names in a stored font, beside a frame that
// only clears and draws one flat triangle. Target: the scene at most 4x the plain frame's time.
// A frame of the sky box, rippling reflective water stepped every frame and 200 additive
// particles, beside the same plain frame: at most 3x. One 128 x 128 ripple step beside a plain
// pass over as many floats (a "frame" there is one pass): at most 4x.
// Run a Release build: Mesa then draws with llvmpipe; the renderer's name is printed.
// Besides the wall time each frame's "cpu" is the milliseconds of processor time the whole
// process spent on it, the driver's drawing threads included: on a busy machine the threads
// wait their turn and the wall time grows, while that work stays near what it is.
#include "bench/OneTriangle.h"
#include "bench/RatioTable.h"
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/AnimatedSprite.h"
#include "scene/RenderList.h"
#include "scene/SceneNode.h"
#include "scene/SkyBox.h"
#include "scene/StoredBitmapFont.h"
#include "scene/WaterPlane.h"
#include "scene/gl/SceneRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct NoEvents final : platform::WindowEvents {};

// Draws root with camera whenever the view renders.
struct Drawer final : platform::GlViewEvents {
    void glRealized(const platform::GlContextInfo& info) override {
        renderer.Realize();
        name = info.renderer;
    }
    void glUnrealized() override { renderer.Unrealize(); }
    void glFrame() override { view->queueRender(); }
    void glRender(unsigned framebuffer, int width, int height) override {
        renderer.Render(*root, *camera, buffer, framebuffer, width, height);
    }
    TSceneRenderer renderer;
    TViewerBuffer buffer;
    const TSceneNode* root = nullptr;
    const TSceneCamera* camera = nullptr;
    platform::GlView* view = nullptr;
    std::string name;
};

std::shared_ptr<const TPicture> Checker(int size, std::uint32_t a, std::uint32_t b) {
    auto p = std::make_shared<TPicture>();
    p->Width = p->Height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p->Pixels.push_back(((x / 8 + y / 8) & 1) ? a : b);
    return p;
}

std::shared_ptr<const TMeshData> Ground() {
    auto m = std::make_shared<TMeshData>();
    const int cells = 64;  // 64 x 64 squares, two triangles each: 8,192
    const float size = 512, step = size / cells;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = static_cast<float>(i) * step, z = static_cast<float>(j) * step;
            const float y = 12 * std::sin(x * 0.021f) * std::cos(z * 0.017f) + 3 * std::sin(x * 0.13f + z * 0.09f);
            m->Positions.push_back({x, y, z, 1});
            m->TexCoords.push_back({static_cast<float>(i), static_cast<float>(j)});
        }
    AddGridTriangles(*m, cells);
    m->Finish(3);
    return m;
}

std::shared_ptr<const TMeshData> Block() {
    auto m = std::make_shared<TMeshData>();
    for (int i = 0; i < 8; ++i)
        m->Positions.push_back({i & 1 ? 1.5f : -1.5f, i & 2 ? 2.0f : 0.0f, i & 4 ? 3.0f : -3.0f, 1});
    AddBoxTriangles(*m);
    m->Finish();
    return m;
}

// A font of blocky glyphs: every character a filled cell with a notch, 12 x 16 pixels.
TGlyphSheet Glyphs() {
    TGlyphSheet s;
    auto p = std::make_shared<TPicture>();
    p->Width = 16 * 12;
    p->Height = 14 * 16;
    p->Pixels.assign(static_cast<std::size_t>(p->Width) * p->Height, 0);
    for (int i = 0; i < TGlyphSheet::kCharCount; ++i) {
        const int left = (i % 16) * 12, top = (i / 16) * 16;
        for (int y = 2; y < 14; ++y)
            for (int x = 1; x < 10; ++x)
                if ((x + y + i) % 5) p->Pixels[static_cast<std::size_t>(top + y) * p->Width + left + x] = 0xFFFFFF;
        s.CharRects.push_back({left / float(p->Width), top / float(p->Height), (left + 11) / float(p->Width),
                               (top + 16) / float(p->Height)});
        s.CharWidths[static_cast<std::size_t>(i)] = 11;
    }
    s.Glyphs = p;
    s.CharWidth = 12;
    s.CharHeight = 16;
    return s;
}

struct Fixture {
    platform::HeadlessWindowSystem windows;
    NoEvents events;
    std::unique_ptr<platform::Window> window;
    Drawer drawer;
    std::unique_ptr<platform::OffscreenGlView> view;
    platform::PixelImage picture;

    explicit Fixture(const TSceneNode& root, const TSceneCamera& camera) {
        window = windows.createWindow(events);
        window->setBounds({0, 0, kWidth, kHeight});
        window->setVisible(true);
        drawer.root = &root;
        drawer.camera = &camera;
        view = platform::MakeOffscreenGlView(*window, drawer, {true});
        drawer.view = view.get();
        view->view().setBounds({0, 0, kWidth, kHeight});
        view->view().setVisible(true);
    }
    // One frame drawn and read back; false when it could not be.
    bool Frame() { return view->drawFrame() && view->readPixels(picture); }
};

double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void CountFrames(benchmark::State& state, const Fixture& f, double cpuBefore) {
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.iterations() > 0)
        state.counters["cpu"] = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.SetLabel(f.drawer.name);
}

// Frames of F, each after BeforeFrame, the first one untimed.
template <class BeforeFrame>
void Run(benchmark::State& state, Fixture& f, BeforeFrame beforeFrame) {
    if (!f.Frame()) {  // the first frame makes the GPU objects
        state.SkipWithError("no offscreen frame");
        return;
    }
    const double cpu = ProcessCpuMilliseconds();
    for (auto _ : state) {
        beforeFrame();
        if (!f.Frame()) {
            state.SkipWithError("no offscreen frame");
            return;
        }
        benchmark::DoNotOptimize(f.picture.pixels.data());
    }
    CountFrames(state, f, cpu);
}

void Run(benchmark::State& state, Fixture& f) {
    Run(state, f, [] {});
}

void BM_RenderScene(benchmark::State& state) {
    TSceneNode root;
    auto& camera = root.Add<TSceneCamera>();
    auto& target = root.Add<TSceneNode>();
    camera.SetPosition(256, 40, 420);
    target.SetPosition(256, 0, 250);
    camera.Target = &target;
    camera.DepthOfView = 600;
    camera.FocalLength = kWidth / 800.0f * 50;
    auto& sun = root.Add<TSceneLight>();
    sun.SetSpotDirection({2, 10, 2});
    sun.Ambient = {0.3f, 0.3f, 0.3f, 1};
    auto& ground = root.Add<TMeshNode>();
    ground.Mesh = Ground();
    ground.Material.Own.SetPicture(Checker(64, 0x40A040, 0x308030));

    auto& models = root.Add<TSceneNode>();
    auto& master = models.Add<TMeshNode>();
    master.Mesh = Block();
    master.Material.Own.Diffuse = {0.8f, 0.2f, 0.2f, 1};
    master.Material.Own.SetPicture(Checker(16, 0xFFFFFF, 0xC0C0C0));
    models.Visible = false;  // masters are hidden; their proxies show
    auto& placed = root.Add<TSceneNode>();
    placed.Culling = true;
    TGLStoredBitmapFont font;
    font.SetGlyphSheet(Glyphs());
    for (int i = 0; i < 30; ++i) {
        auto& proxy = placed.Add<TProxyNode>();
        proxy.Master = &master;
        const float x = 150 + static_cast<float>(i % 6) * 40, z = 150 + static_cast<float>(i / 6) * 45;
        proxy.SetPosition(x, 10, z);
        proxy.SetTurnAngle(static_cast<float>(i) * 23);
        if (i < 6) {
            auto& name = root.Add<TFlatText>();
            name.Text = "Player" + std::to_string(i + 1);
            name.Font = &font;
            name.Alignment = THorizontalAlign::Centre;
            name.Layout = TVerticalAlign::Bottom;
            name.SetScale(0.1f);
            name.SetPosition(x, 14, z);
            name.PointTo(camera.Position(), {0, 1, 0});
        }
    }
    for (int i = 0; i < 5; ++i) {
        auto& hud = root.Add<THudSprite>();
        hud.X = 60 + static_cast<float>(i) * 90;
        hud.Y = 50;
        hud.Width = hud.Height = 64;
        hud.Material.Own.Blending = TBlendingMode::Transparency;
        hud.Material.Own.SetImageAlpha(TImageAlpha::Luminance);
        hud.Material.Own.TextureMode = TTextureMode::Replace;
        hud.Material.Own.SetPicture(Checker(64, 0xFFFFFF, 0x404040));
    }
    Fixture f(root, camera);
    f.drawer.buffer.Fog = {true, 300, 600, {0.5f, 0.5f, 0.5f, 1}};
    Run(state, f);
}

void BM_ClearAndOneTriangle(benchmark::State& state) {
    TSceneNode root;
    auto& camera = AddOneTriangle(root);
    Fixture f(root, camera);
    Run(state, f);
}

std::shared_ptr<const TImageRGBA> CubeFace(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto f = std::make_shared<TImageRGBA>();
    f->Width = f->Height = 64;
    for (int i = 0; i < 64 * 64; ++i) f->Pixels.insert(f->Pixels.end(), {r, g, static_cast<std::uint8_t>(b + i % 64), 255});
    return f;
}

void BM_SkyWaterParticles(benchmark::State& state) {
    TSceneNode root;
    TMaterialLibrary library;
    auto& sky = root.Add<TSkyBox>();
    sky.Library = &library;
    for (int face = 0; face < TSkyBox::kFaceCount; ++face) {
        const std::string name = "sky" + std::to_string(face);
        library.Add(name).SetPicture(Checker(128, 0x80A0FF, 0xA0C0FF));
        sky.MaterialNames[static_cast<std::size_t>(face)] = name;
    }
    auto& camera = root.Add<TSceneCamera>();
    auto& target = root.Add<TSceneNode>();
    camera.SetPosition(256, 12, 420);
    target.SetPosition(256, 2, 300);
    camera.Target = &target;
    camera.DepthOfView = 600;
    camera.FocalLength = kWidth / 800.0f * 50;
    auto& water = root.Add<TWaterPlane>();
    water.SetPosition(256, 0, 256);
    water.SetScale(2048);
    water.Material.Own.Mapping = TTextureMapping::CubeReflection;
    water.Material.Own.Cube = {CubeFace(200, 60, 60), CubeFace(60, 200, 60), CubeFace(60, 60, 200),
                               CubeFace(90, 90, 90),  CubeFace(60, 200, 200), CubeFace(200, 60, 200)};
    for (int i = 0; i < 50; ++i) water.Simulate();
    auto sheet = std::make_shared<TPicture>();
    sheet->Width = 96;
    sheet->Height = 32;
    for (int i = 0; i < 96 * 32; ++i) sheet->Pixels.push_back(static_cast<std::uint32_t>((i % 96) * 2) * 0x010101u);
    TSceneMaterial& fx = library.Add("fx");
    fx.Blending = TBlendingMode::Additive;
    fx.SetImageAlpha(TImageAlpha::Luminance);
    fx.TextureMode = TTextureMode::Replace;
    fx.Wrap = false;
    fx.SetPicture(sheet);
    for (int i = 0; i < 200; ++i) {
        auto& p = root.Add<TAnimatedSprite>();
        p.Material.Library = &library;
        p.Material.LibMaterialName = "fx";
        p.FrameWidth = 32;
        p.EndFrame = 2;
        p.PixelRatio = 8;
        p.Rotation = static_cast<float>(i * 37 % 360);
        p.SetPosition(236 + static_cast<float>(i % 20) * 2, 2 + static_cast<float>(i / 20) * 0.5f,
                      380 - static_cast<float>(i % 7) * 3);
    }
    Fixture f(root, camera);
    Run(state, f, [&] {
        // The water ripples and the particles play on as they do in a race.
        water.Simulate();
        for (std::size_t i = 0; i < root.Count(); ++i) root.Child(i).DoProgress(0.02, 0);
    });
}

void BM_RippleStep(benchmark::State& state) {
    TWaterPlane water;
    for (auto _ : state) {
        water.Simulate();
        benchmark::DoNotOptimize(water.Field().data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The floor under any step of the field: each float of it read and one written.
void BM_PlainPassOverTheField(benchmark::State& state) {
    std::vector<float> a(128 * 128, 1.0f), b(128 * 128, 0.0f);
    for (auto _ : state) {
        for (std::size_t i = 0; i < a.size(); ++i) b[i] = a[i] * 0.97f;
        a.swap(b);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Wall time: the driver draws on threads of its own, and the frame is done only once read back.
BENCHMARK(BM_RenderScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClearAndOneTriangle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkyWaterParticles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RippleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPassOverTheField)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string why;
    if (!platform::OffscreenGlAvailable(&why)) {
        std::fprintf(stderr, "bench_render: no offscreen GL (%s)\n", why.c_str());
        return 1;
    }
    RatioReporter reporter("frames/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // How many plain frames the scene's frame costs.
    reporter.PrintRatio("BM_ClearAndOneTriangle/real_time", "BM_RenderScene/real_time");
    reporter.PrintRatio("BM_ClearAndOneTriangle/real_time", "BM_SkyWaterParticles/real_time");
    reporter.PrintRatio("BM_PlainPassOverTheField", "BM_RippleStep");
    benchmark::Shutdown();
    return 0;
}
