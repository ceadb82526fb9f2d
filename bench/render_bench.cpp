// Drawing: one frame of a busy screen (200 sprites, 60 labels) in the offscreen renderer at
// 720 x 1280, first with the labels' text textures cached as in a normal frame, then with every
// label's text changed each frame so that all 60 are rendered by the font again. The second
// reports "x_cached", its time per frame over the first's, and both "text_textures", the text
// textures made per frame; "text_ms" is the extra time per frame that the fresh text costs. The
// same pair without the sprites ("LabelsOnly") shows the labels' own cost (without the full-screen
// background either). Times are CPU time, and so is the ratio, so that other work on the machine
// does not skew it.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

constexpr int kSprites = 200;
constexpr int kLabels = 60;

constexpr char kSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<rect x="4" y="4" width="56" height="56" rx="10" fill="#e0a030" stroke="#603010" )"
    R"(stroke-width="4"/><circle cx="32" cy="32" r="14" fill="#fff0c0"/></svg>)";

/// The cached frame's time, by sprite count, for the fresh frame's ratio.
std::map<int, double> cachedSecondsPerFrame;

/// The busy screen in a World of its own, and an offscreen renderer for it.
struct BusyScreen {
    bench::ScratchFolder folder;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Renderer> renderer;
    std::vector<engine::Text*> labels;
    std::string error;

    explicit BusyScreen(int sprites) {
        std::filesystem::create_directories(folder.Path() / "assets/sprites");
        std::ofstream(folder.Path() / "assets/sprites/tile.svg") << kSvg;
        engine::WorldSettings settings;
        settings.assetsFolder = folder.Path() / "assets";
        settings.dataFolder = folder.Path() / "data";
        settings.logToStderr = false;
        world = std::make_unique<engine::World>(settings);

        auto& canvas = world->CreateObject("canvas");
        canvas.Transform().size = engine::Canvas::kScreenSize;
        canvas.AddComponent<engine::Canvas>();
        if (sprites > 0) {
            auto& background = world->CreateObject("background", &canvas);
            background.Transform().size = engine::Canvas::kScreenSize;
            background.AddComponent<engine::Image>().SetTint({0.15f, 0.2f, 0.4f, 1});
        }
        // A grid of tiles in three sizes, as icons, buttons and badges would be.
        for (int i = 0; i < sprites; ++i) {
            auto& tile = world->CreateObject("tile" + std::to_string(i), &canvas);
            const float size = 48.0f + 16.0f * static_cast<float>(i % 3);
            tile.Transform().size = {size, size};
            tile.Transform().localPosition = {-320.0f + 64.0f * static_cast<float>(i % 11),
                                              600.0f - 64.0f * static_cast<float>(i / 11), 0};
            tile.AddComponent<engine::Image>().SetSprite({"sprites/tile.svg"});
        }
        for (int i = 0; i < kLabels; ++i) {
            auto& object = world->CreateObject("label" + std::to_string(i), &canvas);
            object.Transform().size = {220, 40};
            object.Transform().localPosition = {-240.0f + 240.0f * static_cast<float>(i % 3),
                                                600.0f - 40.0f * static_cast<float>(i / 3), 0};
            auto& label = object.AddComponent<engine::Text>();
            label.SetFontSize(24);
            label.SetValue("金币 " + std::to_string(i));
            labels.push_back(&label);
        }
        world->Step();

        engine::RendererSettings output;
        output.offscreen = true;
        renderer = engine::Renderer::Create(output, world->GetLog(), error);
        if (renderer) {
            renderer->Render(*world);  // the caches filled, as after the first frame
        }
    }
};

void BM_CachedText(benchmark::State& state) {
    BusyScreen screen(static_cast<int>(state.range(0)));
    if (!screen.renderer) {
        state.SkipWithError(screen.error.c_str());
        return;
    }
    const auto madeBefore = screen.renderer->Stats().textTexturesMade;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        screen.renderer->Render(*screen.world);
    }
    const double elapsed = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (state.iterations() > 0) {
        cachedSecondsPerFrame[static_cast<int>(state.range(0))] =
            elapsed / static_cast<double>(state.iterations());
    }
    state.counters["text_textures"] = benchmark::Counter(
        static_cast<double>(screen.renderer->Stats().textTexturesMade - madeBefore),
        benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CachedText)
    ->Name("Render/BusyFrame/CachedText")
    ->Arg(kSprites)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedText)
    ->Name("Render/LabelsOnly/CachedText")
    ->Arg(0)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

void BM_FreshText(benchmark::State& state) {
    BusyScreen screen(static_cast<int>(state.range(0)));
    if (!screen.renderer) {
        state.SkipWithError(screen.error.c_str());
        return;
    }
    const auto madeBefore = screen.renderer->Stats().textTexturesMade;
    int frame = 0;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        // New numbers on every label, as if all of them counted up at once.
        ++frame;
        for (std::size_t i = 0; i < screen.labels.size(); ++i) {
            screen.labels[i]->SetValue("金币 " +
                                       std::to_string(frame * 1000 + static_cast<int>(i)));
        }
        screen.renderer->Render(*screen.world);
    }
    const double elapsed = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["text_textures"] = benchmark::Counter(
        static_cast<double>(screen.renderer->Stats().textTexturesMade - madeBefore),
        benchmark::Counter::kAvgIterations);
    const auto cached = cachedSecondsPerFrame.find(static_cast<int>(state.range(0)));
    if (cached != cachedSecondsPerFrame.end() && state.iterations() > 0) {
        const double perFrame = elapsed / static_cast<double>(state.iterations());
        state.counters["x_cached"] = perFrame / cached->second;
        state.counters["text_ms"] = (perFrame - cached->second) * 1000;
    }
}
BENCHMARK(BM_FreshText)
    ->Name("Render/BusyFrame/FreshText")
    ->Arg(kSprites)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FreshText)
    ->Name("Render/LabelsOnly/FreshText")
    ->Arg(0)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
