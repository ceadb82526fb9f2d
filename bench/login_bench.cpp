// From the start page to the first frame of the main page, for a device that has logged in
// before: the handshake, "login" and "config" against the built-in server on 127.0.0.1, the
// model started, the progress bar's 101 steps and the scene switch, with frames stepped back to
// back on the real clock (no waiting between them) and nothing drawn. One iteration is one whole
// run of the game on the same data folder.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_run.h"
#include "app/embedded_server.h"
#include "bench/scratch_folder.h"
#include "client/app/start_page.h"
#include "client/client_components.h"
#include "client/net/network.h"
#include "client/ui/tips_view.h"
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

    /// A World of the game on this device, with the start scene asked for.
    std::unique_ptr<engine::World> NewGame() {
        engine::WorldSettings settings;
        settings.dataFolder = folder.Path() / "device";
        settings.logToStderr = false;
        settings.options["login-url"] = server->BaseUrl() + "/";
        settings.options[std::string(StartPage::kLocalGameUrlOption)] = server->GameUrl();
        auto world = std::make_unique<engine::World>(settings);
        engine::RegisterUiComponents(world->Types());
        RegisterClientComponents(world->Types());
        engine::RegisterSceneFile(*world, "start", "scenes/start.json");
        engine::RegisterSceneFile(*world, "main", "scenes/main.json");
        world->SetHost(
            std::make_unique<host::AutomaticHost>(*world, host::AutomaticHostSettings{}));
        world->LoadScene("start");
        return world;
    }

    /// Frames back to back until the main page has run a frame; false when it did not get there.
    static bool ToMainPage(engine::World& world) {
        for (int frame = 0; frame < 1'000'000; ++frame) {
            world.Step();
            if (world.ActiveScene().Name() == "main") {
                world.Step();
                return true;
            }
        }
        return false;
    }

    /// One run of the game up to the main page's first frame.
    bool Run(std::uint64_t& frames) {
        auto world = NewGame();
        const bool reached = ToMainPage(*world);
        frames = world->GetTime().FrameCount();
        return reached;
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

// A socket that takes connections and never answers: calls sent there stay in flight.
struct BlackHole {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;

    BlackHole() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(socket, 64) == 0 &&
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    ~BlackHole() { ::close(socket); }
};

// One frame of the main page with nothing drawn: every service and the page running, five
// calls in flight and a toast showing, as on a busy phone. Its figure is the frame budget of a
// 60 Hz display.
void BM_MainPageFrame(benchmark::State& state) {
    Device device;
    BlackHole hole;
    if (!device.server || hole.port == 0) {
        state.SkipWithError(device.server ? "no black-hole socket" : device.error.c_str());
        return;
    }
    auto world = device.NewGame();
    if (!Device::ToMainPage(*world)) {
        state.SkipWithError("the login did not reach the main page");
        return;
    }
    Network& network = *Network::Instance();
    network.SetGameURL("http://127.0.0.1:" + std::to_string(hole.port) + "/");
    std::vector<std::shared_ptr<IRequest>> calls;
    auto inFlight = std::make_shared<int>(0);
    const auto keepBusy = [&] {
        while (*inFlight < 5) {
            ++*inFlight;
            calls.push_back(network.Send(
                "refresh", "", [inFlight](const std::string&) { --*inFlight; },
                [inFlight] { --*inFlight; }));
        }
        if (!TipsView::Instance()->IsShowing()) {
            TipsView::Instance()->Show("金币不足，看视频领取奖励吧");
        }
    };
    keepBusy();
    for (int i = 0; i < 30; ++i) {
        world->Step();  // the calls connect, the toast starts
    }
    for (auto _ : state) {
        keepBusy();
        world->Step();
    }
    for (const auto& call : calls) {
        call->Cancel();
    }
}
BENCHMARK(BM_MainPageFrame)->Name("MainPage/LogicFrame")->MinTime(1)->Unit(benchmark::kMicrosecond);

}  // namespace
