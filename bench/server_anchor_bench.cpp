// The anchor of the server load figures: the cipher and JSON work the reference server does for
// one call of the load benchmark's mix, measured alone in one thread. A call is its body
// deciphered and its request record read (when it has one), then its answer record written,
// wrapped in the envelope and enciphered. The answers are the ones a live server gave for the
// mix, so their sizes are real (the ranking and the configuration are the large ones). One
// iteration is one call; the mix is walked in turn, so the time is the mean over the mix.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_folder.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/shared_cipher.h"
#include "wire/account_records.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"
#include "wire/config_records.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/session_records.h"

namespace {

// One call of the mix as the server sees it: the enciphered body, and how its answer record is
// made again from a record read once from a live answer.
struct AnchorCall {
    std::string body;
    std::function<void(std::string_view plain)> readRequest;
    std::function<std::string()> writeAnswer;
};

template <class Record>
std::function<std::string()> Writer(const std::string& msg) {
    auto record = engine::FromJson<Record>(msg);
    return [value = std::move(record.value)] { return engine::ToJson(value); };
}

// A player's session on an in-process server; answers the record text of each call.
class DirectSession {
  public:
    explicit DirectSession(server::GameServer& game) : _game(game) {}

    bool LogIn() {
        auto bootstrap = Cryption::Create(server::kDefaultBootstrapKey);
        const auto opened = engine::FromJson<wire::Network::ConnectResp>(
            Call(*bootstrap, wire::api::Connect::id,
                 engine::ToJson(wire::Network::ConnectReq{"anchor-device"}))
                .value_or(""));
        if (!opened) {
            return false;
        }
        _token = opened.value.token;
        _key = opened.value.signKey;
        _cipher = Cryption::Create(_key);
        const auto who = engine::FromJson<wire::StartPage::WResponse>(
            Call(wire::api::WLogin::id, engine::ToJson(wire::StartPage::WReq{"anchor:1", ""}))
                .value_or(""));
        return who && Call(wire::api::Login::id,
                           engine::ToJson(wire::StartPage::LoginReq{who.value.playerId}));
    }

    std::optional<std::string> Call(std::string_view id, const std::string& json) {
        return Call(*_cipher, id, json);
    }
    const std::string& Key() const { return _key; }
    std::string Encrypt(const std::string& json) {
        return json.empty() ? std::string() : _cipher->ConductEncryption(json);
    }

  private:
    std::optional<std::string> Call(Cryption& cipher, std::string_view id,
                                    const std::string& json) {
        const std::string answer =
            _game.HandlePost(id, _token, "", json.empty() ? "" : cipher.ConductEncryption(json));
        const auto plain = cipher.ConductDecrypt(answer);
        if (!plain) {
            return std::nullopt;
        }
        auto envelope = engine::FromJson<wire::Request::Response>(*plain);
        if (!envelope || envelope.value.status != wire::kSuccessStatus) {
            return std::nullopt;
        }
        return std::move(envelope.value.msg);
    }

    server::GameServer& _game;
    std::string _token;
    std::string _key;
    std::shared_ptr<Cryption> _cipher;
};

void BM_ServerCipherAndJson(benchmark::State& state) {
    const auto balance =
        server::LoadBalance(engine::AssetFolder::BuildDefault() / "server" / "balance.json");
    if (!balance) {
        state.SkipWithError(("no balance table: " + balance.error).c_str());
        return;
    }
    server::ServerOptions options;
    options.balance = balance.value;
    options.seed = 11;
    server::GameServer game(std::move(options));
    DirectSession session(game);
    if (!session.LogIn()) {
        state.SkipWithError("the session did not open");
        return;
    }

    // The load benchmark's mix, in its order.
    namespace api = wire::api;
    const std::string collect = engine::ToJson(wire::Model::CollectReq{1.0f});
    const auto readCollect = [](std::string_view plain) {
        benchmark::DoNotOptimize(engine::FromJson<wire::Model::CollectReq>(plain));
    };
    struct Source {
        std::string_view id;
        std::string json;
        std::function<void(std::string_view)> read;
        std::function<std::string()> (*writer)(const std::string&);
    };
    const std::vector<Source> sources = {
        {api::Refresh::id, "", nullptr, &Writer<wire::RefreshResp>},
        {api::Collect::id, collect, readCollect, &Writer<wire::Model::CollectResp>},
        {api::Rank::id, "", nullptr, &Writer<wire::RankResp>},
        {api::Refresh::id, "", nullptr, &Writer<wire::RefreshResp>},
        {api::Collect::id, collect, readCollect, &Writer<wire::Model::CollectResp>},
        {api::Config::id, "", nullptr, &Writer<wire::Config::ConfigResp>},
        {api::Record::id, "", nullptr, &Writer<wire::RecordResp>},
        {api::GetBonusBuildingSchedule::id, "", nullptr, &Writer<wire::BonusBuildingScheduleResp>},
    };
    std::vector<AnchorCall> calls;
    for (const Source& source : sources) {
        const auto msg = session.Call(source.id, source.json);
        if (!msg) {
            state.SkipWithError(("the server refused " + std::string(source.id)).c_str());
            return;
        }
        calls.push_back({session.Encrypt(source.json), source.read, source.writer(*msg)});
    }

    const auto cipher = server::SharedCipher::Create(session.Key());
    std::size_t next = 0;
    for (auto _ : state) {
        const AnchorCall& call = calls[next];
        next = (next + 1) % calls.size();
        if (!call.body.empty()) {
            const auto plain = cipher->Decrypt(call.body);
            if (call.readRequest && plain) {
                call.readRequest(*plain);
            }
        }
        const std::string envelope =
            engine::ToJson(wire::Request::Response{wire::kSuccessStatus, call.writeAnswer()});
        benchmark::DoNotOptimize(cipher->Encrypt(envelope));
    }
}
BENCHMARK(BM_ServerCipherAndJson)
    ->Name("ServerLoad/CipherAndJson")
    ->MinTime(0.3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
