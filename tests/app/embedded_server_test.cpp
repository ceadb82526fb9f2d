#include "app/embedded_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "client/net/network.h"
#include "engine/json/json_reader.h"
#include "engine/json/json_writer.h"
#include "support/net_strings.h"
#include "support/scratch_folder.h"
#include "support/world_fixture.h"
#include "wire/account_records.h"
#include "wire/login_records.h"

namespace {

std::unique_ptr<app::EmbeddedServer> StartIn(const test::ScratchFolder& folder) {
    std::string error;
    auto server = app::EmbeddedServer::Start(
        folder / "server.db", std::string(IDLETOWER_ASSETS_DIR) + "/server/balance.json",
        "5c3d9fa2e6b17d48", error);
    EXPECT_TRUE(server) << error;
    return server;
}

}  // namespace

TEST(EmbeddedServer, ListensOnTheSamePortAsTheRunBeforeWhenItIsFree) {
    test::ScratchFolder folder;
    int first = 0;
    {
        auto server = StartIn(folder);
        ASSERT_TRUE(server);
        first = server->Port();
        EXPECT_EQ(server->BaseUrl(), "http://127.0.0.1:" + std::to_string(first));
    }
    {
        auto again = StartIn(folder);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Port(), first) << "a stored game address stays right";
    }
    // Someone else holds the port now: another one, remembered for next time.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(first));
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    int second = 0;
    {
        auto moved = StartIn(folder);
        ASSERT_TRUE(moved);
        second = moved->Port();
        EXPECT_NE(second, first);
    }
    ::close(holder);
    auto last = StartIn(folder);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Port(), second);
}

namespace {

// The game's pipeline against the built-in server.
struct EmbeddedClient {
    test::WorldFixture world;
    Network* network = nullptr;

    explicit EmbeddedClient(const std::string& url) {
        engine::World::CreationBatch batch(*world);
        auto& services = world->CreateObject("services");
        test::AddNetErrorText(services);
        network = &services.AddComponent<Network>();
        network->Url = url + "/";
    }

    bool StepUntil(const std::function<bool()>& condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < limit) {
            world.Step(0.001);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }

    /// The answer of one call, or nothing with the failure in `error`.
    std::optional<std::string> Call(std::string_view id, const std::string& json,
                                    std::optional<NetError>& error) {
        std::optional<std::string> answer;
        bool failed = false;
        network->Send(
            id, json, [&](const std::string& msg) { answer = msg; }, [&] { failed = true; });
        EXPECT_TRUE(StepUntil([&] { return answer || failed; })) << id << " never ended";
        world.Step(0.001);
        error = network->ConsumeError();
        return answer;
    }
};

}  // namespace

TEST(EmbeddedServer, StoppedAndStartedAgainInTheSameProcessItKeepsItsSessions) {
    // Apart from the client's data folder of this test.
    test::ScratchFolder folder("server");
    auto server = StartIn(folder);
    ASSERT_TRUE(server);
    EmbeddedClient client(server->BaseUrl());
    client.network->Connect();
    ASSERT_TRUE(client.StepUntil([&] { return client.network->Connected(); }));
    std::optional<NetError> error;
    const auto who =
        client.Call("wlogin", engine::ToJson(wire::StartPage::WReq{"embedded:1", ""}), error);
    ASSERT_TRUE(who) << (error ? error->errorMsg : "");
    const auto login = engine::FromJson<wire::StartPage::WResponse>(*who).value;
    client.network->SetGameURL(login.serverURL);
    ASSERT_TRUE(
        client.Call("login", engine::ToJson(wire::StartPage::LoginReq{login.playerId}), error))
        << (error ? error->errorMsg : "");
    ASSERT_TRUE(client.Call("signin", "", error)) << (error ? error->errorMsg : "");

    // Another part of the game stops the server and starts it again, mid-run.
    const int port = server->Port();
    server.reset();
    server = StartIn(folder);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Port(), port) << "the stored game address stays right";

    const auto refreshed = client.Call("refresh", "", error);
    EXPECT_TRUE(refreshed) << "the session lives on: "
                           << (error ? std::to_string(error->errorCode) : "");
    // Still logged in as the player that signed in today.
    EXPECT_FALSE(client.Call("signin", "", error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->action, wire::kActionBackToStart);
    EXPECT_NE(error->errorCode, wire::kClientErrorCode);
}
