#include "app/autoplay/autoplay_run.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/autoplay/autoplayer.h"
#include "app/autoplay/simulated_clock.h"
#include "app/embedded_server.h"
#include "client/client_components.h"
#include "client/model/model.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/pointer_input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "host/automatic_host.h"
#include "server/game_server.h"

namespace app {

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
constexpr std::size_t kErrorLinesKept = 10;
// While a call to a server is on its way, game time runs at most this many times real time:
// the server answers in real time, and a phone's call takes a moment of the game, not ten
// seconds of it (the calls' time limit).
constexpr double kSpeedWhileWaiting = 20;

// Counts the log's errors and keeps the first few, for the summary.
class ErrorTally final : public engine::LogSink {
  public:
    void Write(const engine::LogEntry& entry) override {
        if (entry.level != engine::LogLevel::Error) {
            return;
        }
        ++count;
        if (first.size() < kErrorLinesKept) {
            first.push_back(entry.text);
        }
    }

    int count = 0;
    std::vector<std::string> first;
};

AutoplaySummary Summarise(engine::World& world, const AutoplayerCounts& counts,
                          const ErrorTally& errors) {
    AutoplaySummary summary;
    summary.reachedMain = counts.screens.count("main") > 0;
    summary.lastScreen = ScreenName(world);
    summary.startLevel = counts.startLevel;
    summary.level = counts.levelUps.serverLevel;
    if (const auto& model = Model::Instance()) {
        if (const Player* player = model->GetPlayer()) {
            summary.gold = player->Money();
            summary.cash = player->Rmb();
            summary.playerId = player->PlayerId();
        }
    }
    summary.levelUps = counts.levelUps.attempts;
    summary.levelUpFailures = counts.levelUps.failures;
    summary.failedAds = world.GetCounters().Get("ad:fail");
    for (const auto& [name, count] : world.GetCounters().All()) {
        if (name.rfind("request:", 0) == 0) {
            summary.requests[name.substr(8)] = count;
        } else if (name.rfind("error:", 0) == 0) {
            summary.errors[name.substr(6)] = count;
        }
    }
    summary.frames = world.GetTime().FrameCount();
    summary.taps = counts.taps;
    summary.watchdogTaps = counts.watchdogTaps;
    summary.watchdogCloses = counts.watchdogCloses;
    summary.screens = counts.screens;
    summary.screenshots = counts.screenshots;
    summary.screenshotErrors = counts.screenshotErrors;
    summary.logErrors = errors.count;
    summary.firstLogErrors = errors.first;
    return summary;
}

}  // namespace

