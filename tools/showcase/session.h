// One data set's game, as a player's phone would run it: the reference server inside the process
// on a free port of 127.0.0.1 (app/embedded_server.h), started from seeded files, and a World on
// the game's assets and scenes with the automatic host, logged in through the start page with
// real taps, drawn by the real renderer offscreen. The server and the game share one simulated
// clock (app/autoplay/simulated_clock.h) that starts at a fixed date, so that the times the
// pictures show are the same on every run. A frame is 1/60 s of game time; while a call is out,
// a frame also waits up to as long in real time for it, so game time never outruns the server.
//
// Every wait has a limit of real time; a step that does not happen within it (a button no finger
// reaches, a view that does not come to the front, a call that fails or is never answered) throws
// StepFailed with what was expected, and the log lines of the game's warnings and errors since
// the step began.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/showcase/seed_plan.h"

namespace engine {
class CaptureLogSink;
class PointerInput;
class Renderer;
class Selectable;
class World;
}  // namespace engine
namespace app {
class EmbeddedServer;
class SimulatedClock;
}  // namespace app

namespace showcase {

struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SessionSettings {
    SeedPlan plan;
    /// A folder of this session's own for the server's and the device's files; must exist.
    std::filesystem::path folder;
    /// Empty: the build's assets.
    std::filesystem::path assetsDir;
    /// Rasterized pictures, shared by the sessions of a run; empty: none kept.
    std::filesystem::path rasterCache;
    /// Real time any one wait may take.
    std::chrono::milliseconds limit = std::chrono::seconds(15);
};

/// The game time of one Frame.
inline constexpr double kFrameSeconds = 1.0 / 60;

/// The calls made so far, by API id, to tell which a step made.
using CallCounts = std::map<std::string, std::int64_t, std::less<>>;

class Session {
  public:
    /// Seeds and starts the server, builds the game and loads the start page; throws
    /// StepFailed when any of it cannot be done.
    explicit Session(SessionSettings settings);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Agrees, taps the login button and waits for the main page; then checks that the player
    /// the server sent is the seeded one, nickname byte for byte. Views that opened by
    /// themselves over the main page are closed (see OpenByThemselves).
    void LogIn();
    /// The names of the views LogIn found open over the main page, comma-separated; empty for
    /// none.
    const std::string& OpenByThemselves() const { return _openByThemselves; }

    engine::World& World() { return *_world; }
    const SeedPlan& Plan() const { return _settings.plan; }

    /// One frame (see the header comment).
    void Frame();
    /// Frames for this much game time.
    void Pass(double seconds);
    /// Frames until `done` holds; throws StepFailed naming `what` at the limit.
    void Until(const std::function<bool()>& done, std::string_view what);

    /// Taps the control through the hit test, as a finger would; throws when no finger reaches
    /// it (missing, hidden, covered, not interactable).
    void Tap(const engine::Selectable* control, std::string_view what);
    /// Waits for the view to be the one in front.
    void AwaitFront(std::string_view view);
    /// Counts of the calls made, to give AwaitCalls.
    CallCounts CallsMade() const;
    /// Waits until every call made since `before` has ended, each of `expected` among them;
    /// throws when one failed, was cancelled or is never answered.
    void AwaitCalls(const CallCounts& before, const std::vector<std::string_view>& expected);
    /// Waits until nothing is downloading (avatars come one by one) for a while, then lets
    /// animations end.
    void AwaitQuiet();
    /// Closes every open view, as the phone's back key does, and waits for the main page.
    void BackToMain();

    /// Draws the frame and writes it as PNG.
    void Shot(const std::filesystem::path& file);

    /// The game's warnings and errors since the last call, one a line.
    std::string TakeLogLines();

  private:
    std::string LinesSince(std::size_t from) const;

    SessionSettings _settings;
    std::shared_ptr<app::SimulatedClock> _clock;
    std::unique_ptr<app::EmbeddedServer> _server;
    std::unique_ptr<engine::World> _world;
    engine::CaptureLogSink* _log = nullptr;
    std::unique_ptr<engine::PointerInput> _pointer;
    std::unique_ptr<engine::Renderer> _renderer;
    std::size_t _logTaken = 0;
    std::string _openByThemselves;
};

}  // namespace showcase
