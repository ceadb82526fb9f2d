// A logged-in game for screen tests: the reference game server on 127.0.0.1, a TestWorld on the
// real assets with a main scene of the test's own, the scripted host, and a real login of a new
// device through the start scene (agreement, login button, WeChat code, handshake, "wlogin",
// "login", "config", the progress bar), ending once the main scene has run a frame.
//
// The start scene keeps one object alive across loads, named "SDKManager", with the services
// that carry the session or serve both scenes: SceneLoader, LocalizationManager, AudioManager,
// Network, Config, Model, SDKManager and GameQuitListener. A main scene adds the rest (UIManager,
// TipsView, HeadIcon, GuideData) and must not place a second copy of those.
//
//   test::GameSessionOptions options;
//   options.mainScene = std::string(IDLETOWER_TEST_FIXTURES) + "/dialogs/main.json";
//   options.tuneBalance = [](server::Balance& b) { b.levels.at(0).successChance = 1; };
//   test::GameSession game(options);
//   game.LogIn();
//   game.Tap("MainPage/collect");
//   game.StepUntil([&] { return Model::Instance()->GetPlayer()->Money() > 0; });
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/testing/test_world.h"
#include "host/scripted_host.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "support/http_test_server.h"
#include "support/scratch_folder.h"

namespace engine {
class ComponentTypes;
}

namespace test {

struct GameSessionOptions {
    /// The scene file that becomes "scenes/main.json"; empty: the game's own main scene.
    std::filesystem::path mainScene;
    /// Further files put into the assets under the given relative paths (scene fixtures,
    /// templates of the test's own), replacing the game's file of that name if there is one.
    std::map<std::string, std::filesystem::path> extraAssets;
    /// Changes to the reference server's balance before it starts.
    std::function<void(server::Balance&)> tuneBalance;
    /// Further server options (seed, strict ads) before it starts.
    std::function<void(server::ServerOptions&)> tuneServer;
    /// The WeChat code of the login: "nickname:n" gives the player that nickname.
    std::string weChatCode = "tester:1";
    /// Where the server's and the device's clocks start (UTC milliseconds).
    std::int64_t startMs = 1'766'376'000'000;
    /// Registers component types of the test's own (probes, stand-in views) before any scene
    /// loads.
    std::function<void(engine::ComponentTypes&)> registerTypes;
    /// Named settings of the run.
    std::map<std::string, std::string, std::less<>> worldOptions;
};

class GameSession {
  public:
    explicit GameSession(GameSessionOptions options = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// A named setting of the next run, e.g. "login-url" to put a server of the test's own in
    /// front of the reference server.
    void SetWorldOption(std::string name, std::string value) {
        _options.worldOptions[std::move(name)] = std::move(value);
    }
    /// A run of the game on this session's device with the start scene loaded, nothing tapped.
    void Start();
    /// The whole first login of a new device; returns once the main scene has run a frame.
    /// Fails the test (ASSERT) when it does not get there.
    void LogIn();
    /// Ends this run and starts the game again on the same device (stored keys kept), up to the
    /// main scene: the second login goes through the stored account.
    void Restart();

    engine::TestWorld& World() { return *_world; }
    engine::World& Engine() { return _world->GetWorld(); }
    host::ScriptedHost& Host() { return *_host; }
    server::GameServer& Server() { return *_server; }
    server::ManualServerClock& ServerClock() { return *_serverClock; }
    HttpTestServer& Http() { return _http; }
    /// The scratch assets folder (links to the game's assets, plus the test's own files).
    const std::filesystem::path& Assets() const { return _assets; }

    /// Time passing for the phone and the server together, in frames of at most 1/60 s.
    void Pass(double seconds);
    /// One frame of `seconds`, the server's clock moving with it.
    void Step(double seconds = 1.0 / 60);
    /// Frames of 1 ms until the condition holds, giving the server real time to answer (paced
    /// as support/step_until.h says). Fails the test after `limit` of real time, a ceiling that
    /// only a hang reaches.
    bool StepUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(60));
    /// Frames of the real time gone until the condition holds, so that the game's time keeps
    /// with a server that counts the machine's time (a server process of the test's own); the
    /// ceiling as StepUntil's.
    bool StepInRealTimeUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(60));
    /// Taps the object at `path` and steps one frame; fails the test when the tap reached no
    /// button (missing, hidden, covered or not interactable).
    void Tap(std::string_view path);
    /// A PNG of the current frame as a player would see it, written to
    /// $IDLETOWER_SCREENSHOTS/<name>.png when that variable is set (otherwise nothing).
    void Screenshot(std::string_view name);

    /// Every error line logged so far, one per line (for failure messages).
    std::string ErrorLines() const;

    std::string Scene() { return Engine().ActiveScene().Name(); }

  private:
    GameSessionOptions _options;
    std::shared_ptr<server::ManualServerClock> _serverClock;
    std::unique_ptr<server::GameServer> _server;
    HttpTestServer _http;
    ScratchFolder _scratch;
    std::filesystem::path _assets;
    std::unique_ptr<engine::TestWorld> _world;
    host::ScriptedHost* _host = nullptr;
};

}  // namespace test
