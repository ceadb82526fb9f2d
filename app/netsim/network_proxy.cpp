/*
 * Listens on a loopback port and passes HTTP calls on to a loopback server, adding delays, stalls,
 * cuts, a bandwidth cap and outages. One thread accepts connections and closes or reopens the
 * listener; each connection gets a worker thread that reads a request, draws its plan, forwards
 * it, reads the whole answer and sends it back. _mutex guards the conditions, the random source,
 * the counters and the outage state, and _changed wakes those who wait on them. Workers notice a
 * stop or an outage themselves, by comparing the epoch they were accepted in with the current one.
 */
#include "app/netsim/network_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/netsim/http_head.h"
#include "wire/api_calls.h"
#include "wire/request_id.h"

namespace app {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Slices of every wait on a socket, so that a stop or an outage is seen soon.
constexpr int kSliceMs = 20;
// No head of this API comes near these; past them the connection is not what it claims.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxRequestBodyBytes = 16 * 1024 * 1024;
// Room for the largest answer a test serves on purpose (a hostile avatar of 64 MiB).
constexpr std::size_t kMaxAnswerBodyBytes = 80 * 1024 * 1024;
// How long BeginOutage and EndOutage wait for the acceptor and the connections.
constexpr auto kSwitchLimit = std::chrono::seconds(5);

// Closed means the peer ended its stream in order, Failed a socket error or a message cut short,
// Interrupted that the stop condition held before the work was done.
enum class Io { Ok, Closed, Failed, Interrupted };

void SetNoDelay(int socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// A linger time of zero makes close drop unsent data and send a reset, so the peer sees an error
// instead of an orderly end.
void ResetAndClose(int socket) {
    if (socket < 0) {
        return;
    }
    const linger hard{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    ::close(socket);
}

void CloseSocket(int& socket) {
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
}

// Appends what arrives to `buffer`; waits in slices until something does.
template <class Stop>
Io ReceiveSome(int socket, std::string& buffer, const Stop& stop) {
    while (!stop()) {
        pollfd ready{socket, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kSliceMs);
        if (polled < 0) {
            // A signal returns Ok with nothing added; callers check their own condition again and
            // come back.
            return errno == EINTR ? Io::Ok : Io::Failed;
        }
        if (polled == 0) {
            continue;
        }
        char chunk[16384];
        // poll may report a socket whose data is gone by now; MSG_DONTWAIT keeps recv from
        // blocking past the stop checks.
        const ssize_t got = ::recv(socket, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (got == 0) {
            return Io::Closed;
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return Io::Failed;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        return Io::Ok;
    }
    return Io::Interrupted;
}

// Sends all of `data` or says why not; part of it may have gone out by then. MSG_NOSIGNAL turns a
// write to a closed peer into an error result instead of a signal that would by default end the
// process.
template <class Stop>
Io SendAll(int socket, std::string_view data, const Stop& stop) {
    while (!data.empty()) {
        if (stop()) {
            return Io::Interrupted;
        }
        pollfd ready{socket, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, kSliceMs);
        if (polled < 0 && errno != EINTR) {
            return Io::Failed;
        }
        if (polled <= 0) {
            continue;
        }
        const ssize_t sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return Io::Failed;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return Io::Ok;
}

struct HeadRead {
    Io io = Io::Ok;
    HeadParse parse;
};

// One head from the connection, bytes past it left in `buffer`. A connection that closes before
// a single byte of the head is Closed; one that closes inside it is Failed.
template <class Stop>
HeadRead ReadHead(int socket, std::string& buffer, HeadKind kind, std::size_t maxBody,
                  const Stop& stop) {
    HeadRead read;
    for (;;) {
        read.parse = ParseHttpHead(buffer, kind, kMaxHeadBytes, maxBody);
        // Ok in `io` says only that reading went well: the parse can still be Malformed, so
        // callers check both.
        if (read.parse.outcome != HeadParse::Outcome::Incomplete) {
            if (read.parse.outcome == HeadParse::Outcome::Complete) {
                buffer.erase(0, read.parse.consumed);
            }
            return read;
        }
        const bool empty = buffer.empty();
        read.io = ReceiveSome(socket, buffer, stop);
        if (read.io != Io::Ok) {
            if (read.io == Io::Closed && !empty) {
                read.io = Io::Failed;
            }
            return read;
        }
    }
}

// The body of `head` from `buffer` and the connection; false when it did not come whole.
template <class Stop>
Io ReadBody(int socket, std::string& buffer, const HttpHead& head, std::string& body,
            const Stop& stop) {
    if (head.bodyUntilClose) {
        for (;;) {
            // No length was announced for the parser to check, so the limit is kept here, before
            // each read.
            if (buffer.size() > kMaxAnswerBodyBytes) {
                return Io::Failed;
            }
            const Io io = ReceiveSome(socket, buffer, stop);
            if (io == Io::Closed) {
                break;
            }
            if (io != Io::Ok) {
                return io;
            }
        }
        body = std::move(buffer);
        buffer.clear();
        return Io::Ok;
    }
    while (buffer.size() < head.bodyLength) {
        const Io io = ReceiveSome(socket, buffer, stop);
        if (io != Io::Ok) {
            return io == Io::Closed ? Io::Failed : io;
        }
    }
    body = buffer.substr(0, head.bodyLength);
    // What is left belongs to the next message on the connection and stays for the next ReadHead.
    buffer.erase(0, head.bodyLength);
    return Io::Ok;
}

// The API id of a request: its "url" header, or the method and the path's first segment.
std::string CallId(const HttpHead& head) {
    std::string id = head.Header("url");
    if (!id.empty()) {
        return id;
    }
    const std::string& line = head.startLine;
    const std::size_t space = line.find(' ');
    const std::size_t pathStart = space == std::string::npos ? line.size() : space + 1;
    // "GET /a/b?x=1 HTTP/1.1" gives "GET /a/" and "GET /a?x=1 HTTP/1.1" gives "GET /a". The
    // searches start one past the path's own slash, so that slash does not end the segment.
    std::size_t pathEnd = line.find_first_of(" ?", pathStart + 1);
    const std::size_t second = line.find('/', pathStart + 1);
    if (second != std::string::npos && second < pathEnd) {
        pathEnd = second + 1;
    }
    return line.substr(0, space) + " " + line.substr(pathStart, pathEnd - pathStart);
}

int ConnectUpstream(int port) {
    // Above this range the cast to 16 bits would wrap, and 65537 would become port 1. Zero or less
    // counts as no server to reach.
    if (port <= 0 || port > 65535) {
        return -1;
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket);
        return -1;
    }
    SetNoDelay(socket);
    return socket;
}

}  // namespace

ProxyCallCounts ProxyCounters::Total() const {
    ProxyCallCounts total;
    for (const auto& [id, counts] : calls) {
        total.seen += counts.seen;
        total.forwarded += counts.forwarded;
        total.requestIds += counts.requestIds;
        total.answered += counts.answered;
        total.cutBefore += counts.cutBefore;
        total.cutAfter += counts.cutAfter;
        total.cutMiddle += counts.cutMiddle;
        total.stalled += counts.stalled;
    }
    return total;
}

NetworkProxy::NetworkProxy(int upstreamPort, NetworkConditions conditions)
    : NetworkProxy([upstreamPort] { return upstreamPort; }, std::move(conditions)) {}

// Port 0 lets the platform pick a free port, which Listen stores in _port. The acceptor starts
// last because it reads _listener and _listening, set before it.
NetworkProxy::NetworkProxy(std::function<int()> upstreamPort, NetworkConditions conditions)
    : _upstreamPort(std::move(upstreamPort)) {
    SetConditions(std::move(conditions));
    Listen(0);
    if (_listener < 0) {
        Log("cannot listen on 127.0.0.1");
    }
    _listening = _listener >= 0;
    _acceptor = std::thread([this] { Accept(); });
}

// The acceptor is joined first: it alone adds and removes workers, so the list can then be walked
// without the lock. Workers see _stopping at their next slice, or when their pause ends. The
// listener closes once no thread uses it.
NetworkProxy::~NetworkProxy() {
    _stopping = true;
    _changed.notify_all();
    _acceptor.join();
    for (Worker& worker : _workers) {
        worker.thread.join();
    }
    CloseSocket(_listener);
}

std::string NetworkProxy::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

// The seed restarts the random draws, so setting the same conditions again restarts the same
// sequence; the narrower setters leave the sequence where it is. The move comes last because the
// rate and the seed are read from `conditions` first.
void NetworkProxy::SetConditions(NetworkConditions conditions) {
    _upPacer.SetRate(conditions.bandwidth);
    _downPacer.SetRate(conditions.bandwidth);
    const std::lock_guard lock(_mutex);
    _random.seed(conditions.seed);
    _conditions = std::move(conditions);
}

NetworkConditions NetworkProxy::Conditions() const {
    const std::lock_guard lock(_mutex);
    return _conditions;
}

void NetworkProxy::SetLatency(int latencyMs, int jitterMs) {
    const std::lock_guard lock(_mutex);
    _conditions.latencyMs = std::max(latencyMs, 0);
    _conditions.jitterMs = std::max(jitterMs, 0);
}

void NetworkProxy::SetBandwidth(std::int64_t bytesPerSecond) {
    _upPacer.SetRate(bytesPerSecond);
    _downPacer.SetRate(bytesPerSecond);
    const std::lock_guard lock(_mutex);
    _conditions.bandwidth = std::max<std::int64_t>(bytesPerSecond, 0);
}

void NetworkProxy::SetCuts(std::vector<CutRule> cuts) {
    const std::lock_guard lock(_mutex);
    _conditions.cuts = std::move(cuts);
}

void NetworkProxy::SetStalls(std::vector<StallRule> stalls) {
    const std::lock_guard lock(_mutex);
    _conditions.stalls = std::move(stalls);
}

// Goes offline and returns once the listener is closed and the open connections have ended, or
// after kSwitchLimit. With `ms` the acceptor ends the outage by itself, counted from this call;
// without it the outage lasts until EndOutage. A call during an outage replaces its end and does
// not count as another one.
void NetworkProxy::BeginOutage(std::optional<int> ms) {
    std::unique_lock lock(_mutex);
    if (!_wantOffline) {
        ++_counters.outages;
    }
    _wantOffline = true;
    _offlineUntil.reset();
    if (ms) {
        _offlineUntil = SteadyClock::now() + std::chrono::milliseconds(std::max(*ms, 0));
    }
    // Connections opened before now end at their next slice.
    ++_epoch;
    _changed.notify_all();
    // The wait releases _mutex, which the acceptor and the ending connections need to get there.
    // Log takes it too, hence the unlock before the warning.
    if (!_changed.wait_for(lock, kSwitchLimit, [this] { return !_listening && _open == 0; })) {
        lock.unlock();
        Log("the outage began with connections still open");
    }
}

// The acceptor does the listening; this asks for it and waits. _bindFailed is cleared first, so
// that the wait sees the result of a new attempt and not an old failure. After a failed bind the
// acceptor goes on trying, so the proxy may still come back after a false.
bool NetworkProxy::EndOutage() {
    std::unique_lock lock(_mutex);
    _wantOffline = false;
    _offlineUntil.reset();
    _bindFailed = false;
    _changed.notify_all();
    _changed.wait_for(lock, kSwitchLimit,
                      [this] { return _listening || _bindFailed || _stopping.load(); });
    return _listening;
}

bool NetworkProxy::Offline() const {
    const std::lock_guard lock(_mutex);
    return _wantOffline;
}

ProxyCounters NetworkProxy::Counters() const {
    const std::lock_guard lock(_mutex);
    return _counters;
}

// The last counts of a call are written after its answer has been sent, so a client that already
// has its answer could read them too early. Waiting for _busy to reach zero closes that gap; after
// kSwitchLimit the counters are returned as they stand.
ProxyCounters NetworkProxy::CountersOnceIdle() const {
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, kSwitchLimit, [this] { return _busy == 0; });
    return _counters;
}

void NetworkProxy::SetLog(std::function<void(const std::string&)> log) {
    const std::lock_guard lock(_mutex);
    _log = std::move(log);
}

void NetworkProxy::Log(const std::string& line) {
    // The callback is copied and then run without _mutex, so it may call back into the proxy. No
    // caller may hold _mutex here.
    std::function<void(const std::string&)> log;
    {
        const std::lock_guard lock(_mutex);
        log = _log;
    }
    if (log) {
        log(line);
    } else {
        std::fprintf(stderr, "network proxy: %s\n", line.c_str());
    }
}

// Runs `change` under _mutex, so it may touch other guarded fields, as Serve does with _busy, but
// must not take the lock itself. The first count of an id creates its record.
template <class Change>
void NetworkProxy::Count(const std::string& id, Change change) {
    const std::lock_guard lock(_mutex);
    change(_counters.calls[id]);
}

// On failure _listener is left as it was, and callers take a negative value to mean that nothing
// listens. SO_REUSEADDR lets the same port be bound again while connections from before an outage
// still linger on it.
void NetworkProxy::Listen(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) {
        return;
    }
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof(address);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socket, 64) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(socket);
        return;
    }
    _listener = socket;
    // Set once: listening again takes the same port, and Url reads it from any thread.
    if (port == 0) {
        _port = ntohs(address.sin_port);
    }
}

