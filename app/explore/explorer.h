// The impatient player on a bad network, riding along with the autoplayer (which still does the
// playing): after every frame, every few tenths of a game second, it looks at the screen, runs
// the checks of explore_checks.h on it, and now and then, drawn from its seed, presses the back
// key, taps again or elsewhere while a call is out, has the fault layer hold, delay, drop,
// duplicate or reorder a call, garble an answer or send the player back to the start scene
// (a refusal with action 2), restarts the server,
// or takes over for a "go home" probe. On the start page it may plan a fault on one of its calls.
// Each breach of a check, and each time the autoplayer's watchdog has to step in, is kept as a
// message naming the seed, the step, the screen and the last calls with how each ended, with a
// picture of the screen beside it when it can draw.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app/explore/explore_checks.h"
#include "app/explore/fault_server.h"
#include "app/explore/stored_row.h"
#include "client/ui/views/ui_manager.h"
#include "engine/core/ref.h"

namespace engine {
class PointerInput;
class World;
}  // namespace engine

namespace app {

class Autoplayer;

struct ExplorerSettings {
    std::uint32_t seed = 1;
    /// The server's database file (its rows are the truth the client is checked against).
    std::filesystem::path database;
    /// What the server grants a day, to tell a box owed from one used up.
    DailyFlyLimits flyLimits;
    /// The shared clock's time in milliseconds (the server's schedule's unit).
    std::function<std::int64_t()> nowMs;
    /// Restarts the server behind the fault layer, saying how it went; empty: no restarts.
    std::function<std::string()> restartServer;
    /// Draws the world into a PNG; empty: no pictures.
    std::function<bool(const std::filesystem::path& file, std::string& error)> screenshot;
    std::filesystem::path breachFolder;
    double lookEvery = 0.4;
    /// Game seconds between two "go home" probes.
    double probeEvery = 45;
    /// The run's length: the restart falls inside it.
    double duration = 300;
    std::function<void(const std::string& line)> trace;
};

struct ExploreReport {
    std::uint32_t seed = 0;
    int steps = 0;
    std::map<std::string, int> faults;  // by kind ("hold", "restart", "back", ...)
    int interventions = 0;
    int probes = 0;
    std::vector<std::string> breaches;
};

/// Calls that change nothing on the server: the only ones the fault layer sends twice. A repeat
/// of any other call would pay or charge twice until those calls carry request ids that the
/// server remembers; this is the one list to widen then.
std::span<const std::string_view> RepeatableCalls();

class Explorer {
  public:
    Explorer(engine::World& world, engine::PointerInput& pointer, Autoplayer& player,
             FaultServer& faults, ExplorerSettings settings);

    /// After each frame, after the autoplayer's.
    void AfterFrame();
    /// The autoplayer's watchdog stepped in (a failure of the game, not of the player).
    void Intervened(const std::string& what);

    const ExploreReport& Report() const { return _report; }

  private:
    Look TakeLook(double now);
    void NoteEndedCalls(const Look& look);
    void RunChecks(const Look& look);
    void Mischief(const Look& look);
    void Probe(const Look& look);
    /// On the next call of an id seen so far, or of the start page's calls.
    void InjectFault(bool startCalls);
    void Breach(const Look& look, const std::string& message);
    bool TapPath(const std::string& path, const char* why);
    double Draw() { return std::uniform_real_distribution<double>(0, 1)(_random); }
    void Trace(double now, const std::string& text) const;

    engine::World& _world;
    engine::PointerInput& _pointer;
    Autoplayer& _player;
    FaultServer& _faults;
    ExplorerSettings _settings;
    std::mt19937 _random;
    ExploreReport _report;
    double _nextLook = 0;
    double _nextProbe = 0;
    double _restartAt = -1;
    bool _startFaultPlanned = false;
    std::optional<HomeProbe> _probe;
    // The view manager of the scene last looked at, and how many have been seen.
    engine::Ref<UIManager> _views;
    std::uint64_t _viewsSeen = 0;
    std::map<std::string, std::int64_t> _lastCounters;
    std::deque<std::string> _lastCalls;
    std::optional<ServerRow> _row;
    double _nextRowRead = 0;
    DeadEndCheck _deadEnd;
    PaidRewardCheck _paidReward;
    CallLedgerCheck _ledger;
    ServerRowCheck _serverRow;
    FeatureReturnCheck _featureReturn;
};

/// The report as lines for a person.
std::string FormatExploreReport(const ExploreReport& report, std::size_t screens);

}  // namespace app
