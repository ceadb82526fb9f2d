#include "app/autoplay/autoplay_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "app/autoplay/autoplayer.h"
#include "app/autoplay/fresh_login_host.h"
#include "app/autoplay/simulated_clock.h"
#include "app/embedded_server.h"
#include "app/explore/explorer.h"
#include "app/explore/fault_server.h"
#include "app/explore/picture_bomb.h"
#include "app/quit_request.h"
#include "app/termination_signal.h"
#include "client/app/start_page.h"
#include "client/client_components.h"
#include "client/model/model.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/pointer_input.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device_id.h"
#include "engine/platform/process_memory.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "host/automatic_host.h"
#include "server/avatar_png.h"
#include "server/balance.h"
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
// Through a simulated network, the slowest call the conditions allow may take this much game
// time: well inside the calls' time limit of 10 s.
constexpr double kGameSecondsPerSlowCall = 2.5;
// The exploration's own network: a little latency and jitter on every call.
constexpr int kExploreLatencyMs = 30;
constexpr int kExploreJitterMs = 20;
// The longest the game's time stands still for one spell of the built-in server's work.
constexpr auto kServerWorkCeiling = std::chrono::seconds(30);
// Calls still out when the time is up get this long (real time) to be answered.
constexpr auto kLastAnswersLimit = std::chrono::seconds(15);
// Frames in a row with no call out after which the last calls count as settled.
constexpr int kSettledFrames = 5;
constexpr double kHour = 3600;

using RealClock = std::chrono::steady_clock;

RealClock::duration RealSeconds(double seconds) {
    return std::chrono::duration_cast<RealClock::duration>(std::chrono::duration<double>(seconds));
}

// The pace of game time while calls are out: from the frame that found a call out, game time
// runs at most `speed` times real time, until a transfer stirs (its answer, mostly). While the
// built-in server is working on a call, game time stands still instead (for at most
// kServerWorkCeiling of real time, which only a hung server reaches): its work takes a moment of
// the game however slow or busy the machine, while what a layer or the simulated network holds
// up still costs game time at the pace.
class CallPace {
  public:
    explicit CallPace(double speed) : _speed(speed) {}

    /// After each frame of `frame` game seconds, `elapsed` game seconds into the run;
    /// `serverWorking` tells whether the built-in server is answering a call right now.
    void AfterFrame(engine::HttpClient& http, double elapsed, double frame,
                    const std::function<bool()>& serverWorking) {
        if (http.InFlightCount() == 0) {
            _waiting = false;
            return;
        }
        if (!_waiting) {
            _waiting = true;
            _realSince = RealClock::now();
            _gameSince = elapsed - frame;
        }
        if (WaitWhileServerWorks(http, serverWorking)) {
            _waiting = false;
            return;
        }
        const auto due = _realSince + RealSeconds((elapsed - _gameSince) / _speed);
        for (auto now = RealClock::now(); now < due; now = RealClock::now()) {
            if (http.WaitForActivity(std::chrono::duration<double>(due - now).count())) {
                _waiting = false;
                return;
            }
        }
    }

  private:
    /// True when a transfer stirred meanwhile. The real time waited does not count for the
    /// pace, so it cannot be spent as game time afterwards.
    bool WaitWhileServerWorks(engine::HttpClient& http,
                              const std::function<bool()>& serverWorking) {
        if (!serverWorking || !serverWorking()) {
            return false;
        }
        const auto start = RealClock::now();
        const auto ceiling = start + kServerWorkCeiling;
        bool stirred = false;
        while (!stirred && serverWorking() && RealClock::now() < ceiling) {
            stirred = http.WaitForActivity(0.002);
        }
        _realSince += RealClock::now() - start;
        return stirred;
    }

    double _speed;
    bool _waiting = false;
    RealClock::time_point _realSince;
    double _gameSince = 0;
};

std::int64_t AnsweredCalls(engine::World& world) {
    std::int64_t count = 0;
    for (const auto& [name, value] : world.GetCounters().All()) {
        if (name.rfind("request:", 0) == 0) {
            count += value;
        } else if (name.rfind("error:", 0) == 0) {
            count -= value;
        }
    }
    return count - world.Http().InFlightCount();
}

