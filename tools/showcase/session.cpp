/*
 * Builds a whole game in the constructor and then drives it one frame at a time. The waits on a
 * condition go through Until, which runs Frame until the condition holds or the real time limit
 * passes. LogIn has to come first; after it a caller opens a screen, waits with AwaitFront,
 * AwaitCalls or AwaitQuiet, takes a Shot and returns with BackToMain. Failure messages quote the
 * log from the mark `_logTaken`, which TakeLogLines moves forward.
 */
#include "tools/showcase/session.h"

#include "app/autoplay/autoplayer.h"
#include "app/autoplay/simulated_clock.h"
#include "app/autoplay/tap_targets.h"
#include "app/embedded_server.h"
#include "app/product_name.h"
#include "client/app/start_page.h"
#include "client/client_components.h"
#include "client/model/model.h"
#include "client/ui/views/ui_manager.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/pointer_input.h"
#include "engine/log/log.h"
#include "engine/platform/data_folder.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "host/automatic_host.h"
#include "server/game_server.h"
#include "tools/showcase/server_seed.h"

namespace showcase {

namespace {

// 2025-12-22 12:00 in UTC+8: every run shows the same dates.
constexpr std::int64_t kStartMs = 1'766'376'000'000;
// Frames without a download before the screen counts as loaded: the avatar service answers
// at most one picture a frame from its cache, between downloads.
constexpr int kQuietFrames = 30;
// Game time for pop-ins and fades to end once everything is loaded.
constexpr double kSettleSeconds = 0.8;
// BackToMain closes up to twelve views; if one still shows after that, it gives up instead of
// looping forever.
constexpr int kMaxViewsToClose = 12;

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// Bytes as hex, for a name that came back changed.
std::string Bytes(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // A plain char may be signed, and a byte such as 0xE4 would then be negative and index
        // outside the digits. As unsigned it gives 'e' from the high half and '4' from the low
        // half.
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

}  // namespace

// The steps depend on each other: the server needs the seeded files, and the world and the host
// need the server's address. If a step throws, the destructor does not run, but the members are
// destroyed in reverse order of declaration, which also takes the world down before the server.
Session::Session(SessionSettings settings)
    : _settings(std::move(settings)), _clock(std::make_shared<app::SimulatedClock>(kStartMs)) {
    // An empty assetsDir is resolved here only to find the balance tables; the world is handed the
    // setting as it stands.
    const std::filesystem::path assets = _settings.assetsDir.empty()
                                             ? engine::AssetFolder::BuildDefault(app::kProductName)
                                             : _settings.assetsDir;
    std::string error;
    const auto seeded = WriteSeededServer(_settings.plan, _settings.folder,
                                          assets / "server/balance.json", kStartMs, error);
    if (!seeded) {
        throw StepFailed("seeding the server: " + error);
    }
    _server = app::EmbeddedServer::Start(seeded->database, seeded->balance,
                                         server::kDefaultBootstrapKey, error, _clock, {}, 1);
    if (!_server) {
        throw StepFailed("starting the server: " + error);
    }

    engine::WorldSettings world;
    world.productName = app::kProductName;
    world.dataFolder = _settings.folder / "device";
    world.assetsFolder = _settings.assetsDir;
    world.logToStderr = false;
    world.options["login-url"] = _server->BaseUrl() + "/";
    world.options["ad-callback-url"] = _server->BaseUrl() + "/adcallback";
    // This has to come before the settings are moved into the World, because the path is read from
    // them.
    engine::CreatePrivateFolder(world.dataFolder);
    _world = std::make_unique<engine::World>(std::move(world),
                                             std::make_unique<app::SimulatedWorldClock>(_clock));
    // A plain pointer to a sink reached through the world's log; Session does not delete it, and
    // it must not be used after `_world` is gone.
    _log = &_world->GetLog().AddSink<engine::CaptureLogSink>();
    engine::RegisterUiComponents(_world->Types());
    RegisterClientComponents(_world->Types());
    engine::RegisterSceneFile(*_world, "start", "scenes/start.json");
    engine::RegisterSceneFile(*_world, "main", "scenes/main.json");
    host::AutomaticHostSettings host;
    host.loginCode = LoginCode(_settings.plan);
    host.adCompletionUrl = _server->BaseUrl() + "/adcallback";
    _world->SetHost(std::make_unique<host::AutomaticHost>(*_world, host));

    engine::RendererSettings look;
    look.offscreen = true;
    look.rasterCacheFolder = _settings.rasterCache;
    _renderer = engine::Renderer::Create(look, _world->GetLog(), error);
    if (!_renderer) {
        throw StepFailed("no renderer: " + error);
    }
    _pointer = std::make_unique<engine::PointerInput>(*_world);
    _world->LoadScene("start");
    Frame();
}

Session::~Session() {
    // The client closes its connections before the server goes.
    _pointer.reset();
    // The pointer input was built on the world and the renderer was given its log, so both go
    // before the world.
    _renderer.reset();
    _world.reset();
    _server.reset();
}

void Session::LogIn() {
    // Looks the page up anew on each call, so no pointer is kept from one frame to the next while
    // the scene is still starting.
    const auto page = [this]() -> StartPage* {
        const auto pages = _world->FindObjectsOfType<StartPage>();
        return pages.empty() ? nullptr : pages.front();
    };
    // A new device shows the login controls once the page has started.
    Until(
        [&] {
            StartPage* start = page();
            return start && start->Login && start->Login->Owner().ActiveInHierarchy();
        },
        "the start page's login button");
    // Needs no null test: Until has just seen the page with its login button active, and no frame
    // has run since.
    StartPage& start = *page();
    // The toggle is tapped only while it is off, since a tap on one that is on would take the
    // agreement back.
    if (start.AgreeToggle && !start.AgreeToggle->IsOn()) {
        Tap(start.AgreeToggle.Get(), "the agreement toggle");
    }
    Tap(start.Login.Get(), "the login button");
    Until([this] { return _world->ActiveScene().Name() == "main"; }, "the main page after login");
    AwaitQuiet();
    const auto& model = Model::Instance();
    // A missing model and a model without a player both end in the failure below.
    const Player* player = model ? model->GetPlayer() : nullptr;
    if (!player) {
        throw StepFailed("logged in without a player");
    }
    if (player->NickName() != _settings.plan.nickName) {
        throw StepFailed("the nickname came back as " + Bytes(player->NickName()) + ", sent as " +
                         Bytes(_settings.plan.nickName));
    }
    // Whatever opened by itself on the way in (a reward owed) is not a screen of the showcase;
    // the run counts it as a fault.
    if (const auto& views = UIManager::Instance()) {
        // The names must be read before BackToMain, which closes these views. Two of them are
        // joined as "A, B".
        for (const std::string& name : views->OpenNames()) {
            _openByThemselves += (_openByThemselves.empty() ? "" : ", ") + name;
        }
    }
    BackToMain();
}

void Session::Frame() {
    // The clock moves first, so the server and the world both see the new time during the step.
    // With no call out there is no real wait, and game time can run faster than real time.
    _clock->Advance(kFrameSeconds);
    _world->Step();
    engine::HttpClient& http = _world->Http();
    if (http.InFlightCount() > 0) {
        http.WaitForActivity(kFrameSeconds);
    }
}

// Part of a frame counts as a whole one: 0.01 s still runs one frame, while zero or less runs
// none.
void Session::Pass(double seconds) {
    for (double passed = 0; passed < seconds; passed += kFrameSeconds) {
        Frame();
    }
}

// The condition is tested before the first frame, so one that already holds costs no game time. It
// is called once per turn, which the counting in AwaitQuiet relies on. The limit is read from the
// steady clock because the simulated one moves only with frames, and it is checked between frames,
// so a long frame can overrun it.
void Session::Until(const std::function<bool()>& done, std::string_view what) {
    const auto limit = std::chrono::steady_clock::now() + _settings.limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            const std::string said = LinesSince(_logTaken);
            throw StepFailed("no " + std::string(what) + " within " +
                             std::to_string(_settings.limit.count() / 1000) + " s" +
                             (said.empty() ? "" : "; the game said:\n" + said));
        }
        Frame();
    }
}

