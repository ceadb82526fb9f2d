// The reference game server under load: N clients, each a thread with its own kept-alive HTTP
// connection and its own session (handshake, WeChat login, login), call a mix of game calls
// back to back for a fixed time. The players are kept in a database file in a scratch folder,
// as a deployed server keeps them, so every answer waits for its commit to reach the disk. Reported
// per client count: "rps" (answers per second over all clients), "p50_us" and "p99_us" (the latency
// of one call), "requests" and "failures" (an answer that is not HTTP 200, does not decipher, or
// whose envelope is not "success", and each client that could not open its session; expect 0), and
// "setup_ms" (the time all the sessions took to open). Only the mixed loop is timed, and it is the
// benchmark's time.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/scratch_folder.h"
#include "engine/assets/asset_folder.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/session_records.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLoadTime = std::chrono::seconds(2);

// The game server behind cpp-httplib on a free port of 127.0.0.1, from construction to
// destruction. Every kept connection holds a pool thread, so the pool has one per client and
// a few to spare.
class LoadServer {
  public:
    LoadServer(server::ServerOptions options, std::size_t clients) : _game(std::move(options)) {
        _http.set_tcp_nodelay(true);
        _http.set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
        // cpp-httplib takes ownership of the queue it is handed.
        _http.new_task_queue = [clients] { return new httplib::ThreadPool(clients + 4); };
        server::InstallRoutes(_http, _game);
        _port = _http.bind_to_any_port("127.0.0.1");
        if (_port <= 0) {
            return;
        }
        _game.SetPublicUrl("http://127.0.0.1:" + std::to_string(_port));
        _thread = std::thread([this] { _http.listen_after_bind(); });
        // stop() is ignored until the server runs.
        const auto limit = Clock::now() + std::chrono::seconds(10);
        while (!_http.is_running() && Clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoadServer() {
        if (_thread.joinable()) {
            _http.stop();
            _thread.join();
        }
    }
    LoadServer(const LoadServer&) = delete;
    LoadServer& operator=(const LoadServer&) = delete;

    bool Running() const { return _port > 0 && _http.is_running(); }
    int Port() const { return _port; }

  private:
    server::GameServer _game;
    httplib::Server _http;
    std::thread _thread;
    int _port = -1;
};

// What one client saw during the timed loop.
struct ClientTally {
    std::vector<std::int64_t> latenciesUs;
    std::int64_t failures = 0;
    bool loggedIn = false;
};

// One player on its own connection; a cipher is for one thread at a time, so each has its own.
class LoadClient {
  public:
    explicit LoadClient(int port) : _http("127.0.0.1", port) {
        _http.set_keep_alive(true);
        _http.set_tcp_nodelay(true);
        _http.set_connection_timeout(5);
        _http.set_read_timeout(10);
    }

    /// Handshake, WeChat login under `code` and login; false when any of them is refused.
    bool LogIn(const std::string& deviceId, const std::string& code) {
        const auto bootstrap = Cryption::Create(server::kDefaultBootstrapKey);
        const auto session = Call(*bootstrap, wire::api::Connect::id,
                                  engine::ToJson(wire::Network::ConnectReq{deviceId}));
        if (!session) {
            return false;
        }
        const auto opened = engine::FromJson<wire::Network::ConnectResp>(*session);
        if (!opened) {
            return false;
        }
        _token = opened.value.token;
        _cipher = Cryption::Create(opened.value.signKey);
        if (!_cipher) {
            return false;
        }
        const auto who =
            Call(wire::api::WLogin::id, engine::ToJson(wire::StartPage::WReq{code, ""}));
        if (!who) {
            return false;
        }
        const auto player = engine::FromJson<wire::StartPage::WResponse>(*who);
        return player && Call(wire::api::Login::id,
                              engine::ToJson(wire::StartPage::LoginReq{player.value.playerId}));
    }

    /// The answer record's JSON text of a call under the session, or nothing when it failed.
    std::optional<std::string> Call(std::string_view id, const std::string& json) {
        return Call(*_cipher, id, json);
    }

  private:
    std::optional<std::string> Call(Cryption& cipher, std::string_view id,
                                    const std::string& json) {
        httplib::Headers headers{{"url", std::string(id)}};
        if (!_token.empty()) {
            headers.emplace("token", _token);
        }
        // A call with no body is sent with an empty one, as the client sends it.
        const std::string body = json.empty() ? std::string() : cipher.ConductEncryption(json);
        const auto answer = _http.Post("/", headers, body, "application/json;charset=utf-8");
        if (!answer || answer->status != 200) {
            return std::nullopt;
        }
        const auto plain = cipher.ConductDecrypt(answer->body);
        if (!plain) {
            return std::nullopt;
        }
        auto envelope = engine::FromJson<wire::Request::Response>(*plain);
        if (!envelope || envelope.value.status != wire::kSuccessStatus) {
            return std::nullopt;
        }
        return std::move(envelope.value.msg);
    }

    httplib::Client _http;
    std::string _token;
    std::shared_ptr<Cryption> _cipher;
};

struct MixedCall {
    std::string_view id;
    std::string json;
};

// What a player on the main page calls most: balance refreshes and collects, with the lists
// opened now and then.
std::vector<MixedCall> Mix() {
    namespace api = wire::api;
    const std::string collect = engine::ToJson(wire::Model::CollectReq{1.0f});
    return {{api::Refresh::id, ""},      {api::Collect::id, collect},
            {api::Rank::id, ""},         {api::Refresh::id, ""},
            {api::Collect::id, collect}, {api::Config::id, ""},
            {api::Record::id, ""},       {api::GetBonusBuildingSchedule::id, ""}};
}

// Each client logs in, says so on `ready`, and waits on `go` for the end of the timed loop to be
// set, so that the clock starts once every session is open. The logins take turns under
// `opening`: cpp-httplib listens with a backlog of 5, and a burst of connects beyond it waits
// out a SYN retry or is reset.
void RunClient(int port, int index, int clients, std::mutex& opening, std::latch& ready,
               std::latch& go, const Clock::time_point& end, ClientTally& tally) {
    LoadClient client(port);
    const std::string name = "load" + std::to_string(clients) + "c" + std::to_string(index);
    {
        std::lock_guard turn(opening);
        tally.loggedIn = client.LogIn("device-" + name, name + ":1");
    }
    ready.count_down();
    go.wait();
    if (!tally.loggedIn) {
        return;
    }
    const std::vector<MixedCall> mix = Mix();
    tally.latenciesUs.reserve(1 << 16);
    for (std::size_t i = 0; Clock::now() < end; ++i) {
        const MixedCall& call = mix[i % mix.size()];
        const auto start = Clock::now();
        const bool answered = client.Call(call.id, call.json).has_value();
        tally.latenciesUs.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        tally.failures += answered ? 0 : 1;
    }
}

double Percentile(const std::vector<std::int64_t>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[rank]);
}

void BM_ServerLoad(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const auto balance =
        server::LoadBalance(engine::AssetFolder::BuildDefault() / "server" / "balance.json");
    if (!balance) {
        state.SkipWithError(("no balance table: " + balance.error).c_str());
        return;
    }
    const bench::ScratchFolder scratch;
    if (scratch.Path().empty()) {
        state.SkipWithError("no scratch folder for the database");
        return;
    }
    server::ServerOptions options;
    options.balance = balance.value;
    options.seed = 11;
    options.database = scratch.Path() / "server.db";
    std::optional<LoadServer> server;
    try {
        server.emplace(std::move(options), static_cast<std::size_t>(clients));
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("the server did not start: ") + failure.what()).c_str());
        return;
    }
    if (!server->Running()) {
        state.SkipWithError("the server did not start");
        return;
    }

    std::vector<ClientTally> tallies(static_cast<std::size_t>(clients));
    Clock::time_point start;
    Clock::time_point end;
    std::chrono::duration<double> setup{};
    std::chrono::duration<double> elapsed{};
    for (auto _ : state) {
        std::latch ready(clients);
        std::latch go(1);
        std::mutex opening;
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back(RunClient, server->Port(), i, clients, std::ref(opening),
                                 std::ref(ready), std::ref(go), std::cref(end),
                                 std::ref(tallies[static_cast<std::size_t>(i)]));
        }
        const auto setupStart = Clock::now();
        ready.wait();
        start = Clock::now();
        setup = start - setupStart;
        end = start + kLoadTime;
        go.count_down();
        for (auto& thread : threads) {
            thread.join();
        }
        elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }

    std::vector<std::int64_t> latencies;
    std::int64_t failed = 0;
    std::int64_t noSession = 0;
    for (const ClientTally& tally : tallies) {
        latencies.insert(latencies.end(), tally.latenciesUs.begin(), tally.latenciesUs.end());
        failed += tally.failures;
        noSession += tally.loggedIn ? 0 : 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto answered = static_cast<std::int64_t>(latencies.size()) - failed;
    const std::int64_t failures = failed + noSession;
    state.counters["rps"] = static_cast<double>(answered) / elapsed.count();
    state.counters["p50_us"] = Percentile(latencies, 0.50);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["requests"] = static_cast<double>(latencies.size());
    state.counters["setup_ms"] = setup.count() * 1000;
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_ServerLoad)
    ->Name("ServerLoad/Mixed")
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