HourMark MarkNow(engine::World& world, const AutoplayerCounts& counts, double elapsed) {
    HourMark mark;
    mark.gameSeconds = elapsed;
    mark.level = counts.levelUps.serverLevel;
    if (const auto& model = Model::Instance()) {
        if (const Player* player = model->GetPlayer()) {
            mark.gold = player->Money();
        }
    }
    mark.answered = AnsweredCalls(world);
    return mark;
}

std::string Mebibytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string GameDuration(double exact) {
    const double seconds = std::round(exact);
    char text[32];
    if (seconds >= kHour && std::fmod(seconds, kHour) == 0) {
        std::snprintf(text, sizeof text, "%g h", seconds / kHour);
    } else if (seconds >= 60 && std::fmod(seconds, 60) == 0) {
        std::snprintf(text, sizeof text, "%g min", seconds / 60);
    } else {
        std::snprintf(text, sizeof text, "%g s", seconds);
    }
    return text;
}

// Hands every line of the log to the settings' listener.
class LogListener final : public engine::LogSink {
  public:
    explicit LogListener(std::function<void(const engine::LogEntry&)> listener)
        : _listener(std::move(listener)) {}
    void Write(const engine::LogEntry& entry) override { _listener(entry); }

  private:
    std::function<void(const engine::LogEntry&)> _listener;
};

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
        summary.counters[name] = count;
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

// The built-in server of an exploration run and the address the fault layer forwards to, which
// the layer's threads read while the run may restart the server.
struct ServerBehindLayer {
    std::mutex mutex;
    std::unique_ptr<EmbeddedServer> server;
    std::string url;

    std::string Url() {
        const std::lock_guard lock(mutex);
        return url;
    }
};

// Turns the layer hostile: answers broken by the mutations, avatars replaced.
void MakeHostile(FaultServer& layer, const AutoplayRunSettings& settings) {
    if (!settings.mutations.empty()) {
        layer.RewriteAnswers(
            [mutations = settings.mutations](std::string_view id, const std::string& answer) {
                return MutateAnswer(mutations, id, answer);
            });
    }
    switch (settings.avatars) {
        case AvatarFault::None:
            break;
        case AvatarFault::Bomb:
            layer.ServeAvatars(PictureBombPng({}));
            break;
        case AvatarFault::HugeBody:
            layer.ServeAvatars(server::AvatarPng("hostile"), kHugeAvatarBytes);
            break;
    }
}

void MakeCalm(FaultServer& layer) {
    layer.RewriteAnswers({});
    layer.ServeAvatars({});
}

// The network of the run: the settings' own, or the exploration's mild one; empty: none.
std::optional<NetworkPlan> RunNetwork(const AutoplayRunSettings& settings) {
    if (settings.network || !settings.explore || !settings.server.empty()) {
        return settings.network;
    }
    NetworkPlan plan;
    plan.conditions.latencyMs = kExploreLatencyMs;
    plan.conditions.jitterMs = kExploreJitterMs;
    plan.conditions.cuts.push_back(
        {CutPoint::After, {CallMatch::Kind::ChangesValue, {}}, settings.exploreCutShare});
    return plan;
}

// Game time's pace while a call is out, so that the slowest call through `network` stays well
// inside the calls' time limit.
double SpeedWhileWaiting(const std::optional<NetworkPlan>& network) {
    if (!network) {
        return kSpeedWhileWaiting;
    }
    return std::clamp(kGameSecondsPerSlowCall / WorstCallSeconds(network->conditions), 1.0,
                      kSpeedWhileWaiting);
}

// Starts and ends the plan's outages as game time passes them.
class OutageSchedule {
  public:
    explicit OutageSchedule(std::vector<OutageWindow> windows) : _windows(std::move(windows)) {}

    void AfterFrame(NetworkProxy& proxy, double elapsed) {
        bool inside = false;
        for (const OutageWindow& window : _windows) {
            inside = inside || (elapsed >= window.startSeconds &&
                                elapsed < window.startSeconds + window.seconds);
        }
        if (inside && !_offline) {
            proxy.BeginOutage();
        } else if (!inside && _offline) {
            proxy.EndOutage();
        }
        _offline = inside;
    }

  private:
    std::vector<OutageWindow> _windows;
    bool _offline = false;
};

int PortOf(const std::string& baseUrl) {
    const std::size_t colon = baseUrl.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(baseUrl.c_str() + colon + 1);
}

}  // namespace

