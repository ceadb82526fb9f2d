// Drawing the game's main page: the real start and main scenes against the built-in reference
// server, a device that has logged in before, the main page reached and left running for a few
// seconds so that its entrance animations end, then one frame drawn by the offscreen software
// renderer at 720 x 1280 per iteration. The logic step is left out (the world stands still
// between iterations), so the time is drawing alone, and so is the anchor's
// (Render/BareSdlMainPage, drawn by bare_sdl_anchor.cpp). Counters: what one frame draws, by kind
// of call, and the text textures made per frame (0 when the cache holds every label).
// IDLETOWER_BENCH_SCREENSHOT=FILE writes the frame as a PNG.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/autoplay/autoplay_run.h"
#include "app/embedded_server.h"
#include "bench/frame_counters.h"
#include "bench/main_page_frame.h"
#include "bench/scratch_folder.h"
#include "client/app/start_page.h"
#include "client/client_components.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "host/automatic_host.h"
#include "server/game_server.h"

namespace {

constexpr auto kSettle = std::chrono::seconds(3);

/// The game on its main page, with an offscreen renderer that has drawn it while it settled.
class MainPageGame {
  public:
    MainPageGame() {
        // The first login, played as a person would, leaves the stored account and the server's
        // player in the data folder; the second one is the device coming back.
        app::AutoplayRunSettings first;
        first.duration = 5;
        first.dataDir = _folder.Path() / "device";
        first.logToStderr = false;
        if (!app::RunAutoplay(first).summary.reachedMain) {
            _error = "the first login did not reach the main page";
            return;
        }
        _server =
            app::EmbeddedServer::Start(first.dataDir / "server.db",
                                       engine::AssetFolder::BuildDefault() / "server/balance.json",
                                       server::kDefaultBootstrapKey, _error);
        if (!_server) {
            return;
        }
        engine::WorldSettings settings;
        settings.dataFolder = first.dataDir;
        settings.logToStderr = false;
        settings.options["login-url"] = _server->BaseUrl() + "/";
        settings.options[std::string(StartPage::kLocalGameUrlOption)] = _server->GameUrl();
        _world = std::make_unique<engine::World>(settings);
        engine::RegisterUiComponents(_world->Types());
        RegisterClientComponents(_world->Types());
        engine::RegisterSceneFile(*_world, "start", "scenes/start.json");
        engine::RegisterSceneFile(*_world, "main", "scenes/main.json");
        _world->SetHost(
            std::make_unique<host::AutomaticHost>(*_world, host::AutomaticHostSettings{}));
        engine::RendererSettings output;
        output.offscreen = true;
        _renderer = engine::Renderer::Create(output, _world->GetLog(), _error);
        if (!_renderer) {
            return;
        }
        const engine::World::HookId drawing = engine::InstallRenderer(*_world, *_renderer);
        _world->LoadScene("start");
        bool reached = false;
        for (int frame = 0; frame < 100'000 && !reached; ++frame) {
            _world->Step();
            reached = _world->ActiveScene().Name() == "main";
        }
        // Frames at about 60 Hz until the page's entrance is over.
        const auto until = std::chrono::steady_clock::now() + kSettle;
        while (reached && std::chrono::steady_clock::now() < until) {
            _world->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        _world->RemoveFrameHook(drawing);
        if (!reached || _world->ActiveScene().Name() != "main") {
            _error = "the stored login did not reach the main page";
            _renderer.reset();
        }
    }

    bool Ready() const { return _renderer != nullptr; }
    const std::string& Error() const { return _error; }
    engine::World& World() { return *_world; }
    engine::Renderer& Renderer() { return *_renderer; }

    void Record(bench::RecordedFrame& into) {
        _renderer->RecordDraws(&into.calls);
        _renderer->Render(*_world);
        _renderer->RecordDraws(nullptr);
        into.counts = _renderer->Stats().lastFrame;
        into.fontPath = std::string(engine::kDefaultFontPath);
    }

  private:
    bench::ScratchFolder _folder;
    std::unique_ptr<app::EmbeddedServer> _server;
    std::unique_ptr<engine::World> _world;
    std::unique_ptr<engine::Renderer> _renderer;
    std::string _error;
};

bench::RecordedFrame recorded;
bool haveRecording = false;

void BM_MainPageRender(benchmark::State& state) {
    MainPageGame game;
    if (!game.Ready()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    game.Renderer().Render(game.World());
    const auto madeBefore = game.Renderer().Stats().textTexturesMade;
    for (auto _ : state) {
        game.Renderer().Render(game.World());
    }
    const engine::RenderStats& stats = game.Renderer().Stats();
    bench::ReportFrameCounters(state, stats, madeBefore);
    state.counters["dots"] = stats.lastFrame.particleDots;
    if (const char* shot = std::getenv("IDLETOWER_BENCH_SCREENSHOT"); shot && *shot) {
        game.Renderer().SaveScreenshot(shot);
    }
    // Google Benchmark calls this once per trial, each time with a new game; the anchor repeats
    // the frame of the last one, whose figures are reported.
    recorded = {};
    game.Record(recorded);
    haveRecording = true;
}
BENCHMARK(BM_MainPageRender)->Name("Render/MainPage")->MinTime(0.5)->Unit(benchmark::kMillisecond);

// Registered here, after the frame it repeats, so that it repeats the very frame timed above.
void BM_BareSdlMainPage(benchmark::State& state) {
    bench::DrawBareSdlFrames(state, {&bench::RecordedMainPageFrame(), 1});
}
BENCHMARK(BM_BareSdlMainPage)
    ->Name("Render/BareSdlMainPage")
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace bench {

const RecordedFrame& RecordedMainPageFrame() {
    if (!haveRecording) {
        MainPageGame game;
        if (game.Ready()) {
            game.Record(recorded);
        } else {
            recorded.error = game.Error();
        }
        haveRecording = true;
    }
    return recorded;
}

}  // namespace bench
