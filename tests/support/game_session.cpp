/*
 * Runs the game client and the reference server in one process, joined by HTTP on 127.0.0.1. The
 * constructor sets up the server, its manual clock and a scratch assets folder once; Start then
 * builds a fresh world, host and set of component types on top, so a restart keeps the server's
 * state and the device folder. Time moves through Step, which advances the server's clock and then
 * the world. Stepping, tapping and reading errors all use that world, so Start, LogIn or Restart
 * has to come first.
 */
#include "support/game_session.h"

#include <cstdlib>
#include <thread>

#include "client/client_components.h"
#include "engine/assets/asset_folder.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_components.h"
#include "server/http_routes.h"
#include "support/step_until.h"

namespace test {

namespace {

// Fails the test when a wait gave up, saying how long it waited.
bool ExpectHeld(bool held, std::chrono::steady_clock::time_point start, const char* how) {
    // Records a failure without ending the caller, which still gets the result and can assert on
    // it with a message of its own.
    EXPECT_TRUE(held) << "gave up waiting" << how << " after "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count()
                      << " ms";
    return held;
}

// The game's assets as links, so that a test can put files of its own beside them.
void LinkAssets(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const auto target = to / entry.path().filename();
        // The scenes folder becomes a real folder of links instead of one link, so that replacing
        // scenes/main.json swaps a single link and leaves the game's own file as it is.
        if (entry.is_directory() && entry.path().filename() == "scenes") {
            LinkAssets(entry.path(), target);
        } else {
            std::filesystem::create_symlink(entry.path(), target);
        }
    }
}

void PutAsset(const std::filesystem::path& assets, const std::string& relative,
              const std::filesystem::path& source) {
    const auto target = assets / relative;
    std::filesystem::create_directories(target.parent_path());
    // Removing a link leaves the file behind it alone. The step is needed because copy_file fails
    // when its target exists; with nothing there, remove does nothing.
    std::filesystem::remove(target);
    std::filesystem::copy_file(source, target);
}

}  // namespace

GameSession::GameSession(GameSessionOptions options) : _options(std::move(options)) {
    _serverClock = std::make_shared<server::ManualServerClock>(_options.startMs);
    server::ServerOptions serverOptions;
    serverOptions.balance =
        server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
    if (_options.tuneBalance) {
        _options.tuneBalance(serverOptions.balance);
    }
    serverOptions.clock = _serverClock;
    serverOptions.seed = 7;
    // Runs after the balance, clock and fixed seed are set, so a test finds those values here and
    // can replace them.
    if (_options.tuneServer) {
        _options.tuneServer(serverOptions);
    }
    _server = std::make_unique<server::GameServer>(std::move(serverOptions));
    // Routes have to be in place before the server listens, while the public address is known only
    // once Start has bound a free port.
    server::InstallRoutes(_http.Routes(), *_server);
    _http.Start();
    _server->SetPublicUrl(_http.Url(""));

    _assets = _scratch / "assets";
    LinkAssets(IDLETOWER_ASSETS_DIR, _assets);
    if (!_options.mainScene.empty()) {
        PutAsset(_assets, "scenes/main.json", _options.mainScene);
    }
    for (const auto& [relative, source] : _options.extraAssets) {
        PutAsset(_assets, relative, source);
    }
}

GameSession::~GameSession() {
    // The client closes its connections before the server goes.
    _world.reset();
}

void GameSession::Start() {
    // Ends the previous run before the new one opens the same data folder.
    _world.reset();
    engine::TestWorldOptions options;
    options.assetsFolder = _assets;
    options.dataFolder = _scratch / "device";
    options.options = _options.worldOptions;
    // A test may point the game elsewhere (a fault-injecting server) through worldOptions.
    options.options.try_emplace("login-url", _http.Url("/"));
    options.options.try_emplace("ad-callback-url", _http.Url("/adcallback"));
    _world = std::make_unique<engine::TestWorld>(std::move(options));
    auto scripted = std::make_unique<host::ScriptedHost>();
    // Taken before the move below hands ownership to the engine. The pointer belongs to the
    // current run, so answers a test set on an earlier host have to be set again after Start.
    _host = scripted.get();
    _host->AnswerBool("isWAppInstalled", true);
    Engine().SetHost(std::move(scripted));
    engine::RegisterUiComponents(Engine().Types());
    RegisterClientComponents(Engine().Types());
    if (_options.registerTypes) {
        _options.registerTypes(Engine().Types());
    }
    engine::RegisterSceneFile(Engine(), "main", "scenes/main.json");
    ASSERT_TRUE(_world->LoadScene("start", "scenes/start.json")) << ErrorLines();
}

void GameSession::LogIn() {
    Start();
    ASSERT_TRUE(_world->IsActive("StartPage/login")) << "a new device shows the login controls";
    Tap("StartPage/login/agree");
    Tap("StartPage/login/button");
    _world->HostCallback("StartPage", "WLoginCallBack", _options.weChatCode);
    ASSERT_TRUE(StepUntil([&] { return Scene() == "main"; }))
        << "no main scene after the login; errors:\n"
        << ErrorLines();
    Step();
}

void GameSession::Restart() {
    Start();
    ASSERT_TRUE(StepUntil([&] { return Scene() == "main"; }))
        << "no main scene after the login; errors:\n"
        << ErrorLines();
    Step();
}

std::string GameSession::ErrorLines() const {
    std::string lines;
    for (const auto& entry : _world->Log().Entries()) {
        if (entry.level == engine::LogLevel::Error) {
            lines += entry.text + "\n";
        }
    }
    return lines;
}

void GameSession::Pass(double seconds) {
    constexpr double kFrame = 1.0 / 60;
    while (seconds > 0) {
        // The last frame takes what is left: 0.04 s becomes two frames of 1/60 s and one of about
        // 0.0067 s. Zero or less steps nothing.
        const double frame = seconds < kFrame ? seconds : kFrame;
        Step(frame);
        seconds -= frame;
    }
}

void GameSession::Step(double seconds) {
    // The server's clock goes first, so a request answered while the world steps already sees this
    // frame's time.
    _serverClock->Advance(static_cast<std::int64_t>(seconds * 1000));
    _world->Step(seconds);
}

bool GameSession::StepUntil(const std::function<bool()>& condition,
                            std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    return ExpectHeld(
        StepUntilPaced(
            Engine().Http(), [this](double frame) { Step(frame); }, condition, 0.001, limit),
        start, "");
}

bool GameSession::StepInRealTimeUntil(const std::function<bool()>& condition,
                                      std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    // The namespace is needed here, since the plain name would find this member function, which
    // hides the free one.
    return ExpectHeld(test::StepInRealTimeUntil(
                          Engine().Http(), [this](double frame) { Step(frame); }, condition, limit),
                      start, " in real time");
}

void GameSession::Tap(std::string_view path) {
    EXPECT_TRUE(_world->Click(path)) << "the tap did not reach " << path;
    Step();
}

void GameSession::Screenshot(std::string_view name) {
    const char* folder = std::getenv("IDLETOWER_SCREENSHOTS");
    // An empty variable counts as unset, and no renderer is created in either case.
    if (!folder || !*folder) {
        return;
    }
    std::string error;
    engine::RendererSettings settings;
    settings.offscreen = true;
    auto renderer = engine::Renderer::Create(settings, Engine().GetLog(), error);
    ASSERT_TRUE(renderer) << error;
    renderer->Render(Engine());
    std::filesystem::create_directories(folder);
    const auto path = std::filesystem::path(folder) / (std::string(name) + ".png");
    EXPECT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
}

}  // namespace test
