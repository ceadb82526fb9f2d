// A phone's network between a client and a server, both on 127.0.0.1: a TCP proxy listening on a
// free port of 127.0.0.1 in front of an upstream port, in threads of its own from construction to
// destruction (a test tool, not game code). Each client connection gets its own upstream
// connection, opened at its first request; the proxy reads every request and answer head (HTTP/1.1,
// keep-alive, Content-Length bodies) so that it acts per call and knows its API id (the "url"
// header; "GET /first-segment/" for requests without one).
//
// Per call, in order: the request waits latency ± jitter (a uniform draw from the seed), may be
// cut before it goes upstream, is sent upstream at the bandwidth cap, its answer is read whole, it
// may be cut there (after the server ran it), stalled, waits a fresh draw of latency ± jitter, and
// goes back at the cap, or half its body does before the cut in the middle. A cut resets the
// client connection (SO_LINGER 0). An outage closes the listening socket (connections are
// refused) and resets every open connection; when it ends the proxy listens on the same port
// again. Whatever either side sends that is not such HTTP (garbage, a head or body past the caps,
// chunked bodies) resets that connection pair, with one log line. Conditions change while it runs;
// a call in progress finishes under the conditions it started with.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/netsim/link_pacer.h"
#include "app/netsim/network_conditions.h"

namespace app {

/// What happened to the calls of one API id.
struct ProxyCallCounts {
    std::int64_t seen = 0;        // requests read whole from the client
    std::int64_t forwarded = 0;   // sent upstream whole
    std::int64_t requestIds = 0;  // different request ids among those forwarded
    std::int64_t answered = 0;    // answers passed back whole
    std::int64_t cutBefore = 0;
    std::int64_t cutAfter = 0;
    std::int64_t cutMiddle = 0;
    std::int64_t stalled = 0;
};

struct ProxyCounters {
    std::map<std::string, ProxyCallCounts, std::less<>> calls;
    std::int64_t connections = 0;          // client connections accepted
    std::int64_t upstreamConnections = 0;  // opened to the server
    /// Calls reset because the server could not be reached or closed before answering.
    std::int64_t upstreamFailures = 0;
    /// Connections reset for what one side sent.
    std::int64_t malformed = 0;
    std::int64_t outages = 0;
    /// Open connections reset by an outage.
    std::int64_t outageResets = 0;
    /// Bytes passed on towards the server and towards the client.
    std::int64_t bytesUp = 0;
    std::int64_t bytesDown = 0;
    /// Latency waits drawn (two per call that got an answer), their sum and extremes.
    std::int64_t delays = 0;
    std::int64_t delayMs = 0;
    int shortestDelayMs = 0;
    int longestDelayMs = 0;
    /// Paced transfers: bytes, and the real time from the first piece's turn to the last's send.
    std::int64_t pacedBytesUp = 0;
    std::int64_t pacedBytesDown = 0;
    double pacedSecondsUp = 0;
    double pacedSecondsDown = 0;

    /// The counts of every id added up.
    ProxyCallCounts Total() const;
};

class NetworkProxy {
  public:
    /// In front of 127.0.0.1:`upstreamPort`.
    explicit NetworkProxy(int upstreamPort, NetworkConditions conditions = {});
    /// In front of the port `upstreamPort` gives, asked for every new upstream connection (the
    /// server behind may not be started yet, or move).
    explicit NetworkProxy(std::function<int()> upstreamPort, NetworkConditions conditions = {});
    ~NetworkProxy();
    NetworkProxy(const NetworkProxy&) = delete;
    NetworkProxy& operator=(const NetworkProxy&) = delete;

    int Port() const { return _port; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(std::string_view path) const;

    /// Replaces every condition (the seed restarts the draws).
    void SetConditions(NetworkConditions conditions);
    NetworkConditions Conditions() const;
    void SetLatency(int latencyMs, int jitterMs);
    /// Bytes per second each way; 0: no cap.
    void SetBandwidth(std::int64_t bytesPerSecond);
    void SetCuts(std::vector<CutRule> cuts);
    void SetStalls(std::vector<StallRule> stalls);

    /// Goes offline until EndOutage, or for `ms` real milliseconds; returns once connections are
    /// refused and every open one is reset.
    void BeginOutage(std::optional<int> ms = std::nullopt);
    /// Listens on the same port again; returns once it does, false when the port could not be
    /// bound again (it keeps trying).
    bool EndOutage();
    bool Offline() const;

    ProxyCounters Counters() const;
    /// The counters once no call read from a client is still being passed on (a client may have
    /// its answer a moment before the proxy counted it), waiting a few seconds at most.
    ProxyCounters CountersOnceIdle() const;
    /// Where the proxy's few log lines go; empty: standard error.
    void SetLog(std::function<void(const std::string&)> log);

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    /// One call's draws, taken when its request is read.
    struct CallPlan {
        std::optional<CutPoint> cut;
        int stallMs = 0;
        int requestDelayMs = 0;
        int answerDelayMs = 0;
        bool delayed = false;
    };

    void Listen(int port);
    void Accept();
    void Serve(int client, std::int64_t epoch);
    CallPlan Draw(const std::string& id);
    int DrawDelay(const NetworkConditions& conditions);
    /// Waits until `until`; false when the connection must end first (outage, stop).
    bool PauseUntil(std::chrono::steady_clock::time_point until, std::int64_t epoch);
    bool PauseFor(int ms, std::int64_t epoch);
    /// Sends `data` at the cap of `pacer`; false when the peer is gone or the connection must end.
    bool SendPaced(int socket, std::string_view data, LinkPacer& pacer, bool up,
                   std::int64_t epoch);
    bool Interrupted(std::int64_t epoch) const;
    void Log(const std::string& line);
    template <class Change>
    void Count(const std::string& id, Change change);

    std::function<int()> _upstreamPort;
    int _port = 0;
    int _listener = -1;  // the acceptor's alone once it runs
    std::atomic<bool> _stopping{false};
    std::atomic<std::int64_t> _epoch{0};
    LinkPacer _upPacer;
    LinkPacer _downPacer;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    NetworkConditions _conditions;
    std::mt19937 _random;
    ProxyCounters _counters;
    std::map<std::string, std::set<std::string>, std::less<>> _requestIds;
    bool _wantOffline = false;
    std::optional<std::chrono::steady_clock::time_point> _offlineUntil;
    bool _listening = false;
    bool _bindFailed = false;
    bool _bindFailureLogged = false;
    int _open = 0;
    /// Calls read from a client and not yet done with.
    int _busy = 0;
    std::function<void(const std::string&)> _log;
    std::vector<Worker> _workers;
    std::thread _acceptor;
};

}  // namespace app
