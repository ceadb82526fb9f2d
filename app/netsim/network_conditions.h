// What the network proxy does to the calls through it: latency and jitter, a bandwidth cap, cuts
// by rule, stalls, and the outages a run schedules. Plain records, all off by default; the
// proxy takes a copy whenever they change.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Where a cut falls in a call.
enum class CutPoint {
    Before,  // the client connection is reset before the request goes upstream
    After,   // the whole answer is read from upstream, then the client connection is reset
    Middle,  // half the answer's body goes back, then the client connection is reset
};

/// "before", "after", "mid".
std::string_view CutPointName(CutPoint point);

/// Which calls a rule is about, by API id (the request's "url" header).
struct CallMatch {
    enum class Kind { Every, ChangesValue, Listed };
    Kind kind = Kind::Every;
    /// Kind::Listed only.
    std::set<std::string, std::less<>> ids;

    bool Matches(std::string_view id) const;
};

/// "all", "value" or the ids joined by '+'.
std::string DescribeCalls(const CallMatch& calls);

struct CutRule {
    CutPoint point = CutPoint::After;
    CallMatch calls;
    /// The share of matching calls cut, 0 to 1 (drawn from the proxy's seed).
    double share = 1;
};

struct StallRule {
    /// Real milliseconds an answer is held before it goes back.
    int ms = 0;
    CallMatch calls;
    double share = 1;
};

struct NetworkConditions {
    /// Each request waits latency ± jitter real milliseconds (uniform) before it goes upstream,
    /// and its answer a fresh draw of the same before it goes back.
    int latencyMs = 0;
    int jitterMs = 0;
    /// Bytes per second in each direction, shared by every connection; 0: no cap.
    std::int64_t bandwidth = 0;
    /// The first rule that matches a call and whose share draws it decides its cut.
    std::vector<CutRule> cuts;
    std::vector<StallRule> stalls;
    std::uint32_t seed = 1;
};

/// An outage a run schedules on its own clock: from `startSeconds` for `seconds`.
struct OutageWindow {
    double startSeconds = 0;
    double seconds = 0;
};

/// The network of a whole run: the proxy's conditions and its outages.
struct NetworkPlan {
    NetworkConditions conditions;
    std::vector<OutageWindow> outages;
};

/// The plan in the form of the --network flag ("latency=400,jitter=300,cut=after:value").
std::string DescribeNetwork(const NetworkPlan& plan);

/// The slowest a call through these conditions takes on the wire, in real seconds: latency and
/// jitter both ways, the stalls, and a modest answer at the bandwidth cap.
double WorstCallSeconds(const NetworkConditions& conditions);

}  // namespace app