bool NetworkProxy::Interrupted(std::int64_t epoch) const {
    return _stopping.load() || _epoch.load() != epoch;
}

// An outage or a stop signals _changed and ends the pause early with false; other signals only
// make the condition be checked again.
bool NetworkProxy::PauseUntil(SteadyClock::time_point until, std::int64_t epoch) {
    std::unique_lock lock(_mutex);
    _changed.wait_until(lock, until, [&] { return Interrupted(epoch); });
    return !Interrupted(epoch);
}

bool NetworkProxy::PauseFor(int ms, std::int64_t epoch) {
    return ms <= 0 ? !Interrupted(epoch)
                   : PauseUntil(SteadyClock::now() + std::chrono::milliseconds(ms), epoch);
}

// The caller holds _mutex, which guards _random. Latency 400 with jitter 300 draws from 100 to
// 700; latency 100 with jitter 300 draws from 0 to 400, since a wait cannot be negative.
int NetworkProxy::DrawDelay(const NetworkConditions& conditions) {
    if (conditions.latencyMs <= 0 && conditions.jitterMs <= 0) {
        return 0;
    }
    const int low = std::max(conditions.latencyMs - conditions.jitterMs, 0);
    const int high = std::max(conditions.latencyMs + conditions.jitterMs, low);
    return std::uniform_int_distribution<int>(low, high)(_random);
}

