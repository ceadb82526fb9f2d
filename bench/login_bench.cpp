// From the start page to the first frame of the main page, for a device that has logged in
// before: the handshake, "login" and "config" against the built-in server on 127.0.0.1, the
// model started, the progress bar's 101 steps and the scene switch, with frames stepped back to
// back on the real clock (no waiting between them) and nothing drawn. One iteration is one whole
// run of the game on the same data folder.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/autoplay/autoplay_run.h"
#include "app/embedded_server.h"
#include "bench/scratch_folder.h"
#include "client/client_components.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "host/automatic_host.h"
#include "server/game_server.h"

namespace {

struct Device {
    bench::ScratchFolder folder;
    std::unique_ptr<app::EmbeddedServer> server;
    std::string error;

    Device() {
        // The device's first login, played the way a person would, leaves the stored account
        // and the server's player (and the server's port) in the data folder.
        app::AutoplayRunSettings first;
        first.duration = 5;
        first.dataDir = folder.Path() / "device";
        first.logToStderr = false;
        if (!app::RunAutoplay(first).summary.reachedMain) {
            error = "the first login did not reach the main page";
            return;
        }
        server =
            app::EmbeddedServer::Start(first.dataDir / "server.db",
                                       engine::AssetFolder::BuildDefault() / "server/balance.json",
                                       server::kDefaultBootstrapKey, error);
    }

    /// One run of the game up to the main page's first frame; false when it did not get there.
    bool Run(std::uint64_t& frames) {
        engine::WorldSettings settings;
        settings.dataFolder = folder.Path() / "device";
        settings.logToStderr = false;
        settings.options["login-url"] = server->BaseUrl() + "/";
        engine::World world(settings);
        engine::RegisterUiComponents(world.Types());
        RegisterClientComponents(world.Types());
        engine::RegisterSceneFile(world, "start", "scenes/start.json");
        engine::RegisterSceneFile(world, "main", "scenes/main.json");
        world.SetHost(std::make_unique<host::AutomaticHost>(world, host::AutomaticHostSettings{}));
        world.LoadScene("start");
        for (int frame = 0; frame < 1'000'000; ++frame) {
            world.Step();
            if (world.ActiveScene().Name() == "main") {
                world.Step();
                frames = world.GetTime().FrameCount();
                return true;
            }
        }
        return false;
    }
};

void BM_LoginToMainPage(benchmark::State& state) {
    Device device;
    if (!device.server) {
        state.SkipWithError(device.error.c_str());
        return;
    }
    std::uint64_t frames = 0;
    for (auto _ : state) {
        if (!device.Run(frames)) {
            state.SkipWithError("a stored login did not reach the main page");
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LoginToMainPage)
    ->Name("Login/StoredAccountToMainPage")
    ->MinTime(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
