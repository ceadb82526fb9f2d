#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/http/http_client.h"
#include "engine/log/log.h"
#include "support/http_test_server.h"

namespace {

// The server tells connections apart by the client's port: a reused connection keeps it.
class ConnectionAgeTest : public ::testing::Test {
  protected:
    ConnectionAgeTest() {
        server.Routes().Get("/who",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                {
                                    std::lock_guard lock(_mutex);
                                    _ports.insert(request.remote_port);
                                }
                                response.set_content("ok", "text/plain");
                            });
        server.Start();
    }

    int Connections() {
        std::lock_guard lock(_mutex);
        return static_cast<int>(_ports.size());
    }

    void Call(engine::HttpClient& client) {
        const auto call = client.Get(server.Url("/who"), {}, 10.0);
        ASSERT_TRUE(test::AdvanceUntilFinished(client, *call));
        ASSERT_EQ(call->State(), engine::HttpState::Done);
    }

  private:
    std::mutex _mutex;
    std::set<int> _ports;

  protected:
    test::HttpTestServer server;
    engine::Log log;
};

TEST_F(ConnectionAgeTest, TheDefaultAgeStaysBelowTheServersKeepAliveLimit) {
    EXPECT_GT(engine::HttpSettings{}.maxIdleConnectionSeconds, 0);
    EXPECT_LT(engine::HttpSettings{}.maxIdleConnectionSeconds, 5);
}

TEST_F(ConnectionAgeTest, AConnectionIdlePastTheAgeIsNotReused) {
    engine::HttpSettings settings;
    settings.maxIdleConnectionSeconds = 1;
    engine::HttpClient client(log, settings);

    Call(client);
    Call(client);
    EXPECT_EQ(Connections(), 1) << "a connection idle for less than the age is reused";

    // libcurl counts idle time in whole seconds and closes only above the age.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Call(client);
    EXPECT_EQ(Connections(), 2) << "a connection idle past the age must not carry a call";
}

}  // namespace
