// One whole autoplay run: the simulated clock (simulated_clock.h), the game server (the
// reference server inside the process on 127.0.0.1, on the simulated time, unless another is
// named), a World on the game's assets with the automatic host answering the WeChat login and
// the ads (a seeded share of them failing), the autoplayer tapping through it, and at the end a
// summary of what happened. Frames are 1/fps of game time each; they run as fast as they can
// unless a speed caps game time at that many times real time. While a call to the server is
// out, game time runs at most 20 times real time (the server answers in real time; a call must
// not use up its time limit of game time in a few real milliseconds), but the wait ends as soon
// as the answer arrives; while the built-in server itself is working on a call, game time stands
// still, so that a slow or busy machine costs the game no time. Through a simulated network
// (app/netsim) that pace is lower: the slowest call the conditions allow (latency and jitter both
// ways, stalls, a modest answer at the bandwidth cap) takes at most a quarter of the time limit in
// game time, though never less than real time, so a stall past the limit still times out as on a
// phone. Another server keeps its own time: the speed is then 1 unless that server's clock runs at
// the speed given too (idletower-server --clock-speed); the game's clock starts at the machine's
// time, so it lags such a server's clock, never leads it.
//
// The player is named after the device (the data folder's device id), so that runs with their
// own data folders are different players on one server. When the time is up, calls still out
// are answered (the clock stopped, nobody tapping) before the summary is taken, so that the
// summary's level, gold and cash are the server's last word.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/explore/explorer.h"
#include "app/explore/hostile_answers.h"
#include "app/netsim/network_proxy.h"
#include "app/product_name.h"
#include "server/game_server.h"

namespace engine {
class World;
struct LogEntry;
}  // namespace engine

