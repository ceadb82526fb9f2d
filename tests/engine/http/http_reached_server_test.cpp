// Whether a failed call met a server: a caller retries a phone that is offline, or a port that
// is closed, differently from a server that took the connection and then failed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/http/http_client.h"
#include "engine/log/log.h"
#include "support/http_test_server.h"

namespace {

using engine::HttpState;

/// A port of 127.0.0.1 that accepts every connection, reads the request and resets it.
class ResettingPort {
  public:
    ResettingPort() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(_socket, 8) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "could not listen on 127.0.0.1";
            return;
        }
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            while (true) {
                const int connection = ::accept(_socket, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                ++_accepted;
                // The request is read first, so that the reset answers a request that was sent.
                char request[512];
                (void)::recv(connection, request, sizeof request, 0);
                // A zero linger turns the close into a reset.
                const linger reset{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                ::close(connection);
            }
        });
    }
    ~ResettingPort() {
        if (_socket >= 0) {
            // Wakes the accept, which then fails and ends the thread.
            ::shutdown(_socket, SHUT_RDWR);
        }
        if (_thread.joinable()) {
            _thread.join();
        }
        if (_socket >= 0) {
            ::close(_socket);
        }
    }
    ResettingPort(const ResettingPort&) = delete;
    ResettingPort& operator=(const ResettingPort&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    int Accepted() const { return _accepted; }

  private:
    int _socket = -1;
    int _port = 0;
    std::atomic<int> _accepted = 0;
    std::thread _thread;
};

struct HttpReachedServerTest : ::testing::Test {
    HttpReachedServerTest() {
        server.Routes().Get("/fail", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
        });
        server.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        server.Routes().Get("/block", [this](const httplib::Request&, httplib::Response&) {
            server.BlockUntilReleased();
        });
        server.Start();
    }

    // The servers outlive the client, whose kept connections would otherwise hold their end.
    test::HttpTestServer server;
    test::RefusingPort refusing;
    ResettingPort resetting;
    engine::Log log;
    engine::HttpClient client{log};
};

TEST_F(HttpReachedServerTest, OnlyAConnectionMadeCountsAsReachingTheServer) {
    const struct {
        const char* name;
        std::function<std::string()> url;
        double timeoutSeconds;
        HttpState state;
        bool reached;
    } cases[] = {
        {"connection refused", [&] { return refusing.Url("/"); }, 10, HttpState::ConnectionError,
         false},
        {"refused before any transfer", [] { return std::string("ftp://127.0.0.1:1/"); }, 10,
         HttpState::ConnectionError, false},
        {"accepted, then reset", [&] { return resetting.Url(); }, 10, HttpState::ConnectionError,
         true},
        {"time limit after connecting", [&] { return server.Url("/block"); }, 0.2,
         HttpState::ConnectionError, true},
        {"HTTP 500", [&] { return server.Url("/fail"); }, 10, HttpState::HttpError, true},
        {"answered", [&] { return server.Url("/ok"); }, 10, HttpState::Done, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto call = client.Get(c.url(), {}, c.timeoutSeconds);
        ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
        EXPECT_EQ(call->State(), c.state);
        EXPECT_EQ(call->ReachedServer(), c.reached) << call->ErrorText();
    }
    EXPECT_GE(resetting.Accepted(), 1) << "the reset came from a connection that was made";
    server.Release();
}

// A caller's own time limit aborts the call; whether it had met the server stays readable.
TEST_F(HttpReachedServerTest, AnAbortedCallKeepsWhetherItHadConnected) {
    const auto held = client.Get(server.Url("/block"), {}, 30);
    ASSERT_TRUE(test::AdvanceUntil(client, [&] { return server.RequestCount() == 1; }));
    held->Abort();
    EXPECT_EQ(held->State(), HttpState::Aborted);
    EXPECT_TRUE(held->ReachedServer());

    const auto unsent = client.Get(server.Url("/ok"), {}, 30);
    unsent->Abort();
    EXPECT_EQ(unsent->State(), HttpState::Aborted);
    EXPECT_FALSE(unsent->ReachedServer());
    server.Release();
}

}  // namespace