AutoplayResult RunAutoplay(const AutoplayRunSettings& settings) {
    AutoplayResult result;
    const auto clock = SimulatedClock::StartingNow();
    const std::filesystem::path assets =
        settings.assetsDir.empty() ? engine::AssetFolder::BuildDefault() : settings.assetsDir;
    std::error_code ignored;
    std::filesystem::create_directories(settings.dataDir, ignored);

    std::unique_ptr<EmbeddedServer> embedded;
    std::string loginUrl = settings.server;
    std::string adCallbackUrl;
    if (loginUrl.empty()) {
        embedded = EmbeddedServer::Start(
            settings.dataDir / "server.db", assets / "server/balance.json",
            settings.bootstrapKey.empty() ? std::string(server::kDefaultBootstrapKey)
                                          : settings.bootstrapKey,
            result.error, clock);
        if (!embedded) {
            return result;
        }
        loginUrl = embedded->BaseUrl() + "/";
        adCallbackUrl = embedded->BaseUrl() + "/adcallback";
    }

    engine::WorldSettings world;
    world.developmentRun = settings.developmentRun;
    world.dataFolder = settings.dataDir;
    world.assetsFolder = settings.assetsDir;
    world.logToStderr = settings.logToStderr;
    // A game that plays itself says only what went wrong, unless it is a development run.
    world.stderrMinimum =
        settings.developmentRun ? engine::LogLevel::Info : engine::LogLevel::Warning;
    world.options["login-url"] = loginUrl;
    if (!adCallbackUrl.empty()) {
        world.options["ad-callback-url"] = adCallbackUrl;
    }
    if (!settings.bootstrapKey.empty()) {
        world.options["bootstrap-key"] = settings.bootstrapKey;
    }
    auto game = std::make_unique<engine::World>(std::move(world),
                                                std::make_unique<SimulatedWorldClock>(clock));
    const ErrorTally& errors = game->GetLog().AddSink<ErrorTally>();
    engine::RegisterUiComponents(game->Types());
    RegisterClientComponents(game->Types());
    engine::RegisterSceneFile(*game, "start", "scenes/start.json");
    engine::RegisterSceneFile(*game, "main", "scenes/main.json");
    host::AutomaticHostSettings automatic;
    automatic.adCompletionUrl = adCallbackUrl;
    automatic.eventLog = settings.dataDir / "events.log";
    automatic.failShare = settings.failedAds;
    automatic.seed = settings.seed;
    // A WeChat code serves one login; the part before ':' names the player.
    automatic.loginCode = "autoplayer:" + std::to_string(clock->NowMs());
    game->SetHost(std::make_unique<host::AutomaticHost>(*game, automatic));

    std::unique_ptr<engine::Renderer> renderer;
    if (settings.windowed || !settings.screenshots.empty()) {
        engine::RendererSettings look;
        look.offscreen = !settings.windowed;
        if (settings.windowed) {
            engine::ApplyInputHints();
            look.width = kWindowWidth;
            look.height = kWindowHeight;
        }
        std::string error;
        renderer = engine::Renderer::Create(look, game->GetLog(), error);
        if (!renderer) {
            result.error = "cannot draw: " + error;
            return result;
        }
    }
    const engine::World::HookId drawing =
        renderer && renderer->IsWindow() ? engine::InstallRenderer(*game, *renderer) : 0;
    auto pointer = std::make_unique<engine::PointerInput>(*game);
    std::unique_ptr<engine::SdlInput> input;
    if (renderer && renderer->IsWindow()) {
        input = std::make_unique<engine::SdlInput>(*game, *pointer, renderer->Width(),
                                                   renderer->Height());
    }

    AutoplayerSettings play;
    play.seed = settings.seed;
    play.trace = settings.trace;
    if (renderer && renderer->IsWindow()) {
        // Closing the window asks whether to quit; that answer is the person's.
        play.leaveAlone = {"ui_gamequit"};
    }
    if (renderer && !settings.screenshots.empty()) {
        play.screenshotFolder = settings.screenshots;
        play.screenshot = [&game, &renderer](const std::filesystem::path& file,
                                             std::string& error) {
            renderer->Render(*game);
            return renderer->SaveScreenshot(file, &error);
        };
    }
    Autoplayer player(*game, *pointer, std::move(play));

    game->LoadScene("start");
    const double frame = 1.0 / (settings.fps > 0 ? settings.fps : 60);
    const std::optional<double> speed =
        settings.server.empty() ? settings.speed : std::optional<double>(1);
    const auto realStart = std::chrono::steady_clock::now();
    while (clock->ElapsedSeconds() < settings.duration && !game->GetApplication().QuitRequested()) {
        if (input) {
            input->Pump();
        }
        clock->Advance(frame);
        game->Step();
        player.AfterFrame();
        if (game->Http().InFlightCount() > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(frame / kSpeedWhileWaiting));
        }
        if (speed) {
            const auto due =
                realStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(clock->ElapsedSeconds() / *speed));
            std::this_thread::sleep_until(due);
        }
    }

    result.summary = Summarise(*game, player.Counts(), errors);
    result.summary.gameSeconds = clock->ElapsedSeconds();
    result.summary.realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    if (drawing != 0) {
        game->RemoveFrameHook(drawing);
    }
    // The client closes its connections before the server goes.
    input.reset();
    pointer.reset();
    game.reset();
    return result;
}

std::string FormatSummary(const AutoplaySummary& summary) {
    std::string text;
    const auto line = [&text](const char* format, auto... values) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, values...);
        text += buffer;
        text += '\n';
    };
    line("autoplay: %.0f s of game time in %.1f s of real time, %llu frames", summary.gameSeconds,
         summary.realSeconds, static_cast<unsigned long long>(summary.frames));
    line("  reached the main page: %s; last screen: %s", summary.reachedMain ? "yes" : "no",
         summary.lastScreen.c_str());
    line("  level %d -> %d (%+d); level-ups %d, of which failed %d", summary.startLevel,
         summary.level, summary.level - summary.startLevel, summary.levelUps,
         summary.levelUpFailures);
    line("  gold %.0f, cash %.2f; ads that failed: %lld", static_cast<double>(summary.gold),
         static_cast<double>(summary.cash), static_cast<long long>(summary.failedAds));
    // Lists go in whole, whatever their length.
    text += "  requests:";
    for (const auto& [id, count] : summary.requests) {
        text += " " + id + "=" + std::to_string(count);
    }
    text += summary.requests.empty() ? " none\n" : "\n";
    text += "  errors by code:";
    for (const auto& [code, count] : summary.errors) {
        text += " " + code + "=" + std::to_string(count);
    }
    text += summary.errors.empty() ? " none\n" : "\n";
    text += "  screens reached (" + std::to_string(summary.screens.size()) + "):";
    for (const auto& screen : summary.screens) {
        text += " " + screen;
    }
    text += "\n";
    line("  taps %d (watchdog: %d taps, %d views closed)", summary.taps, summary.watchdogTaps,
         summary.watchdogCloses);
    line("  log errors: %d", summary.logErrors);
    for (const auto& error : summary.firstLogErrors) {
        text += "    " + error + "\n";
    }
    if (!summary.screenshots.empty()) {
        line("  %zu screenshots in %s",
             summary.screenshots.size() - summary.screenshotErrors.size(),
             summary.screenshots.front().parent_path().c_str());
    }
    for (const auto& error : summary.screenshotErrors) {
        text += "    not written: " + error + "\n";
    }
    return text;
}

}  // namespace app