// Looks for the control by identity among the targets that can be tapped now. A control that is
// not listed and a tap that does not go through end in the same failure. After a successful tap
// one frame runs, so the game has had a step to react before the caller goes on.
void Session::Tap(const engine::Selectable* control, std::string_view what) {
    if (!control) {
        throw StepFailed(std::string(what) + " is not in the scene");
    }
    for (const app::TapTarget& target : app::ListTapTargets(*_world)) {
        if (target.selectable.Get() != control) {
            continue;
        }
        if (!app::Tap(*_world, *_pointer, target)) {
            break;
        }
        Frame();
        return;
    }
    throw StepFailed(std::string(what) + ": no finger reaches it on " + app::ScreenName(*_world) +
                     " (hidden, covered or not interactable)");
}

void Session::AwaitFront(std::string_view view) {
    Until([&] { return app::ScreenName(*_world) == view; }, Quoted(view) + " in front");
}

// Copies the world's counters under their full names, with prefixes such as "request:" and
// "answered:". Being a copy, the result stays as it was while later frames count on.
CallCounts Session::CallsMade() const {
    CallCounts counts;
    for (const auto& [name, count] : _world->GetCounters().All()) {
        counts[name] = count;
    }
    return counts;
}

// Compares the counters now with those in `before`; a counter missing on either side is zero. If a
// call stood at 2 requests and 2 answers and now stands at 3 and 2, one was made and none
// answered, so the wait goes on until the answers reach 3.
void Session::AwaitCalls(const CallCounts& before, const std::vector<std::string_view>& expected) {
    const auto since = [&](const CallCounts& now, const std::string& name) {
        const auto then = before.find(name);
        const auto later = now.find(name);
        return (later == now.end() ? 0 : later->second) - (then == before.end() ? 0 : then->second);
    };
    std::string failure;
    const auto settled = [&] {
        const CallCounts now = CallsMade();
        bool open = false;
        for (const auto& [name, count] : now) {
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix.
            if (name.rfind("request:", 0) != 0) {
                continue;
            }
            // The prefix "request:" is eight characters long; the rest is the id that the other
            // counters share.
            const std::string id = name.substr(8);
            const auto made = since(now, name);
            const auto answered = since(now, "answered:" + id);
            const auto failed = since(now, "failed:" + id) + since(now, "cancelled:" + id);
            if (failed > 0) {
                // Returning true ends the wait at once instead of running to the time limit; the
                // failure is thrown after Until returns.
                failure = "the call " + Quoted(id) + " failed";
                return true;
            }
            open = open || answered < made;
        }
        for (const std::string_view id : expected) {
            // An expected call needs at least one new answer, so the wait cannot end before that
            // call has even been sent.
            open = open || since(now, "answered:" + std::string(id)) == 0;
        }
        return !open;
    };
    Until(settled, "answer to every call of the screen");
    if (!failure.empty()) {
        const std::string said = LinesSince(_logTaken);
        throw StepFailed(failure + (said.empty() ? "" : "; the game said:\n" + said));
    }
}

