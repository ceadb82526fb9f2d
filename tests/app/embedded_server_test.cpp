#include "app/embedded_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/scratch_folder.h"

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
