// What an exploration run holds true after every step, each check on plain records of what
// was on the screen (a Look) and what the server stored (a ServerRow), so that a test can feed
// it a made-up story: a dialog without a way out, a paid reward offered again, a client number
// off from the server's. A check returns a breach's message, or nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct PlayerNumbers {
    std::int32_t level = 0;
    double gold = 0;
    double cash = 0;
};

/// The screen at one step.
/// The prefixes of the world's counters for a call's end, one of which every call reaches.
inline constexpr std::string_view kCallEnds[] = {
    "answered:", "failed:", "cancelled:", "abandoned:"};

struct Look {
    double now = 0;          // game seconds
    double realSeconds = 0;  // since the run began
    std::string screen;      // ScreenName
    /// Tells one opening of a view from the next (0 on a page).
    std::uint64_t viewInstance = 0;
    /// The paths of what a tap reaches now.
    std::vector<std::string> targets;
    /// Those of them that are toggles switched on.
    std::set<std::string, std::less<>> togglesOn;
    int callsOut = 0;
    /// The world's counters ("request:login", "answered:login", ...).
    std::map<std::string, std::int64_t> counters;
    std::optional<PlayerNumbers> client;
    /// A failed level-up's consolation is still to be taken: until its dialog's answer the
    /// client shows the level one above the server's.
    bool consolationOwed = false;
};

/// The player's row in the server's store.
struct ServerRow {
    PlayerNumbers numbers;
    std::int64_t onlineReadyAtMs = 0;
    std::int64_t rainReadyAtMs = 0;
    /// Claims the server still grants today.
    std::int32_t flyBoxesLeft = 0;
    std::int64_t flyBoxReadyAtMs = 0;
    std::int32_t flyPocketsLeft = 0;
    std::int64_t flyPocketReadyAtMs = 0;
};

/// The last part of a path ("MainPage/actions/collect" -> "collect").
std::string_view LeafName(std::string_view path);

/// A screen that offers nothing to tap, with no call out, for `limit` game seconds.
class DeadEndCheck {
  public:
    explicit DeadEndCheck(double limit = 20) : _limit(limit) {}
    std::optional<std::string> Check(const Look& look);

  private:
    double _limit;
    std::optional<double> _emptySince;
};

/// After a claim call was answered with the player's numbers going up while a dialog was in
/// front, that opening of the dialog never offers a claim button again. Nor does a dialog open
/// on a reward the server holds as taken: the first claim of an opening is never refused as
/// already claimed (a later one may be, after a claim whose answer was lost).
class PaidRewardCheck {
  public:
    std::optional<std::string> Check(const Look& look);

  private:
    std::map<std::string, std::int64_t> _answeredBefore;
    // By call id: its calls ended, and failed, by the last look.
    std::map<std::string, std::int64_t> _endedBefore;
    std::map<std::string, std::int64_t> _requestsBefore;
    // By call id: the openings that sent its claims still out, oldest first.
    std::map<std::string, std::deque<std::uint64_t>> _senders;
    std::map<std::string, std::int64_t> _failedBefore;
    std::int64_t _takenBefore = 0;
    std::optional<PlayerNumbers> _numbersBefore;
    std::string _screenBefore;
    std::uint64_t _viewBefore = 0;
    std::uint64_t _paidView = 0;
    std::string _paidBy;
    // The last opening in which a claim ended.
    std::uint64_t _claimEndedIn = 0;
};

/// Every call ends exactly once: per API id, the ends (answered, failed, cancelled, abandoned)
/// never pass the calls made, and equal them while no call is out.
class CallLedgerCheck {
  public:
    std::optional<std::string> Check(const Look& look) const;
};

/// Once calls have settled, the client's level, gold and cash are the server's stored row. A
/// difference counts when it holds over `looks` settled looks spanning `realSeconds` (the
/// server commits after it answers some calls).
class ServerRowCheck {
  public:
    explicit ServerRowCheck(int looks = 3, double realSeconds = 1.5)
        : _looks(looks), _realSeconds(realSeconds) {}
    std::optional<std::string> Check(const Look& look, const std::optional<ServerRow>& row);

  private:
    int _looks;
    double _realSeconds;
    int _offLooks = 0;
    double _offSince = 0;
};

/// Each timed bonus and flying box is on the main page within `grace` game seconds of main
/// page time after the server's schedule says it is due.
class FeatureReturnCheck {
  public:
    explicit FeatureReturnCheck(double grace = 90) : _grace(grace) {}
    /// `nowMs`: the shared clock's time, the server's schedule's unit.
    std::optional<std::string> Check(const Look& look, const std::optional<ServerRow>& row,
                                     std::int64_t nowMs);

  private:
    double _grace;
    // Main-page seconds each feature has been due and missing.
    std::map<std::string, double, std::less<>> _missing;
    double _lastMainLook = -1;
};

/// Ways out and forward: what the "go home" probe may tap.
std::span<const std::string_view> HomeWays();
bool IsHomeWay(std::string_view path);

/// The "go home" probe: from wherever the screen is, only ways out and forward, one per look,
/// until the main page is in front with no view; fails after `maxTaps` taps or `maxSeconds`
/// game seconds.
class HomeProbe {
  public:
    HomeProbe(double start, int maxTaps = 10, double maxSeconds = 90)
        : _start(start), _maxTaps(maxTaps), _maxSeconds(maxSeconds) {}
    struct Step {
        bool home = false;
        std::optional<std::string> failure;
        /// The target to tap now (empty: wait).
        std::optional<std::size_t> tap;
    };
    /// Among the ways on the screen, the one tapped least so far.
    Step Next(const Look& look);
    int Taps() const { return _taps; }

  private:
    double _start;
    int _maxTaps;
    double _maxSeconds;
    int _taps = 0;
    double _lastTap = -1;
    std::map<std::string, int, std::less<>> _tried;
};

}  // namespace app
