// idletower: the game. Reads its settings, starts the reference server inside the process
// unless another server is named, builds the engine with a window (or headless), the desktop or
// the automatic host, sound and input, loads the start scene and runs frames until the player
// quits, the system asks the game to end (SIGTERM, SIGINT), or the run's time is up. With
// --autoplay the game plays itself instead (app/autoplay/autoplay_run.h) and prints a summary at
// the end; with --explore as well it plays with faults and checks the game after every step
// (app/explore/explorer.h).
#include <SDL.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplay/autoplay_run.h"
#include "app/embedded_server.h"
#include "app/quit_request.h"
#include "app/run_options.h"
#include "app/termination_signal.h"
#include "client/app/start_page.h"
#include "client/client_components.h"
#include "engine/assets/asset_folder.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/core/world.h"
#include "engine/input/pointer_input.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/process_memory.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "host/automatic_host.h"
#include "host/desktop_host.h"
#include "server/game_server.h"

namespace {

// The size applies to a real window only; an offscreen renderer keeps the default size of its
// settings.
constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;

// A variable that is set but empty counts as no display. Either X11 or Wayland is enough.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

// Flags first (they may move the data folder), then the settings file there, then the flags
// again over it.
std::optional<app::RunOptions> ReadOptions(const std::vector<std::string>& arguments) {
    // This first pass runs over the default options and serves to find the data folder and to
    // report bad flags before a file is read.
    const app::ParsedOptions flags = app::ParseFlags(arguments);
    if (!flags.options) {
        std::fprintf(stderr, "idletower: %s\n%s", flags.error.c_str(), app::kUsage);
        return std::nullopt;
    }
    const std::filesystem::path dataDir =
        flags.options->dataDir.empty() ? engine::DefaultDataFolder(flags.options->productName)
                                       : flags.options->dataDir;
    app::RunOptions fromFile;
    // A warning does not stop the start. With an empty text the defaults in `fromFile` stand,
    // while a file that does not parse ends the program.
    const app::SettingsFileText file = app::ReadSettingsFile(dataDir / "settings.txt");
    if (!file.warning.empty()) {
        std::fprintf(stderr, "idletower: warning: %s\n", file.warning.c_str());
    }
    if (!file.text.empty()) {
        const app::ParsedOptions parsed = app::ParseSettingsFile(file.text);
        if (!parsed.options) {
            std::fprintf(stderr, "idletower: %s: %s\n", (dataDir / "settings.txt").c_str(),
                         parsed.error.c_str());
            return std::nullopt;
        }
        fromFile = *parsed.options;
    }
    app::ParsedOptions options = app::ParseFlags(arguments, fromFile);
    // Fixed to the folder the settings file was read from, so a data folder named inside that file
    // has no effect.
    options.options->dataDir = dataDir;
    // Checked on the merged options, because two settings that clash may come one from the file
    // and one from a flag.
    if (const std::string error = app::CheckCombination(*options.options); !error.empty()) {
        std::fprintf(stderr, "idletower: %s\n", error.c_str());
        return std::nullopt;
    }
    return options.options;
}

// Copies the options into the run's settings, plays, prints the summary and returns the exit
// status. `options.autoplay` must be set, since it is read without a test; main calls this only
// then.
int Autoplay(const app::RunOptions& options, bool windowed) {
    app::AutoplayRunSettings run;
    run.productName = options.productName;
    run.duration = *options.autoplay;
    run.fps = options.fps;
    run.server = options.server;
    run.dataDir = options.dataDir;
    run.assetsDir = options.assetsDir;
    run.bootstrapKey = options.bootstrapKey;
    run.screenshots = options.screenshots;
    run.windowed = windowed;
    run.developmentRun = options.dev;
    run.seed = options.seed;
    run.failedAds = options.failedAds;
    run.explore = options.explore;
    run.network = options.network;
    if (options.avatarBombs) {
        run.avatars = app::AvatarFault::Bomb;
    }
    std::string note;
    // An empty speed means as fast as it goes. `note` is filled when there is something to tell
    // the player about the choice.
    run.speed = app::AutoplaySpeed(options, windowed, note);
    if (!note.empty()) {
        std::printf("idletower: %s\n", note.c_str());
    }
    const char* where = options.server.empty() ? "the built-in server" : options.server.c_str();
    if (run.speed) {
        std::printf("idletower: autoplay of %g s of game time on %s at speed %g\n", run.duration,
                    where, *run.speed);
    } else {
        std::printf("idletower: autoplay of %g s of game time on %s, as fast as it goes\n",
                    run.duration, where);
    }
    // Flushed because the run may be long, and a piped stdout would hold these lines back until
    // its end.
    std::fflush(stdout);
    const app::AutoplayResult result = app::RunAutoplay(run);
    if (!result.error.empty()) {
        std::fprintf(stderr, "idletower: %s\n", result.error.c_str());
        return 1;
    }
    std::fputs(app::FormatSummary(result.summary).c_str(), stdout);
    if (!options.screenshots.empty()) {
        std::printf("idletower: screenshots written to %s\n", options.screenshots.c_str());
    }
    if (result.summary.explore) {
        // An exploration run fails on a breach or a watchdog step.
        const app::ExploreReport& report = *result.summary.explore;
        // && binds tighter than ?:, so the status is 0 only when the main scene was reached and
        // there are no breaches.
        return result.summary.reachedMain && report.breaches.empty() ? 0 : 1;
    }
    return result.summary.reachedMain ? 0 : 1;
}

// Both kinds of host get the same automatic settings, with the event log in the data folder. The
// callback address is empty when the game plays on a named server.
std::unique_ptr<engine::HostBridge> MakeHost(engine::World& world, const app::RunOptions& options,
                                             bool windowed, const std::string& adCallbackUrl) {
    host::AutomaticHostSettings automatic;
    automatic.adCompletionUrl = adCallbackUrl;
    automatic.eventLog = options.dataDir / "events.log";
    // A host named in the options wins; otherwise a window brings the desktop host and a run
    // without one the automatic host.
    const app::HostKind kind =
        options.host.value_or(windowed ? app::HostKind::Desktop : app::HostKind::Automatic);
    if (kind == app::HostKind::Desktop) {
        host::DesktopHostSettings desktop;
        desktop.automatic = automatic;
        return std::make_unique<host::DesktopHost>(world, desktop);
    }
    return std::make_unique<host::AutomaticHost>(world, automatic);
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before anything else, so that the time logged for the first frame includes the
    // options, the server and the loading.
    const auto started = std::chrono::steady_clock::now();
    // The built-in server's threads would each get a malloc arena of their own, megabytes of a
    // phone-sized budget for a few calls a second; two are plenty.
    mallopt(M_ARENA_MAX, 2);
    // Before SDL starts, so that SDL leaves the two signals to us.
    app::InstallTerminationHandler();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto options = ReadOptions(arguments);
    // Status 2 stands for options that could not be used; failures after this point return 1.
    if (!options) {
        return 2;
    }
    if (options->help) {
        std::fputs(app::kUsage, stdout);
        return 0;
    }
    // Headless beats everything. Otherwise the window option asks for a window even where no
    // display variable is set.
    const bool windowed = !options->headless && (options->window || HasDisplay());
    // Autoplay branches off before the server, the world and the renderer of normal play are made.
    if (options->autoplay) {
        return Autoplay(*options, windowed);
    }

    engine::WorldSettings settings;
    settings.productName = options->productName;
    settings.developmentRun = options->dev;
    settings.dataFolder = options->dataDir;
    settings.assetsFolder = options->assetsDir;
    // Set only when a key was given. The built-in server below gets the same key, so that both
    // sides use one.
    if (!options->bootstrapKey.empty()) {
        settings.options["bootstrap-key"] = options->bootstrapKey;
    }

    // Declared before the world and so destroyed after it: the server is still up while the world
    // is torn down.
    std::unique_ptr<app::EmbeddedServer> embedded;
    std::string loginUrl = options->server;
    std::string adCallbackUrl;
    // What the built-in server hands out now: a stored account of an earlier run logs in there.
    std::string localGameUrl;
    // No server named: one is started in this process, and the three addresses come from it. With
    // a named server the callback and local game addresses stay empty, and their options are not
    // set.
    if (loginUrl.empty()) {
        const std::filesystem::path assets =
            options->assetsDir.empty() ? engine::AssetFolder::BuildDefault(options->productName)
                                       : options->assetsDir;
        // The built-in server keeps its database there; made owner-only like every folder of
        // the game's data.
        engine::CreatePrivateFolder(options->dataDir);
        std::string error;
        // The database goes into the player's data folder, the balance table comes from the
        // assets. `error` is printed when no server comes back.
        embedded = app::EmbeddedServer::Start(
            options->dataDir / "server.db", assets / "server/balance.json",
            options->bootstrapKey.empty() ? std::string(server::kDefaultBootstrapKey)
                                          : options->bootstrapKey,
            error);
        if (!embedded) {
            std::fprintf(stderr, "idletower: %s\n", error.c_str());
            return 1;
        }
        // The login address ends in a slash, while the callback path is joined to the bare base
        // address.
        loginUrl = embedded->BaseUrl() + "/";
        adCallbackUrl = embedded->BaseUrl() + "/adcallback";
        localGameUrl = embedded->GameUrl();
        std::printf("idletower: playing on the built-in server at %s\n",
                    embedded->BaseUrl().c_str());
    }
    settings.options["login-url"] = loginUrl;
    if (!adCallbackUrl.empty()) {
        settings.options["ad-callback-url"] = adCallbackUrl;
    }
    if (!localGameUrl.empty()) {
        settings.options[std::string(StartPage::kLocalGameUrlOption)] = localGameUrl;
    }

    // The world is built from these settings, so the options have to be complete by this line.
    engine::World world(settings);
    // Component types and scene files are registered before LoadScene below asks for "start" by
    // name.
    engine::RegisterUiComponents(world.Types());
    RegisterClientComponents(world.Types());
    engine::RegisterSceneFile(world, "start", "scenes/start.json");
    engine::RegisterSceneFile(world, "main", "scenes/main.json");
    world.SetHost(MakeHost(world, *options, windowed, adCallbackUrl));

    // Drawing: a window when there is a display; offscreen only when a screenshot is wanted.
    std::unique_ptr<engine::Renderer> renderer;
    // A headless run without a screenshot has no renderer at all, so `renderer` may be null from
    // here on.
    if (windowed || !options->screenshot.empty()) {
        engine::ApplyInputHints();
        engine::RendererSettings look;
        look.offscreen = !windowed;
        look.title = options->productName;
        look.rasterCacheFolder = world.DataFolder() / "cache" / "pictures";
        if (windowed) {
            look.width = kWindowWidth;
            look.height = kWindowHeight;
        }
        std::string error;
        renderer = engine::Renderer::Create(look, world.GetLog(), error);
        if (!renderer) {
            std::fprintf(stderr, "idletower: cannot draw: %s\n", error.c_str());
            return 1;
        }
    }
    // Hook 0 is only a placeholder for a run without a renderer; the removal at the end tests the
    // renderer first.
    const engine::World::HookId drawing =
        renderer ? engine::InstallRenderer(world, *renderer) : engine::World::HookId{0};
    engine::PointerInput pointer(world);
    std::unique_ptr<engine::SdlInput> input;
    // Input and sound belong to a window. Without one `input` stays null, and the loop skips the
    // pump.
    if (windowed) {
        input = std::make_unique<engine::SdlInput>(world, pointer, renderer->Width(),
                                                   renderer->Height(),
                                                   [&world] { app::AskToQuit(world); });
        // The callback holds references to the options, the world and the renderer, which are
        // declared before `input` and outlive it. The file is named after the frame count, so
        // frame 120 gives shot-120.png, and a second shot of the same frame replaces the first.
        input->onScreenshotKey = [&] {
            // Written after the frame has been drawn, into the data folder.
            const auto folder = options->dataDir / "screenshots";
            engine::CreatePrivateFolder(folder);
            const auto path =
                folder / ("shot-" + std::to_string(world.GetTime().FrameCount()) + ".png");
            std::string error;
            if (renderer->SaveScreenshot(path, &error)) {
                std::printf("idletower: screenshot written to %s\n", path.c_str());
            } else {
                std::fprintf(stderr, "idletower: no screenshot: %s\n", error.c_str());
            }
        };
        // If the mixer does not open, the game goes on with the audio the world already has.
        if (auto mixer = engine::SdlMixerBackend::Open(world.GetLog())) {
            world.SetAudio(std::move(mixer));
        }
    }

    world.LoadScene("start");
    // The length of one frame: 60 frames a second give about 16.7 ms.
    const auto frame = std::chrono::duration<double>(1.0 / options->fps);
    // The time at which the next frame is due, moved on by one frame length per turn.
    auto next = std::chrono::steady_clock::now();
    bool drawnOnce = false;
    std::string shownScene;
    // Three things end the loop: the game's own quit request, a signal, and the time limit. They
    // all leave it by falling through, so the last screenshot and the clean-up below still run.
    while (!world.GetApplication().QuitRequested()) {
        // Tested once a turn, so a frame that has begun is finished before the game ends.
        if (app::TerminationRequested()) {
            world.GetLog().Info("asked by the system to end: the game ends");
            break;
        }
        // Pumped before the step, so that this frame already sees the new events.
        if (input) {
            input->Pump();
        }
        world.Step();
        // `shownScene` starts empty, so the first scene is logged too, and later ones only when
        // the name changes.
        if (world.ActiveScene().Name() != shownScene) {
            shownScene = world.ActiveScene().Name();
            world.GetLog().Info("on the " + shownScene + " scene");
        }
        if (renderer && !drawnOnce) {
            drawnOnce = true;
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - started;
            world.GetLog().Info("first frame drawn " + std::to_string(std::lround(took.count())) +
                                " ms after the start");
        }
        // Measured in game time, not on the wall clock, and tested after the step, so even a limit
        // of 0 plays one frame.
        if (options->runFor && world.GetTime().GameTime() >= *options->runFor) {
            break;
        }
        // Added to the last due time and not to now, so that small errors in sleeping do not add
        // up. At 60 frames a second, a frame that took 10 ms is followed by a sleep of about 6.7
        // ms.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        const auto now = std::chrono::steady_clock::now();
        if (next > now) {
            std::this_thread::sleep_for(next - now);
        } else {
            next = now;  // a slow frame does not make the next ones rush
        }
    }

    int status = 0;
    // Taken after the loop, so it shows the last frame. A failure sets the exit status but still
    // lets the clean-up run.
    if (renderer && !options->screenshot.empty()) {
        std::string error;
        if (renderer->SaveScreenshot(options->screenshot, &error)) {
            std::printf("idletower: screenshot written to %s\n", options->screenshot.c_str());
        } else {
            std::fprintf(stderr, "idletower: no screenshot: %s\n", error.c_str());
            status = 1;
        }
    }
    if (renderer) {
        // The hook draws with the renderer, which is declared after the world and so destroyed
        // before it; the world must let go of it first.
        world.RemoveFrameHook(drawing);
    }
    // Skipped where the system gives no figure. The division drops the part below a whole KiB.
    if (const auto peak = engine::PeakResidentBytes()) {
        world.GetLog().Info("peak memory " + std::to_string(*peak / 1024) + " KiB");
    }
    return status;
}
