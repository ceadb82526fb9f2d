// The game server called from many threads at once, as its HTTP pool calls it: sessions of
// their own and one session shared by two threads (its cipher serves both), every answer a
// success that deciphers, and every player's changes in the database afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/player_store.h"
#include "server/server_clock.h"
#include "support/scratch_folder.h"
#include "wire/api_calls.h"
#include "wire/building_records.h"
#include "wire/cryption.h"
#include "wire/envelope.h"
#include "wire/login_records.h"
#include "wire/session_records.h"

namespace {

constexpr int kPlayers = 6;
constexpr int kRounds = 40;

/// One session's client side, calling the server directly.
class Session {
  public:
    explicit Session(server::GameServer& game) : _game(game) {}

    bool Open(const std::string& name) {
        auto bootstrap = Cryption::Create(server::kDefaultBootstrapKey);
        const auto opened = engine::FromJson<wire::Network::ConnectResp>(
            Call(*bootstrap, wire::api::Connect::id,
                 engine::ToJson(wire::Network::ConnectReq{"device-" + name}))
                .value_or(""));
        if (!opened) {
            return false;
        }
        _token = opened.value.token;
        _key = opened.value.signKey;
        const auto who = engine::FromJson<wire::StartPage::WResponse>(
            Call(wire::api::WLogin::id, engine::ToJson(wire::StartPage::WReq{name + ":1", ""}))
                .value_or(""));
        if (!who) {
            return false;
        }
        playerId = who.value.playerId;
        return Call(wire::api::Login::id, engine::ToJson(wire::StartPage::LoginReq{playerId}))
            .has_value();
    }

    /// The answer record of a call under this session's key, with a cipher of the caller's own.
    std::optional<std::string> Call(std::string_view id, const std::string& json) {
        const auto cipher = Cryption::Create(_key);
        return Call(*cipher, id, json);
    }

    std::string playerId;

  private:
    std::optional<std::string> Call(Cryption& cipher, std::string_view id,
                                    const std::string& json) {
        const auto plain = cipher.ConductDecrypt(
            _game.HandlePost(id, _token, "", json.empty() ? "" : cipher.ConductEncryption(json)));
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
};

TEST(GameServerThreads, ManyCallsAtOnceAllSucceedAndEveryCollectIsStored) {
    test::ScratchFolder scratch;
    server::ServerOptions options;
    options.balance =
        server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
    options.database = scratch / "server.db";
    auto clock = std::make_shared<server::ManualServerClock>(1'766'376'000'000);
    options.clock = clock;
    options.seed = 3;
    std::vector<std::string> players;
    std::vector<double> collected(kPlayers, 0);
    std::atomic<int> failures = 0;
    {
        server::GameServer game(std::move(options));
        std::vector<std::unique_ptr<Session>> sessions;
        for (int i = 0; i < kPlayers; ++i) {
            sessions.push_back(std::make_unique<Session>(game));
            ASSERT_TRUE(sessions.back()->Open("threads" + std::to_string(i)));
            players.push_back(sessions.back()->playerId);
        }
        // An hour of production (well inside a session's idle time), so that every collect
        // has gold to take.
        clock->Advance(3'600'000);
        const std::string collect = engine::ToJson(wire::Model::CollectReq{1.0f});
        std::vector<std::thread> threads;
        // Two threads per session: the second shares the first's session and key.
        for (int t = 0; t < 2 * kPlayers; ++t) {
            threads.emplace_back([&, t] {
                Session& session = *sessions[static_cast<std::size_t>(t % kPlayers)];
                for (int round = 0; round < kRounds; ++round) {
                    const bool collecting = t < kPlayers;
                    const auto answer =
                        collecting
                            ? session.Call(wire::api::Collect::id, collect)
                            : session.Call(round % 2 ? wire::api::Rank::id : wire::api::Refresh::id,
                                           "");
                    failures += answer ? 0 : 1;
                    if (collecting && answer) {
                        collected[static_cast<std::size_t>(t)] +=
                            engine::FromJson<wire::Model::CollectResp>(*answer).value.income;
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(failures.load(), 0);
    server::PlayerStore store(scratch / "server.db");
    for (int i = 0; i < kPlayers; ++i) {
        const auto stored = store.FindPlayer(players[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(stored);
        EXPECT_EQ(collected[static_cast<std::size_t>(i)], kRounds);
        EXPECT_NEAR(stored->money, collected[static_cast<std::size_t>(i)], 1e-3);
    }
}

}  // namespace
