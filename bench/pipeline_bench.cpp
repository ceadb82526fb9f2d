// The request pipeline: what one call costs to encode and its answer to open, and a whole call
// through Network over loopback beside a bare libcurl call to the same server, so that the
// pipeline's own overhead reads as a ratio (the counter "x_raw_curl" of Loopback/Network).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bench/loopback_server.h"
#include "bench/scratch_folder.h"
#include "client/net/network.h"
#include "client/services/localization_manager.h"
#include "engine/assets/asset_folder.h"
#include "engine/core/world.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "wire/api_calls.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"

namespace {

// Sixteen characters, one of the key lengths AES takes (16, 24 or 32 bytes). The raw curl run
// makes no handshake, so it relies on the server using this same key from the start.
constexpr char kSessionKey[] = "0123456789abcdef";
constexpr char kToken[] = "a3f09c1e-5b7d-4e26-9f81-2c64d0b7e5aa";
constexpr char kPlayerId[] = "p-20231122-000418273";

// The answer of "login" for a player some weeks into the game: every nested record filled.
wire::StartPage::LoginResp SampleLogin() {
    wire::StartPage::LoginResp login;
    login.level = 37;
    login.money = 1.28345e9f;
    // Hours turned into milliseconds: 5.5 * 3600 * 1000 is 19,800,000.
    login.passTime = 5.5 * 3600 * 1000;
    login.nextReloadTime = 18.25 * 3600 * 1000;
    login.todayGetGoldIsOver = false;
    login.oneBuildingYesterdayIncome = 8.6421e7f;
    login.rmb = 12.37f;
    login.nickName = "快乐的小明同学";
    login.photo =
        "https://avatars.example.com/mmopen/vi_32/Q0j4TwGTfTKxiaC4lXg7sZr0bVq1Hn2k"
        "Jc8fWlpRzYyE9nT6uA3dOeMbG5hLiVxS/132";
    login.redPocketRainData = {3, 45 * 60 * 1000};
    login.lvUpRedPocketStatusInfo = {wire::kPocketLocked, 40};
    login.todayShakeIsOver = true;
    login.onlineRewardStatusInfo = {false, 7 * 60 * 1000 + 512};
    login.signInData = {true, 12, 250000};
    login.onlineRewardDailyTaskInfo = {false, 10, 6};
    login.hasRealName = true;
    login.todayADRemainCount = 17;
    login.ADCD = 30;
    login.withDrawList = {1, 2, 5, 8};
    login.flyRedPocketStatusInfo = {3 * 60 * 1000};
    login.flyMoneyBoxStatusInfo = {wire::kNoneLeftToday, true};
    return login;
}

// Built on first use and then shared, so the decode, its JSON anchor and the loopback answer all
// work on the same text.
const std::string& SampleLoginJson() {
    static const std::string json = engine::ToJson(SampleLogin());
    return json;
}

std::string LoginRequestJson() {
    return engine::ToJson(wire::StartPage::LoginReq{kPlayerId});
}

void BM_EncodeRequest(benchmark::State& state) {
    // Made outside the loop, so setting up the key is not timed; writing the JSON and enciphering
    // it both are.
    const auto cipher = Cryption::Create(kSessionKey);
    const wire::StartPage::LoginReq request{kPlayerId};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = cipher->ConductEncryption(engine::ToJson(request));
        bytes += body.size();
        benchmark::DoNotOptimize(body.data());
    }
    // The total over all iterations, counted in enciphered bytes rather than in JSON bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_EncodeRequest)->Name("Pipeline/EncodeLoginReq")->MinTime(0.3);

// Undoes the layers in the order they were put on: decipher the body, parse the envelope, then
// parse the record held as text in its msg. The three results are checked together at the end, so
// a failed decipher still ends the run through `plain`, even though the later steps were given a
// substitute text.
void BM_DecodeAnswer(benchmark::State& state) {
    const auto cipher = Cryption::Create(kSessionKey);
    const std::string body = cipher->ConductEncryption(
        engine::ToJson(wire::Request::Response{wire::kSuccessStatus, SampleLoginJson()}));
    for (auto _ : state) {
        const auto plain = cipher->ConductDecrypt(body);
        const auto envelope = engine::FromJson<wire::Request::Response>(plain.value_or(""));
        const auto login = engine::FromJson<wire::StartPage::LoginResp>(envelope.value.msg);
        if (!plain || !envelope || !login) {
            state.SkipWithError("the sample answer did not decode");
            break;
        }
        benchmark::DoNotOptimize(login.value.level);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeAnswer)->Name("Pipeline/DecodeLoginResp")->MinTime(0.3);

// The anchor of the decode: the same record's JSON parsed by the JSON library alone.
void BM_ParseJsonOnly(benchmark::State& state) {
    const std::string& json = SampleLoginJson();
    for (auto _ : state) {
        // No callback and no exceptions: bad JSON comes back as a discarded value, which the next
        // check catches.
        const auto parsed = nlohmann::ordered_json::parse(json, nullptr, false);
        if (parsed.is_discarded()) {
            state.SkipWithError("the sample answer is not JSON");
            break;
        }
        benchmark::DoNotOptimize(parsed.size());
    }
}
BENCHMARK(BM_ParseJsonOnly)->Name("Pipeline/ParseLoginJsonOnly")->MinTime(0.3);

// One server for both round trips, so that they differ only on the client side.
bench::LoopbackServer& SharedServer() {
    // Started by the first round-trip benchmark that asks for it, so a run of the Pipeline
    // benchmarks alone opens no port.
    static bench::LoopbackServer server(kToken, kSessionKey, SampleLoginJson());
    return server;
}

// Seconds per call of the last raw run, the denominator of the Network run's ratio.
std::optional<double> rawCurlSecondsPerCall;

// libcurl may hand over one answer in several pieces, hence the append. Returning anything other
// than the number of bytes received would make libcurl abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_RawCurl(benchmark::State& state) {
    bench::LoopbackServer& server = SharedServer();
    // Google Benchmark may call this function several times while it looks for an iteration count;
    // the static keeps the global set-up to once per process.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!server.Running() || !curlReady) {
        state.SkipWithError("no loopback server or no libcurl");
        return;
    }
    // The body and headers Network sends for the same call.
    const std::string body = Cryption::Create(kSessionKey)->ConductEncryption(LoginRequestJson());
    const std::string url = server.Url();
    const std::string id = "url: " + std::string(wire::api::Login::id);
    const std::string token = std::string("token: ") + kToken;
    curl_slist* headers = nullptr;
    // "Expect:" with no value removes that header; otherwise libcurl may announce a larger body
    // with "Expect: 100-continue" and wait for a reply before sending it.
    for (const char* header :
         {"Content-Type: application/json;charset=utf-8", id.c_str(), token.c_str(), "Expect:"}) {
        headers = curl_slist_append(headers, header);
    }
    // One handle serves all iterations, which lets libcurl keep the connection open, so the cost
    // of connecting is not paid again on each call.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    std::string answer;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Keeps a proxy named in the environment from getting between the client and the loopback
    // server.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // With the size given, libcurl does not look for a terminating zero in the body. It does not
    // copy the body either, so `body` has to outlive the transfers.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // CollectBody only appends, so without this the second answer would follow the first and
        // the comparison below would fail.
        answer.clear();
        long status = 0;
        // The status is read only after a transfer that succeeded. The answer is compared as
        // enciphered bytes, which checks it in full without deciphering it.
        if (curl_easy_perform(curl.get()) != CURLE_OK ||
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
            status != 200 || answer != server.AnswerBody()) {
            state.SkipWithError("the raw call failed");
            break;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // A failed run leaves the earlier value alone, or none at all. As an example, 0.5 s over 5,000
    // calls stores 0.0001, or 100 microseconds per call.
    if (!state.error_occurred() && state.iterations() > 0) {
        rawCurlSecondsPerCall = elapsed.count() / static_cast<double>(state.iterations());
    }
    // The handle goes first because libcurl keeps only a pointer to the header list; left to its
    // destructor, the handle would outlive the list.
    curl.reset();
    curl_slist_free_all(headers);
}
// Real time, because most of a round trip may be spent waiting on the socket, which the thread's
// CPU time would leave out.
BENCHMARK(BM_RawCurl)
    ->Name("Loopback/RawCurl")
    ->MinTime(0.5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Frames are stepped back to back, so the figure is the call's latency rather than a multiple
// of a display frame.
void BM_Network(benchmark::State& state) {
    bench::LoopbackServer& server = SharedServer();
    bench::ScratchFolder data;
    if (!server.Running() || data.Path().empty()) {
        state.SkipWithError("no loopback server or no scratch folder");
        return;
    }
    engine::WorldSettings settings;
    settings.dataFolder = data.Path();
    // Its one log line (a new device id) would break up the table; a failure skips the run.
    settings.logToStderr = false;
    engine::World world(std::move(settings));
    Network* network = nullptr;
    {
        engine::World::CreationBatch batch(world);
        auto& services = world.CreateObject("services");
        auto& strings = services.AddComponent<LocalizationManager>();
        // A missing text file gives an empty asset here and does not stop the benchmark.
        strings.Text = world.Assets().LoadText("zhhans.txt").value_or(engine::TextAsset{});
        network = &services.AddComponent<Network>();
        network->Url = server.Url();
    }
    network->Connect();
    // The handshake moves on as the world steps, and all of it happens before the clock starts.
    // The loop ends on a connection, a reported error or a million frames; the check after it
    // treats the last two alike.
    for (int frame = 0; !network->Connected() && frame < 1'000'000; ++frame) {
        world.Step();
        if (network->ConsumeError()) {
            break;
        }
    }
    if (!network->Connected()) {
        state.SkipWithError("the handshake failed");
        return;
    }

    const std::string request = LoginRequestJson();
    std::int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Both callbacks hold these by reference. The stepping loop below keeps the iteration open
        // until one of them has run, so the flags are still alive then, and only one call is in
        // flight at a time.
        bool answered = false;
        bool failed = false;
        network->Send(
            wire::api::Login::id, request,
            [&](const std::string& msg) {
                answered = true;
                benchmark::DoNotOptimize(msg.data());
            },
            [&] { failed = true; });
        while (!answered && !failed) {
            world.Step();
            ++frames;
        }
        if (failed) {
            state.SkipWithError("a call failed");
            break;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Averaged over the iterations: 12,000 frames in 3,000 calls shows as 4 frames per call.
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // The ratio needs Loopback/RawCurl to have run earlier in the same process, which the order of
    // registration provides; when a filter leaves it out, the counter is missing. With 150
    // microseconds here against 100 for the raw call, it reads 1.5.
    if (rawCurlSecondsPerCall && state.iterations() > 0) {
        state.counters["x_raw_curl"] =
            elapsed.count() / static_cast<double>(state.iterations()) / *rawCurlSecondsPerCall;
    }
}
BENCHMARK(BM_Network)
    ->Name("Loopback/Network")
    ->MinTime(0.5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