AutoplayResult RunAutoplay(const AutoplayRunSettings& settings) {
    AutoplayResult result;
    const auto clock = SimulatedClock::StartingNow();
    const std::filesystem::path assets =
        settings.assetsDir.empty() ? engine::AssetFolder::BuildDefault(settings.productName)
                                   : settings.assetsDir;
    engine::CreatePrivateFolder(settings.dataDir);

    std::unique_ptr<EmbeddedServer> embedded;
    std::string loginUrl = settings.server;
    std::string adCallbackUrl;
    // What the built-in server hands out now: a stored account of an earlier run logs in there.
    std::string localGameUrl;
    const std::string bootstrapKey = settings.bootstrapKey.empty()
                                         ? std::string(server::kDefaultBootstrapKey)
                                         : settings.bootstrapKey;
    const std::filesystem::path balance =
        settings.serverBalance.empty() ? assets / "server/balance.json" : settings.serverBalance;
    const auto startServer = [&](const std::string& publicUrl, std::string& error) {
        return EmbeddedServer::Start(settings.dataDir / "server.db", balance, bootstrapKey, error,
                                     clock, publicUrl, settings.seed);
    };
    // Exploration: the client talks to the fault layer only, the layer to the server.
    ServerBehindLayer behind;
    std::unique_ptr<FaultServer> layer;
    const bool hostile = !settings.mutations.empty() || settings.avatars != AvatarFault::None;
    // A simulated network: the client talks to the proxy, the proxy to the layer or the server.
    const std::optional<NetworkPlan> network = RunNetwork(settings);
    if (network && !loginUrl.empty()) {
        result.error = "the simulated network goes in front of the built-in server only";
        return result;
    }
    std::atomic<int> proxyUpstream{0};
    std::unique_ptr<NetworkProxy> proxy;
    if (network) {
        NetworkConditions conditions = network->conditions;
        conditions.seed = settings.seed;
        proxy = std::make_unique<NetworkProxy>([&proxyUpstream] { return proxyUpstream.load(); },
                                               std::move(conditions));
    }
    // Where the server sends clients after the login: the outermost layer.
    const auto publicUrl = [&](const std::string& fallback) {
        return proxy ? proxy->Url("") : fallback;
    };
    if ((settings.explore || hostile) && loginUrl.empty()) {
        layer = std::make_unique<FaultServer>(
            [&behind] { return behind.Url(); },
            [&behind](const std::string& token, const std::string& id,
                      const FaultPlan& plan) -> std::optional<std::string> {
                const std::lock_guard lock(behind.mutex);
                if (!behind.server) {
                    return std::nullopt;
                }
                return behind.server->Game().RefusalFor(token, id, plan.code, plan.message,
                                                        plan.action);
            });
        behind.server = startServer(publicUrl(layer->Url("")), result.error);
        if (!behind.server) {
            return result;
        }
        behind.url = behind.server->BaseUrl();
        localGameUrl = behind.server->GameUrl();
        loginUrl = layer->Url("/");
        adCallbackUrl = layer->Url("/adcallback");
        proxyUpstream = PortOf(layer->Url(""));
    } else if (loginUrl.empty()) {
        embedded = startServer(publicUrl({}), result.error);
        if (!embedded) {
            return result;
        }
        loginUrl = embedded->BaseUrl() + "/";
        adCallbackUrl = embedded->BaseUrl() + "/adcallback";
        localGameUrl = embedded->GameUrl();
        proxyUpstream = embedded->Port();
    }
    // The ad network's call to the server does not travel over the phone's link.
    if (proxy) {
        loginUrl = proxy->Url("/");
    }

    engine::WorldSettings world;
    world.productName = settings.productName;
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
    if (!localGameUrl.empty()) {
        world.options[std::string(StartPage::kLocalGameUrlOption)] = localGameUrl;
    }
    if (!settings.bootstrapKey.empty()) {
        world.options["bootstrap-key"] = settings.bootstrapKey;
    }
    auto game = std::make_unique<engine::World>(std::move(world),
                                                std::make_unique<SimulatedWorldClock>(clock));
    const ErrorTally& errors = game->GetLog().AddSink<ErrorTally>();
    if (settings.logLine) {
        game->GetLog().AddSink<LogListener>(settings.logLine);
    }
    engine::RegisterUiComponents(game->Types());
    RegisterClientComponents(game->Types());
    engine::RegisterSceneFile(*game, "start", "scenes/start.json");
    engine::RegisterSceneFile(*game, "main", "scenes/main.json");
    host::AutomaticHostSettings automatic;
    automatic.adCompletionUrl = adCallbackUrl;
    automatic.eventLog = settings.dataDir / "events.log";
    automatic.failShare = settings.failedAds;
    automatic.seed = settings.seed;
    // The part of a WeChat code before ':' names the player, one per device; each login has a
    // code of its own.
    game->SetHost(std::make_unique<FreshLoginHost>(
        *game, std::make_unique<host::AutomaticHost>(*game, automatic),
        "autoplayer-" + engine::DeviceId(settings.dataDir, game->GetLog()),
        std::to_string(clock->NowMs())));

    std::unique_ptr<engine::Renderer> renderer;
    if (settings.windowed || !settings.screenshots.empty() || (layer && settings.explore)) {
        engine::RendererSettings look;
        look.offscreen = !settings.windowed;
        look.title = settings.productName;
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
        input = std::make_unique<engine::SdlInput>(
            *game, *pointer, renderer->Width(), renderer->Height(), [&game] { AskToQuit(*game); });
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
    std::unique_ptr<Explorer> explorer;
    if (layer && settings.explore) {
        play.onWatchdog = [&explorer](const std::string& what) {
            if (explorer) {
                explorer->Intervened(what);
            }
        };
    }
    Autoplayer player(*game, *pointer, std::move(play));
    if (layer && settings.explore) {
        ExplorerSettings explore;
        explore.seed = settings.seed;
        explore.database = settings.dataDir / "server.db";
        if (const auto tables = server::LoadBalance(balance)) {
            explore.flyLimits = {tables.value.daily.flyMoneyBox, tables.value.daily.flyRedPocket};
        }
        explore.nowMs = [clock] { return clock->NowMs(); };
        explore.duration = settings.duration;
        explore.trace = settings.trace;
        explore.breachFolder =
            settings.breachFolder.empty() ? settings.dataDir / "breaches" : settings.breachFolder;
        if (renderer && settings.breachFolder.empty()) {
            // Made here, owner-only like the rest of the data folder, before the explorer would
            // make it with the umask's mode.
            engine::CreatePrivateFolder(explore.breachFolder);
        }
        if (renderer) {
            explore.screenshot = [&game, &renderer](const std::filesystem::path& file,
                                                    std::string& error) {
                renderer->Render(*game);
                return renderer->SaveScreenshot(file, &error);
            };
        }
        explore.restartServer = [&behind, &layer, &startServer, &publicUrl]() -> std::string {
            const std::lock_guard lock(behind.mutex);
            behind.server.reset();
            std::string error;
            behind.server = startServer(publicUrl(layer->Url("")), error);
            if (!behind.server) {
                return "did not start again: " + error;
            }
            behind.url = behind.server->BaseUrl();
            return "started again at " + behind.url;
        };
        explorer = std::make_unique<Explorer>(*game, *pointer, player, *layer, std::move(explore));
    }

    std::optional<HostileReport> hostileReport;
    if (layer && hostile) {
        MakeHostile(*layer, settings);
        hostileReport.emplace();
    }

    game->LoadScene("start");
    const double frame = 1.0 / (settings.fps > 0 ? settings.fps : 60);
    const std::optional<double> speed =
        settings.speed || settings.server.empty() ? settings.speed : std::optional<double>(1);
    const auto realStart = RealClock::now();
    const double speedWhileWaiting = SpeedWhileWaiting(network);
    CallPace pace(speedWhileWaiting);
    const std::function<bool()> serverWorking = [&] {
        if (embedded) {
            return embedded->Game().PostsInProgress() > 0;
        }
        const std::lock_guard lock(behind.mutex);
        return behind.server && behind.server->Game().PostsInProgress() > 0;
    };
    OutageSchedule outages(network ? network->outages : std::vector<OutageWindow>{});
    std::vector<HourMark> hours;
    std::uint64_t peakAtWarmUp = 0;
    double nextHour = kHour;
    while (clock->ElapsedSeconds() < settings.duration && !game->GetApplication().QuitRequested() &&
           !TerminationRequested()) {
        if (input) {
            input->Pump();
        }
        clock->Advance(frame);
        game->Step();
        player.AfterFrame();
        if (settings.afterFrame) {
            settings.afterFrame(*game);
        }
        if (explorer) {
            explorer->AfterFrame();
        }
        const double elapsed = clock->ElapsedSeconds();
        if (elapsed >= nextHour) {
            hours.push_back(MarkNow(*game, player.Counts(), nextHour));
            nextHour += kHour;
        }
        if (hostileReport) {
            if (!hostileReport->calmAt && settings.hostileSeconds &&
                elapsed >= *settings.hostileSeconds) {
                MakeCalm(*layer);
                hostileReport->calmAt = elapsed;
                hostileReport->countersAtCalm = game->GetCounters().All();
                hostileReport->peakMemoryAtCalm = engine::PeakResidentBytes().value_or(0);
                hostileReport->watchdogAtCalm =
                    player.Counts().watchdogTaps + player.Counts().watchdogCloses;
            } else if (hostileReport->calmAt && !hostileReport->mainAfterCalm) {
                hostileReport->mainAfterCalm = ScreenName(*game) == "main";
            }
        }
        if (peakAtWarmUp == 0 && elapsed >= settings.warmUp) {
            peakAtWarmUp = engine::PeakResidentBytes().value_or(0);
        }
        if (proxy) {
            outages.AfterFrame(*proxy, elapsed);
        }
        pace.AfterFrame(game->Http(), elapsed, frame, serverWorking);
        if (speed) {
            std::this_thread::sleep_until(realStart + RealSeconds(elapsed / *speed));
        }
    }
    const std::uint64_t playedFrames = game->GetTime().FrameCount();
    // The last answers, with the clock stopped (no call times out in game time, no timer
    // starts another) and nobody tapping; the transport's own time limit still ends each call.
    if (proxy && proxy->Offline()) {
        proxy->EndOutage();
    }
    // A failed value call is followed by a read of the player's state a frame or two later, so
    // the calls have settled only once a few frames in a row had none out. A test's checks see
    // these frames too: the run ends where the last answers leave it.
    const auto lastAnswers = RealClock::now() + kLastAnswersLimit;
    for (int quiet = 0; quiet < kSettledFrames && RealClock::now() < lastAnswers;) {
        game->Step();
        if (settings.afterFrame) {
            settings.afterFrame(*game);
        }
        if (game->Http().InFlightCount() > 0) {
            quiet = 0;
            game->Http().WaitForActivity(0.05);
        } else {
            ++quiet;
        }
    }
    // The end's mark, in place of an hour's mark of the last frame.
    const double end = clock->ElapsedSeconds();
    if (!hours.empty() && end - hours.back().gameSeconds < 1) {
        hours.back() = MarkNow(*game, player.Counts(), hours.back().gameSeconds);
    } else {
        hours.push_back(MarkNow(*game, player.Counts(), end));
    }

    result.summary = Summarise(*game, player.Counts(), errors);
    if (explorer) {
        ExploreReport report = explorer->Report();
        for (const auto& [kind, count] : layer->InjectedKinds()) {
            report.faults[std::string(FaultName(kind))] += count;
        }
        result.summary.explore = std::move(report);
    }
    if (hostileReport) {
        hostileReport->rewritten = layer->Rewritten();
        hostileReport->avatarsReplaced = layer->AvatarsReplaced();
        result.summary.hostile = std::move(hostileReport);
    }
    {
        const std::lock_guard lock(behind.mutex);
        if (EmbeddedServer* built = embedded ? embedded.get() : behind.server.get()) {
            wire::api::ForEachApiCall([&](auto call) {
                result.summary.books[std::string(call.id)] = built->Game().Books(call.id);
            });
        }
    }
    if (proxy) {
        NetworkReport report;
        report.conditions = DescribeNetwork({proxy->Conditions(), network->outages});
        report.speedWhileWaiting = speedWhileWaiting;
        report.counters = proxy->Counters();
        result.summary.network = std::move(report);
    }
    result.summary.hours = std::move(hours);
    result.summary.frames = playedFrames;
    if (peakAtWarmUp > 0) {
        result.summary.warmUpSeconds = settings.warmUp;
        result.summary.peakMemoryAtWarmUp = peakAtWarmUp;
    }
    result.summary.peakMemoryAtEnd = engine::PeakResidentBytes().value_or(0);
    result.summary.gameSeconds = clock->ElapsedSeconds();
    result.summary.realSeconds =
        std::chrono::duration<double>(RealClock::now() - realStart).count();
    if (drawing != 0) {
        game->RemoveFrameHook(drawing);
    }
    // The client closes its connections before the server goes.
    explorer.reset();
    input.reset();
    pointer.reset();
    game.reset();
    proxy.reset();
    layer.reset();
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
    // Levels come from the server: any two 32-bit ones have a difference.
    line("  level %d -> %d (%+lld); level-ups %d, of which failed %d", summary.startLevel,
         summary.level,
         static_cast<long long>(summary.level) - static_cast<long long>(summary.startLevel),
         summary.levelUps, summary.levelUpFailures);
    line("  gold %.0f, cash %.2f; ads that failed: %lld", static_cast<double>(summary.gold),
         static_cast<double>(summary.cash), static_cast<long long>(summary.failedAds));
    // To the float, for comparison with the server's records.
    line("  player %s, as last answered: level %d, gold %.9g, cash %.9g",
         summary.playerId.empty() ? "none" : summary.playerId.c_str(), summary.level,
         static_cast<double>(summary.gold), static_cast<double>(summary.cash));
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
    text += "  by hour (game time, level, gold, calls answered):";
    for (const HourMark& mark : summary.hours) {
        line(" %s %d %.0f %lld;", GameDuration(mark.gameSeconds).c_str(), mark.level,
             static_cast<double>(mark.gold), static_cast<long long>(mark.answered));
        text.pop_back();
    }
    text += summary.hours.empty() ? " none\n" : "\n";
    if (summary.peakMemoryAtWarmUp > 0) {
        line("  memory: peak %s at %s, %s at the end",
             Mebibytes(summary.peakMemoryAtWarmUp).c_str(),
             GameDuration(summary.warmUpSeconds).c_str(),
             Mebibytes(summary.peakMemoryAtEnd).c_str());
    } else {
        line("  memory: peak %s at the end", Mebibytes(summary.peakMemoryAtEnd).c_str());
    }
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
    if (summary.explore) {
        text += FormatExploreReport(*summary.explore, summary.screens.size());
    }
    if (summary.network) {
        const NetworkReport& network = *summary.network;
        const ProxyCounters& counters = network.counters;
        const ProxyCallCounts total = counters.Total();
        line("  network: %s; game time at most %.2g x real time while a call is out",
             network.conditions.c_str(), network.speedWhileWaiting);
        line(
            "    calls seen %lld, forwarded %lld, answered %lld; cut before %lld, after %lld, "
            "in the middle %lld; stalled %lld",
            static_cast<long long>(total.seen), static_cast<long long>(total.forwarded),
            static_cast<long long>(total.answered), static_cast<long long>(total.cutBefore),
            static_cast<long long>(total.cutAfter), static_cast<long long>(total.cutMiddle),
            static_cast<long long>(total.stalled));
        line(
            "    connections %lld (to the server %lld, lost %lld), outages %lld (connections "
            "reset %lld), bytes up %lld, down %lld, latency added %lld ms in %lld waits",
            static_cast<long long>(counters.connections),
            static_cast<long long>(counters.upstreamConnections),
            static_cast<long long>(counters.upstreamFailures),
            static_cast<long long>(counters.outages), static_cast<long long>(counters.outageResets),
            static_cast<long long>(counters.bytesUp), static_cast<long long>(counters.bytesDown),
            static_cast<long long>(counters.delayMs), static_cast<long long>(counters.delays));
    }
    if (summary.hostile) {
        const HostileReport& hostile = *summary.hostile;
        text += "  hostile answers changed:";
        for (const auto& [id, count] : hostile.rewritten) {
            text += " " + id + "=" + std::to_string(count);
        }
        text += hostile.rewritten.empty() ? " none\n" : "\n";
        line("  avatars replaced: %d", hostile.avatarsReplaced);
        if (hostile.calmAt) {
            line("  answers the server's own from %s on; main page after that: %s",
                 GameDuration(*hostile.calmAt).c_str(), hostile.mainAfterCalm ? "yes" : "no");
        }
    }
    return text;
}

}  // namespace app