namespace app {

struct AutoplayRunSettings {
    /// Game seconds to play.
    double duration = 60;
    /// Game time at most this many times real time; empty: as fast as it can.
    std::optional<double> speed;
    int fps = 60;
    /// Empty: the embedded reference server.
    std::string server;
    /// Game seconds of warm-up: the peak memory is read then and at the end.
    double warmUp = 3600;
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;  // empty: the build's assets
    /// Names the installed assets and the window.
    std::string productName = kProductName;
    std::string bootstrapKey;  // empty: the build's key
    /// A PNG of every screen reached goes here; empty: none.
    std::filesystem::path screenshots;
    /// Play in a window (drawn every frame, taps of the person at the screen come through too).
    bool windowed = false;
    bool developmentRun = false;
    /// The autoplay's choices, its failed ads and the built-in server's draws.
    std::uint32_t seed = 1;
    double failedAds = 0.2;
    bool logToStderr = true;
    /// Hears every tap of the autoplayer.
    std::function<void(const std::string&)> trace;
    /// Exploration (app/explore): a fault layer in front of the embedded server, the explorer
    /// riding along, its report in the summary. Not with another server.
    bool explore = false;
    /// Where pictures of breaches go; empty: "breaches" in the data folder.
    std::filesystem::path breachFolder;
    /// Hostile answers (app/explore/hostile_answers.h): a fault layer in front of the embedded
    /// server breaks the answers by these mutations and serves the avatars as `avatars` says,
    /// for the first `hostileSeconds` of game time (empty: the whole run); after that every
    /// answer is the server's own again. Not with another server.
    std::vector<Mutation> mutations;
    AvatarFault avatars = AvatarFault::None;
    std::optional<double> hostileSeconds;
    /// A phone's network (app/netsim/network_proxy.h) between the client and the server the run
    /// would have used (the built-in one, or the fault layer in front of it); its outages are
    /// on game time. Empty: none, but an exploration run has mild conditions of its own (some
    /// latency and jitter, and cuts after the server ran a value call at `exploreCutShare`).
    /// Not with another server.
    std::optional<NetworkPlan> network;
    /// One value call in ten loses its answer after the server ran it.
    double exploreCutShare = 0.1;
    /// The built-in server's balance tables; empty: the assets' own.
    std::filesystem::path serverBalance;
    /// Called after every frame, once the autoplayer has had its turn (checks of a test), and
    /// after the frames that take the last answers once the time is up.
    std::function<void(engine::World&)> afterFrame;
    /// Hears every line of the game's log.
    std::function<void(const engine::LogEntry&)> logLine;
};

/// What a run with hostile answers did.
struct HostileReport {
    /// Answers changed, by API id, and avatars replaced.
    std::map<std::string, int, std::less<>> rewritten;
    int avatarsReplaced = 0;
    /// Game seconds into the run when the answers became the server's own again; empty: never.
    std::optional<double> calmAt;
    /// Every counter of the run then, as in AutoplaySummary::counters.
    std::map<std::string, std::int64_t, std::less<>> countersAtCalm;
    std::uint64_t peakMemoryAtCalm = 0;
    /// Watchdog steps of the autoplayer (taps and views closed) until then.
    int watchdogAtCalm = 0;
    /// The main page was in front, no view open, at a frame after that.
    bool mainAfterCalm = false;
};

/// What the simulated network did.
struct NetworkReport {
    /// As the --network flag writes them.
    std::string conditions;
    /// Game time runs at most this many times real time while a call is out.
    double speedWhileWaiting = 0;
    ProxyCounters counters;
};

/// The run's state at the end of a simulated hour (or of the run), counted from the start.
struct HourMark {
    double gameSeconds = 0;
    std::int32_t level = 0;
    float gold = 0;
    /// Calls made and not failed.
    std::int64_t answered = 0;
};

struct AutoplaySummary {
    bool reachedMain = false;
    std::string lastScreen;
    /// The player the run played, as the server knows it.
    std::string playerId;
    std::int32_t startLevel = 0;
    std::int32_t level = 0;  // the server's latest word on it
    float gold = 0;
    float cash = 0;
    int levelUps = 0;
    int levelUpFailures = 0;
    /// Video and full-screen ads the host answered "Fail".
    std::int64_t failedAds = 0;
    /// By API id ("levelup") and by error code ("3").
    std::map<std::string, std::int64_t> requests;
    std::map<std::string, std::int64_t> errors;
    /// Every counter of the run by name ("request:login", "answered:login", "error:5", ...).
    std::map<std::string, std::int64_t> counters;
    /// The built-in server's books by API id: calls it ran, and repeats of a request id it
    /// answered with the kept answer (empty with another server).
    std::map<std::string, server::CallCounts> books;
    /// One mark after every simulated hour, and one at the end.
    std::vector<HourMark> hours;
    /// Peak resident memory in bytes when the warm-up was over (0: the run was shorter or it
    /// could not be read) and at the end.
    double warmUpSeconds = 0;
    std::uint64_t peakMemoryAtWarmUp = 0;
    std::uint64_t peakMemoryAtEnd = 0;
    std::uint64_t frames = 0;
    double gameSeconds = 0;
    double realSeconds = 0;
    int taps = 0;
    int watchdogTaps = 0;
    int watchdogCloses = 0;
    std::set<std::string> screens;
    std::vector<std::filesystem::path> screenshots;
    std::vector<std::string> screenshotErrors;
    int logErrors = 0;
    /// The first few error lines of the log.
    std::vector<std::string> firstLogErrors;
    /// Set by an exploration run.
    std::optional<ExploreReport> explore;
    /// Set by a run through the simulated network.
    std::optional<NetworkReport> network;
    /// Set by a run with hostile answers.
    std::optional<HostileReport> hostile;
};

struct AutoplayResult {
    /// Set when the run could not start (no server, no renderer for the pictures).
    std::string error;
    AutoplaySummary summary;
};

AutoplayResult RunAutoplay(const AutoplayRunSettings& settings);

/// The summary as lines for a person.
std::string FormatSummary(const AutoplaySummary& summary);

}  // namespace app
