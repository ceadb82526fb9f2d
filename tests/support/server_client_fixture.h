// The reference server on 127.0.0.1 and one client's request pipeline in a headless world,
// for tests that drive the server through the real pipeline: start, stop and restart the
// server on the same database, and make calls that wait for their end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "client/net/network.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "server/balance.h"
#include "server/game_server.h"
#include "server/http_routes.h"
#include "server/rules.h"
#include "support/http_test_server.h"
#include "support/net_strings.h"
#include "support/step_until.h"
#include "support/world_fixture.h"

namespace test {

/// How one call ended: the answer's text, or the failure it queued.
struct CallOutcome {
    std::optional<std::string> msg;
    std::optional<NetError> error;
};

/// The answer record of a call that must have succeeded.
template <class Record>
Record ReadAnswer(const CallOutcome& outcome) {
    EXPECT_TRUE(outcome.msg) << "refused: "
                             << (outcome.error ? outcome.error->errorMsg : std::string("?"));
    auto record = engine::FromJson<Record>(outcome.msg.value_or("{}"));
    EXPECT_TRUE(record) << record.error;
    return record.value;
}

struct ServerClientFixture : ::testing::Test {
    // 2025-12-22 12:00 in UTC+8.
    static constexpr std::int64_t kStartMs = 1'766'376'000'000;

    std::shared_ptr<server::ManualServerClock> clock =
        std::make_shared<server::ManualServerClock>(kStartMs);
    server::Balance balance =
        server::LoadBalance(std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json").value;
    /// The server's database; a file for tests that restart the server.
    std::filesystem::path database = ":memory:";
    // Declared before the World, so that the client has closed its connections before the
    // server stops, and the game server outlives the HTTP server.
    std::unique_ptr<server::GameServer> game;
    std::unique_ptr<HttpTestServer> http;
    WorldFixture world;
    Network* network = nullptr;

    /// What the next start of the server is made with, beyond the balance, clock and database.
    virtual void AdjustOptions(server::ServerOptions&) {}

    void StartServer() {
        server::ServerOptions options;
        options.balance = balance;
        options.clock = clock;
        options.seed = 7;
        options.database = database;
        AdjustOptions(options);
        game = std::make_unique<server::GameServer>(std::move(options));
        http = std::make_unique<HttpTestServer>();
        // A stop waits for the client's kept-alive connection to time out.
        http->Routes().set_keep_alive_timeout(1);
        server::InstallRoutes(http->Routes(), *game);
        http->Start();
        game->SetPublicUrl(http->Url(""));
    }

    void StopServer() {
        http.reset();
        game.reset();
    }

    /// A new server run on the same database, listening elsewhere; the client keeps its
    /// session and moves its calls there.
    void RestartServer() {
        StopServer();
        StartServer();
        network->SetGameURL(http->Url("/"));
    }

    /// The client's pipeline, sending to the running server.
    void StartClient() {
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        network->Url = http->Url("/");
        network->Timeout = 10;
    }

    void StepUntil(const std::function<bool()>& condition) {
        ASSERT_TRUE(StepUntilPaced(
            world->Http(), [this](double frame) { world.Step(frame); }, condition))
            << "gave up waiting";
    }

    CallOutcome Call(std::string_view id, const std::string& json = "") {
        CallOutcome outcome;
        bool failed = false;
        network->Send(
            id, json, [&](const std::string& msg) { outcome.msg = msg; }, [&] { failed = true; });
        StepUntil([&] { return outcome.msg || failed; });
        world.Step(0.001);  // the failure is queued at the end of the walk
        outcome.error = network->ConsumeError();
        return outcome;
    }

    template <engine::JsonRecord Record>
    CallOutcome Call(std::string_view id, const Record& request) {
        return Call(id, engine::ToJson(request));
    }

    void Connect() {
        network->Connect();
        StepUntil([&] { return network->Connected(); });
    }
};

}  // namespace test