NetworkProxy::CallPlan NetworkProxy::Draw(const std::string& id) {
    const std::lock_guard lock(_mutex);
    CallPlan plan;
    std::uniform_real_distribution<double> share(0, 1);
    for (const CutRule& rule : _conditions.cuts) {
        // A rule whose draw fails leaves the call to the next rule. With a share of 0.25 about one
        // match in four is cut. Shares of 0 and 1 use up no random number, so such rules do not
        // shift the draws of others.
        if (rule.calls.Matches(id) && rule.share > 0 &&
            (rule.share >= 1 || share(_random) < rule.share)) {
            plan.cut = rule.point;
            break;
        }
    }
    for (const StallRule& rule : _conditions.stalls) {
        if (rule.ms > 0 && rule.calls.Matches(id) && rule.share > 0 &&
            (rule.share >= 1 || share(_random) < rule.share)) {
            plan.stallMs = rule.ms;
            break;
        }
    }
    plan.delayed = _conditions.latencyMs > 0 || _conditions.jitterMs > 0;
    plan.requestDelayMs = DrawDelay(_conditions);
    plan.answerDelayMs = DrawDelay(_conditions);
    return plan;
}

// Each piece is reserved, waited for and then sent, so connections that share the pacer can take
// turns piece by piece instead of one holding the link for a whole transfer. If the cap is lifted
// midway, the rest becomes one piece with no wait of its own.
bool NetworkProxy::SendPaced(int socket, std::string_view data, LinkPacer& pacer, bool up,
                             std::int64_t epoch) {
    const auto stop = [&] { return Interrupted(epoch); };
    if (pacer.Rate() <= 0) {
        return SendAll(socket, data, stop) == Io::Ok;
    }
    const auto start = SteadyClock::now();
    const std::size_t total = data.size();
    while (!data.empty()) {
        const std::size_t piece = pacer.PieceBytes(data.size());
        if (!PauseUntil(pacer.Reserve(piece), epoch) ||
            SendAll(socket, data.substr(0, piece), stop) != Io::Ok) {
            return false;
        }
        data.remove_prefix(piece);
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const std::lock_guard lock(_mutex);
    (up ? _counters.pacedBytesUp : _counters.pacedBytesDown) += static_cast<std::int64_t>(total);
    (up ? _counters.pacedSecondsUp : _counters.pacedSecondsDown) += seconds;
    return true;
}

void NetworkProxy::Accept() {
    while (!_stopping) {
        {
            std::unique_lock lock(_mutex);
            if (_offlineUntil && SteadyClock::now() >= *_offlineUntil) {
                _wantOffline = false;
                _offlineUntil.reset();
            }
            if (_wantOffline && _listening) {
                CloseSocket(_listener);
                _listening = false;
                _changed.notify_all();
            } else if (!_wantOffline && !_listening) {
                const int port = _port;
                Listen(port);
                _listening = _listener >= 0;
                _bindFailed = !_listening;
                if (_listening) {
                    _bindFailureLogged = false;
                } else if (!_bindFailureLogged) {
                    // Said once; tried again at every slice.
                    _bindFailureLogged = true;
                    // Log locks _mutex itself, so holding it here would block this thread for
                    // good.
                    lock.unlock();
                    Log("cannot listen on port " + std::to_string(port) + " again");
                    lock.lock();
                }
                _changed.notify_all();
            }
            // Threads of connections that ended.
            std::erase_if(_workers, [](Worker& worker) {
                if (!worker.done->load()) {
                    return false;
                }
                // This join happens under _mutex. It cannot wait on a thread that needs the lock,
                // because `done` is set after the worker's last use of it.
                worker.thread.join();
                return true;
            });
            if (!_listening) {
                _changed.wait_for(lock, std::chrono::milliseconds(kSliceMs));
                continue;
            }
        }
        // Polled without the lock, so that other threads are not held up for a slice. While this
        // thread runs, nothing else changes _listener.
        pollfd ready{_listener, POLLIN, 0};
        if (::poll(&ready, 1, kSliceMs) <= 0) {
            continue;
        }
        const int socket = ::accept(_listener, nullptr, nullptr);
        if (socket < 0) {
            continue;
        }
        SetNoDelay(socket);
        const std::lock_guard lock(_mutex);
        // An outage can begin between the poll and this lock. BeginOutage raises the epoch under
        // the same lock, so a connection is either turned away here or counted in _open with the
        // old epoch, which ends it.
        if (_wantOffline) {
            ResetAndClose(socket);
            continue;
        }
        ++_counters.connections;
        ++_open;
        const std::int64_t epoch = _epoch.load();
        auto done = std::make_shared<std::atomic<bool>>(false);
        _workers.push_back({std::thread([this, socket, epoch, done] {
                                Serve(socket, epoch);
                                {
                                    const std::lock_guard lock(_mutex);
                                    --_open;
                                }
                                _changed.notify_all();
                                *done = true;
                            }),
                            done});
    }
}

// Handles the calls of one client connection in turn, over at most one upstream connection. Each
// break leads to the closing lines at the end, where `reset` decides how the client is closed.
void NetworkProxy::Serve(int client, std::int64_t epoch) {
    const auto stop = [&] { return Interrupted(epoch); };
    int upstream = -1;
    std::string fromClient;
    std::string fromUpstream;
    // How the pair ends: a reset (cuts, outages, bad input, a lost server) or a plain close.
    bool reset = false;
    const auto outage = [&] {
        // A stop interrupts in the same way but is not an outage, so it is not counted as one.
        if (_epoch.load() != epoch && !_stopping) {
            const std::lock_guard lock(_mutex);
            ++_counters.outageResets;
        }
        reset = true;
    };
    const auto malformed = [&](const std::string& side, const std::string& error) {
        {
            const std::lock_guard lock(_mutex);
            ++_counters.malformed;
        }
        Log(side + " sent " + error + "; reset the connection");
        reset = true;
    };
    for (;;) {
        const HeadRead request =
            ReadHead(client, fromClient, HeadKind::Request, kMaxRequestBodyBytes, stop);
        if (request.io == Io::Interrupted) {
            outage();
            break;
        }
        if (request.io != Io::Ok) {
            // A client that closes between two requests is done in the ordinary way; a close
            // inside a head comes back as Failed and is met with a reset.
            reset = request.io == Io::Failed;
            break;
        }
        if (request.parse.outcome == HeadParse::Outcome::Malformed) {
            malformed("the client", request.parse.error);
            break;
        }
        const HttpHead& head = request.parse.head;
        std::string body;
        const Io bodyRead = ReadBody(client, fromClient, head, body, stop);
        if (bodyRead != Io::Ok) {
            bodyRead == Io::Interrupted ? outage() : void(reset = true);
            break;
        }
        const std::string id = CallId(head);
        Count(id, [this](ProxyCallCounts& counts) {
            ++counts.seen;
            ++_busy;
        });
        // However the call ends, it is done with at the end of this turn of the loop.
        const auto idle = [this](void*) {
            {
                const std::lock_guard lock(_mutex);
                --_busy;
            }
            _changed.notify_all();
        };
        // Its destructor runs `idle` on a break as well as at the end of the turn. `idle` locks
        // _mutex, so the locks below sit in inner blocks that end first.
        const std::unique_ptr<void, decltype(idle)> busy(this, idle);
        const CallPlan plan = Draw(id);
        if (!PauseFor(plan.requestDelayMs, epoch)) {
            outage();
            break;
        }
        if (plan.cut == CutPoint::Before) {
            Count(id, [](ProxyCallCounts& counts) { ++counts.cutBefore; });
            reset = true;
            break;
        }
        // Opened by the first call that gets this far, then kept for the later ones. The port is
        // asked for at each new connection, without _mutex held.
        if (upstream < 0) {
            upstream = ConnectUpstream(_upstreamPort ? _upstreamPort() : 0);
            const std::lock_guard lock(_mutex);
            ++(upstream < 0 ? _counters.upstreamFailures : _counters.upstreamConnections);
        }
        // A failed connect was counted just above, so only a failed send adds to upstreamFailures
        // here. `raw` passes the head on byte for byte.
        if (upstream < 0 || !SendPaced(upstream, head.raw + body, _upPacer, true, epoch)) {
            if (Interrupted(epoch)) {
                outage();
            } else if (upstream >= 0) {
                const std::lock_guard lock(_mutex);
                ++_counters.upstreamFailures;
            }
            reset = true;
            break;
        }
        {
            const std::lock_guard lock(_mutex);
            ProxyCallCounts& counts = _counters.calls[id];
            ++counts.forwarded;
            // Told apart by the request id header, so that repeats of one action count once.
            const std::string requestId = head.Header(wire::kRequestIdHeader);
            // Three requests with the ids a, a and b add 3 to `forwarded` and 2 to `requestIds`.
            if (!requestId.empty() && _requestIds[id].insert(requestId).second) {
                ++counts.requestIds;
            }
            _counters.bytesUp += static_cast<std::int64_t>(head.raw.size() + body.size());
        }
        HeadRead answer =
            ReadHead(upstream, fromUpstream, HeadKind::Answer, kMaxAnswerBodyBytes, stop);
        if (answer.io == Io::Ok && answer.parse.outcome == HeadParse::Outcome::Malformed) {
            malformed("the server", answer.parse.error);
            break;
        }
        std::string answerBody;
        // Anything but Ok from the head skips the body. Here even Closed is a failure, as the
        // server still owed an answer.
        const Io answerRead = answer.io == Io::Ok ? ReadBody(upstream, fromUpstream,
                                                             answer.parse.head, answerBody, stop)
                                                  : answer.io;
        if (answerRead != Io::Ok) {
            if (answerRead == Io::Interrupted) {
                outage();
            } else {
                const std::lock_guard lock(_mutex);
                ++_counters.upstreamFailures;
            }
            reset = true;
            break;
        }
        const HttpHead& answerHead = answer.parse.head;
        // The server has answered in full by now, but the client sees the same reset as with a cut
        // before.
        if (plan.cut == CutPoint::After) {
            Count(id, [](ProxyCallCounts& counts) { ++counts.cutAfter; });
            reset = true;
            break;
        }
        if (plan.stallMs > 0) {
            Count(id, [](ProxyCallCounts& counts) { ++counts.stalled; });
        }
        if (!PauseFor(plan.stallMs + plan.answerDelayMs, epoch)) {
            outage();
            break;
        }
        if (plan.delayed) {
            // Both waits of a call are counted once it got this far.
            const std::lock_guard lock(_mutex);
            for (const int delay : {plan.requestDelayMs, plan.answerDelayMs}) {
                _counters.shortestDelayMs =
                    _counters.delays == 0 ? delay : std::min(_counters.shortestDelayMs, delay);
                _counters.longestDelayMs = std::max(_counters.longestDelayMs, delay);
                ++_counters.delays;
                _counters.delayMs += delay;
            }
        }
        if (plan.cut == CutPoint::Middle) {
            // The head still announces the length it came with: of a body of 101 bytes 50 are
            // sent, and the client is still short of 51 when the reset comes. With an empty body
            // the whole head goes out.
            const std::string half = answerHead.raw + answerBody.substr(0, answerBody.size() / 2);
            if (SendPaced(client, half, _downPacer, false, epoch)) {
                const std::lock_guard lock(_mutex);
                _counters.bytesDown += static_cast<std::int64_t>(half.size());
            }
            Count(id, [](ProxyCallCounts& counts) { ++counts.cutMiddle; });
            reset = true;
            break;
        }
        const std::string whole = answerHead.raw + answerBody;
        if (!SendPaced(client, whole, _downPacer, false, epoch)) {
            Interrupted(epoch) ? outage() : void(reset = true);
            break;
        }
        {
            const std::lock_guard lock(_mutex);
            ++_counters.calls[id].answered;
            _counters.bytesDown += static_cast<std::int64_t>(whole.size());
        }
        // An answer whose body runs until the close has `closes` set, so the loop ends here and
        // the plain close below tells the client that the body is complete.
        if (head.closes || answerHead.closes) {
            break;
        }
    }
    CloseSocket(upstream);
    if (reset) {
        ResetAndClose(client);
    } else {
        ::close(client);
    }
}

}  // namespace app