void Session::AwaitQuiet() {
    int quiet = 0;
    Until(
        [&] {
            // A single download sets the count back to zero, so the quiet frames must follow one
            // another: 30 of them are about half a second of game time.
            quiet = _world->Http().InFlightCount() == 0 ? quiet + 1 : 0;
            return quiet >= kQuietFrames;
        },
        "end of the downloads");
    Pass(kSettleSeconds);
}

void Session::BackToMain() {
    const auto& views = UIManager::Instance();
    // Without a UIManager the loop is skipped and only the waits below remain.
    for (int closed = 0; views && views->ShowingUI(); ++closed) {
        if (closed == kMaxViewsToClose) {
            throw StepFailed("views keep opening: " + app::ScreenName(*_world) + " in front");
        }
        views->CloseUI();
        // Gives the game some frames to take the view away before the next test of ShowingUI.
        Pass(0.2);
    }
    AwaitFront("main");
    AwaitQuiet();
}

void Session::Shot(const std::filesystem::path& file) {
    // Draws the state the last frame left; neither the clock nor the world moves here.
    _renderer->Render(*_world);
    std::string error;
    if (!_renderer->SaveScreenshot(file, &error)) {
        throw StepFailed("no picture " + file.string() + ": " + error);
    }
}

// Moves the mark to the end of the log, past lines of lower levels too. Failure messages read from
// the same mark without moving it, so calling this before a step limits them to what that step
// logged.
std::string Session::TakeLogLines() {
    std::string lines = LinesSince(_logTaken);
    _logTaken = _log->Entries().size();
    return lines;
}

std::string Session::LinesSince(std::size_t from) const {
    std::string lines;
    const auto& entries = _log->Entries();
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (entries[i].level >= engine::LogLevel::Warning) {
            lines += entries[i].text + "\n";
        }
    }
    return lines;
}

}  // namespace showcase
